#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "totals/totals.h"
#include "totals/totalswalk.h"
#include "totals_fixture.h"

namespace callog {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::oleDate;
using testing::damaged;
using testing::Message;
using testing::rejection;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using CostTotal = TotalsTest;

TEST_F(CostTotal, NoEntriesGiveZero) {
    writeLog(fixture::LogBuilder(), 0);
    EXPECT_EQ(costototale(path, 1), 0.0);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(fs::exists(dir.log()));
}

TEST_F(CostTotal, AddsPointCommaAndPlainCosts) {
    writeLog(fixture::LogBuilder().add(entry(1, 0, u"1.5")).add(entry(1, 0, u"2,25")).add(entry(1, 0, u"3")), 3);
    for (const auto format : {platform::italianFormat, platform::englishFormat}) {
        services.format = format;
        codiceerrore = errors::ioError;
        EXPECT_EQ(costototale(path, 1), 6.75);
        EXPECT_EQ(codiceerrore, 0);
    }
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(platform::openFileCount(), 0u);
    EXPECT_TRUE(viewer.calls.empty());
}

TEST_F(CostTotal, EachModeCountsAnEntryOnce) {
    // 15 March 2000, three months back: all of 2000 and December of earlier years.
    mesiindietro = 3;
    writeLog(fixture::LogBuilder()
                 .add(entry(oleDate(2000, 3, 1), 0, u"1"))     // current-year window
                 .add(entry(oleDate(1999, 12, 10), 0, u"2"))   // earlier-year window
                 .add(entry(oleDate(1999, 11, 30), 0, u"10"))  // neither
                 .add(entry(oleDate(2001, 1, 1), 0, u"100"))   // a later year
                 .add(entry(nan, 0, u"1000")),                 // no calendar date
             5);
    EXPECT_EQ(costototale(path, 1), 1113.0);
    EXPECT_EQ(costototale(path, 3), 1003.0);
    EXPECT_TRUE(services.messages.empty());
}

// Unlike the loader, the totals examine entries dated 0 (30 December 1899): in
// mode 1 always, in mode 3 when the earlier-year window takes December in.
TEST_F(CostTotal, AnEntryDatedZeroIsAddedLikeAnyOther) {
    writeLog(fixture::LogBuilder().add(entry(0, 0, u"4")).add(entry(oleDate(2000, 1, 5), 0, u"1")), 2);
    EXPECT_EQ(costototale(path, 1), 5.0);
    services.date = {2000, 1, 10};
    mesiindietro = 0;
    EXPECT_EQ(costototale(path, 3), 1.0);
    mesiindietro = 1;
    EXPECT_EQ(costototale(path, 3), 5.0);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(CostTotal, OnlyTheAnnouncedEntriesAreRead) {
    writeLog(fixture::LogBuilder().add(entry(1, 0, u"1")).add(entry(1, 0, u"2")).add(entry(1, 0, u"abc")), 2);
    EXPECT_EQ(costototale(path, 1), 3.0);
    EXPECT_TRUE(services.messages.empty());
}

// Slots that hold no entry never reach the conversion, so they cannot pass for
// a damaged log: a header that announces more entries than the file holds,
// the empty log recreated after a recovery, an undecodable slot, and a count
// whose loop bound does not fit 16 bits.
struct NoEntryCase {
    const char* name;
    fixture::LogBuilder log;
    std::int16_t count;
    std::int16_t mode;
    double expected;
};
void PrintTo(const NoEntryCase& c, std::ostream* os) { *os << c.name; }

class CostNoEntryCases : public TotalsTest, public ::testing::WithParamInterface<NoEntryCase> {};

TEST_P(CostNoEntryCases, AddsOnlyRealEntries) {
    const NoEntryCase& c = GetParam();
    mesiindietro = 3;  // takes in December of every earlier year, 1899 included
    writeLog(c.log, c.count);
    const auto before = fixture::readBytes(dir.log());

    EXPECT_EQ(costototale(path, c.mode), c.expected);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(viewer.closed);
    EXPECT_EQ(fixture::readBytes(dir.log()), before);
    EXPECT_EQ(platform::openFileCount(), 0u);
}

const NoEntryCase noEntryCases[] = {
    {"HeaderCountsMoreThanTheFileHolds", fixture::LogBuilder().add(entry(1, 0, u"1")).add(entry(1, 0, u"2")), 5, 1, 3},
    {"HeaderCountsMoreInModeThree",
     fixture::LogBuilder().add(entry(oleDate(2000, 1, 1), 0, u"1")).add(entry(oleDate(2000, 2, 1), 0, u"2")), 5, 3, 3},
    {"RecreatedEmptyLog", fixture::LogBuilder().truncateTo(0), 4, 1, 0},
    {"RecreatedEmptyLogInModeThree", fixture::LogBuilder().truncateTo(0), 4, 3, 0},
    {"UndecodableSlot",
     fixture::LogBuilder().add(entry(1, 0, u"1")).addSlot(fixture::rawSlot(0, 9)).add(entry(1, 0, u"2")), 3, 1, 3},
    {"LargestHeaderCount", fixture::LogBuilder().add(entry(1, 0, u"abc")), 32767, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Totals, CostNoEntryCases, ::testing::ValuesIn(noEntryCases), CaseName{});

// One doubtful cost between the costs 1 and 2.
struct DoubtfulCostCase {
    const char* name;
    std::u16string cost;
    bool recovery;  // false: the message only, and the cost adds 0
    std::u16string trimmed;
};
void PrintTo(const DoubtfulCostCase& c, std::ostream* os) { *os << c.name; }

class DoubtfulCostCases : public TotalsTest, public ::testing::WithParamInterface<DoubtfulCostCase> {};

TEST_P(DoubtfulCostCases, RecoveryOnlyWhenTheErrorStateIsLeftSet) {
    const DoubtfulCostCase& c = GetParam();
    writeLog(fixture::LogBuilder().add(entry(1, 0, u"1")).add(entry(1, 0, c.cost)).add(entry(1, 0, u"2")), 3);

    const double total = costototale(path, 1);

    if (c.recovery) {
        EXPECT_EQ(total, 0.0);
        EXPECT_EQ(services.messages, (std::vector<Message>{rejection(c.trimmed), damaged}));
        EXPECT_FALSE(fs::exists(dir.log()));
        EXPECT_TRUE(viewer.closed);
    } else {
        EXPECT_EQ(total, 3.0);
        EXPECT_EQ(services.messages, std::vector<Message>{rejection(c.trimmed)});
        EXPECT_TRUE(fs::exists(dir.log()));
        EXPECT_FALSE(viewer.closed);
    }
    EXPECT_EQ(platform::openFileCount(), 0u);
}

const DoubtfulCostCase doubtfulCostCases[] = {
    {"SpacesOnly", u"", true, u""},
    {"EmptyIntegerBeforeComma", u",5", true, u",5"},
    {"Letters", u"abc", true, u"abc"},
    {"LettersAfterComma", u"1,x", true, u"1,x"},
    {"CodeZeroCharacters", std::u16string(50, u'\0'), true, std::u16string(50, u'\0')},
    {"EmptyIntegerBeforePoint", u".5", false, u".5"},
    {"SecondPoint", u"1.2.3", false, u"1.2.3"},
    {"SecondComma", u"1,2,3", false, u"1,2,3"},
};

INSTANTIATE_TEST_SUITE_P(Totals, DoubtfulCostCases, ::testing::ValuesIn(doubtfulCostCases), CaseName{});

TEST_F(CostTotal, RecoveryOnTheThirdOfFiveEntriesSetsTheLogAside) {
    // Were the last two read, each would show its own message.
    writeLog(fixture::LogBuilder()
                 .add(entry(1, 0, u"1"))
                 .add(entry(1, 0, u"2"))
                 .add(entry(1, 0, u"x"))
                 .add(entry(1, 0, u".a"))
                 .add(entry(1, 0, u".b")),
             5);
    const auto written = fixture::readBytes(dir.log());

    EXPECT_EQ(costototale(path, 1), 0.0);

    EXPECT_EQ(services.messages, (std::vector<Message>{rejection(u"x"), damaged}));
    EXPECT_FALSE(fs::exists(dir.log()));
    const fs::path aside = dir.path() / "Registro.dat.danneggiato";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_EQ(fixture::readBytes(aside), written);
    EXPECT_EQ(viewer.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(platform::openFileCount(), 0u);
    EXPECT_EQ(numcollegamenti, 5);
}

TEST_F(CostTotal, ASecondRecoveryKeepsTheFirstLogSetAside) {
    writeLog(fixture::LogBuilder().add(entry(1, 0, u"first")), 1);
    const auto first = fixture::readBytes(dir.log());
    EXPECT_EQ(costototale(path, 1), 0.0);

    writeLog(fixture::LogBuilder().add(entry(1, 0, u"second")), 1);
    const auto second = fixture::readBytes(dir.log());
    EXPECT_EQ(costototale(path, 1), 0.0);

    EXPECT_EQ(fixture::readBytes(dir.path() / "Registro.dat.danneggiato"), first);
    EXPECT_EQ(fixture::readBytes(dir.path() / "Registro.dat.danneggiato.2"), second);
    EXPECT_FALSE(fs::exists(dir.log()));
}

TEST_F(CostTotal, RecoveryFindsTheLogUnderAnotherCase) {
    // The log as the logger may name it; the path "c:Registro.dat" still finds it.
    fixture::LogBuilder().add(entry(1, 0, u"x")).write(dir.path() / "registro.dat");
    numcollegamenti = 1;
    EXPECT_EQ(costototale(path, 1), 0.0);
    EXPECT_EQ(services.messages, (std::vector<Message>{rejection(u"x"), damaged}));
    EXPECT_FALSE(fs::exists(dir.path() / "registro.dat"));
    EXPECT_TRUE(fs::exists(dir.path() / "registro.dat.danneggiato"));
}

TEST_F(CostTotal, RecoveryWhoseMoveFailsSaysSo) {
    writeLog(fixture::LogBuilder().add(entry(1, 0, u"1")).add(entry(1, 0, u",5")), 2);
    // The log vanishes while the conversion's message is on screen.
    services.onMessage = [this](const Message& m) {
        if (m.text.starts_with(u"Il formato")) fs::remove(dir.log());
    };

    EXPECT_EQ(costototale(path, 1), 0.0);

#ifdef _WIN32
    if (services.messages == std::vector<Message>{rejection(u",5"), damaged}) {
        // Wine, unlike Windows, lets a file removed while it is open be moved
        // under a new name, and keeps it there: it lies aside whole.
        EXPECT_TRUE(fs::exists(dir.path() / "Registro.dat.danneggiato"));
        EXPECT_EQ(viewer.calls, std::vector<std::string>{"close"});
        return;
    }
#endif
    const std::u16string folder = fs::weakly_canonical(dir.path()).u16string();
    EXPECT_EQ(services.messages,
              (std::vector<Message>{rejection(u",5"),
                                    damaged,
                                    {u"Ipossibile rimuovere il file di registro delle chiamate: " + folder +
                                         u"/c:Registro.dat. Controllare il percorso e rimuovere manualmente il file",
                                     u"Attenzione!"}}));
    EXPECT_EQ(viewer.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(platform::openFileCount(), 0u);
}

// While a message is on screen, another program may put a file at the log's
// path, or change the log: the recovery then moves nothing, says so, and the
// file at the path keeps every byte.
TEST_F(CostTotal, RecoveryMovesOnlyTheFileItRead) {
    const fixture::LogBuilder good = fixture::LogBuilder().add(entry(1, 0, u"1")).add(entry(1, 0, u"2"));
    const auto goodBytes = [&good] {
        testing::TempFolder scratch;
        good.write(scratch.log());
        return fixture::readBytes(scratch.log());
    }();
    const struct {
        const char* name;
        const char16_t* during;  // the message on screen while it happens
        std::function<void(const fs::path& log)> meanwhile;
        std::optional<std::vector<std::byte>> left;  // what the path holds afterwards; none: as written plus more
    } cases[] = {
        {"a good log put in place by rename during the damage message", u"Il file contenente",
         [&good](const fs::path& log) {
             good.write(log.parent_path() / "nuovo.tmp");
             testing::replaceByRename(log.parent_path() / "nuovo.tmp", log);
         },
         goodBytes},
        {"a good log put in place by rename during the conversion's message", u"Il formato",
         [&good](const fs::path& log) {
             good.write(log.parent_path() / "nuovo.tmp");
             testing::replaceByRename(log.parent_path() / "nuovo.tmp", log);
         },
         goodBytes},
        {"a fresh empty log made by another viewer", u"Il file contenente",
         [](const fs::path& log) {
             fs::rename(log, log.parent_path() / "altrove.dat");
             fixture::writeBytes(log, {});
         },
         std::vector<std::byte>{}},
        {"the logger appends an entry", u"Il file contenente",
         [](const fs::path& log) {
             const auto slot = fixture::encodeSlot(entry(1, 0, u"3"));
             std::ofstream(log, std::ios::binary | std::ios::app)
                 .write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeLog(fixture::LogBuilder().add(entry(1, 0, u"1")).add(entry(1, 0, u",5")), 2);
        const auto written = fixture::readBytes(dir.log());
        services.messages.clear();
        viewer.calls.clear();
        services.onMessage = [&](const Message& m) {
            if (m.text.starts_with(c.during)) c.meanwhile(dir.log());
        };

        EXPECT_EQ(costototale(path, 1), 0.0);

        EXPECT_EQ(services.messages, (std::vector<Message>{rejection(u",5"), damaged, testing::notTheLogRead}));
        EXPECT_FALSE(fs::exists(dir.path() / "Registro.dat.danneggiato"));
        const auto left = fixture::readBytes(dir.log());
        if (c.left) {
            EXPECT_EQ(left, *c.left);
        } else {
            EXPECT_EQ(left.size(), written.size() + slotSize);
            EXPECT_TRUE(std::equal(written.begin(), written.end(), left.begin()));
        }
        EXPECT_EQ(viewer.calls, std::vector<std::string>{"close"});
        EXPECT_EQ(platform::openFileCount(), 0u);
        services.onMessage = {};
        fs::remove(dir.path() / "altrove.dat");
        fs::remove(dir.path() / "Registro.dat.vecchio");
    }
}

// Grows the file on its n-th read from the system, as a logger finishing a
// slot between two reads would.
class GrowsOnRead final : public platform::ReadFaults {
public:
    GrowsOnRead(int n, std::function<void()> grow)
        : n_(n), grow_(std::move(grow)), previous_(platform::installReadFaults(this)) {}
    ~GrowsOnRead() override { platform::installReadFaults(previous_); }
    GrowsOnRead(const GrowsOnRead&) = delete;
    GrowsOnRead& operator=(const GrowsOnRead&) = delete;
    bool allowRead() override {
        if (++reads_ == n_) grow_();
        return true;
    }

private:
    int n_;
    int reads_ = 0;
    std::function<void()> grow_;
    platform::ReadFaults* previous_;
};

// The logger writes the count first and then the slot in two writes: a cost
// total that reads in between finds the last slot cut short by the end of
// the file. It reads that slot again, pausing between reads, for up to half
// a second, and takes it as soon as it is whole; a file at rest is judged as
// it was read.
TEST_F(CostTotal, ASlotTheLoggerIsStillWritingIsReadAgain) {
    const auto oneSecond = std::chrono::milliseconds(1000);
    const std::u16string cutCost = u"12" + std::u16string(48, u'\0');
    const struct {
        const char* name;
        std::size_t cutAt;     // where the end of the file cuts the last slot, from its start
        const char16_t* cost;  // the last entry's cost
        std::int16_t mode;
        double date;      // the last entry's date
        int growOnPause;  // the file is finished during this pause (0: never)
        int growOnRead;   // or on this read from the system (0: never)
        double total;
        std::vector<Message> messages;
        std::chrono::milliseconds paused;  // in all
    } cases[] = {
        {"finished during the third pause", 22, u"12,5", 1, 1, 3, 0, 13.5, {}, 3 * detail::unfinishedSlotPause},
        {"finished before it is read again", 22, u"12,5", 1, 1, 0, 2, 13.5, {}, {}},
        {"finished during the last pause",
         22,
         u"12,5",
         1,
         1,
         static_cast<int>(detail::unfinishedSlotPatience / detail::unfinishedSlotPause),
         0,
         13.5,
         {},
         detail::unfinishedSlotPatience},
        {"never finished: judged as read",
         22,
         u"12,5",
         1,
         1,
         0,
         0,
         0,
         {rejection(cutCost), damaged},
         detail::unfinishedSlotPatience},
        {"cut inside its user: the cost is whole", 100, u"12,5", 1, 1, 0, 0, 13.5, {}, {}},
        {"cut after a cost that converts", 70, u"-1", 1, 1, 0, 0, 0, {}, {}},
        // cut inside its date, it read as 30 December 1899, which the period takes in
        {"finished outside the period", 8, u"12,5", 3, oleDate(1990, 1, 1), 1, 0, 1, {}, detail::unfinishedSlotPause},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        services.pauses.clear();
        viewer.calls.clear();
        mesiindietro = 3;
        const auto whole = fixture::LogBuilder()
                               .add(entry(oleDate(2000, 3, 1), 0, u"1"))
                               .add(entry(c.date == 1 ? oleDate(2000, 3, 2) : c.date, 0, c.cost))
                               .bytes();
        const std::size_t cut = 2 * slotSize + c.cutAt;
        const auto finish = [&] { fixture::writeBytes(dir.log(), whole); };
        fixture::writeBytes(dir.log(), std::vector<std::byte>(whole.begin(), whole.begin() + cut));
        numcollegamenti = 2;
        int pauses = 0;
        services.onPause = [&] {
            if (++pauses == c.growOnPause) finish();
        };
        std::optional<GrowsOnRead> grows;
        if (c.growOnRead != 0) grows.emplace(c.growOnRead, finish);

        EXPECT_DOUBLE_EQ(costototale(path, c.mode), c.total);

        EXPECT_EQ(services.messages, c.messages);
        std::chrono::milliseconds paused{};
        for (const auto p : services.pauses) paused += p;
        EXPECT_EQ(paused, c.paused);
        EXPECT_LT(paused, oneSecond);
        EXPECT_EQ(viewer.closed, !c.messages.empty());
        EXPECT_EQ(platform::openFileCount(), 0u);
        services.onPause = {};
        viewer.closed = false;
        fs::remove(dir.path() / "Registro.dat.danneggiato");
    }
}

TEST_F(CostTotal, SumBeyondTheRangeOfADoubleStartsTheRecovery) {
    writeLog(fixture::LogBuilder().add(entry(1, 0, u"1e308")).add(entry(1, 0, u"1e308")), 2);
    EXPECT_EQ(costototale(path, 1), 0.0);
    EXPECT_EQ(services.messages, std::vector<Message>{damaged});
    EXPECT_FALSE(fs::exists(dir.log()));
    EXPECT_TRUE(viewer.closed);
}

TEST_F(CostTotal, LogThatCannotBeOpened) {
    fs::create_directory(dir.log());  // a folder where the log should be
    numcollegamenti = 3;
    codiceerrore = errors::ioError;
    EXPECT_EQ(costototale(path, 1), 0.0);
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"Impossibile aprire il file c:Registro.dat", u"Attenzione!"}}));
    EXPECT_EQ(codiceerrore, 0);
    EXPECT_TRUE(viewer.calls.empty());
    EXPECT_TRUE(fs::is_directory(dir.log()));
}

}  // namespace
}  // namespace callog
