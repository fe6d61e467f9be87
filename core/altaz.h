#pragma once
// Altitude and azimuth of the object from its hour angle, declination and the
// observer's latitude, with the cross-check of the azimuth.
#include <string>

namespace core {

// The half-width semi-voiced sound mark that serves as the degree sign.
inline constexpr const char *degreeMark = "ﾟ";

// The number text of a value cut to six characters, followed by the degree mark.
// A value below 0.0001 in magnitude is "0": cutting its scientific text would drop
// the exponent and show rounding noise as a real angle.
std::string degreeText(double value);

enum class Warning { Keep, Show, Hide };

struct AltAzResult {
    double altitude = 0.0; // degrees
    double azimuth = 0.0;  // degrees from south towards west, after the correction
    double azimuthCheck = 0.0; // the same angle through the arcsine
    std::string altitudeText;
    std::string azimuthText;
    Warning warning = Warning::Keep;
};

// The hour angle in days (any number of whole days), the declination and the latitude
// in degrees.
AltAzResult altAz(double latitudeDeg, double hourAngleDays, double declinationDeg);

} // namespace core
