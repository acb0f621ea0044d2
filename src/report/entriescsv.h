#pragma once
// The entries of a period as CSV: the rows of `tabella` that the loader left
// (the viewer's export) or the whole report the command line writes. Both give
// the same bytes for the same period.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logfile/value.h"
#include "platform/services.h"
#include "report/csv.h"
#include "report/datepattern.h"
#include "state/tabella.h"

namespace callog::report {

struct CsvOptions {
    char separator = ';';
    platform::NumberFormat numbers = platform::italianFormat;
    // Appends the UTF-8 text of an `ora` value as the grid shows it. Left
    // empty, a date is written as the "Data" column writes it and any other
    // value in the general form.
    std::function<void(const Value& ora, std::string& utf8)> oraText;
    // Where oraText writes a date value through these patterns (whenever
    // they write it), the writer applies them itself, without building the
    // value.
    std::shared_ptr<const GridDates> oraDates;
    // What ends each line of the entries' lines (rowsText); a file's CSV ends them with CRLF.
    std::string_view lineEnd = "\r\n";
    // Whether the CSV starts with its header line: false for the logs after
    // the first of a run over several.
    bool header = true;
    // In a run over several logs, the log's path: the first field of every
    // line (its header "Registro"), or the field "registro" of JSON Lines.
    std::optional<std::u16string> registro;
};

// Receives the CSV a part at a time; returns false to stop the writing (a
// write that failed).
using ByteSink = std::function<bool(std::string_view bytes)>;

// The byte-order mark and the header line "Data;Ora;Durata;Costo;Testo costo;Utente".
std::string csvHeader(const CsvOptions& options);

// The fields of one entry, each in its CSV form (before quoting).
struct EntryFields {
    std::string data;        // YYYY-MM-DD HH:MM:SS, empty without a calendar date
    std::string ora;         // as the grid shows it
    std::string durata;      // seconds, in the general form
    std::string costo;       // the value convertinumero gives, empty where the text does not convert
    std::string testoCosto;  // the cost text without its padding
    std::string utente;      // the user without its padding
};

// "YYYY-MM-DD HH:MM:SS" of an OLE date, the time rounded to the second; empty
// where the date has no calendar date.
std::string dateText(double ole);
std::string_view dateText(double ole, NumberBuffer& buffer);

// The value of a cost text as the cost total reads it (convertinumero, without
// its message); nothing where convertinumero would reject the text.
std::optional<double> costValue(const std::u16string& text, platform::NumberFormat format);

// Writes rows 0..rows-1 of `table` (columns Data, Ora, Durata, Costo, Utente)
// after the header. Returns false when the sink stopped the writing.
bool writeTableCsv(const Tabella& table, int rows, const CsvOptions& options, const ByteSink& sink);

// Writes the given rows of `table`, in their order, after the header.
bool writeTableCsv(const Tabella& table, std::span<const int> rows, const CsvOptions& options, const ByteSink& sink);

// writeTableCsv into a string.
std::string tableCsv(const Tabella& table, int rows, const CsvOptions& options);

// The header line without the byte-order mark, then the lines of the given
// rows of `table` in the order given, each as writeTableCsv writes it, every
// line ended by options.lineEnd. With a tab as the separator, the text a
// spreadsheet pastes as those entries. Rows the table does not have are left out.
std::string rowsText(const Tabella& table, std::span<const int> rows, const CsvOptions& options);

}  // namespace callog::report
