// Hostile logs through the whole reading path, as the viewer runs it: the
// entry count at start, then for one period mode the loader, the duration
// total and the cost total. Each case says what every step must give, and the
// log must come out of it unchanged, or, after a recovery, set aside whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "logfile/logfile.h"
#include "platform/files.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"
#include "totals/totals.h"

namespace callog {

namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;
using testing::damaged;
using testing::Message;
using testing::rejection;

const std::u16string path(logPath());
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Today is 15 March 2000 and mode 3 takes two months back: all of 2000 and
// nothing of earlier years.
const platform::CivilDate today{2000, 3, 15};
constexpr std::int16_t monthsBack = 2;
const double thisYear = oleDate(2000, 3, 1, 10, 30);
const double earlierYear = oleDate(1998, 6, 1, 8, 0);

// What one run of the reading path gives.
struct Outcome {
    std::int16_t count = 0;   // contacollegamenti
    int rows = 0;             // rows of tabella after the load
    std::int32_t loaded = 0;  // numrighe (and righecaricate)
    std::u16string duration;  // duratatotale
    double cost = 0;          // costototale
    bool recovered = false;   // the recovery ran: viewer closed, log set aside
    std::vector<Message> messages = {};
    bool ended = false;  // the count asked to end the program
};

using Step = std::function<void(const fs::path& log)>;

// A read of the log from the system that fails, as on a failing disk: during
// one routine, its n-th read of the file's buffer, and with `andAfter` every
// read of that routine after it.
enum class Routine { count, loader, duration, cost };
struct ReadFault {
    Routine during;
    int nth = 1;
    bool andAfter = false;
};

struct HostileCase {
    std::string name;
    Step write;                                    // the log as the program finds it at start
    Outcome all;                                   // mode 1
    std::optional<Outcome> recent = std::nullopt;  // mode 3; none: as mode 1
    Step beforeLoad = {};                          // done to the log between the count and the loader
    Step beforeTotals = {};                        // done to the log between the loader and the totals
    bool pipe = false;                             // a named pipe lies at the log's path at the end
    std::optional<ReadFault> fault = std::nullopt;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

Step logOf(LogBuilder log) {
    return [log = std::move(log)](const fs::path& p) { log.write(p); };
}

void cutTo(const fs::path& p, std::uintmax_t size) { fs::resize_file(p, size); }

void replacedByPipe(const fs::path& p) {
    fs::remove(p);
    testing::makePipe(p);
}

// The file's bytes in one read (the logs here reach 11 MB); none when it is no file.
std::optional<std::vector<std::byte>> bytesOf(const fs::path& p) {
    if (!fs::is_regular_file(p)) return std::nullopt;
    std::vector<std::byte> bytes(fs::file_size(p));
    std::ifstream in(p, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(in) << "cannot read " << p;
    return bytes;
}

void runCase(const HostileCase& c, std::int16_t mode) {
    if (c.pipe && !testing::pipesAtPaths) GTEST_SKIP() << "no named pipes at file paths here";
    const Outcome& expected = mode == 1 || !c.recent ? c.all : *c.recent;
    testing::TempFolder dir;
    testing::RecordingServices services;
    testing::RecordingViewer viewer;
    services.date = today;
    c.write(dir.log());
    const bool folder = fs::is_directory(dir.log());
    auto before = bytesOf(dir.log());
    // A named pipe at the log's path must never keep a reader waiting.
    std::optional<testing::PipeWaitGuard> guard;
    if (c.pipe) guard.emplace(dir.log());
    testing::FailingReads reads;
    auto faultFor = [&](Routine routine) {
        if (c.fault && c.fault->during == routine) {
            reads.failFrom(c.fault->nth, c.fault->andAfter);
        } else {
            reads.disarm();
        }
    };

    Outcome got;
    faultFor(Routine::count);
    got.count = contacollegamenti(path);
    got.ended = services.endCalls != 0;
    EXPECT_EQ(platform::openFileCount(), 0u);
    numcollegamenti = got.count < 0 ? std::int16_t{0} : got.count;
    const std::int16_t atStart = numcollegamenti;
    mesiindietro = monthsBack;
    tipofiltro = mode;
    if (c.beforeLoad) {
        c.beforeLoad(dir.log());
        before = bytesOf(dir.log());
    }

    faultFor(Routine::loader);
    leggicollegamenti(mode);
    got.rows = tabella.rowCount();
    got.loaded = numrighe;
    EXPECT_EQ(righecaricate, numrighe);
    EXPECT_EQ(platform::openFileCount(), 0u);
    EXPECT_EQ(bytesOf(dir.log()), before) << "the loader changed the log";
    if (c.beforeTotals) {
        c.beforeTotals(dir.log());
        before = bytesOf(dir.log());
    }

    faultFor(Routine::duration);
    got.duration = duratatotale(path, mode);
    EXPECT_EQ(platform::openFileCount(), 0u);
    faultFor(Routine::cost);
    got.cost = costototale(path, mode);
    EXPECT_EQ(platform::openFileCount(), 0u);
    reads.disarm();
    if (c.fault) {
        EXPECT_GT(reads.failed, 0) << "the routine made fewer reads than the case fails";
    }
    got.recovered = viewer.closed;
    got.messages = services.messages;
    if (guard) {
        EXPECT_EQ(guard->releases(), 0) << "an open waited for a writer of the named pipe";
    }

    EXPECT_EQ(got.count, expected.count);
    EXPECT_EQ(got.ended, expected.ended);
    EXPECT_EQ(got.rows, expected.rows);
    EXPECT_EQ(got.loaded, expected.loaded);
    EXPECT_EQ(got.duration, expected.duration) << testing::narrow(got.duration);
    EXPECT_DOUBLE_EQ(got.cost, expected.cost);
    EXPECT_EQ(got.recovered, expected.recovered);
    EXPECT_EQ(got.messages, expected.messages);
    EXPECT_EQ(numcollegamenti, atStart) << "the count read at start must stay";

    if (folder) {
        EXPECT_TRUE(fs::is_directory(dir.log())) << "the folder must be left alone";
    } else if (c.pipe) {
        EXPECT_TRUE(fs::is_fifo(dir.log())) << "the named pipe must be left alone";
    } else if (got.recovered) {
        EXPECT_FALSE(fs::exists(dir.log()));
        EXPECT_EQ(bytesOf(dir.path() / "Registro.dat.danneggiato"), before) << "the log set aside must be whole";
    } else if (before) {
        EXPECT_EQ(bytesOf(dir.log()), before) << "the viewer changed the log";
    } else {
        EXPECT_EQ(bytesOf(dir.log()), std::vector<std::byte>{}) << "a missing log is created empty";
    }
}

class HostileLogs : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileLogs, EveryEntryAddsUp) { runCase(GetParam(), 1); }
TEST_P(HostileLogs, TheRecentMonthsAddUp) { runCase(GetParam(), 3); }

// n entries, the even ones in 2000 and the odd ones in 1998, each of one second
// and cost 1; built when written.
Step alternatingYears(int n, std::optional<std::int16_t> header = std::nullopt) {
    return [=](const fs::path& p) {
        const SlotBytes slots[] = {fixture::encodeSlot(entry(thisYear, 1, u"1")),
                                   fixture::encodeSlot(entry(earlierYear, 1, u"1"))};
        LogBuilder log;
        if (header) log.header(*header);
        for (int i = 0; i < n; ++i) log.addSlot(slots[i % 2]);
        log.write(p);
    };
}

// n entries of this year, each of one second and cost 1: a log of several
// buffers of the file layer.
Step entriesOfOneSecond(int n) {
    return [=](const fs::path& p) {
        const SlotBytes slot = fixture::encodeSlot(entry(thisYear, 1, u"1"));
        LogBuilder log;
        for (int i = 0; i < n; ++i) log.addSlot(slot);
        log.write(p);
    };
}

// Logs of 2000 entries span three buffers of the file layer.
static_assert(2001 * slotSize > 2 * platform::fileBufferSize);

// The slot with its `ora` tag replaced by `tag`.
SlotBytes withTag(std::uint16_t tag, SlotBytes slot) {
    std::memcpy(slot.data() + 2, &tag, sizeof tag);
    return slot;
}

SlotBytes textOraOfLength(std::uint16_t length, std::int16_t numero = 0) {
    return fixture::rawSlot(numero, tags::text,
                            std::string(reinterpret_cast<const char*>(&length), 2) + std::string(336, '\x01'));
}

// A log of exactly these slots, the header included.
Step slotsOf(std::vector<SlotBytes> slots) {
    return [slots = std::move(slots)](const fs::path& p) {
        std::vector<std::byte> bytes;
        for (const SlotBytes& s : slots) bytes.insert(bytes.end(), s.begin(), s.end());
        fixture::writeBytes(p, bytes);
    };
}

const std::u16string nuls(50, u'\0');
const std::u16string fiftyNines(50, u'9');
const std::u16string fiftyOnes(50, u'1');

const Message cannotCopy{u"Copiare il file Registro.dat, nella radice del disco C:", u"Attenzione!"};
const Message loaderCannotOpen{u"impossibile aprire il file: c:Registro.dat", u"Attenzione"};
const Message durationCannotOpen{u"impossibile aprire il file: c:Registro.dat", u"Attenzione"};
const Message costCannotOpen{u"Impossibile aprire il file c:Registro.dat", u"Attenzione!"};

const HostileCase hostileCases[] = {
    // Header counts at the ends of 16 bits.
    {"LargestCountLoadsNothing",
     logOf(LogBuilder().header(32767).add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     {.count = 32767, .rows = 2, .loaded = 0, .duration = u"0:0:0", .cost = 0}},
    {"SmallestCountIsTakenAsNone",
     logOf(LogBuilder().header(-32768).add(entry(thisYear, 61, u"2,5")).add(entry(thisYear, 1, u"1"))),
     // the loader still reads one slot past the count of 0
     {.count = -32768, .rows = 3, .loaded = 1, .duration = u"0:0:0", .cost = 0}},
    {"FullFileOf32767Slots",
     alternatingYears(32766),
     {.count = 32766, .rows = 32769, .loaded = 32766, .duration = u"9:6:6", .cost = 32766},
     Outcome{.count = 32766, .rows = 32769, .loaded = 16383, .duration = u"4:33:3", .cost = 16383}},
    {"FullFileUnderACountOf32765",
     alternatingYears(32766, 32765),
     // the slot after the announced ones reaches the table but not the totals
     {.count = 32765, .rows = 32768, .loaded = 32766, .duration = u"9:6:5", .cost = 32765},
     Outcome{.count = 32765, .rows = 32768, .loaded = 16383, .duration = u"4:33:3", .cost = 16383}},

    // Slots that cannot be decoded are left out by every reader.
    {"TextOraOfLength65535",
     logOf(LogBuilder().header(2).addSlot(textOraOfLength(0xFFFF)).add(entry(thisYear, 61, u"1,5"))),
     {.count = 2, .rows = 5, .loaded = 1, .duration = u"0:1:1", .cost = 1.5}},
    {"TextOraOfLength13",
     logOf(LogBuilder().header(2).addSlot(textOraOfLength(13)).add(entry(thisYear, 61, u"1,5"))),
     {.count = 2, .rows = 5, .loaded = 1, .duration = u"0:1:1", .cost = 1.5}},
    {"HeaderWithATextOraOfLength65535",
     slotsOf({textOraOfLength(0xFFFF, 5), fixture::encodeSlot(entry(thisYear, 61, u"1,5"))}),
     // the count reads as 0, and the loader's extra slot is the first entry
     {.count = 0, .rows = 3, .loaded = 1, .duration = u"0:0:0", .cost = 0}},
    {"HeaderWithAnUnknownTag",
     slotsOf({withTag(0x2008,
                      [] {
                          collegamento header;
                          header.numero = 5;
                          return fixture::encodeSlot(header);
                      }()),
              fixture::encodeSlot(entry(thisYear, 61, u"1,5"))}),
     {.count = 0, .rows = 3, .loaded = 1, .duration = u"0:0:0", .cost = 0}},

    // Numbers no calendar or total can hold.
    {"DatesWithoutACalendarDate",
     logOf(LogBuilder()
               .add(entry(nan, 1, u"1"))
               .add(entry(inf, 2, u"1"))
               .add(entry(-inf, 4, u"1"))
               .add(entry(1e308, 8, u"1"))
               .add(entry(-1e308, 16, u"1"))
               .add(entry(thisYear, 32, u"1"))),
     // mode 3 cannot judge them and keeps each once
     {.count = 6, .rows = 9, .loaded = 6, .duration = u"0:1:3", .cost = 6}},
    {"DurationsBeyondTheTotal",
     logOf(LogBuilder()
               .add(entry(thisYear, nan, u"1"))
               .add(entry(thisYear, inf, u"1"))
               .add(entry(thisYear, -inf, u"1"))
               .add(entry(thisYear, 1e308, u"1"))
               .add(entry(thisYear, -1e308, u"1"))
               .add(entry(thisYear, 9.3e14, u"1"))
               .add(entry(thisYear, 61, u"1"))),
     // each is left out of the duration, silently; the rows and costs stay
     {.count = 7, .rows = 10, .loaded = 7, .duration = u"0:1:1", .cost = 7}},

    // Costs.
    {"CostOfNulBytesIsDamage",
     logOf(LogBuilder().add(entry(thisYear, 10, nuls)).add(entry(thisYear, 20, u"1"))),
     {.count = 2,
      .rows = 5,
      .loaded = 2,
      .duration = u"0:0:30",
      .cost = 0,
      .recovered = true,
      .messages = {rejection(nuls), damaged}}},
    {"CostsOfFiftyDigitsConvert",
     logOf(LogBuilder().add(entry(thisYear, 10, fiftyNines)).add(entry(thisYear, 20, fiftyOnes))),
     {.count = 2, .rows = 5, .loaded = 2, .duration = u"0:0:30", .cost = 1e50 + 1.1111111111111111e49}},

    // A log that is no file.
    {"FolderNamedLikeTheLog",
     [](const fs::path& p) { fs::create_directory(p); },
     {.count = 0,
      .rows = 0,
      .loaded = 0,
      .duration = u"0",
      .cost = 0,
      .messages = {cannotCopy, loaderCannotOpen, durationCannotOpen, costCannotOpen},
      .ended = true}},

    {"NamedPipeAtStart",
     [](const fs::path& p) { testing::makePipe(p); },
     {.count = 0,
      .rows = 0,
      .loaded = 0,
      .duration = u"0",
      .cost = 0,
      .messages = {cannotCopy, loaderCannotOpen, durationCannotOpen, costCannotOpen},
      .ended = true},
     std::nullopt,
     {},
     {},
     true},
    {"NamedPipeAfterStart",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     // each routine says it cannot open the log; the table keeps its empty start
     {.count = 2,
      .rows = 0,
      .loaded = 0,
      .duration = u"0",
      .cost = 0,
      .messages = {loaderCannotOpen, durationCannotOpen, costCannotOpen}},
     std::nullopt,
     replacedByPipe,
     {},
     true},
    {"NamedPipeBetweenLoaderAndTotals",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     {.count = 2,
      .rows = 5,
      .loaded = 2,
      .duration = u"0",
      .cost = 0,
      .messages = {durationCannotOpen, costCannotOpen}},
     std::nullopt,
     {},
     replacedByPipe,
     true},

    // Reads that fail half way: the routine leaves out what it could not read
    // and goes on; no message, and no recovery, comes of it.
    {"CountReadFails",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     // a count of 0: only the loader's slot past the count is read
     {.count = 0, .rows = 3, .loaded = 1, .duration = u"0:0:0", .cost = 0},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::count}},
    {"LoadersFirstReadFails",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     // the first entry is left out of the table, the next read gives the second
     {.count = 2, .rows = 5, .loaded = 1, .duration = u"0:0:30", .cost = 3},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::loader}},
    {"EveryReadOfTheLoaderFails",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     {.count = 2, .rows = 5, .loaded = 0, .duration = u"0:0:30", .cost = 3},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::loader, 1, true}},
    {"LoadersReadFailsHalfWay",
     entriesOfOneSecond(2000),
     // the entry at the start of the failed buffer is left out of the table only
     {.count = 2000, .rows = 2003, .loaded = 1999, .duration = u"0:33:20", .cost = 2000},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::loader, 2}},
    {"DurationsReadFailsHalfWay",
     entriesOfOneSecond(2000),
     {.count = 2000, .rows = 2003, .loaded = 2000, .duration = u"0:33:19", .cost = 2000},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::duration, 2}},
    {"EveryReadOfTheDurationFails",
     entriesOfOneSecond(2000),
     {.count = 2000, .rows = 2003, .loaded = 2000, .duration = u"0:0:0", .cost = 2000},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::duration, 1, true}},
    {"CostsReadFailsHalfWay",
     entriesOfOneSecond(2000),
     {.count = 2000, .rows = 2003, .loaded = 2000, .duration = u"0:33:20", .cost = 1999},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::cost, 2}},
    {"EveryReadOfTheCostFails",
     entriesOfOneSecond(2000),
     // a read error is no damage: the log stays where it is
     {.count = 2000, .rows = 2003, .loaded = 2000, .duration = u"0:33:20", .cost = 0},
     std::nullopt,
     {},
     {},
     false,
     ReadFault{Routine::cost, 1, true}},

    // The log changes under the viewer.
    {"RemovedBetweenLoaderAndTotals",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     // reopened, it is created empty; its slots lie past the end and add nothing
     {.count = 2, .rows = 5, .loaded = 2, .duration = u"0:0:0", .cost = 0},
     std::nullopt,
     {},
     [](const fs::path& p) { fs::remove(p); }},
    {"TruncatedToItsFirstEntry",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2")).add(entry(thisYear, 40, u"4"))),
     {.count = 3, .rows = 6, .loaded = 3, .duration = u"0:0:10", .cost = 1},
     std::nullopt,
     {},
     [](const fs::path& p) { cutTo(p, 2 * slotSize); }},
    {"TruncatedInsideAUser",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2")).add(entry(thisYear, 40, u"4"))),
     {.count = 3, .rows = 6, .loaded = 3, .duration = u"0:0:30", .cost = 3},
     std::nullopt,
     {},
     [](const fs::path& p) { cutTo(p, 2 * slotSize + 100); }},
    {"TruncatedInsideACost",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2")).add(entry(thisYear, 40, u"4"))),
     // the cost's missing bytes read as code 0, which no number holds
     {.count = 3,
      .rows = 6,
      .loaded = 3,
      .duration = u"0:0:30",
      .cost = 0,
      .recovered = true,
      .messages = {rejection(u"2    " + std::u16string(45, u'\0')), damaged}},
     std::nullopt,
     {},
     [](const fs::path& p) { cutTo(p, 2 * slotSize + 25); }},
    {"GrowsWhileTheViewerIsOpen",
     logOf(LogBuilder().add(entry(thisYear, 10, u"1")).add(entry(thisYear, 20, u"2"))),
     // the count read at start stays 2: the loader reads one entry more, the totals none
     {.count = 2, .rows = 5, .loaded = 3, .duration = u"0:0:30", .cost = 3},
     std::nullopt,
     logOf(LogBuilder()
               .add(entry(thisYear, 10, u"1"))
               .add(entry(thisYear, 20, u"2"))
               .add(entry(thisYear, 40, u"4"))
               .add(entry(thisYear, 80, u"8")))},
};

std::string caseName(const ::testing::TestParamInfo<HostileCase>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(Core, HostileLogs, ::testing::ValuesIn(hostileCases), caseName);

// Every tag outside the table of `ora` types, each in front of the fields of
// a regular entry: no reader takes any of them for an entry. Two logs of at
// most 32766 slots hold them all, each ended by one regular entry.
std::vector<std::uint16_t> unknownTags() {
    constexpr std::uint16_t known[] = {tags::empty,    tags::null, tags::int16, tags::int32,   tags::single, tags::dbl,
                                       tags::currency, tags::date, tags::text,  tags::boolean, tags::byte};
    std::vector<std::uint16_t> unknown;
    for (std::uint32_t t = 0; t <= 0xFFFF; ++t) {
        if (std::find(std::begin(known), std::end(known), t) == std::end(known))
            unknown.push_back(static_cast<std::uint16_t>(t));
    }
    return unknown;
}

constexpr std::size_t tagsPerLog = 32765;

struct TagRange {
    std::size_t part;  // which run of tagsPerLog unknown tags
    std::int16_t mode;
};

class HostileUnknownTags : public ::testing::TestWithParam<TagRange> {};

TEST_P(HostileUnknownTags, NoReaderTakesThemForEntries) {
    const std::vector<std::uint16_t> unknown = unknownTags();
    ASSERT_EQ(unknown.size(), 65536u - 11u);
    const std::size_t first = GetParam().part * tagsPerLog;
    const std::size_t last = std::min(unknown.size(), first + tagsPerLog);
    ASSERT_LT(first, last);

    const SlotBytes lookalike = fixture::encodeSlot(entry(thisYear, 7, u"5", u"sembra vero"));
    LogBuilder log;
    for (std::size_t i = first; i < last; ++i) log.addSlot(withTag(unknown[i], lookalike));
    log.add(entry(thisYear, 61, u"1,5"));
    const auto count = static_cast<std::int16_t>(last - first + 1);
    runCase(
        {"unknown", logOf(log), {.count = count, .rows = count + 3, .loaded = 1, .duration = u"0:1:1", .cost = 1.5}},
        GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Core, HostileUnknownTags,
                         ::testing::Values(TagRange{0, 1}, TagRange{0, 3}, TagRange{1, 1}, TagRange{1, 3}),
                         [](const ::testing::TestParamInfo<TagRange>& c) {
                             return "Part" + std::to_string(c.param.part) + "Mode" + std::to_string(c.param.mode);
                         });

}  // namespace
}  // namespace callog
