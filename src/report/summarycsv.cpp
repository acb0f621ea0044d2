// The texts of a summary's cells, and the summary as CSV.

#include "report/summarycsv.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/numbers.h"
#include "report/csv.h"
#include "totals/duration.h"

namespace callog::report {
namespace {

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
    const double scale = std::pow(10.0, row.costDecimals);
    const double rounded = std::round(row.cost * scale) / scale;
    return std::isfinite(rounded) ? rounded : row.cost;
}

RowTexts rowTexts(const SummaryRow& row, platform::NumberFormat format) {
    RowTexts texts;
    texts.count = platform::formatInteger(row.count);
    texts.duration = detail::durationText(row.durationUnits, format.decimal);
    texts.cost = platform::formatGeneral(shownCost(row), format);
    if (const auto average = row.averageCost()) {
        const double rounded = std::round(*average * 10000) / 10000;
        texts.average = platform::formatGeneral(std::isfinite(rounded) ? rounded : *average, format);
    }
    texts.unread = platform::formatInteger(row.unreadCosts);
    return texts;
}

std::u16string rowName(const SummaryRow& row) {
    switch (row.kind) {
        case SummaryRow::Kind::month:
            if (row.first.day == 1) return isoDate(row.first, false);
            return isoDate(row.first, true) + u" – " + isoDate(row.last, true);
        case SummaryRow::Kind::undated: return u"senza data";
        case SummaryRow::Kind::user: return row.user;
        case SummaryRow::Kind::total: return u"Totale";
    }
    return {};
}

std::u16string groupHeader(Grouping grouping) { return grouping == Grouping::month ? u"Mese" : u"Utente"; }

std::string summaryCsv(std::span<const SummaryRow> rows, const SummaryRow& total, Grouping grouping,
                       platform::NumberFormat format, char separator) {
    std::string out(utf8ByteOrderMark);
    CsvWriter csv(out, separator);
    csv.field(groupHeader(grouping));
    for (const auto header : columnHeaders) csv.field(header);
    csv.endLine();
    auto write = [&](const SummaryRow& row) {
        const RowTexts t = rowTexts(row, format);
        const std::u16string name = rowName(row);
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

}  // namespace callog::report
