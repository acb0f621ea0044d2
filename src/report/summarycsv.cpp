// The texts of a summary's cells, and the summary as CSV.

#include "report/summarycsv.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/numbers.h"
#include "report/csv.h"
#include "report/entriesjson.h"
#include "totals/duration.h"

namespace callog::report {
namespace {

// The year and month alone, or the full day: 2024-03 or 2024-03-15. The text is plain ASCII, so
// copying it char by char into UTF-16 is exact. `n` is the length snprintf reports, so the text
// has to fit the buffer; a four-digit year needs at most 10 characters.
std::u16string isoDate(platform::CivilDate d, bool withDay) {
    char text[16];
    const int n = withDay ? std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year, d.month, d.day)
                          : std::snprintf(text, sizeof text, "%04d-%02u", d.year, d.month);
    return std::u16string(text, text + n);
}

}  // namespace

double shownCost(const SummaryRow& row) {
    // The total as the status line has it; a row's sum to the decimals its
    // costs were written with, without the error of adding them in binary.
    if (row.kind == SummaryRow::Kind::total || row.costDecimals < 0 || row.costDecimals > 15) return row.cost;
    // Costs 0.1 and 0.2 add up to 0.30000000000000004; with one decimal the scale is 10, the
    // product rounds to 3 and the result is 0.3.
    const double scale = std::pow(10.0, row.costDecimals);
    const double rounded = std::round(row.cost * scale) / scale;
    // A very large sum times the scale can overflow to infinity; the unrounded sum is returned
    // then.
    return std::isfinite(rounded) ? rounded : row.cost;
}

// Rounds to four decimals, so 10 / 3 gives 3.3333. Nothing when no cost of the row was read, which
// callers must keep apart from an average of 0.
std::optional<double> shownAverage(const SummaryRow& row) {
    const auto average = row.averageCost();
    if (!average) return std::nullopt;
    const double rounded = std::round(*average * 10000) / 10000;
    return std::isfinite(rounded) ? rounded : *average;
}

RowTexts rowTexts(const SummaryRow& row, platform::NumberFormat format) {
    RowTexts texts;
    texts.count = platform::formatInteger(row.count);
    texts.duration = detail::durationText(row.durationUnits, format.decimal);
    texts.cost = platform::formatGeneral(shownCost(row), format);
    // Without an average the text stays empty, and so does its CSV cell.
    if (const auto average = shownAverage(row)) texts.average = platform::formatGeneral(*average, format);
    texts.unread = platform::formatInteger(row.unreadCosts);
    return texts;
}

std::u16string rowName(const SummaryRow& row) {
    switch (row.kind) {
        case SummaryRow::Kind::month:
            // A billing month starting on day 1 is a calendar month and needs only 2024-03; one
            // starting on the 15th shows both ends, 2024-03-15 – 2024-04-14.
            if (row.first.day == 1) return isoDate(row.first, false);
            return isoDate(row.first, true) + u" – " + isoDate(row.last, true);
        case SummaryRow::Kind::undated: return u"senza data";
        case SummaryRow::Kind::user: return row.user;
        case SummaryRow::Kind::total: return u"Totale";
    }
    // Reached only if `kind` holds a value outside the enumeration.
    return {};
}

std::u16string groupHeader(Grouping grouping) { return grouping == Grouping::month ? u"Mese" : u"Utente"; }

std::string summaryCsv(std::span<const SummaryRow> rows, const SummaryRow& total, Grouping grouping,
                       platform::NumberFormat format, char separator) {
    // The temporary header text lives until the call returns, so the view taken of it stays valid.
    return summaryCsv(rows, total, groupHeader(grouping), format, separator);
}

std::string summaryCsv(std::span<const SummaryRow> rows, const SummaryRow& total, std::u16string_view header,
                       platform::NumberFormat format, char separator) {
    // The byte order mark must come before the first field, as it marks the file as UTF-8 only at
    // its very start.
    std::string out(utf8ByteOrderMark);
    CsvWriter csv(out, separator);
    csv.field(header);
    for (const auto column : columnHeaders) csv.field(column);
    csv.endLine();
    auto write = [&](const SummaryRow& row) {
        const RowTexts t = rowTexts(row, format);
        const std::u16string name = rowName(row);
        // The fields must keep the order of `columnHeaders`, after the name. The views point into
        // `name` and `t`, which outlive the loop.
        for (const std::u16string_view field :
             {std::u16string_view(name), std::u16string_view(t.count), std::u16string_view(t.duration),
              std::u16string_view(t.cost), std::u16string_view(t.average), std::u16string_view(t.unread)})
            csv.field(field);
        csv.endLine();
    };
    for (const SummaryRow& row : rows) write(row);
    write(total);
    return out;
}

// One complete JSON object per line, the total last. `key` is written without escaping, so it must
// already be valid inside a JSON string.
std::string summaryJsonLines(std::span<const SummaryRow> rows, const SummaryRow& total, std::string_view key) {
    std::string out;
    NumberBuffer buffer;
    // Begins with a comma, so it can only follow a member already written. The English format
    // keeps the decimal point whatever format the user has.
    auto number = [&](std::string_view name, std::optional<double> value) {
        out += ",\"";
        out += name;
        out += "\":";
        const std::string_view text =
            value ? formatNumber(*value, platform::englishFormat, buffer) : std::string_view();
        // A missing value, or one formatNumber gives no text for, becomes null. The text is
        // appended before the next call reuses `buffer`.
        out += text.empty() ? std::string_view("null") : text;
    };
    auto write = [&](const SummaryRow& row) {
        out += "{\"";
        out += key;
        out += "\":";
        // Both kinds have a null key; `totale` tells them apart, and a user named like either
        // label cannot be mistaken for them.
        if (row.kind == SummaryRow::Kind::undated || row.kind == SummaryRow::Kind::total) {
            out += "null";
        } else {
            appendJsonString(out, rowName(row));
        }
        out += ",\"collegamenti\":" + std::to_string(row.count);
        // In seconds: 15,000 units become 1.5.
        number("durata", static_cast<double>(row.durationUnits) / static_cast<double>(detail::durationUnitsPerSecond));
        number("costo", shownCost(row));
        number("costo_medio", shownAverage(row));
        out += ",\"costi_non_letti\":" + std::to_string(row.unreadCosts);
        out += row.kind == SummaryRow::Kind::total ? ",\"totale\":true}\n" : ",\"totale\":false}\n";
    };
    for (const SummaryRow& row : rows) write(row);
    write(total);
    return out;
}

}  // namespace callog::report
