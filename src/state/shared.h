#pragma once
// The variables that the windows and the routines share for the whole run
// (the error code of the continue-on-error routines among them).

#include <cstdint>

#include "platform/errorcode.h"
#include "state/tabella.h"

namespace callog {

// Entries announced by the log's header, read once at start; never negative.
inline std::int16_t numcollegamenti = 0;
// Selected period mode: 1 every entry, 3 the recent months.
inline std::int16_t tipofiltro = 0;
// Calendar months before the current one that mode 3 takes in.
inline std::int16_t mesiindietro = 0;

// Entries of the selected period, one row each, from row 0.
inline Tabella tabella;
// Rows of `tabella` that hold an entry; the grid is offered rows 0..numrighe-1.
inline std::int32_t numrighe = 0;
// Entries the last load put into `tabella` (the status line shows it).
inline std::int16_t righecaricate = 0;

// Back to the values at program start (for tests).
void resetSharedState();

}  // namespace callog
