#include "core/observingday.h"

namespace core {

ObservingDay::ObservingDay(std::int64_t day) : m_shown(day), m_latest(day), m_row(day) {}

ObservingDay::Tick ObservingDay::tick(std::int64_t day, bool autoStep, bool fromDate)
{
    Tick t;
    if (day != m_shown) {
        m_shown = day;
        t.showDate = true;
    }
    if (day > m_latest) {
        const std::int64_t passed = day - m_latest;
        m_latest = day;
        if (!fromDate) {
            t.newDate = true;
            if (autoStep) {
                t.steps = static_cast<int>(passed);
                m_row += passed;
            }
        }
    }
    if (fromDate) {
        // The row follows the clock's date whichever way it moves.
        t.refill = m_row != day;
        m_row = day;
    } else if (!autoStep) {
        m_row = day;
    }
    return t;
}

} // namespace core
