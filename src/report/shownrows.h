#pragma once
// Which rows of `tabella` are shown, and in what order: a filter by dates and
// users and a sort by a column, as a list of the kept rows' numbers over the
// table that the loader filled. The load and the totals run as always; the
// grid, the status line, the summary, Copia and the exports read this list.
// With no filter and no sort the list is rows 0..numrighe-1 of the table.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/collegamento.h"
#include "platform/services.h"
#include "report/summary.h"
#include "state/tabella.h"

namespace callog::report {

// Rows kept by dates (whole days of the entry's date, both ends included) and
// by users (any of them; a user compared without the blanks around it, case
// kept, as the summary tells users apart). An entry without a calendar date
// is left out while a date bound is set.
struct RowFilter {
    std::optional<platform::CivilDate> from, to;
    std::vector<std::u16string> users;  // empty: every user

    bool active() const { return from || to || !users.empty(); }
    bool operator==(const RowFilter&) const = default;
};

// The grid's columns a sort can take, by their index.
enum class SortColumn : std::uint8_t {
    data = columns::data,
    ora = columns::ora,
    durata = columns::durata,
    costo = columns::costo,
    utente = columns::utente,
};

struct RowOrder {
    std::optional<SortColumn> column;  // nothing: the log's order
    bool descending = false;

    bool operator==(const RowOrder&) const = default;
};

// A date in the form YYYY-MM-DD that exists in the calendar (years 100 to 9999).
std::optional<platform::CivilDate> isoDate(std::string_view text);

// Whether `filter` keeps `row` of `table`, a row that holds an entry;
// `fields` are the row's when Tabella::wholeEntryFields gave them, else nullptr.
class FilterRule {
public:
    explicit FilterRule(const RowFilter& filter);
    bool keeps(const Tabella& table, int row, const Tabella::EntryFields* fields);

private:
    std::optional<std::int64_t> from_, to_;  // day numbers
    std::vector<std::string> users_;         // Windows-1252, trimmed; a user the code page lacks matches nothing
    bool anyUser_ = true;
    std::string scratch_;
};

// Sorts `rows` (rows of `table`) by `order`, rows of equal keys in the order
// they come: Data and Ora by their date and time values, Durata by its number,
// Costo by the value the cost total reads (in `format`; costs that cannot be
// read last), Utente by `users` (users it takes for equal as equal keys; left
// empty, by their characters). Values that are no number or date come last
// either way.
void sortRows(const Tabella& table, std::vector<int>& rows, const RowOrder& order, const UserOrder& users,
              platform::NumberFormat format);

// The count, the duration and the cost of some rows, summed in the order
// given as the status line's totals sum them (a cost read as the summary
// reads it, without a message; one that cannot be read adds 0).
struct RowTotals {
    std::int64_t count = 0;
    std::int64_t durationUnits = 0;
    double cost = 0;
};
RowTotals totalsOf(const Tabella& table, std::span<const int> rows, platform::NumberFormat format);

// Rows 0..rows-1 of `table` that `filter` keeps, in the log's order, into
// `kept`; with the filter active, their totals too (otherwise none).
void keepRows(const Tabella& table, int rows, const RowFilter& filter, platform::NumberFormat format,
              std::vector<int>& kept, RowTotals& totals);

// The status line of rows shown through a filter: "collegamenti: N. Durata
// totale: H:M:S. Costo totale: X", as the viewer writes it.
std::u16string statusLine(const RowTotals& totals, platform::NumberFormat format);

// The shown rows of the shared table: `tabella` and `numrighe` through the
// filter and the order set here. Worked out when first asked after a load (or
// a change of filter or order) and kept until the next.
class ShownRows {
public:
    void setFilter(RowFilter filter);
    // The users' comparison is kept with the order (the user interface gives its collator).
    void setOrder(RowOrder order, UserOrder users = {});
    // No filter, no order.
    void clear();

    const RowFilter& filter() const { return filter_; }
    const RowOrder& order() const { return order_; }
    // No filter and no order: the shown rows are the table's own.
    bool plain() const { return !filter_.active() && !order_.column; }

    // How many rows are shown.
    int count();
    // The table row shown at `position` (0..count()-1).
    int row(int position);
    // The rows shown, in their order.
    std::span<const int> rows();
    // The rows the filter keeps, in the log's order (the totals add them so).
    std::span<const int> keptInLogOrder();
    // The totals of those rows (totalsOf), worked out with them.
    RowTotals keptTotals();

private:
    void update();

    RowFilter filter_;
    RowOrder order_;
    UserOrder users_;
    std::vector<int> kept_, ordered_;
    RowTotals totals_;
    // What the lists were worked out from.
    std::uint64_t madeFor_ = 0, madeAt_ = 0;
    int madeRows_ = -1;
    std::uint64_t changes_ = 1;
};

// The one the viewer and the reports use.
ShownRows& shownView();

}  // namespace callog::report
