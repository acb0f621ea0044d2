/*
 * Checks the conversion between day numbers, counted from 30 December 1899, and calendar dates and
 * times. The whole part of a number selects the day and the size of its fraction the time, so
 * before day 0 the time counts away from zero. Fixed cases cover the limits, and the standard
 * calendar and a plain rounding formula serve as references for wide sweeps. CivilDays keeps state
 * between calls, so it is compared with the stateless oleToCivil over a mixed sequence of dates.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/oledate.h"

namespace callog::platform {
namespace {

struct DateCase {
    double ole;
    std::optional<CivilDate> date;
};

class OleToCivil : public ::testing::TestWithParam<DateCase> {};

// Compares the optionals whole, so an empty result matches only a case without a date.
TEST_P(OleToCivil, GivesTheCalendarDate) { EXPECT_EQ(oleToCivil(GetParam().ole), GetParam().date); }

// The fraction is cut towards zero: -1.25 is day -1, 29 December, where rounding down would give
// the 28th. For the same reason -657434.9 still falls on the first valid day and -657435 does not.
// Values such as 1e308 fit no integer type, so they have to be refused while still a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, OleToCivil,
    ::testing::Values(DateCase{0, CivilDate{1899, 12, 30}}, DateCase{1, CivilDate{1899, 12, 31}},
                      DateCase{2, CivilDate{1900, 1, 1}}, DateCase{36600, CivilDate{2000, 3, 15}},
                      DateCase{36600.999, CivilDate{2000, 3, 15}}, DateCase{-1.25, CivilDate{1899, 12, 29}},
                      DateCase{-0.5, CivilDate{1899, 12, 30}}, DateCase{-657434, CivilDate{100, 1, 1}},
                      DateCase{-657434.9, CivilDate{100, 1, 1}}, DateCase{2958465.9, CivilDate{9999, 12, 31}},
                      DateCase{-657435, std::nullopt}, DateCase{2958466, std::nullopt}, DateCase{1e308, std::nullopt},
                      DateCase{-1e308, std::nullopt}, DateCase{std::numeric_limits<double>::infinity(), std::nullopt},
                      DateCase{-std::numeric_limits<double>::infinity(), std::nullopt},
                      DateCase{std::nan(""), std::nullopt}));

TEST(OleToCivil, AgreesWithTheStandardCalendarOnEveryDayOfTheRange) {
    constexpr std::chrono::sys_days dayZero = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};
    for (long day = static_cast<long>(firstOleDay); day <= static_cast<long>(lastOleDay); ++day) {
        const std::chrono::year_month_day ymd{dayZero + std::chrono::days{day}};
        const CivilDate expected{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                                 static_cast<unsigned>(ymd.day())};
        // A quarter day later, the time of day of a negative date counting away from zero.
        const auto got = oleToCivil(static_cast<double>(day) + (day < 0 ? -0.25 : 0.25));
        // Asserts rather than expects, so that a fault stops at the first wrong day instead of
        // being reported for millions of them.
        ASSERT_TRUE(got) << day;
        ASSERT_EQ(*got, expected) << day;
    }
}

// Dates in the order a log may hold them, the day before kept: each gives what
// oleToCivil gives, also around day 0, where -0.5 and 0.5 share a day, and
// after a date with no calendar date, which leaves the output as it was.
TEST(CivilDays, GiveWhatOleToCivilGivesInAnyOrder) {
    const double dates[] = {36600.1, 36600.9,      36600.5, 36601.0,   36600.2,   -0.5,      0.5,       0.0,   -1.25,
                            -1.0,    std::nan(""), -1.0,    2958466.0, 2958465.9, -657435.0, -657434.9, 1e308, 36600.3};
    // One object serves the whole list, since what it keeps from one date is what could spoil the
    // next.
    CivilDays days;
    for (const double d : dates) {
        // Year 1 lies before the first valid year, 100, so no conversion can produce this date,
        // and an output left alone is told apart from one written.
        const CivilDate untouched{1, 2, 3};
        CivilDate got = untouched;
        const std::optional<CivilDate> expected = oleToCivil(d);
        EXPECT_EQ(days.of(d, got), expected.has_value()) << d;
        EXPECT_EQ(got, expected.value_or(untouched)) << d;
    }
    // If a new object took day 0 as already known, it could return without filling in the date.
    CivilDays fresh;  // the first date asked is on day 0
    CivilDate got;
    ASSERT_TRUE(fresh.of(0.75, got));
    EXPECT_EQ(got, (CivilDate{1899, 12, 30}));
}

// In the last case 0.999999 of a day is 86399.9 seconds, which rounds to 86400 but is held at
// 23:59:59 so the time stays within its day.
TEST(OleTimeOfDay, FractionIsTheTimeAlsoBeforeDayZero) {
    EXPECT_EQ(oleTimeOfDay(36600.5), (TimeOfDay{12, 0, 0}));
    EXPECT_EQ(oleTimeOfDay(-1.25), (TimeOfDay{6, 0, 0}));
    EXPECT_EQ(oleTimeOfDay(0.999999), (TimeOfDay{23, 59, 59}));
}

// Rounded to the nearest second, a half second up, for times on both sides of
// day 0 and at the halves themselves.
TEST(OleTimeOfDay, RoundsHalfASecondUp) {
    // The fraction is made positive before lround, which takes halves away from zero, so here a
    // half goes up.
    auto reference = [](double ole) {
        long seconds = std::lround(std::fabs(ole - std::trunc(ole)) * 86400.0);
        if (seconds >= 86400) seconds = 86399;
        return TimeOfDay{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                         static_cast<int>(seconds % 60)};
    };
    std::vector<double> values;
    for (const double day : {0.0, 1.0, 36600.0, -1.0, -657434.0, 2958465.0}) {
        for (const double second : {0.0, 1.0, 59.0, 3599.0, 43199.0, 86399.0}) {
            for (const double part : {0.0, 0.4, 0.5, 0.6, 0.9999}) {
                const double time = (second + part) / 86400.0;
                // The time is subtracted on negative days: 6:00 on day -1 is -1.25, not -0.75.
                const double ole = day < 0 ? day - time : day + time;
                // The neighbouring doubles on both sides are added, so the half seconds are tried
                // just below and just above the point where the result changes.
                values.insert(values.end(), {ole, std::nextafter(ole, -1e300), std::nextafter(ole, 1e300)});
            }
        }
    }
    // At 1e300 a double has no fraction left, which gives midnight, and 5e-324 is the smallest
    // positive double.
    values.insert(values.end(), {0.49999999999999994, 1e300, -1e300, 5e-324});
    for (const double ole : values) EXPECT_EQ(oleTimeOfDay(ole), reference(ole)) << ole;
    // Kept out of the loop because the reference would pass NaN to lround, whose result is then
    // unspecified. Infinity minus itself is NaN too.
    EXPECT_EQ(oleTimeOfDay(std::numeric_limits<double>::quiet_NaN()), TimeOfDay{});
    EXPECT_EQ(oleTimeOfDay(std::numeric_limits<double>::infinity()), TimeOfDay{});
}

// The dates are the day-zero, ordinary and limit cases of the table above, read backwards. The way
// back gives whole days, as a calendar date carries no time.
TEST(CivilToOle, InvertsOleToCivil) {
    EXPECT_EQ(civilToOle({2000, 3, 15}), 36600);
    EXPECT_EQ(civilToOle({1899, 12, 30}), 0);
    EXPECT_EQ(civilToOle({100, 1, 1}), -657434);
    EXPECT_EQ(civilToOle({9999, 12, 31}), 2958465);
}

}  // namespace
}  // namespace callog::platform
