#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/files.h"
#include "totals/duration.h"
#include "totals/totals.h"
#include "totals_fixture.h"

namespace callog {
namespace {

using fixture::entry;
using fixture::oleDate;
using testing::Message;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct DurationCase {
    const char* name;
    std::vector<double> durations;
    std::u16string italian;  // with "," as decimal separator
    std::u16string english;  // with "."
};
void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }

class DurationCases : public TotalsTest, public ::testing::WithParamInterface<DurationCase> {};
using DurationTotal = TotalsTest;

TEST_P(DurationCases, SumsAndSplitsTheDurations) {
    const DurationCase& c = GetParam();
    fixture::LogBuilder log;
    for (double d : c.durations) log.add(entry(oleDate(2000, 3, 1), d, u"1"));
    writeLog(log, static_cast<std::int16_t>(c.durations.size()));

    services.format = platform::italianFormat;
    EXPECT_EQ(duratatotale(path, 1), c.italian);
    services.format = platform::englishFormat;
    EXPECT_EQ(duratatotale(path, 1), c.english);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(platform::openFileCount(), 0u);
}

const DurationCase durationCases[] = {
    {"NoEntries", {}, u"0:0:0", u"0:0:0"},
    {"HoursMinutesSeconds", {3725}, u"1:2:5", u"1:2:5"},
    {"UnderAMinute", {59}, u"0:0:59", u"0:0:59"},
    {"OneHour", {3600}, u"1:0:0", u"1:0:0"},
    {"SeveralEntries", {1000, 2000, 725}, u"1:2:5", u"1:2:5"},
    // Minutes come from the total rounded to whole seconds, a half to the even
    // one; the seconds are the exact rest.
    {"HalfRoundsUpToEvenMinute", {59.5}, u"0:1:-0,5", u"0:1:-0.5"},
    {"HalfAfterOddSecond", {89.5}, u"0:1:29,5", u"0:1:29.5"},
    {"HalfAfterEvenSecond", {90.5}, u"0:1:30,5", u"0:1:30.5"},
    {"HalfRoundsUpToEvenHour", {5399.5}, u"1:30:-0,5", u"1:30:-0.5"},
    {"Negative", {-3661}, u"-1:-1:-1", u"-1:-1:-1"},
    {"NegativeFraction", {-0.25}, u"0:0:-0,25", u"0:0:-0.25"},
    // Each duration is rounded to a ten-thousandth before it is added.
    {"RoundedToTenThousandths", {1.23456}, u"0:0:1,2346", u"0:0:1.2346"},
    {"RoundedBeforeAdding", {1.23456, 1.23456}, u"0:0:2,4692", u"0:0:2.4692"},
    {"TooSmallAddsNothing", {0.00004, 0.00004, 0.00004}, u"0:0:0", u"0:0:0"},
    {"TieToEvenDown", {0.03125}, u"0:0:0,0312", u"0:0:0.0312"},
    {"TieToEvenUp", {0.09375}, u"0:0:0,0938", u"0:0:0.0938"},
    // What does not fit the fixed-point total adds nothing.
    {"NaNAddsNothing", {5, nan}, u"0:0:5", u"0:0:5"},
    {"InfinityAddsNothing", {inf, 5, -inf}, u"0:0:5", u"0:0:5"},
    {"HugeAddsNothing", {1e308, 5, -1e308}, u"0:0:5", u"0:0:5"},
    {"BeyondFixedPointAddsNothing", {1e15, 5}, u"0:0:5", u"0:0:5"},
    {"OverflowingSumAddsNothing", {9e14, 9e14, -1}, u"::899999999999999", u"::899999999999999"},
    // Past 32 bits of whole seconds the hours and minutes stay empty.
    {"LargestWholeSecondsThatFit", {2147483647}, u"596523:14:7", u"596523:14:7"},
    {"MostNegativeThatFits", {-2147483648.0}, u"-596523:-14:-8", u"-596523:-14:-8"},
    {"HalfRoundsPast32Bits", {2147483647.5}, u"::2147483647,5", u"::2147483647.5"},
    {"Past32Bits", {2147483648.0}, u"::2147483648", u"::2147483648"},
    {"NegativePast32Bits", {-3e9, -0.0625}, u"::-3000000000,0625", u"::-3000000000.0625"},
};

INSTANTIATE_TEST_SUITE_P(Totals, DurationCases, ::testing::ValuesIn(durationCases), CaseName{});

// A duration's units are what std::nearbyint makes of its ten-thousandths:
// halves to the even unit on both sides of zero, either side of the largest
// magnitude that the quick rounding takes, and the 64-bit range's ends.
TEST(DurationUnits, RoundAsNearbyintDoes) {
    const double big = 0x1p52;
    const std::vector<double> scaled = {0,         -0.0,      0.5,        1.5,         2.5,          -0.5,
                                        -1.5,      -2.5,      0.49999999, -0.49999999, 12345.5,      12346.5,
                                        big - 1.5, big - 0.5, big,        big + 2,     -(big - 0.5), -big,
                                        -big - 2,  0x1p62,    0x1p63,     -0x1p63,     0x1p64,       1e300};
    for (const double units : scaled) {
        for (const double seconds :
             {units / 10000, std::nextafter(units / 10000, inf), std::nextafter(units / 10000, -inf)}) {
            SCOPED_TRACE(::testing::Message() << std::hexfloat << seconds);
            const double expected = std::nearbyint(seconds * 10000);
            const std::optional<std::int64_t> got = detail::durationUnits(seconds);
            if (expected >= -0x1p63 && expected < 0x1p63) {
                ASSERT_TRUE(got);
                EXPECT_EQ(*got, static_cast<std::int64_t>(expected));
            } else {
                EXPECT_FALSE(got);
            }
        }
    }
    EXPECT_FALSE(detail::durationUnits(nan));
    EXPECT_FALSE(detail::durationUnits(inf));
    EXPECT_FALSE(detail::durationUnits(-inf));
}

TEST_F(DurationTotal, ModeOneAddsEveryEntryWhateverItsDate) {
    writeLog(fixture::LogBuilder()
                 .add(entry(0, 1, u"1"))  // the zero date
                 .add(entry(oleDate(1850, 6, 1), 10, u"1"))
                 .add(entry(oleDate(2099, 1, 1), 100, u"1"))
                 .add(entry(nan, 1000, u"1"))
                 .add(entry(1e300, 10000, u"1")),
             5);
    EXPECT_EQ(duratatotale(path, 1), u"3:5:11");
}

TEST_F(DurationTotal, ModeThreeCountsEachEntryOnceThroughItsWindow) {
    // 15 March 2000, three months back: all of 2000 and December of earlier years.
    mesiindietro = 3;
    writeLog(fixture::LogBuilder()
                 .add(entry(oleDate(2000, 3, 1), 1000, u"1"))   // current-year window
                 .add(entry(oleDate(1999, 12, 31), 200, u"1"))  // earlier-year window
                 .add(entry(oleDate(1999, 11, 30), 30, u"1"))   // neither
                 .add(entry(oleDate(2001, 1, 1), 4, u"1"))      // a later year: never
                 .add(entry(nan, 5000, u"1")),                  // no calendar date: once
             5);
    EXPECT_EQ(duratatotale(path, 3), u"1:43:20");

    mesiindietro = 0;  // the current month and the rest of the year
    EXPECT_EQ(duratatotale(path, 3), u"1:40:0");
}

TEST_F(DurationTotal, OnlyTheAnnouncedEntriesAreRead) {
    writeLog(fixture::LogBuilder().add(entry(1, 10, u"1")).add(entry(1, 20, u"1")).add(entry(1, 40, u"1")), 2);
    EXPECT_EQ(duratatotale(path, 1), u"0:0:30");
}

TEST_F(DurationTotal, UnreadableSlotsAndSlotsPastTheEndAreNoEntries) {
    writeLog(fixture::LogBuilder()
                 .add(entry(1, 10, u"1"))
                 .addSlot(fixture::rawSlot(0, 9))  // unknown `ora` tag
                 .add(entry(1, 20, u"1")),
             6);
    EXPECT_EQ(duratatotale(path, 1), u"0:0:30");
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(DurationTotal, LargestHeaderCountReadsNoSlot) {
    writeLog(fixture::LogBuilder().add(entry(1, 10, u"1")), 32767);
    EXPECT_EQ(duratatotale(path, 1), u"0:0:0");
    EXPECT_EQ(platform::openFileCount(), 0u);
}

TEST_F(DurationTotal, ClearsTheErrorStateOnEntry) {
    writeLog(fixture::LogBuilder().add(entry(1, 10, u"1")), 1);
    codiceerrore = errors::typeMismatch;
    EXPECT_EQ(duratatotale(path, 1), u"0:0:10");
    EXPECT_EQ(codiceerrore, 0);
}

TEST_F(DurationTotal, LogThatCannotBeOpened) {
    std::filesystem::create_directory(dir.log());  // a folder where the log should be
    numcollegamenti = 3;
    codiceerrore = errors::ioError;
    EXPECT_EQ(duratatotale(path, 1), u"0");
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"impossibile aprire il file: c:Registro.dat", u"Attenzione"}}));
    EXPECT_EQ(codiceerrore, 0);
    EXPECT_EQ(platform::openFileCount(), 0u);
    EXPECT_TRUE(viewer.calls.empty());
}

}  // namespace
}  // namespace callog
