#pragma once
// The OLE Automation date form: a double counting days from 30 December 1899,
// whose fraction is the time of day. Negative values count back by whole days,
// the fraction still giving the time (-1.25 is 29 December 1899, 06:00).

#include <chrono>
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

// The calendar date of `ole`; nothing for NaN and for values outside
// 1 January 100 ... 31 December 9999. Inline: the period rule asks it for
// every entry, and a call would build the result in memory.
inline std::optional<CivilDate> oleToCivil(double ole) {
    // The day is the whole part, truncated toward zero; NaN fails both tests.
    if (!(ole > firstOleDay - 1 && ole < lastOleDay + 1)) return std::nullopt;
    const std::chrono::year_month_day ymd{oleDayZero + std::chrono::days{static_cast<long>(ole)}};
    return CivilDate{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day())};
}

// oleToCivil for the dates of a log read in order: entries come many to a
// day, so the day of the date before is kept with its calendar date.
class CivilDays {
public:
    std::optional<CivilDate> of(double ole) {
        if (ole > firstOleDay - 1 && ole < lastOleDay + 1 && static_cast<long>(ole) == day_) return date_;
        const auto date = oleToCivil(ole);
        if (date) {
            day_ = static_cast<long>(ole);
            date_ = *date;
        }
        return date;
    }

private:
    long day_ = 0;
    CivilDate date_ = *oleToCivil(0);
};

// The time of day of `ole` rounded to the second (23:59:59.6 stays 23:59:59 of its day).
// Meaningful only where oleToCivil has a date.
TimeOfDay oleTimeOfDay(double ole);

// Whole days from 30 December 1899 to `date`.
double civilToOle(CivilDate date);

}  // namespace callog::platform
