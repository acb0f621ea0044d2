#pragma once
// The summary of a period: the entries grouped by billing month or by user,
// with their count, duration, cost and the costs that could not be read.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace callog::report {

// One entry as the summary reads it.
struct SummaryEntry {
    double data = 0;
    double durata = 0;
    // The texts' Windows-1252 bytes: the cost's whole field, read as the cost
    // total reads it, and the user, whose padding may be left out.
    std::string costo;
    std::string utente;
};

// The entries the viewer shows: the rows of `tabella` the shown rows' filter
// keeps (shownrows.h; with none, rows 0..numrighe-1), in the log's order,
// their users without their padding (utenteText).
std::vector<SummaryEntry> shownEntries();

// The entries a load of period `mode` would put into the table, read from the
// log at `path` as the loader reads it (the slots after the header up to one
// past its count, zero dates dropped, the period rule, an entry without a
// calendar date kept), without a message and without touching the table or the
// viewer. Nothing when the log is missing or cannot be opened; a missing log
// is not created.
std::optional<std::vector<SummaryEntry>> periodEntries(std::u16string_view path, std::int16_t mode);

enum class Grouping { month, user };

// The billing day a month starts on: 1 to 28.
inline constexpr int firstBillingDay = 1;
inline constexpr int lastBillingDay = 28;

struct SummaryRow {
    enum class Kind { month, undated, user, total };
    Kind kind = Kind::total;
    // Month rows: the first and the last day of the billing month.
    platform::CivilDate first, last;
    // User rows: the user without the padding around it, case kept.
    std::u16string user;

    std::int64_t count = 0;
    // Ten-thousandths of a second, summed as the duration total sums them.
    std::int64_t durationUnits = 0;
    // The costs that could be read, summed in the order of the entries.
    double cost = 0;
    // Entries whose cost could not be read (counted 0 in `cost`).
    std::int64_t unreadCosts = 0;
    // The most digits after the separator among the costs read, when each was
    // digits with at most one separator; -1 when one was written otherwise.
    int costDecimals = 0;

    bool operator==(const SummaryRow&) const = default;

    // The cost per connection whose cost was read; nothing when none was.
    std::optional<double> averageCost() const;
};

struct Summary {
    bool operator==(const Summary&) const = default;
    // Months in time order, then the entries without a calendar date; or the
    // users in the order of their texts.
    std::vector<SummaryRow> rows;
    // Every entry summarised.
    SummaryRow total;
    // The days of the earliest and of the latest entry with a calendar date;
    // year 0 when there is none.
    platform::CivilDate firstDay, lastDay;
};

// The billing month that holds `date` when months start on `billingDay`
// (1..28): from that day to the day before it in the next month.
platform::CivilDate billingMonthStart(platform::CivilDate date, int billingDay);
platform::CivilDate billingMonthEnd(platform::CivilDate start);

// The days of a month row that a period of `mode` holds. The period rule
// judges calendar months, and a billing month spans two of them: when only
// one is in the period, the part of the billing month that lies in it;
// otherwise the whole month. Reads today's date and `mesiindietro` as the
// rule does.
struct DaySpan {
    platform::CivilDate first, last;
};
DaySpan daysInPeriod(const SummaryRow& month, std::int16_t mode);

// Summarises `entries`. Costs are converted as the cost total converts them,
// in `format`, but silently: a cost that does not convert adds 0 and counts
// in unreadCosts, as does one that would take a sum beyond the range of a
// double. A billing day outside 1..28 is taken as the nearest one.
Summary summarise(std::span<const SummaryEntry> entries, Grouping grouping, int billingDay,
                  platform::NumberFormat format);

// Both summaries of `entries` in one walk: summarise() by month and by user,
// except that a cost that would overflow a sum of either is read in neither.
struct Summaries {
    Summary byMonth, byUser;
};
Summaries summariseBoth(std::span<const SummaryEntry> entries, int billingDay, platform::NumberFormat format);

// summariseBoth of shownEntries(), read from the table without copying the
// entries. A large table's rows are read by `workers` threads side by side
// (0: as many as are worth it, at most 8; threads kept from one call to the
// next), which take parts of about 1,024 rows in turn, each part added in the
// rows' order as soon as it is read. One call at a time.
Summaries summariseShown(int billingDay, platform::NumberFormat format, int workers = 0);

// Whether user `a` comes before user `b`, as the user's language sorts texts.
using UserOrder = std::function<bool(std::u16string_view a, std::u16string_view b)>;

// Puts the users' rows of `byUser` in `before`'s order; users it takes for
// equal keep the order of their characters.
void sortUsers(Summary& byUser, const UserOrder& before);

}  // namespace callog::report
