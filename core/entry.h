#pragma once
// The sexagesimal entry rows: what may be typed, how the texts become whole hours,
// minutes and seconds (or degrees and minutes), and which fields a reader clears.
#include <cstdint>
#include <string>

namespace core {

// A typed character passes when it is a decimal digit or a control character.
bool isEntryKeyAccepted(char32_t ch);

struct TimeRowText {
    std::string hour;
    std::string minute;
    std::string third; // hundredths of a minute, or seconds
    friend bool operator==(const TimeRowText &, const TimeRowText &) = default;
};

struct TimeRowReading {
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    // A field whose value is out of range or does not convert is cleared on screen.
    bool clearHour = false;
    bool clearMinute = false;
    bool clearThird = false;
    friend bool operator==(const TimeRowReading &, const TimeRowReading &) = default;
};

// Reads an LST(0) row (thirdInSeconds false) or a right-ascension row.
TimeRowReading readTimeRow(const TimeRowText &row, bool thirdInSeconds);

struct DecReading {
    std::int32_t degrees = 0;
    std::int32_t minutes = 0;
    bool clearDegrees = false;
    bool clearMinutes = false;
    friend bool operator==(const DecReading &, const DecReading &) = default;
};
DecReading readDecRow(const std::string &degrees, const std::string &minutes);

// The object's rows as typed: the right ascension (its third field hundredths of a
// minute, or seconds), and the declination as a sign, degrees and minutes of arc.
struct ObjectRows {
    TimeRowText ra{"00", "00", "00"};
    bool raInSeconds = false;
    bool decMinus = false;
    std::string decDegrees = "00";
    std::string decMinutes = "00";
    friend bool operator==(const ObjectRows &, const ObjectRows &) = default;
};

// The LST(0) row as a calculation takes it: read once, and the texts its fields show
// then (a field the reading clears is empty).
struct Lst0Row {
    TimeRowReading read;
    TimeRowText shown;
    friend bool operator==(const Lst0Row &, const Lst0Row &) = default;
};
Lst0Row readLst0Row(const TimeRowText &typed);

// Decimal degrees of a declination already brought into range.
double declinationDegrees(std::int32_t degrees, std::int32_t minutes, bool minus);

// The right ascension's third field when its unit is switched.
std::string hundredthsToSeconds(const std::string &text);
std::string secondsToHundredths(const std::string &text);

// Two digits with a leading zero below 10, otherwise plain decimal.
std::string hundredthsText(std::int32_t n);

} // namespace core
