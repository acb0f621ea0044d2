// Today's date is read for every test of the period rule, by the loader and by
// both totals, and never for a date that has no calendar date.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "logfile/logfile.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"
#include "totals/totals.h"

namespace callog {
namespace {

using fixture::entry;
using fixture::oleDate;

struct TodayCase {
    const char* name;
    double data;
    int loaderReads;  // the second window is tested only when the first fails
    int totalReads;   // each total tests both windows
};

class TodayReads : public ::testing::TestWithParam<TodayCase> {
protected:
    testing::TempFolder dir;
    testing::RecordingServices services;  // 15 March 2000
    testing::RecordingViewer viewer;
};

TEST_P(TodayReads, OneReadPerTestOfAWindow) {
    const TodayCase& c = GetParam();
    mesiindietro = 3;  // all of 2000 and December of earlier years
    constexpr int entries = 5;
    fixture::LogBuilder log;
    for (int k = 0; k < entries; ++k) log.add(entry(c.data, 60, u"1,5"));
    log.write(dir.log());
    numcollegamenti = entries;
    const std::u16string path(logPath());

    int before = services.todayCalls;
    leggicollegamenti(3);
    EXPECT_EQ(services.todayCalls - before, entries * c.loaderReads);

    before = services.todayCalls;
    duratatotale(path, 3);
    EXPECT_EQ(services.todayCalls - before, entries * c.totalReads);

    before = services.todayCalls;
    costototale(path, 3);
    EXPECT_EQ(services.todayCalls - before, entries * c.totalReads);

    before = services.todayCalls;
    leggicollegamenti(1);
    duratatotale(path, 1);
    costototale(path, 1);
    EXPECT_EQ(services.todayCalls, before) << "mode 1 looks at no date";
}

INSTANTIATE_TEST_SUITE_P(Dates, TodayReads,
                         ::testing::Values(TodayCase{"CurrentYear", oleDate(2000, 2, 10), 1, 2},
                                           TodayCase{"EarlierYearInTheWindow", oleDate(1999, 12, 31), 2, 2},
                                           TodayCase{"EarlierYearOutside", oleDate(1999, 11, 30), 2, 2},
                                           TodayCase{"LaterYear", oleDate(2001, 1, 1), 2, 2},
                                           TodayCase{"NoCalendarDate", std::numeric_limits<double>::quiet_NaN(), 0, 0},
                                           TodayCase{"BeyondYear9999", 3.0e6, 0, 0}),
                         [](const ::testing::TestParamInfo<TodayCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace callog
