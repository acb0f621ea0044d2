#pragma once
// The summary of a period for the command line: the entries a load of the
// period keeps, summarised by billing month or by user, as CSV, and what the
// cost total would make of them, without any window and without changing a
// file.

#include <optional>
#include <string>

#include "report/entriescsv.h"
#include "report/entriesreport.h"
#include "report/summary.h"

namespace callog::report {

struct SummaryReport {
    bool opened = false;   // false: the log could not be opened; nothing was written
    bool checked = false;  // false: the log did not open for the walk over its costs
    std::string csv;       // the table, its total last
    std::optional<DamagedCost> damaged;
};

// Reads the entry count of the log in use, loads `period` into `tabella` as
// the viewer does and summarises what it shows from `billingDay` as the
// summary window does, both groupings (their totals are the same; the users
// in the order of their texts), for a run that adds many logs' summaries
// together; then names the first cost the cost total would take for damaged.
// Never creates the log nor sets it aside.
struct PeriodSummaries {
    bool opened = false;   // false: the log could not be opened
    bool checked = false;  // false: the log did not open for the walk over its costs
    Summaries summaries;
    std::optional<DamagedCost> damaged;
};
PeriodSummaries periodSummaries(Period period, int billingDay, platform::NumberFormat format);

// periodSummaries, the users in `order`, and the table of `grouping` written
// as the window exports it.
SummaryReport periodSummaryCsv(Period period, Grouping grouping, int billingDay, platform::NumberFormat format,
                               char separator, const UserOrder& order);

}  // namespace callog::report
