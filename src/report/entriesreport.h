#pragma once
// The report of a period written from a walk over the log in use, for the
// command line: the entries as the loader keeps them, and what the cost total
// would make of them, without any window and without changing a file.

#include <cstdint>
#include <optional>
#include <string>

#include "report/entriescsv.h"

namespace callog::report {

// A period as the viewer's buttons give it: mode 1 every entry ("Tutti"), mode
// 3 the current month and `monthsBack` months before it ("Ultimo mese" is 0).
struct Period {
    std::int16_t mode = 1;
    std::int16_t monthsBack = 0;
};

// The cost that makes the cost total take the log for damaged.
struct DamagedCost {
    long entry = 0;         // counted from 1 in the order of the log (slot - 1)
    std::u16string text;    // the cost text without its padding
    bool overflow = false;  // the sum left the range of a double at this entry
};

struct PeriodReport {
    bool opened = false;   // false: the log could not be opened; nothing was written
    bool written = false;  // false: the sink stopped the writing
    bool checked = false;  // false: the log did not open for the walk over its costs
    std::optional<DamagedCost> damaged;
};

// How the entries are written: CSV (writeTableCsv) or JSON Lines
// (writeTableJsonLines).
enum class EntriesForm { csv, jsonLines };

// Reads the entry count of the log in use, loads the period into `tabella` as
// the viewer does and writes its CSV (or JSON Lines) to `sink`; then walks the costs as the
// cost total does and names the first one it would take for damaged. Never
// sets the log aside and never creates it: a missing log does not open. The
// conversion messages go to the installed services, as the cost total shows
// them. Leaves numcollegamenti, tipofiltro and mesiindietro set.
PeriodReport writePeriodCsv(Period period, const CsvOptions& options, const ByteSink& sink,
                            EntriesForm form = EntriesForm::csv);

// The cost walk alone: the first entry of the period whose cost the cost total
// would take for damaged. `opened` is false when the log cannot be opened.
std::optional<DamagedCost> findDamagedCost(std::int16_t mode, bool& opened);

// findDamagedCost over the slots the last load read (leggicollegamenti), when
// it read every slot of the cost walk whole: the log's bytes are then read
// once for the load and its costs. Otherwise (a read that failed, a file that
// ends before the header's count) findDamagedCost on the log itself.
// `checked` as findDamagedCost's `opened`.
std::optional<DamagedCost> findLoadedDamagedCost(std::int16_t mode, bool& checked);

}  // namespace callog::report
