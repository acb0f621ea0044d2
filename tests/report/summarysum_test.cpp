// The summaries of several logs added into one against the summary of all their entries.

#include "report/summarysum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "report/summary.h"
#include "support/fixture_log.h"

namespace callog::report {
namespace {

using fixture::oleDate;

SummaryEntry at(double data, double seconds, std::string costo, std::string utente) {
    return SummaryEntry{data, seconds, std::move(costo), std::move(utente)};
}

// The entries of three logs: months and users that only one of them has, some
// that two share, entries without a date, a cost that cannot be read.
const std::vector<std::vector<SummaryEntry>> logs = {
    {at(oleDate(2000, 3, 1), 10, "1,5", "Mario"), at(oleDate(2000, 4, 2), 20, "2", "Anna"),
     at(std::nan(""), 5, "0,25", "Zeno")},
    {at(oleDate(1999, 12, 31), 30, "abc", "Mario"), at(oleDate(2000, 3, 9), 40, "0,125", "Bruno")},
    {at(oleDate(2000, 5, 1), 50, "3", "Anna"), at(1e9, 60, "1", "Mario"), at(oleDate(2000, 3, 20), 70, "4,10", "Anna")},
};

TEST(AddSummary, TheSummariesOfTheLogsAddUpToTheSummaryOfAllTheirEntries) {
    std::vector<SummaryEntry> all;
    for (const auto& log : logs) all.insert(all.end(), log.begin(), log.end());
    for (const Grouping grouping : {Grouping::month, Grouping::user}) {
        for (const int billingDay : {1, 15}) {
            SCOPED_TRACE(std::string(grouping == Grouping::month ? "month" : "user") + ", day " +
                         std::to_string(billingDay));
            const Summary whole = summarise(all, grouping, billingDay, platform::italianFormat);
            Summary summed;
            for (const auto& log : logs)
                addSummary(summed, summarise(log, grouping, billingDay, platform::italianFormat));
            ASSERT_EQ(summed.rows.size(), whole.rows.size());
            for (std::size_t i = 0; i < whole.rows.size(); ++i) {
                const SummaryRow& a = summed.rows[i];
                const SummaryRow& b = whole.rows[i];
                SCOPED_TRACE(i);
                EXPECT_EQ(a.kind, b.kind);
                EXPECT_EQ(a.first, b.first);
                EXPECT_EQ(a.user, b.user);
                EXPECT_EQ(a.count, b.count);
                EXPECT_EQ(a.durationUnits, b.durationUnits);
                EXPECT_DOUBLE_EQ(a.cost, b.cost);
                EXPECT_EQ(a.unreadCosts, b.unreadCosts);
                EXPECT_EQ(a.costDecimals, b.costDecimals);
            }
            EXPECT_EQ(summed.total.count, whole.total.count);
            EXPECT_EQ(summed.total.durationUnits, whole.total.durationUnits);
            EXPECT_DOUBLE_EQ(summed.total.cost, whole.total.cost);
            EXPECT_EQ(summed.total.unreadCosts, whole.total.unreadCosts);
        }
    }
}

// A log whose costs would take a row beyond a double's range adds its
// connections as unread costs, as a summary of one log does with such a cost.
TEST(AddSummary, ACostBeyondTheRangeOfADoubleIsNotRead) {
    SummaryRow row;
    row.count = 2;
    row.cost = std::numeric_limits<double>::max();
    row.unreadCosts = 1;
    SummaryRow into = row;
    addRow(into, row);
    EXPECT_EQ(into.count, 4);
    EXPECT_EQ(into.cost, std::numeric_limits<double>::max());
    EXPECT_EQ(into.unreadCosts, 3);
}

}  // namespace
}  // namespace callog::report
