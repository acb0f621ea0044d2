#pragma once
// The variables that the windows and the routines share for the whole run.

#include <cstdint>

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

// Code of the last failed step of a routine running in continue-on-error mode;
// 0 when none. Only zero against non-zero matters.
inline int codiceerrore = 0;

namespace errors {
inline constexpr int overflow = 6;
inline constexpr int subscriptOutOfRange = 9;
inline constexpr int typeMismatch = 13;
inline constexpr int badFileNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int ioError = 57;
inline constexpr int pathNotFound = 76;
inline constexpr int invalidValue = 380;
inline constexpr int badRecord = 321;
}  // namespace errors

// Back to the values at program start (for tests).
void resetSharedState();

}  // namespace callog
