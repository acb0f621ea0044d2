#pragma once
// The table loader: reads the log afresh, keeps the entries of the period in
// `tabella`, sets `numrighe` and `righecaricate`, shows the viewer and rebuilds
// the grid's columns.

#include <cstdint>

namespace callog {

// Loads the entries of period `mode` (1 every entry, 3 the recent months) from
// "c:Registro.dat". Runs in continue-on-error mode after its first step: a
// failed step leaves its code in `codiceerrore` and the load goes on. When the
// log cannot be opened it shows "impossibile aprire il file: c:Registro.dat"
// and returns with the table, the counts and the grid as they were.
void leggicollegamenti(std::int16_t mode);

}  // namespace callog
