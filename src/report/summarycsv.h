#pragma once
// The texts of a summary's cells and the summary as CSV.

#include <optional>
#include <span>
#include <string>

#include "platform/services.h"
#include "report/summary.h"

namespace callog::report {

// The cost a row shows: the total's as the status line shows it; a month's or
// a user's rounded to the most decimals its costs were written with, when
// they were all plain, so that the binary sum's error does not show.
double shownCost(const SummaryRow& row);

// The average cost a row shows: to four decimals at most.
std::optional<double> shownAverage(const SummaryRow& row);

// The figures of a row as the summary shows them: the count in decimal, the
// duration as the status line writes it (H:M:S), the costs in the general
// form of a number (shownCost; the average to four decimals at most), the
// unread costs.
struct RowTexts {
    std::u16string count, duration, cost, average, unread;
};
RowTexts rowTexts(const SummaryRow& row, platform::NumberFormat format);

// The first column of a row in a file: a calendar month as "2024-03", a
// billing month as "2024-03-15 – 2024-04-14", "senza data", the user, "Totale".
std::u16string rowName(const SummaryRow& row);

// The header of a summary's table.
std::u16string groupHeader(Grouping grouping);
inline constexpr std::u16string_view columnHeaders[] = {u"Collegamenti", u"Durata", u"Costo totale", u"Costo medio",
                                                        u"Costi non letti"};

// The byte-order mark, the header line, `rows` in their order and the total
// last, written as the entries' CSV is (report/csv.h).
std::string summaryCsv(std::span<const SummaryRow> rows, const SummaryRow& total, Grouping grouping,
                       platform::NumberFormat format, char separator);
// The same with `header` over the first column, where each row's name is
// rowName() (a user row's `user`, for a row that is no user's).
std::string summaryCsv(std::span<const SummaryRow> rows, const SummaryRow& total, std::u16string_view header,
                       platform::NumberFormat format, char separator);

// The same rows as JSON Lines, UTF-8 without a byte-order mark: one object a
// row, `key` holding its name (null for the entries without a date and for
// the total), "collegamenti", "durata" (seconds), "costo", "costo_medio"
// (null where no cost was read), "costi_non_letti" and "totale" (true for
// the total, last). Numbers with a point whatever the locale.
std::string summaryJsonLines(std::span<const SummaryRow> rows, const SummaryRow& total, std::string_view key);

}  // namespace callog::report
