#pragma once
// The summary of many logs: each log summarised on its own, then added into
// one, so that no log is held while the next is read.

#include "report/summary.h"

namespace callog::report {

// Adds `from` into `into`: a month's or a user's row to the row of the same
// month or user, rows of `from` that `into` lacks in their place, the totals
// together. Both are in the order a summary gives its rows (months in time
// order and then the entries without a date, or the users in the order of
// their texts), and so is the result. A cost that would take a row beyond a
// double's range is left out of it, its connections counted as unread costs.
void addSummary(Summary& into, const Summary& from);

// Adds the figures of `from` (count, duration, cost, unread costs, decimals)
// into `into`, as addSummary does for a row of each.
void addRow(SummaryRow& into, const SummaryRow& from);

}  // namespace callog::report
