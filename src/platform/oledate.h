#pragma once
// The OLE Automation date form: a double counting days from 30 December 1899,
// whose fraction is the time of day. Negative values count back by whole days,
// the fraction still giving the time (-1.25 is 29 December 1899, 06:00).

#include <chrono>
#include <cmath>
#include <optional>

#include "platform/services.h"

namespace callog::platform {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const TimeOfDay&) const = default;
};

// Day 0: 30 December 1899.
inline constexpr std::chrono::sys_days oleDayZero{std::chrono::year{1899} / 12 / 30};

// First and last day numbers that have a calendar date: 1 January 100 and 31 December 9999.
inline constexpr double firstOleDay = -657434.0;
inline constexpr double lastOleDay = 2958465.0;

// Writes the calendar date of `ole` into `out`; false, and `out` unchanged, for
// NaN and for values outside 1 January 100 ... 31 December 9999. Inline, and
// without an optional, for the period rule, which asks it for every entry.
inline bool toCivil(double ole, CivilDate& out) {
    // The day is the whole part, truncated toward zero; NaN fails both tests.
    if (!(ole > firstOleDay - 1 && ole < lastOleDay + 1)) return false;
    const std::chrono::year_month_day ymd{oleDayZero + std::chrono::days{static_cast<long>(ole)}};
    out.year = static_cast<int>(ymd.year());
    out.month = static_cast<unsigned>(ymd.month());
    out.day = static_cast<unsigned>(ymd.day());
    return true;
}

// The calendar date of `ole`; nothing where toCivil fails.
inline std::optional<CivilDate> oleToCivil(double ole) {
    CivilDate date;
    if (!toCivil(ole, date)) return std::nullopt;
    return date;
}

// toCivil for the dates of a log read in order: entries come many to a day,
// so the day of the date before is kept with its calendar date.
class CivilDays {
public:
    bool of(double ole, CivilDate& out) {
        if (!(ole > firstOleDay - 1 && ole < lastOleDay + 1)) return false;
        const long day = static_cast<long>(ole);
        if (day != day_) {
            toCivil(ole, date_);
            day_ = day;
        }
        out = date_;
        return true;
    }

private:
    long day_ = 0;
    CivilDate date_{1899, 12, 30};  // of day 0
};

// The time of day of `ole` rounded to the second (23:59:59.6 stays 23:59:59 of its day).
// Meaningful only where oleToCivil has a date. Inline, since a report asks it
// for every entry.
inline TimeOfDay oleTimeOfDay(double ole) {
    if (!std::isfinite(ole)) return {};
    const double fraction = std::fabs(ole - std::trunc(ole)) * 86400.0;
    // Rounded half away from zero, as std::lround does: the whole seconds of
    // the fraction are below 86401, so fraction - seconds is exact.
    long seconds = static_cast<long>(fraction);
    if (fraction - static_cast<double>(seconds) >= 0.5) ++seconds;
    if (seconds >= 86400) seconds = 86399;
    return {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)};
}

// Whole days from 30 December 1899 to `date`.
double civilToOle(CivilDate date);

}  // namespace callog::platform
