#pragma once
// The period rule: does an entry dated `data` belong to the selected period?
//
// Three forms, one for each kind of caller. They agree on every entry that
// has a calendar date: mode 1 takes every entry, mode 3 takes an entry when
// the current-year window or the earlier-year window holds (the years of the
// two exclude each other). They differ on purpose in two things only:
//
//   form                date with no calendar date       today's date read
//   nelperiodo          no answer                        first window; second only when the first fails
//   loaderKeeps         kept, errors::overflow left in   as nelperiodo
//                       `codiceerrore` (the failed test
//                       lets its guarded step run)
//   totalAdds           added once                       both windows, each one read
//
// The loader's and the totals' forms take the calendar date from `days`,
// which keeps the day of the entry before, since a log is read in order.

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/oledate.h"
#include "platform/services.h"
#include "state/shared.h"

namespace callog {

// The period modes, the only values `tipofiltro` ever holds.
namespace modes {
inline constexpr std::int16_t tutti = 1;    // every entry
inline constexpr std::int16_t recenti = 3;  // the current month and `mesiindietro` months before it
}  // namespace modes

// Mode 3, first test: the entry's year is the current one and its month is at
// least the current month minus `mesiindietro`. Reads today's date and
// `mesiindietro`; nothing when `data` has no calendar date.
std::optional<bool> inCurrentYearWindow(double data);

// Mode 3, second test: an earlier year, and (12 - month) + current month is at
// most `mesiindietro`. Reads today's date and `mesiindietro`; nothing when
// `data` has no calendar date.
std::optional<bool> inEarlierYearWindow(double data);

// The same two tests for an entry whose calendar date is worked out already;
// each reads today's date and `mesiindietro`. Inline, as the forms below that
// apply them for every entry of a log.
inline bool inCurrentYearWindow(const platform::CivilDate& entry, const platform::CivilDate& today) {
    return entry.year == today.year && static_cast<int>(entry.month) >= static_cast<int>(today.month) - mesiindietro;
}

inline bool inEarlierYearWindow(const platform::CivilDate& entry, const platform::CivilDate& today) {
    return today.year > entry.year &&
           (12 - static_cast<int>(entry.month)) + static_cast<int>(today.month) <= mesiindietro;
}

inline bool inCurrentYearWindow(const platform::CivilDate& entry) {
    return inCurrentYearWindow(entry, platform::detail::servicesTodayKept());
}

inline bool inEarlierYearWindow(const platform::CivilDate& entry) {
    return inEarlierYearWindow(entry, platform::detail::servicesTodayKept());
}

// Mode 1: every entry. Mode 3: either window, the first tested first. Nothing
// when mode 3 cannot judge `data` (no calendar year and month).
std::optional<bool> nelperiodo(std::int16_t mode, double data);

// The loader's form: whether an entry dated `data` is kept in the table.
inline bool loaderKeeps(std::int16_t mode, double data, platform::CivilDays& days) {
    if (mode != modes::recenti) return true;
    platform::CivilDate entry;
    if (!days.of(data, entry)) {
        codiceerrore = errors::overflow;
        return true;
    }
    return inCurrentYearWindow(entry) || inEarlierYearWindow(entry);
}

// The totals' form for a walk that read today's date once, as `today`:
// whether a total adds an entry dated `data` in mode 3.
inline bool totalAddsOn(const platform::CivilDate& today, double data, platform::CivilDays& days) {
    platform::CivilDate entry;
    if (!days.of(data, entry)) return true;
    return inCurrentYearWindow(entry, today) || inEarlierYearWindow(entry, today);
}

// The totals' form: whether a total adds an entry dated `data`.
inline bool totalAdds(std::int16_t mode, double data, platform::CivilDays& days) {
    if (mode != modes::recenti) return true;
    platform::CivilDate entry;
    if (!days.of(data, entry)) return true;
    const bool current = inCurrentYearWindow(entry);
    const bool earlier = inEarlierYearWindow(entry);
    return current || earlier;
}

}  // namespace callog
