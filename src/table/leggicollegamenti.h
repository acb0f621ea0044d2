#pragma once
// The table loader: reads the log afresh, keeps the entries of the period in
// `tabella`, sets `numrighe` and `righecaricate`, shows the viewer and rebuilds
// the grid's columns.

#include <cstddef>
#include <cstdint>

namespace callog {

// Loads the entries of period `mode` (1 every entry, 3 the recent months) from
// "c:Registro.dat". Runs in continue-on-error mode after its first step: a
// failed step leaves its code in `codiceerrore` and the load goes on. When the
// log cannot be opened it shows "impossibile aprire il file: c:Registro.dat"
// and returns with the table, the counts and the grid as they were.
void leggicollegamenti(std::int16_t mode);

// Starts reading the log's slots beside, for the load that follows, while a
// window is made: into storage of the reading's own (platform::startReadInto),
// which the next load's table takes, and whose bytes that load takes where
// the log is still as they were read. The table stays as it is until then.
// Nothing for a log read in one buffer's worth: it costs more than it saves.
void startLoadAhead();

// How many bytes of tabella.keptBytes() (the log's slots from slot 2 on, as
// the last load read them) came from the log, from their start, before the
// end of the file or the first read that failed; 0 when that load did not
// open the log.
std::size_t loadedSlotBytes();

}  // namespace callog
