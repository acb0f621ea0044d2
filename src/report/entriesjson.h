#pragma once
// The entries of a period as JSON Lines, for the command line: the rows of
// `tabella` that the loader left, as the CSV writes them, one object a line.

#include <span>
#include <string>
#include <string_view>

#include "report/entriescsv.h"
#include "state/tabella.h"

namespace callog::report {

// Rows 0..rows-1 of `table` as JSON Lines, UTF-8 without a byte-order mark:
// one object per entry with "data" (ISO 8601 local time, null without a
// calendar date), "ora" (as oraText writes it), "durata" (null where it is no
// finite number), "costo" (as the cost total reads the text, null where it
// does not convert), "testo_costo", "utente" and, with options.registro,
// "registro". Numbers are written with a point whatever options.numbers
// says; the cost text is read in options.numbers. Returns false when the sink
// stopped the writing.
bool writeTableJsonLines(const Tabella& table, int rows, const CsvOptions& options, const ByteSink& sink);
// The given rows of `table`, in their order.
bool writeTableJsonLines(const Tabella& table, std::span<const int> rows, const CsvOptions& options,
                         const ByteSink& sink);

// A text as a JSON string, quotes included, appended as UTF-8.
void appendJsonString(std::string& out, std::u16string_view text);

}  // namespace callog::report
