#pragma once
// The observer's day: which date the window shows, when the typed LST(0) steps on by
// a day's worth of sidereal time, and which day the LST(0) row belongs to, so that
// the almanac formula counts UT from that day's 0h.
//
// It is fed with the date of each reading of the clock (days since 1970-01-01 of the
// local wall-clock date) and knows nothing of windows or the clock itself.
#include <cstdint>

namespace core {

class ObservingDay {
public:
    // The date of the clock when the window starts; the stored row is taken as that
    // day's.
    explicit ObservingDay(std::int64_t day);

    // What a tick does on the date of its reading.
    struct Tick {
        bool showDate = false; // the date label changes to the reading's date
        bool newDate = false;  // a date later than any seen before: the midnight beep
        int steps = 0;         // automatic steps of the typed row, one per new date
        bool refill = false;   // from the date: the row shows another day's LST(0) now
    };
    // autoStep: the typed row steps on by itself; fromDate: the row is computed from
    // the date. The step goes forward only, once per date past the latest one seen:
    // a clock set back over midnight never steps the row twice, and a machine that
    // slept over several midnights catches up with all of them.
    Tick tick(std::int64_t day, bool autoStep, bool fromDate);

    // The date label read again (a double-click on it).
    void reshow(std::int64_t day) { m_shown = day; }
    std::int64_t shownDay() const { return m_shown; }

    // The row was typed, loaded or filled from the date while the clock showed `day`:
    // it now holds that day's LST(0).
    void rowSet(std::int64_t day) { m_row = day; }

    // The day the almanac formula counts UT from for a reading on `day`. With the
    // automatic step, the row's own day: after the clock is set back over midnight
    // the stepped row still belongs to the later date. Without it, the row is used as
    // typed with UT of the clock's date.
    std::int64_t lst0Day(std::int64_t day, bool autoStep) const { return autoStep ? m_row : day; }

private:
    std::int64_t m_shown;
    std::int64_t m_latest;
    std::int64_t m_row;
};

} // namespace core
