// The totals over logs of several parts, with their walk shared with the
// thread beside and without: the same totals, error states, messages and
// files, whatever the parts hold and wherever it lies.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "logfile/format.h"
#include "platform/beside.h"
#include "platform/files.h"
#include "state/shared.h"
#include "totals/totals.h"
#include "totals/totalswalk.h"
#include "totals_fixture.h"

namespace callog {
namespace {

using fixture::entry;
using fixture::oleDate;
using testing::Message;

// Four parts and a little: the thread beside takes the last ones.
constexpr int entryCount = 3 * detail::slotsPerPart + 100;
// An entry in the last part, and one in the first.
constexpr int late = entryCount - 5;
constexpr int early = 10;

struct BesideCase {
    const char* name;
    std::int16_t mode;
    // Changes the entries (0-based) before the log is written.
    std::function<void(std::vector<collegamento>&)> change;
    // Changes the log's count (the header) from the number of entries.
    int countOffset = 0;
    // Whether parts worked out beside are taken.
    bool takenBeside = false;
};
void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

// What the two totals gave and left.
struct Outcome {
    std::u16string duration;
    int durationError = 0;
    double cost = 0;
    int costError = 0;
    std::vector<Message> messages;
    bool logInPlace = false;
    std::size_t openFiles = 0;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "duration " << testing::narrow(o.duration) << " (error " << o.durationError << "), cost " << o.cost
        << " (error " << o.costError << "), " << o.messages.size() << " messages, log "
        << (o.logInPlace ? "in place" : "moved") << ", " << o.openFiles << " files open";
}

class BesideCases : public TotalsTest, public ::testing::WithParamInterface<BesideCase> {
protected:
    void SetUp() override { platform::detail::besideBeginsFirst = true; }
    void TearDown() override {
        platform::detail::besideBeginsFirst = false;
        platform::allowBeside(true);
    }

    std::vector<collegamento> entries() const {
        std::vector<collegamento> all;
        for (int k = 0; k < entryCount; ++k) {
            // Dates over two years, so that mode 3 keeps some parts' entries and not others'.
            const int month = k * 24 / entryCount;
            all.push_back(entry(oleDate(1998 + month / 12, static_cast<unsigned>(month % 12 + 1), 1 + k % 28, k % 24),
                                37.25 + k % 97, k % 3 == 0 ? u"1,5" : (k % 3 == 1 ? u"12.25" : u"7")));
        }
        return all;
    }

    Outcome totals(bool beside) {
        platform::allowBeside(beside);
        std::vector<collegamento> all = entries();
        GetParam().change(all);
        fixture::LogBuilder log;
        for (const collegamento& e : all) log.add(e);
        // The folder as it was: no log set aside by the run before.
        for (const auto& file : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(file);
        writeLog(log, static_cast<std::int16_t>(entryCount + GetParam().countOffset));
        services.messages.clear();
        mesiindietro = 13;

        Outcome o;
        o.duration = duratatotale(path, GetParam().mode);
        o.durationError = codiceerrore;
        o.cost = costototale(path, GetParam().mode);
        o.costError = codiceerrore;
        o.messages = services.messages;
        o.logInPlace = std::filesystem::exists(dir.log());
        o.openFiles = platform::openFileCount();
        takenBeside = detail::beside::partsTakenBeside;
        return o;
    }

    long takenBeside = 0;  // by the last cost total
};

TEST_P(BesideCases, SharedWalkGivesWhatTheWalkAloneGives) {
    const Outcome alone = totals(false);
    EXPECT_EQ(takenBeside, 0);
    const Outcome shared = totals(true);
    EXPECT_EQ(shared, alone);
    EXPECT_EQ(shared.openFiles, 0u);
    if (GetParam().takenBeside) {
        EXPECT_GT(takenBeside, 0);
    }
}

void setCost(std::vector<collegamento>& all, int k, std::u16string_view cost) {
    all[static_cast<std::size_t>(k)].costo = std::u16string(cost);
}

const BesideCase besideCases[] = {
    {"PlainEntries", 1, [](auto&) {}, 0, true},
    {"PlainEntriesRecentMonths", 3, [](auto&) {}, 0, true},
    // A cost that only convertinumero reads, early and late.
    {"OtherCostsEarlyAndLate", 1,
     [](auto& all) {
         setCost(all, early, u"1e3");
         setCost(all, late, u"+2.5");
     },
     0, true},
    // A cost that does not convert: the log is damaged, wherever the cost lies.
    {"DamagedCostLate", 1, [](auto& all) { setCost(all, late, u"x"); }},
    {"DamagedCostEarly", 1, [](auto& all) { setCost(all, early, u",5"); }},
    {"DamagedCostLateRecentMonths", 3, [](auto& all) { setCost(all, late, u"x"); }},
    // Sums that leave the range: a cost beyond a double's, durations beyond 64 bits.
    {"CostSumOverflowsLate", 1,
     [](auto& all) {
         setCost(all, late - 1, u"1e308");
         setCost(all, late, u"1e308");
     }},
    {"DurationsOverflowAcrossParts", 1,
     [](auto& all) {
         all[early].durata = 9e14;
         all[late].durata = 9e14;
     }},
    {"DurationsOverflowWithinTheLastPart", 1,
     [](auto& all) {
         all[late - 1].durata = 9e14;
         all[late].durata = 9e14;
         all[late + 1].durata = -9e14;
     }},
    {"DurationNotANumberLate", 1, [](auto& all) { all[late].durata = std::numeric_limits<double>::quiet_NaN(); }},
    {"UndatedEntryLateRecentMonths", 3, [](auto& all) { all[late].data = 1e300; }},
    // The header announces more entries than the file holds, or fewer.
    {"CountBeyondTheFile", 1, [](auto&) {}, 40},
    {"CountShortOfTheFile", 1, [](auto&) {}, -300},
};

INSTANTIATE_TEST_SUITE_P(Totals, BesideCases, ::testing::ValuesIn(besideCases), CaseName{});

// A slot that decodes to nothing (an unknown `ora` tag) in the last part.
TEST_F(TotalsTest, SharedWalkLeavesAnUndecodableSlotToTheWalk) {
    auto outcome = [this](bool beside) {
        platform::allowBeside(beside);
        fixture::LogBuilder log;
        for (int k = 0; k < entryCount; ++k) log.add(entry(oleDate(2000, 3, 1), 60, u"2"));
        std::vector<std::byte> bytes = log.bytes();
        bytes[static_cast<std::size_t>(late + 1) * slotSize + oraTagAt] = std::byte{0x7F};
        fixture::writeBytes(dir.log(), bytes);
        numcollegamenti = static_cast<std::int16_t>(entryCount);
        const std::u16string duration = duratatotale(path, 1);
        const int durationError = codiceerrore;
        const double cost = costototale(path, 1);
        return std::tuple{duration, durationError, cost, codiceerrore};
    };
    const auto alone = outcome(false);
    const auto shared = outcome(true);
    platform::allowBeside(true);
    EXPECT_EQ(shared, alone);
    EXPECT_EQ(std::get<1>(alone), errors::badRecord);
}

// The parts: claimed once each, from either end, until the two ends meet.
TEST(PartClaims, EachPartIsTakenOnceFromOneEnd) {
    platform::PartClaims claims(5);
    EXPECT_EQ(claims.fromFront(), 0);
    EXPECT_EQ(claims.fromBack(), 4);
    EXPECT_EQ(claims.fromBack(), 3);
    EXPECT_EQ(claims.fromFront(), 1);
    EXPECT_EQ(claims.fromFront(), 2);
    EXPECT_EQ(claims.fromFront(), std::nullopt);
    EXPECT_EQ(claims.fromBack(), std::nullopt);
    EXPECT_EQ(claims.front(), 3);
}

}  // namespace
}  // namespace callog
