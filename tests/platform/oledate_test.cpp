#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/oledate.h"

namespace callog::platform {
namespace {

struct DateCase {
    double ole;
    std::optional<CivilDate> date;
};

class OleToCivil : public ::testing::TestWithParam<DateCase> {};

TEST_P(OleToCivil, GivesTheCalendarDate) { EXPECT_EQ(oleToCivil(GetParam().ole), GetParam().date); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OleToCivil,
    ::testing::Values(DateCase{0, CivilDate{1899, 12, 30}}, DateCase{1, CivilDate{1899, 12, 31}},
                      DateCase{2, CivilDate{1900, 1, 1}}, DateCase{36600, CivilDate{2000, 3, 15}},
                      DateCase{36600.999, CivilDate{2000, 3, 15}}, DateCase{-1.25, CivilDate{1899, 12, 29}},
                      DateCase{-0.5, CivilDate{1899, 12, 30}}, DateCase{-657434, CivilDate{100, 1, 1}},
                      DateCase{-657434.9, CivilDate{100, 1, 1}}, DateCase{2958465.9, CivilDate{9999, 12, 31}},
                      DateCase{-657435, std::nullopt}, DateCase{2958466, std::nullopt},
                      DateCase{1e308, std::nullopt}, DateCase{-1e308, std::nullopt},
                      DateCase{std::numeric_limits<double>::infinity(), std::nullopt},
                      DateCase{-std::numeric_limits<double>::infinity(), std::nullopt},
                      DateCase{std::nan(""), std::nullopt}));

TEST(OleTimeOfDay, FractionIsTheTimeAlsoBeforeDayZero) {
    EXPECT_EQ(oleTimeOfDay(36600.5), (TimeOfDay{12, 0, 0}));
    EXPECT_EQ(oleTimeOfDay(-1.25), (TimeOfDay{6, 0, 0}));
    EXPECT_EQ(oleTimeOfDay(0.999999), (TimeOfDay{23, 59, 59}));
}

TEST(CivilToOle, InvertsOleToCivil) {
    EXPECT_EQ(civilToOle({2000, 3, 15}), 36600);
    EXPECT_EQ(civilToOle({1899, 12, 30}), 0);
    EXPECT_EQ(civilToOle({100, 1, 1}), -657434);
    EXPECT_EQ(civilToOle({9999, 12, 31}), 2958465);
}

}  // namespace
}  // namespace callog::platform
