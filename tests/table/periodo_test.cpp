/*
 * Checks the period rule selected by mode 3 (recent months) and mode 1 (every entry), first
 * through nelperiodo and its two window tests, then through loaderKeeps and totalAdds. The tests
 * share one pattern: a RecordingServices object supplies today's date and counts the reads, the
 * global mesiindietro sets how far back the window goes, and an OLE date is judged against both.
 * Because mesiindietro and codiceerrore are globals, a test sets them before calling the code and
 * puts mesiindietro back to 0 at its end. The last test runs partly without the double, on the
 * default services and a fake system instant.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/oledate.h"
#include "platform/services.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/periodo.h"

namespace callog {
namespace {

using fixture::oleDate;
using platform::CivilDate;
using testing::RecordingServices;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The month must be 1 to 12, since it indexes the table directly. The century rule matters for the
// years used here: 1900 and 100 end February on the 28th, while 2000 ends it on the 29th.
unsigned lastDay(int year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Which months a period takes in, for one day and one mesiindietro: months
// from `fromThisYear` on of the current year, and months from `fromEarlierYears`
// on of every earlier year (13: none). Later years never.
struct WindowCase {
    CivilDate today;
    std::int16_t m;
    unsigned fromThisYear;
    unsigned fromEarlierYears;
};

std::string describe(const WindowCase& c) {
    return "today " + std::to_string(c.today.day) + "/" + std::to_string(c.today.month) + "/" +
           std::to_string(c.today.year) + ", m " + std::to_string(c.m);
}

// The bounds follow from the current month minus m. For this year the result is raised to at least
// 1; for earlier years 12 is added first, and anything above 12 is written as 13. With March and m
// 3, 3 - 3 = 0 gives month 1 for this year and 12 for earlier ones; with m 11, -8 + 12 = 4. The
// value 32766 checks that a huge m still ends at month 1.
const WindowCase windowCases[] = {
    // Today 15 March 2000.
    {{2000, 3, 15}, 0, 3, 13},
    {{2000, 3, 15}, 1, 2, 13},
    {{2000, 3, 15}, 2, 1, 13},
    {{2000, 3, 15}, 3, 1, 12},
    {{2000, 3, 15}, 11, 1, 4},
    {{2000, 3, 15}, 14, 1, 1},
    {{2000, 3, 15}, 32766, 1, 1},
    // Today 10 January 2000.
    {{2000, 1, 10}, 0, 1, 13},
    {{2000, 1, 10}, 1, 1, 12},
    {{2000, 1, 10}, 11, 1, 2},
    {{2000, 1, 10}, 12, 1, 1},
};

TEST(Nelperiodo, RecentMonthsTakeTheMonthsOfTheWindowWhateverTheDayAndTime) {
    RecordingServices services;
    // The earlier years are deliberately not just the previous one: the window goes by month
    // number, so December 1990 is treated like December 1999. The years 1899 and 100 also bring in
    // dates stored as negative numbers.
    const int earlierYears[] = {1999, 1990, 1900, 1899, 100};
    const int laterYears[] = {2001, 2010, 9999};
    for (const auto& c : windowCases) {
        services.date = c.today;
        mesiindietro = c.m;
        for (unsigned month = 1; month <= 12; ++month) {
            auto check = [&](int year, bool expected) {
                const double firstMoment = oleDate(year, month, 1);
                // Testing the first and the last second of a month shows that neither the day nor
                // the time shifts the answer, and that a month's last evening does not spill into
                // the next one.
                const double lastMoment = oleDate(year, month, lastDay(year, month), 23, 59, 59);
                for (double d : {firstMoment, lastMoment}) {
                    SCOPED_TRACE(describe(c) + ", entry " + std::to_string(month) + "/" + std::to_string(year) + " (" +
                                 std::to_string(d) + ")");
                    EXPECT_EQ(nelperiodo(3, d), std::optional<bool>(expected));
                }
            };
            check(c.today.year, month >= c.fromThisYear);
            for (int year : earlierYears) check(year, month >= c.fromEarlierYears);
            for (int year : laterYears) check(year, false);
        }
    }
    // Back to 0, because the variable outlives this test and later tests would otherwise inherit
    // the last m of the table.
    mesiindietro = 0;
}

struct EdgeCase {
    const char* name;
    CivilDate today;
    std::int16_t m;
    double data;
    bool expected;
};

// Rows at the borders of the rule. A date later than today but in the current year is inside,
// because just the month is compared with the lower bound. For 1 January 100 seen from March, m 14
// gives 3 - 14 + 12 = 1 and takes January in, whereas m 13 gives 2 and leaves it out. That noon is
// firstOleDay - 0.5 and not + 0.5, because before day 0 the fraction is subtracted.
const EdgeCase edgeCases[] = {
    {"29 Feb 2000, m 1", {2000, 3, 15}, 1, oleDate(2000, 2, 29), true},
    {"31 Jan 2000 23:59, m 1", {2000, 3, 15}, 1, oleDate(2000, 1, 31, 23, 59), false},
    {"20 Dec 2000 (after today), m 1", {2000, 3, 15}, 1, oleDate(2000, 12, 20), true},
    {"1 Mar 2001 (a later year), m 1", {2000, 3, 15}, 1, oleDate(2001, 3, 1), false},
    {"1 Jan 2001, a later year, m 32766", {2000, 3, 15}, 32766, oleDate(2001, 1, 1), false},
    {"31 Dec 1999 in January, m 1", {2000, 1, 10}, 1, oleDate(1999, 12, 31), true},
    {"31 Dec 1990 in January, m 1", {2000, 1, 10}, 1, oleDate(1990, 12, 31), true},
    {"30 Nov 1999 23:59:59 in January, m 1", {2000, 1, 10}, 1, oleDate(1999, 11, 30, 23, 59, 59), false},
    {"1 Dec 1999 in January, m 0", {2000, 1, 10}, 0, oleDate(1999, 12, 1), false},
    {"1 Jan 2000 in January, m 0", {2000, 1, 10}, 0, oleDate(2000, 1, 1), true},
    // The zero date is 30 December 1899, an ordinary December date.
    {"zero date in January, m 1", {2000, 1, 10}, 1, 0.0, true},
    {"zero date in January, m 2", {2000, 1, 10}, 2, 0.0, true},
    {"zero date in January, m 0", {2000, 1, 10}, 0, 0.0, false},
    {"zero date in March, m 2", {2000, 3, 15}, 2, 0.0, false},
    {"zero date in March, m 3", {2000, 3, 15}, 3, 0.0, true},
    // Before day 0 the whole part counts back and the fraction is still the time.
    {"-1.25 is 29 Dec 1899 06:00, m 1 in January", {2000, 1, 10}, 1, -1.25, true},
    {"31 Dec 1898 18:00 (negative), m 1 in January", {2000, 1, 10}, 1, oleDate(1898, 12, 31, 18), true},
    {"30 Nov 1898 18:00 (negative), m 1 in January", {2000, 1, 10}, 1, oleDate(1898, 11, 30, 18), false},
    {"1 Jan 100 (first date), m 14 in March", {2000, 3, 15}, 14, platform::firstOleDay, true},
    {"1 Jan 100 12:00, m 13 in March", {2000, 3, 15}, 13, platform::firstOleDay - 0.5, false},
    {"31 Dec 9999 23:59 (last date), today 9999", {9999, 12, 1}, 0, platform::lastOleDay + 0.999, true},
    {"31 Dec 9999, today 2000", {2000, 3, 15}, 32766, platform::lastOleDay, false},
};

TEST(Nelperiodo, EdgeCases) {
    RecordingServices services;
    for (const auto& c : edgeCases) {
        SCOPED_TRACE(c.name);
        services.date = c.today;
        mesiindietro = c.m;
        EXPECT_EQ(nelperiodo(3, c.data), std::optional<bool>(c.expected));
    }
    mesiindietro = 0;
}

// Values around the limits are one whole day out on either side. A fraction alone would not do at
// the lower end: firstOleDay - 0.5 is still noon of the first day, so the first value outside is
// firstOleDay - 1, and nextafter adds the closest double below it.
const double noCalendarDate[] = {nan,
                                 -nan,
                                 inf,
                                 -inf,
                                 1e308,
                                 -1e308,
                                 platform::firstOleDay - 1,
                                 platform::lastOleDay + 1,
                                 std::nextafter(platform::firstOleDay - 1, -inf)};

// An empty optional is different from false: it means the date could not be judged at all. Both
// window tests must report it as well, whatever m is.
TEST(Nelperiodo, RecentMonthsFailForADateWithoutCalendarDate) {
    RecordingServices services;
    for (std::int16_t m : {std::int16_t{0}, std::int16_t{1}, std::int16_t{32766}}) {
        mesiindietro = m;
        for (double d : noCalendarDate) {
            SCOPED_TRACE("m " + std::to_string(m) + ", data " + std::to_string(d));
            EXPECT_EQ(nelperiodo(3, d), std::nullopt);
            EXPECT_EQ(inCurrentYearWindow(d), std::nullopt);
            EXPECT_EQ(inEarlierYearWindow(d), std::nullopt);
        }
    }
    mesiindietro = 0;
}

// Mode 1 answers true without depending on the date or on m, so NaN, the infinities and even a
// negative mesiindietro are acceptable input here.
TEST(Nelperiodo, EveryEntryAcceptsAnyDate) {
    RecordingServices services;
    std::vector<double> dates(std::begin(noCalendarDate), std::end(noCalendarDate));
    for (double d : {0.0, -0.0, -1.25, oleDate(2000, 3, 15), oleDate(2001, 1, 1), oleDate(1990, 6, 1)})
        dates.push_back(d);
    for (std::int16_t m : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{5}}) {
        mesiindietro = m;
        for (double d : dates) {
            SCOPED_TRACE("m " + std::to_string(m) + ", data " + std::to_string(d));
            EXPECT_EQ(nelperiodo(1, d), std::optional<bool>(true));
        }
    }
    mesiindietro = 0;
}

// With today in January and m 1, the current-year window starts at January and the earlier-year
// window at December. Each date therefore satisfies exactly one of the two tests, which shows that
// neither answers on behalf of the other.
TEST(Nelperiodo, TheTwoTestsAnswerSeparately) {
    RecordingServices services;
    services.date = {2000, 1, 10};
    mesiindietro = 1;
    const double december1999 = oleDate(1999, 12, 5);
    const double january2000 = oleDate(2000, 1, 5);
    EXPECT_EQ(inCurrentYearWindow(december1999), std::optional<bool>(false));
    EXPECT_EQ(inEarlierYearWindow(december1999), std::optional<bool>(true));
    EXPECT_EQ(inCurrentYearWindow(january2000), std::optional<bool>(true));
    EXPECT_EQ(inEarlierYearWindow(january2000), std::optional<bool>(false));
    mesiindietro = 0;
}

TEST(Nelperiodo, ReadsTodayAndMesiindietroOnEveryCall) {
    RecordingServices services;
    const double december1999 = oleDate(1999, 12, 20);
    const double march2000 = oleDate(2000, 3, 1);

    mesiindietro = 1;
    services.date = {2000, 1, 10};
    // The counter is compared before and after the call, and must merely grow: this test asks for
    // a fresh read, not for an exact number of reads.
    const int before = services.todayCalls;
    EXPECT_EQ(nelperiodo(3, december1999), std::optional<bool>(true));
    EXPECT_GT(services.todayCalls, before);

    // In March with m 1 the window is February onwards of this year and nothing earlier, so the
    // same December date that was inside a moment ago must now be out. An answer remembered from
    // the January call would fail here.
    services.date = {2000, 3, 15};
    int calls = services.todayCalls;
    EXPECT_EQ(nelperiodo(3, december1999), std::optional<bool>(false));
    EXPECT_GT(services.todayCalls, calls);

    // The same day of another year: March 2000 now lies in an earlier year.
    services.date = {2001, 3, 15};
    calls = services.todayCalls;
    EXPECT_EQ(nelperiodo(3, march2000), std::optional<bool>(false));
    EXPECT_GT(services.todayCalls, calls);
    // From March, m 12 gives 3 - 12 + 12 = 3 for earlier years, so March 2000 comes back in. The
    // date of today is unchanged, so this step isolates the effect of mesiindietro.
    mesiindietro = 12;
    EXPECT_EQ(nelperiodo(3, march2000), std::optional<bool>(true));

    services.date = {1999, 3, 15};  // March 2000 is now in a later year
    EXPECT_EQ(nelperiodo(3, march2000), std::optional<bool>(false));
    mesiindietro = 0;
}

// The loader's and the totals' forms answer as nelperiodo on every date it
// judges, in both modes, and read today's date as the table in periodo.h says.
TEST(PeriodForms, AgreeWithNelperiodoWhereItAnswers) {
    RecordingServices services;
    services.date = {2000, 3, 15};
    std::vector<double> dates;
    // Day 28 exists in each month, so no leap-year handling is needed to build these dates.
    for (int year : {1990, 1999, 2000, 2001})
        for (unsigned month = 1; month <= 12; ++month) dates.push_back(oleDate(year, month, 28, 23, 59));
    dates.push_back(0.0);
    dates.push_back(-1.25);
    for (std::int16_t m : {std::int16_t{0}, std::int16_t{1}, std::int16_t{3}, std::int16_t{14}}) {
        mesiindietro = m;
        for (std::int16_t mode : {std::int16_t{1}, std::int16_t{3}}) {
            // Each form gets its own CivilDays, which is passed on from one date to the next. The
            // answers must stay right while the object is reused across years and negative dates.
            platform::CivilDays loaderDays, totalDays;
            for (double d : dates) {
                SCOPED_TRACE("m " + std::to_string(m) + ", mode " + std::to_string(mode) + ", data " +
                             std::to_string(d));
                const bool rule = nelperiodo(mode, d).value();
                const bool currentWindow = inCurrentYearWindow(d).value();
                // Cleared for each date so that the check at the end of the loop body proves that
                // neither form set it.
                codiceerrore = 0;
                // Taken after the nelperiodo and inCurrentYearWindow calls above, because those
                // read today's date too and would distort the count.
                int before = services.todayCalls;
                EXPECT_EQ(loaderKeeps(mode, d, loaderDays), rule);
                // The loader stops at the first window that accepts the date: one read for a
                // current-year hit, two when it has to go on to the earlier years. The totals
                // below always make both reads, and mode 1 makes none.
                EXPECT_EQ(services.todayCalls - before, mode == 3 ? (currentWindow ? 1 : 2) : 0);
                before = services.todayCalls;
                EXPECT_EQ(totalAdds(mode, d, totalDays), rule);
                EXPECT_EQ(services.todayCalls - before, mode == 3 ? 2 : 0);
                EXPECT_EQ(codiceerrore, 0);
            }
        }
    }
    mesiindietro = 0;
}

// Where nelperiodo has no answer the loader keeps the entry and says the test
// failed; the totals add it, once, and say nothing.
TEST(PeriodForms, ADateWithoutCalendarDateIsKeptAndAdded) {
    RecordingServices services;
    mesiindietro = 1;
    platform::CivilDays days;
    for (double d : noCalendarDate) {
        SCOPED_TRACE(d);
        codiceerrore = 0;
        EXPECT_TRUE(loaderKeeps(3, d, days));
        EXPECT_NE(codiceerrore, 0);
        // Reset between the two calls, since loaderKeeps has just set the error and totalAdds
        // could not otherwise be shown to leave it alone.
        codiceerrore = 0;
        EXPECT_TRUE(totalAdds(3, d, days));
        EXPECT_EQ(codiceerrore, 0);
        EXPECT_TRUE(loaderKeeps(1, d, days));
        EXPECT_TRUE(totalAdds(1, d, days));
        EXPECT_EQ(codiceerrore, 0);
    }
    // A value without a calendar date is settled before today's date is asked for, so the whole
    // loop makes no read.
    EXPECT_EQ(services.todayCalls, 0);
    mesiindietro = 0;
}

// Services that take today's date from the system clock leave the rule to read
// it itself: every test still reads the clock (here a fake instant that moves
// across midnight between two tests), and services installed over them that
// give a date of their own are asked again, from the first test on.
TEST(PeriodForms, ReadTheSystemClockWhereTheServicesTakeTheirDateFromIt) {
    if (!testing::zonesByName) GTEST_SKIP() << "time zones cannot be set by name here";
    using namespace std::chrono;
    const testing::LocalTimeZone zone("Europe/Rome");
    // Subtracts the one-hour winter offset to get the UTC instant, so it is valid just for winter
    // dates. Midnight works as well: rome(2000, 1, 1, 0, 0, 0) has -1 hours and yields 31 December
    // 1999, 23:00 UTC.
    const auto rome = [](int y, unsigned m, unsigned d, int hh, int mm, int ss) {  // winter time: UTC + 1
        return sys_days{year{y} / month{m} / day{d}} + hours{hh - 1} + minutes{mm} + seconds{ss};
    };
    testing::FakeInstant now(rome(1999, 12, 31, 23, 59, 59));
    ASSERT_TRUE(platform::services().todayIsSystemToday()) << "the default services";
    mesiindietro = 0;  // the current month and the rest of its year
    const double december1999 = oleDate(1999, 12, 20);
    platform::CivilDays loaderDays, totalDays;
    EXPECT_TRUE(loaderKeeps(3, december1999, loaderDays));
    EXPECT_TRUE(totalAdds(3, december1999, totalDays));
    // One second after the first instant the year changes. With m 0 the window becomes January
    // 2000 onwards, so December 1999 drops out, although both CivilDays objects have already seen
    // this date under the old day.
    now.set(rome(2000, 1, 1, 0, 0, 0));
    EXPECT_FALSE(loaderKeeps(3, december1999, loaderDays));
    EXPECT_FALSE(totalAdds(3, december1999, totalDays));
    now.set(rome(1999, 12, 31, 12, 0, 0));
    EXPECT_EQ(nelperiodo(3, december1999), std::optional<bool>(true));
    {
        // From here to the end of the block the double replaces the default services. The
        // CivilDays objects are kept on purpose, so what they gathered under the system clock must
        // not stand in for the double's date.
        RecordingServices services;  // 15 March 2000
        mesiindietro = 3;            // all of 2000 and December of earlier years
        EXPECT_TRUE(loaderKeeps(3, december1999, loaderDays));
        EXPECT_EQ(services.todayCalls, 2);
        EXPECT_TRUE(totalAdds(3, december1999, totalDays));
        EXPECT_EQ(services.todayCalls, 4);
        // December 1999 is now in the current year and accepted by the first window, yet the count
        // rises by two again, because the total tests both windows regardless.
        services.date = {1999, 12, 31};
        mesiindietro = 0;
        EXPECT_TRUE(totalAdds(3, december1999, totalDays));
        EXPECT_EQ(services.todayCalls, 6);
    }
    now.set(rome(2000, 1, 1, 0, 0, 1));
    EXPECT_FALSE(loaderKeeps(3, december1999, loaderDays)) << "the system clock again once the double is gone";
    EXPECT_FALSE(totalAdds(3, december1999, totalDays));
}

}  // namespace
}  // namespace callog
