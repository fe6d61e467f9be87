#pragma once
// The observation point: its valid ranges, and its form in the dialog as a sign,
// whole degrees and hundredths of a degree.
#include <string>

namespace core {

inline constexpr double defaultLongitude = 135.15;
inline constexpr double defaultLatitude = 34.26;

// A place on the Earth, where the observer or the mount stands: longitude and latitude
// in degrees, east and north positive.
struct Site {
    double longitudeDeg = defaultLongitude;
    double latitudeDeg = defaultLatitude;
    friend bool operator==(const Site &, const Site &) = default;
};

struct CheckedPoint {
    double longitude;
    double latitude;
    int beeps; // one per coordinate replaced by its default
};

// Longitude within -180..180 and latitude within -90..90, else (or when not a
// number) the default.
CheckedPoint checkPoint(double longitudeDeg, double latitudeDeg);

struct PointFields {
    bool negative;          // west, or south
    std::string whole;      // whole degrees
    std::string hundredths; // "00".."99", or "100" when the fraction rounds up
};
PointFields splitCoordinate(double value);

// The coordinate the dialog's fields stand for: wholeDefault when the whole-degree
// field is empty or no number; a one-character fraction is tenths.
double joinCoordinate(const std::string &whole, const std::string &fraction, bool negative, int wholeDefault);

// The time-zone offset as the dialog shows it: "+09：00" east of Greenwich,
// "-08：00" west of it, "GMT" for zero.
std::string zoneText(int offsetSecondsWest);

} // namespace core
