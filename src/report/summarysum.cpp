// The summaries of many logs added into one.

#include "report/summarysum.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "totals/duration.h"

namespace callog::report {
namespace {

// Where a row stands among a summary's rows: months by their first day, the
// undated entries after them, users by their text.
bool before(const SummaryRow& a, const SummaryRow& b) {
    if (a.kind == SummaryRow::Kind::user || b.kind == SummaryRow::Kind::user) return a.user < b.user;
    const bool aUndated = a.kind == SummaryRow::Kind::undated, bUndated = b.kind == SummaryRow::Kind::undated;
    if (aUndated || bUndated) return !aUndated && bUndated;
    return std::tie(a.first.year, a.first.month, a.first.day) < std::tie(b.first.year, b.first.month, b.first.day);
}

}  // namespace

void addRow(SummaryRow& into, const SummaryRow& from) {
    into.count += from.count;
    detail::addDurationUnits(into.durationUnits, from.durationUnits);
    if (std::isfinite(into.cost + from.cost)) {
        into.cost += from.cost;
        into.unreadCosts += from.unreadCosts;
    } else {
        into.unreadCosts += from.count;
    }
    into.costDecimals =
        into.costDecimals < 0 || from.costDecimals < 0 ? -1 : std::max(into.costDecimals, from.costDecimals);
}

void addSummary(Summary& into, const Summary& from) {
    addRow(into.total, from.total);
    // Usually every month or user of `from` has its row already: they are
    // added in place, with no allocation that would outlive the log being read.
    bool allThere = true;
    auto at = into.rows.begin();
    for (auto b = from.rows.begin(); b != from.rows.end() && allThere; ++b) {
        while (at != into.rows.end() && before(*at, *b)) ++at;
        allThere = at != into.rows.end() && !before(*b, *at);
    }
    if (allThere) {
        at = into.rows.begin();
        for (const SummaryRow& row : from.rows) {
            while (before(*at, row)) ++at;
            addRow(*at, row);
        }
        return;
    }
    std::vector<SummaryRow> rows;
    rows.reserve(into.rows.size() + from.rows.size());
    auto a = into.rows.begin();
    auto b = from.rows.begin();
    while (a != into.rows.end() || b != from.rows.end()) {
        if (b == from.rows.end() || (a != into.rows.end() && before(*a, *b))) {
            rows.push_back(std::move(*a++));
        } else if (a == into.rows.end() || before(*b, *a)) {
            rows.push_back(*b++);
        } else {
            rows.push_back(std::move(*a++));
            addRow(rows.back(), *b++);
        }
    }
    into.rows = std::move(rows);
}

}  // namespace callog::report
