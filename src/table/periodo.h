#pragma once
// The period rule: does an entry dated `data` belong to the selected period?

#include <cstdint>
#include <optional>

#include "platform/services.h"

namespace callog {

// Mode 3, first test: the entry's year is the current one and its month is at
// least the current month minus `mesiindietro`. Reads today's date and
// `mesiindietro`; nothing when `data` has no calendar date.
std::optional<bool> inCurrentYearWindow(double data);

// Mode 3, second test: an earlier year, and (12 - month) + current month is at
// most `mesiindietro`. Reads today's date and `mesiindietro`; nothing when
// `data` has no calendar date.
std::optional<bool> inEarlierYearWindow(double data);

// The same two tests for an entry whose calendar date is worked out already;
// each reads today's date and `mesiindietro`.
bool inCurrentYearWindow(const platform::CivilDate& entry);
bool inEarlierYearWindow(const platform::CivilDate& entry);

// Mode 1: every entry. Mode 3: either window, the first tested first. Nothing
// when mode 3 cannot judge `data` (no calendar year and month).
std::optional<bool> nelperiodo(std::int16_t mode, double data);

}  // namespace callog
