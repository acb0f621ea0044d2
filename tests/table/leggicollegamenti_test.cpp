/*
 * Runs leggicollegamenti on logs written into a temporary folder and compares what it leaves
 * behind with the entries that went in. A test builds the file with LogBuilder, sets the globals
 * the load depends on (numcollegamenti, and mesiindietro and today's date for a period), calls the
 * load, then checks tabella, numrighe, righecaricate and codiceerrore. Recording doubles stand in
 * for the services and the viewer, so messages and grid calls can be compared as lists. Because
 * the results are globals, each load overwrites the last, and tests that compare two loads copy
 * the rows out between them. The last groups repeat loads with a second thread or a read started
 * ahead and require equal results.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "logfile/logfile.h"
#include "platform/beside.h"
#include "platform/files.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"

namespace callog {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;
using testing::Message;
using testing::RecordingServices;
using testing::RecordingViewer;
using testing::TempFolder;

// The final left-to-right order of the grid; the loader adds the columns in the opposite order,
// each at position 0.
const std::vector<std::u16string> fiveCaptions{u"Data", u"Ora", u"Durata", u"Costo", u"Utente"};
const Message openFailure{u"impossibile aprire il file: c:Registro.dat", u"Attenzione"};

// Gives the text the shape Writer::text gives it in the file, cutting at `width` as well as
// padding, so expected cells can be built from the unpadded entry.
std::u16string padded(std::u16string_view text, std::size_t width) {
    std::u16string s(text);
    s.resize(width, u' ');
    return s;
}

// Row `row` holds `e` as the logger wrote it (texts padded with spaces).
void expectRow(int row, const collegamento& e) {
    // The ASSERT lines below leave only this helper when they fail; the calling test goes on to
    // its next row, and the trace tells which row failed.
    SCOPED_TRACE("row " + std::to_string(row));
    ASSERT_TRUE(tabella.contains(Tabella::lastColumn, row));
    ASSERT_TRUE(std::holds_alternative<Date>(tabella.at(0, row)));
    const double stored = std::get<Date>(tabella.at(0, row)).value;
    // NaN compares unequal to itself, so a NaN date needs its own check; periodEntries contains
    // one.
    if (std::isnan(e.data)) {
        EXPECT_TRUE(std::isnan(stored));
    } else {
        EXPECT_EQ(stored, e.data);
    }
    EXPECT_EQ(tabella.at(1, row), e.ora);
    EXPECT_EQ(tabella.at(2, row), Value{e.durata});
    EXPECT_EQ(tabella.at(3, row), Value{padded(e.costo, costoLength)});
    EXPECT_EQ(tabella.at(4, row), Value{padded(e.utente, utenteLength)});
    // Column 5 lies beyond the five captions and is expected to stay Empty in a loaded row.
    EXPECT_TRUE(isEmpty(tabella.at(5, row)));
}

// Checks the spare rows after the loaded ones, which also catches cells left from an earlier load.
// With firstRow at or past rowCount it checks nothing, so callers check the row count separately.
void expectEmptyFrom(int firstRow) {
    for (int r = firstRow; r < tabella.rowCount(); ++r)
        for (int c = 0; c <= Tabella::lastColumn; ++c) {
            SCOPED_TRACE("cell " + std::to_string(c) + "," + std::to_string(r));
            EXPECT_TRUE(isEmpty(tabella.at(c, r)));
        }
}

void expectFiveVisibleColumns(const RecordingViewer& v) {
    EXPECT_EQ(v.captions, fiveCaptions);
    EXPECT_EQ(v.visible, std::vector<bool>(5, true));
}

// A viewer whose grid starts with `count` columns of its own.
void giveColumns(RecordingViewer& v, int count) {
    for (int c = 0; c < count; ++c) {
        // The digit is right only for c below 10. The old captions differ from the five expected
        // ones, so a column that was not removed shows up in the comparison.
        v.captions.push_back(u"old" + std::u16string(1, char16_t(u'0' + c)));
        v.visible.push_back(c % 2 == 0);
    }
}

// A sample entry that varies with k: 13 gives 14 February 2000 at 10:13, duration 780.5, cost
// "1,3" and user "utenten". The other fields repeat as k grows, but the duration differs for every
// k, so swapped rows are noticed.
collegamento numbered(int k) {
    return entry(oleDate(2000, 1 + unsigned(k % 12), 1 + unsigned(k % 28), 10, k % 60), 60.0 * k + 0.5,
                 u"1," + std::u16string(1, char16_t(u'0' + k % 10)),
                 u"utente" + std::u16string(1, char16_t(u'a' + k % 26)));
}

// Members are destroyed in reverse order, so the folder is made first and goes last, after the
// viewer and the services.
struct Env {
    TempFolder dir;
    RecordingServices services;
    RecordingViewer viewer;
};

// Header count and slots in the file: the loader reads slots 2 to count + 2.
struct SlotsCase {
    const char* name;
    std::int16_t header;
    int entriesInFile;
    // The smaller of header + 1 and entriesInFile, as none of the entries has a zero date.
    int expectedLoaded;
};

// GoogleTest finds this by argument type and prints the name in its messages; without it a case
// would appear as a dump of its raw bytes.
void PrintTo(const SlotsCase& c, std::ostream* os) { *os << c.name; }

class LoaderSlots : public ::testing::TestWithParam<SlotsCase> {};

TEST_P(LoaderSlots, ReadsOneSlotMoreThanTheHeaderAnnounces) {
    const SlotsCase& c = GetParam();
    Env s;
    LogBuilder log;
    log.header(c.header);
    std::vector<collegamento> entries;
    for (int k = 0; k < c.entriesInFile; ++k) {
        entries.push_back(numbered(k));
        log.add(entries.back());
    }
    log.write(s.dir.log());
    // The load is given the count through this global, so it is set to the same number as the
    // header on disk.
    numcollegamenti = c.header;
    codiceerrore = 77;  // left by an earlier routine

    leggicollegamenti(1);

    // The table is sized from the announced count, not from the entries found: a header of 5 with
    // no entries still gives 8 rows, all of them Empty.
    EXPECT_EQ(tabella.rowCount(), c.header + 3);
    EXPECT_EQ(numrighe, c.expectedLoaded);
    EXPECT_EQ(righecaricate, c.expectedLoaded);
    for (int r = 0; r < c.expectedLoaded; ++r) expectRow(r, entries[std::size_t(r)]);
    expectEmptyFrom(c.expectedLoaded);
    expectFiveVisibleColumns(s.viewer);
    EXPECT_TRUE(s.services.messages.empty());
    EXPECT_EQ(platform::openFileCount(), 0u);
    EXPECT_EQ(codiceerrore, 0);
}

// With a header of 3 and five entries, slots 2 to 5 are read, so four entries load and the fifth
// does not. With a header of 4 and one entry, the reads past the end of the file add no rows and,
// as the test requires, leave no error.
INSTANTIATE_TEST_SUITE_P(Logs, LoaderSlots,
                         ::testing::Values(SlotsCase{"HeaderZeroNoEntries", 0, 0, 0},
                                           SlotsCase{"HeaderZeroTwoSlotsTakesOnlyTheFirst", 0, 2, 1},
                                           SlotsCase{"ExactlyThreeEntries", 3, 3, 3},
                                           SlotsCase{"SlotAfterTheAnnouncedOnesIsLoadedNotTheNext", 3, 5, 4},
                                           SlotsCase{"FileShorterThanTheHeader", 4, 1, 1},
                                           SlotsCase{"HeaderOnlyFileWithCount", 5, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Leggicollegamenti, MissingLogIsCreatedEmptyAndLoadsNothing) {
    Env s;
    ASSERT_FALSE(fs::exists(s.dir.log()));
    leggicollegamenti(1);
    EXPECT_TRUE(fs::exists(s.dir.log()));
    EXPECT_EQ(fs::file_size(s.dir.log()), 0u);
    EXPECT_EQ(numrighe, 0);
    // No entries are announced here, so these are the three rows the table has beyond the count.
    EXPECT_EQ(tabella.rowCount(), 3);
    expectFiveVisibleColumns(s.viewer);
    EXPECT_TRUE(s.services.messages.empty());
}

// The test is on the number, not on the calendar day: 1e-9 falls on the same day as 0 and stays,
// while -0.0 compares equal to 0 and goes. Kept rows close up, so slots 1, 3 and 5 of the vector
// land in rows 0, 1 and 2.
TEST(Leggicollegamenti, DropsExactlyZeroDatesAnywhere) {
    Env s;
    const std::vector<collegamento> slots{
        entry(0.0, 1, u"1"),  // dropped
        entry(oleDate(2000, 1, 1), 2, u"2"),
        entry(-0.0, 3, u"3"),                  // dropped: equal to 0
        entry(1e-9, 4, u"4"),                  // a moment after midnight: kept
        entry(0.0, 5, u"5", u"x", Date{0.5}),  // dropped whatever else it holds
        entry(-1.0, 6, u"6"),
    };
    LogBuilder log;
    for (const auto& e : slots) log.add(e);
    log.write(s.dir.log());
    numcollegamenti = static_cast<std::int16_t>(slots.size());

    // Both modes must drop the same slots. Mode 3 also applies the period, so the window below is
    // chosen to take in all three kept dates; otherwise a row could be missing for the wrong
    // reason.
    for (std::int16_t mode : {std::int16_t{1}, std::int16_t{3}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        s.services.date = {2000, 1, 10};
        mesiindietro = 1;  // takes in December 1899 and January 2000
        leggicollegamenti(mode);
        EXPECT_EQ(numrighe, 3);
        expectRow(0, slots[1]);
        expectRow(1, slots[3]);
        expectRow(2, slots[5]);
        expectEmptyFrom(3);
    }
}

// Entries of one log and which of them each period loads.
struct PeriodCase {
    const char* name;
    platform::CivilDate today;
    std::int16_t mode;
    // Goes into mesiindietro: how many months before the current one the period reaches, 0 meaning
    // the current month alone as its start. Mode 1 ignores the period, as the EveryEntry case
    // shows.
    std::int16_t m;
    std::vector<int> loaded;  // indices into periodEntries(), in file order
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

// The cases name entries by their index here, so a new one belongs at the end, and its index has
// to be added to each case that should load it. The last two dates cannot be turned into a
// calendar day, and every case expects them to be loaded.
std::vector<collegamento> periodEntries() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        entry(oleDate(1990, 12, 31), 1, u"0,1"),          // 0
        entry(oleDate(1999, 11, 30, 23, 59), 2, u"0,2"),  // 1
        entry(oleDate(1999, 12, 1), 3, u"0,3"),           // 2
        entry(oleDate(2000, 1, 31), 4, u"0,4"),           // 3
        entry(oleDate(2000, 2, 29), 5, u"0,5"),           // 4
        entry(oleDate(2000, 3, 15), 6, u"0,6"),           // 5
        entry(oleDate(2000, 12, 20), 7, u"0,7"),          // 6
        entry(oleDate(2001, 3, 1), 8, u"0,8"),            // 7
        entry(nan, 9, u"0,9"),                            // 8: no calendar date
        entry(1e308, 10, u"1,0"),                         // 9: no calendar date
    };
}

class LoaderPeriods : public ::testing::TestWithParam<PeriodCase> {};

// Row r must hold entry loaded[r], which checks the selection and the order together. The table
// keeps its size of count + 3 even when the period leaves most of it Empty.
TEST_P(LoaderPeriods, LoadsTheEntriesOfThePeriodInFileOrder) {
    const PeriodCase& c = GetParam();
    Env s;
    const auto entries = periodEntries();
    LogBuilder log;
    for (const auto& e : entries) log.add(e);
    log.write(s.dir.log());
    numcollegamenti = static_cast<std::int16_t>(entries.size());
    s.services.date = c.today;
    mesiindietro = c.m;

    leggicollegamenti(c.mode);

    ASSERT_EQ(numrighe, static_cast<int>(c.loaded.size()));
    EXPECT_EQ(righecaricate, numrighe);
    for (std::size_t r = 0; r < c.loaded.size(); ++r) expectRow(int(r), entries[std::size_t(c.loaded[r])]);
    expectEmptyFrom(numrighe);
    EXPECT_EQ(tabella.rowCount(), numcollegamenti + 3);
}

// The window starts at the month of today minus m and runs through the rest of that year, so in
// March 2000 with m = 0 the entry of December 2000 is loaded as well. When the start falls before
// January it wraps: 3 - 3 = 0 means December, and then December of every earlier year counts, 1990
// as much as 1999. With m = 2 in January the start is November, so entry 1 joins them.
INSTANTIATE_TEST_SUITE_P(
    Periods, LoaderPeriods,
    ::testing::Values(
        PeriodCase{"EveryEntry", {2000, 3, 15}, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        PeriodCase{"LastMonthInMarch", {2000, 3, 15}, 3, 0, {5, 6, 8, 9}},
        PeriodCase{"TwoMonthsInMarch", {2000, 3, 15}, 3, 1, {4, 5, 6, 8, 9}},
        PeriodCase{"FourMonthsInMarchTakesEveryEarlierDecember", {2000, 3, 15}, 3, 3, {0, 2, 3, 4, 5, 6, 8, 9}},
        PeriodCase{"TwoMonthsInJanuaryTakesEveryEarlierDecember", {2000, 1, 10}, 3, 1, {0, 2, 3, 4, 5, 6, 8, 9}},
        PeriodCase{"ThreeMonthsInJanuaryTakesNovemberToo", {2000, 1, 10}, 3, 2, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
        PeriodCase{"LastMonthInJanuary", {2000, 1, 10}, 3, 0, {3, 4, 5, 6, 8, 9}},
        PeriodCase{"LaterYearOnlyWithItsToday", {2001, 3, 2}, 3, 0, {7, 8, 9}}),
    [](const auto& p) { return std::string(p.param.name); });

// One entry for each type `ora` can hold here, so the load has to decode every tag. The payloads
// differ in size and shift the fields behind them, so expectRow's check of the whole row also
// proves that those were found at the right place. The last value is the limit case for a text.
TEST(Leggicollegamenti, EveryCellKindOfOraIsCopiedUnchanged) {
    Env s;
    const std::vector<Value> oras{Empty{},
                                  Null{},
                                  std::int16_t{-7},
                                  std::int32_t{123456},
                                  1.5f,
                                  2.25,
                                  Currency{-15000},
                                  Date{0.5},
                                  std::u16string(u"12.30.00"),
                                  true,
                                  std::uint8_t{200},
                                  std::u16string(maxOraTextLength, u'x')};
    std::vector<collegamento> entries;
    LogBuilder log;
    for (std::size_t k = 0; k < oras.size(); ++k) {
        // Dates one day apart and durations equal to k keep the rows distinct even where cost and
        // user are the same.
        entries.push_back(entry(oleDate(2000, 2, 1) + double(k), double(k), u"12", u"ab", oras[k]));
        log.add(entries.back());
    }
    log.write(s.dir.log());
    numcollegamenti = static_cast<std::int16_t>(entries.size());

    leggicollegamenti(1);

    ASSERT_EQ(numrighe, static_cast<int>(entries.size()));
    for (std::size_t r = 0; r < entries.size(); ++r) expectRow(int(r), entries[r]);
    // A two-character cost is kept at its full width.
    EXPECT_EQ(std::get<std::u16string>(tabella.at(3, 0)), u"12" + std::u16string(48, u' '));
    EXPECT_EQ(std::get<std::u16string>(tabella.at(4, 0)).size(), 256u);
}

// With an Empty `ora`, numero, tag, data, durata and costo take 2 + 2 + 8 + 8 + 50 = 70 bytes, so
// the cut falls exactly where utente begins. The missing 256 characters are expected as NUL, not
// as the spaces a written text is padded with.
TEST(Leggicollegamenti, TextsNeverWrittenByTheLoggerKeepTheirNulCharacters) {
    Env s;
    // The entry's slot is cut after its costo: utente lies past the end of the file.
    LogBuilder().add(entry(oleDate(2000, 3, 1), 5, u"3,5", u"mario")).truncateTo(340 + 70).write(s.dir.log());
    numcollegamenti = 1;
    leggicollegamenti(1);
    ASSERT_EQ(numrighe, 1);
    EXPECT_EQ(std::get<std::u16string>(tabella.at(3, 0)), padded(u"3,5", 50));
    EXPECT_EQ(std::get<std::u16string>(tabella.at(4, 0)), std::u16string(256, u'\0'));
}

TEST(Leggicollegamenti, AnUnreadableSlotIsSkipped) {
    Env s;
    const auto first = entry(oleDate(2000, 3, 1), 1, u"1");
    const auto last = entry(oleDate(2000, 3, 2), 2, u"2");
    // The payload 10 00 is a little-endian length of 16; with the 328 bytes of the other fields
    // that makes 344, more than the 340 of a slot. The string gets its size explicitly because a
    // plain literal would end at the NUL. Both raw slots are otherwise zero, so a loader that did
    // decode them would drop them for their zero date, and the row count alone could not tell the
    // difference; the check of codiceerrore can.
    LogBuilder()
        .add(first)
        .addSlot(fixture::rawSlot(0, 9))                              // unknown tag
        .addSlot(fixture::rawSlot(0, 8, std::string("\x10\x00", 2)))  // text ora that overruns the slot
        .add(last)
        .write(s.dir.log());
    numcollegamenti = 4;

    leggicollegamenti(1);

    EXPECT_EQ(numrighe, 2);
    expectRow(0, first);
    expectRow(1, last);
    expectEmptyFrom(2);
    EXPECT_NE(codiceerrore, 0);  // the failed reads are left behind
    expectFiveVisibleColumns(s.viewer);
    EXPECT_EQ(platform::openFileCount(), 0u);
}

// The viewer's grid had `before` columns of its own.
class LoaderColumns : public ::testing::TestWithParam<int> {};

// Compares the full list of viewer calls, so an extra, missing or reordered call fails. The viewer
// is shown before its columns are rebuilt, and the repaint and refresh come after everything else.
TEST_P(LoaderColumns, RebuildsTheFiveColumnsAfterShowingTheViewer) {
    const int before = GetParam();
    Env s;
    giveColumns(s.viewer, before);
    LogBuilder().add(numbered(1)).write(s.dir.log());
    numcollegamenti = 1;

    leggicollegamenti(1);

    std::vector<std::string> expected{"ensureCreated", "clearGridSelection", "show"};
    // Columns go from the last to the first, so the indices of those still to be removed do not
    // move: two old ones give removeColumn 1, then removeColumn 0.
    for (int c = before - 1; c >= 0; --c) expected.push_back("removeColumn " + std::to_string(c));
    // Each new column is inserted at position 0 and pushes the earlier ones right, so adding
    // Utente first and Data last gives the order of fiveCaptions.
    for (const char* caption : {"Utente", "Costo", "Durata", "Ora", "Data"}) {
        expected.push_back("addColumn 0");
        expected.push_back(std::string("setColumnCaption 0 ") + caption);
    }
    for (int c = 0; c < 5; ++c) expected.push_back("setColumnVisible " + std::to_string(c));
    expected.push_back("repaint");
    expected.push_back("refreshGrid");
    EXPECT_EQ(s.viewer.calls, expected);
    expectFiveVisibleColumns(s.viewer);
    EXPECT_EQ(codiceerrore, 0);
}

INSTANTIATE_TEST_SUITE_P(Grids, LoaderColumns, ::testing::Values(0, 2, 5, 7));

// The second load finds the five columns of the first and must replace them rather than add five
// more.
TEST(Leggicollegamenti, ALoadAfterALoadLeavesFiveColumns) {
    Env s;
    LogBuilder().add(numbered(1)).write(s.dir.log());
    numcollegamenti = 1;
    leggicollegamenti(1);
    leggicollegamenti(3);
    expectFiveVisibleColumns(s.viewer);
}

// Notes what the grid could read at the moment the viewer is shown.
class WatchingViewer : public RecordingViewer {
public:
    // Runs in the middle of the load, where the globals can still be seen as the grid would find
    // them. The base call keeps the recording intact, and the row count is checked first because
    // an unfilled table has no cell 0,0 to read.
    void show() override {
        RecordingViewer::show();
        rowsAtShow = numrighe;
        countAtShow = righecaricate;
        filesOpenAtShow = platform::openFileCount();
        firstCellAtShow = tabella.rowCount() > 0 ? tabella.at(0, 0) : Value{};
    }
    // The starting values are ones a correct load cannot produce, so a viewer that is never shown
    // fails the test instead of passing by chance.
    int rowsAtShow = -1;
    int countAtShow = -1;
    std::size_t filesOpenAtShow = 99;
    Value firstCellAtShow;
};

// Env is not used because it holds a plain RecordingViewer, while this test needs its own class in
// that place.
TEST(Leggicollegamenti, TableAndCountsAreCompleteBeforeTheViewerIsShown) {
    TempFolder dir;
    RecordingServices services;
    WatchingViewer viewer;
    const auto e = numbered(3);
    LogBuilder().add(e).add(numbered(4)).write(dir.log());
    numcollegamenti = 2;

    leggicollegamenti(1);

    EXPECT_EQ(viewer.rowsAtShow, 2);
    EXPECT_EQ(viewer.countAtShow, 2);
    EXPECT_EQ(viewer.filesOpenAtShow, 0u);
    EXPECT_EQ(viewer.firstCellAtShow, Value{Date{e.data}});
}

// Ways of making the log impossible to open, each keeping what it needs for
// that while the test runs.
struct OpenFailureCase {
    const char* name;
    // Returns whatever must stay alive to keep the log unopenable, or null when the change on disk
    // is enough. shared_ptr<void> hides the type but still runs the right destructor.
    std::function<std::shared_ptr<void>(const TempFolder&)> breakLog;
};

void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

class LoaderOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

// A good load comes first so that there is something to lose: the failed one must leave the rows,
// the counts and the grid's columns as they were and reset only codiceerrore.
TEST_P(LoaderOpenFailure, ShowsTheMessageOnceAndKeepsThePreviousLoad) {
    if (std::string_view(GetParam().name) == "CurrentFolderIsGone") {
        CALLOG_SKIP_IF_THE_CURRENT_FOLDER_CANNOT_BE_REMOVED();
    }
    Env s;
    const auto entries = periodEntries();
    LogBuilder log;
    for (const auto& e : entries) log.add(e);
    log.write(s.dir.log());
    numcollegamenti = static_cast<std::int16_t>(entries.size());
    leggicollegamenti(1);
    ASSERT_EQ(numrighe, 10);
    // A rebuild of the columns would put "Durata" back here, so the changed caption shows whether
    // the failed load touched them.
    s.viewer.captions[2] = u"cambiata";  // the grid's columns as the user left them
    const auto captions = s.viewer.captions;
    const auto visible = s.viewer.visible;
    auto calls = s.viewer.calls;

    // Has to stay in scope until after the load; a holder destroyed earlier would release the log
    // and let it open.
    const std::shared_ptr<void> kept = GetParam().breakLog(s.dir);
    codiceerrore = 77;
    mesiindietro = 0;
    leggicollegamenti(3);

    EXPECT_EQ(s.services.messages, std::vector<Message>{openFailure});
    EXPECT_EQ(codiceerrore, 0);
    EXPECT_EQ(numrighe, 10);
    EXPECT_EQ(righecaricate, 10);
    // The 10 entries plus the usual 3 rows, so the table was not resized either.
    EXPECT_EQ(tabella.rowCount(), 13);
    for (int r = 0; r < 10; ++r) expectRow(r, entries[std::size_t(r)]);
    EXPECT_EQ(s.viewer.captions, captions);
    EXPECT_EQ(s.viewer.visible, visible);
    // These two calls come before the attempt to open the log, so they are expected even when it
    // fails; nothing may follow them.
    calls.push_back("ensureCreated");
    calls.push_back("clearGridSelection");
    EXPECT_EQ(s.viewer.calls, calls);  // in particular, not shown
    EXPECT_EQ(platform::openFileCount(), 0u);
}

// A function rather than a list inside the macro, because one case exists only on Windows and is
// added under #ifdef.
std::vector<OpenFailureCase> openFailureCases() {
    std::vector<OpenFailureCase> cases{
        {"LogIsAFolder",
         [](const TempFolder& dir) {
             // The file has to go first: a folder cannot be created under a name that a file
             // already has.
             fs::remove(dir.log());
             fs::create_directory(dir.log());
             return std::shared_ptr<void>();
         }},
        {"CurrentFolderIsGone",
         [](const TempFolder& dir) {
             fs::remove_all(dir.path());
             return std::shared_ptr<void>();
         }},
    };
#ifdef _WIN32
    cases.push_back({"HeldWithoutSharing", [](const TempFolder& dir) {
                         return std::shared_ptr<void>(std::make_shared<callog::testing::HeldWithoutSharing>(dir.log()));
                     }});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Logs, LoaderOpenFailure, ::testing::ValuesIn(openFailureCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The same failure without an earlier load: there is no table to keep, so it must stay unallocated
// rather than become an empty one. The three columns the grid started with stay too.
TEST(Leggicollegamenti, OpenFailureBeforeAnyLoadLeavesTheTableUnallocated) {
    Env s;
    giveColumns(s.viewer, 3);
    fs::create_directory(s.dir.log());
    leggicollegamenti(1);
    EXPECT_EQ(s.services.messages, std::vector<Message>{openFailure});
    EXPECT_FALSE(tabella.allocated());
    EXPECT_EQ(numrighe, 0);
    EXPECT_EQ(righecaricate, 0);
    EXPECT_EQ(s.viewer.captions.size(), 3u);
    EXPECT_EQ(s.viewer.calls, (std::vector<std::string>{"ensureCreated", "clearGridSelection"}));
}

// The count stays at 3 through all the loads, so a loader that reused its rows whenever the count
// was unchanged would fail here.
TEST(Leggicollegamenti, EachLoadReadsTheLogAndTodayAfresh) {
    Env s;
    const auto a = entry(oleDate(2000, 3, 1), 1, u"1,1", u"anna");
    const auto b = entry(oleDate(2000, 3, 2), 2, u"2,2", u"bruno");
    const auto c = entry(oleDate(1999, 12, 3), 3, u"3,3", u"carla");
    // The header announces one entry more than the file holds, which leaves room for the rewrite
    // below to add c without changing the count.
    LogBuilder().header(3).add(a).add(b).write(s.dir.log());
    numcollegamenti = 3;
    leggicollegamenti(1);
    ASSERT_EQ(numrighe, 2);
    expectRow(1, b);

    // Same count, other content.
    LogBuilder().header(3).add(c).add(a).add(b).write(s.dir.log());
    leggicollegamenti(1);
    ASSERT_EQ(numrighe, 3);
    expectRow(0, c);
    expectRow(1, a);
    expectRow(2, b);

    // The period's window follows today's date from one load to the next.
    mesiindietro = 1;
    s.services.date = {2000, 3, 15};
    leggicollegamenti(3);
    ASSERT_EQ(numrighe, 2);
    expectRow(0, a);
    expectEmptyFrom(2);  // nothing of the previous table is left
    s.services.date = {2001, 1, 10};
    leggicollegamenti(3);
    ASSERT_EQ(numrighe, 1);
    expectRow(0, c);
}

// Covers a log with a zero date and an incomplete last slot: 340 * 4 - 5 = 1355 bytes, five short
// of the header and three entries. Neither dropping the one nor reading the other may lead to a
// write, in either mode.
TEST(Leggicollegamenti, LeavesTheLogBytesUnchanged) {
    Env s;
    LogBuilder log;
    log.header(2).add(numbered(1)).add(entry(0, 0, u"")).add(numbered(2)).truncateTo(340 * 4 - 5);
    log.write(s.dir.log());
    const auto before = fixture::readBytes(s.dir.log());
    numcollegamenti = 2;
    leggicollegamenti(1);
    leggicollegamenti(3);
    EXPECT_EQ(fixture::readBytes(s.dir.log()), before);
}

// 32767 is the largest 16-bit count, so the number of the slot after the announced ones does not
// fit. The test expects no rows and an error in codiceerrore, but no message, and the columns are
// still rebuilt to the end.
TEST(Leggicollegamenti, HeaderCountThatOverflowsReadsNoSlot) {
    Env s;
    giveColumns(s.viewer, 2);
    LogBuilder().header(32767).add(numbered(1)).add(numbered(2)).write(s.dir.log());
    numcollegamenti = 32767;
    // Stale values other than 0, so the checks below prove that the load reset both counts.
    righecaricate = 9;
    numrighe = 9;

    leggicollegamenti(1);

    EXPECT_EQ(tabella.rowCount(), 2);
    EXPECT_EQ(numrighe, 0);
    EXPECT_EQ(righecaricate, 0);
    expectEmptyFrom(0);
    EXPECT_NE(codiceerrore, 0);
    expectFiveVisibleColumns(s.viewer);
    EXPECT_EQ(s.viewer.calls.back(), "refreshGrid");
    EXPECT_TRUE(s.services.messages.empty());
    EXPECT_EQ(platform::openFileCount(), 0u);
}

// The largest log that can be read: `entries` slots after a header of 32766,
// each one distinct. Built from one encoded slot for speed.
void writeLargestLog(const fs::path& path, int entries) {
    const SlotBytes base = fixture::encodeSlot(entry(0, 0, u"0,5", u"utente"));
    LogBuilder log;
    log.header(32766);
    for (int k = 0; k < entries; ++k) {
        SlotBytes slot = base;
        // Starts at 1 because a date of 0 would be dropped; row r then holds date r + 1 and
        // duration r, which the test can work out without keeping the entries.
        const double data = 1.0 + k;
        const double durata = k;
        std::memcpy(slot.data() + 4, &data, sizeof data);  // ora is Empty: data at 4, durata at 12
        std::memcpy(slot.data() + 12, &durata, sizeof durata);
        log.addSlot(slot);
    }
    log.write(path);
}

struct LargestCase {
    const char* name;
    int entriesInFile;
    int expectedLoaded;
};

void PrintTo(const LargestCase& c, std::ostream* os) { *os << c.name; }

class LoaderLargest : public ::testing::TestWithParam<LargestCase> {};

TEST_P(LoaderLargest, HeaderCount32766IsReadInFull) {
    const LargestCase& c = GetParam();
    Env s;
    writeLargestLog(s.dir.log(), c.entriesInFile);
    numcollegamenti = 32766;

    leggicollegamenti(1);

    // 32766 + 3, a row count that no longer fits in 16 bits, though the announced count does.
    ASSERT_EQ(tabella.rowCount(), 32769);
    ASSERT_EQ(numrighe, c.expectedLoaded);
    EXPECT_EQ(righecaricate, c.expectedLoaded);
    for (int r = 0; r < c.expectedLoaded; ++r) {
        // Compares just the two fields that differ between slots and stops at the first mismatch;
        // expectRow on every row would be slow and could print thousands of failures. Row r comes
        // from slot r + 2, since slot 1 is the header.
        if (tabella.at(0, r) != Value{Date{1.0 + r}} || tabella.at(2, r) != Value{double(r)}) {
            ADD_FAILURE() << "row " << r << " does not hold slot " << r + 2;
            break;
        }
    }
    expectEmptyFrom(c.expectedLoaded);
    expectFiveVisibleColumns(s.viewer);
    EXPECT_EQ(codiceerrore, 0);
}

// Again one slot more than announced is read, so 32767 is the most that can load: 32766 entries
// all fit, and of 32769 the last two are left out.
INSTANTIATE_TEST_SUITE_P(Logs, LoaderLargest,
                         ::testing::Values(LargestCase{"AllAnnouncedEntries", 32766, 32766},
                                           LargestCase{"WithTheSlotAfterThem", 32767, 32767},
                                           LargestCase{"WithMoreSlotsBeyond", 32769, 32767}),
                         [](const auto& p) { return std::string(p.param.name); });

// Logs of several parts, loaded with the thread beside reading the last
// parts and without it: the same rows, the same bytes counted as read, the
// same error state.
struct SharedLoadCase {
    const char* name;
    std::int16_t mode;
    int entriesInFile;
    int headerOffset;  // the header's count against the entries in the file
};

class SharedLoads : public ::testing::TestWithParam<SharedLoadCase> {
protected:
    // The two switches outlive a test, so they are put back here, where it happens even after a
    // failed assertion. Otherwise later tests would run with the thread turned off or forced to
    // begin first.
    void TearDown() override {
        platform::detail::besideBeginsFirst = false;
        platform::allowBeside(true);
    }
};

TEST_P(SharedLoads, LoadTheRowsTheLoadAloneLoads) {
    const SharedLoadCase& c = GetParam();
    Env s;
    LogBuilder log;
    std::vector<collegamento> entries;
    for (int k = 0; k < c.entriesInFile; ++k) {
        // Spreads the entries evenly over 24 months in file order, January 1998 to December 1999:
        // with 4000 entries, k = 3000 gives 18, July 1999. Days stop at 28 so that each month has
        // them.
        const int month = k * 24 / c.entriesInFile;
        entries.push_back(entry(oleDate(1998 + month / 12, static_cast<unsigned>(month % 12 + 1), 1 + k % 28), k % 50,
                                k % 2 ? u"1,5" : u"3", k % 7 ? u"Mario" : u"Anna"));
        log.add(entries.back());
    }
    log.write(s.dir.log());
    s.services.date = {1999, 12, 20};
    // Five months back from December starts at July, so in mode 3 the last 1000 of the 4000
    // entries are in the period and the rest are read but not loaded.
    mesiindietro = 5;

    struct Load {
        int rows = 0;
        int error = 0;
        std::size_t loaded = 0;
        std::vector<std::u16string> users;
        std::vector<double> dates;
        // Compares all the members, so a field added to Load is covered without further code.
        bool operator==(const Load&) const = default;
    };
    // Sets both switches and the count before each load and copies the results out afterwards,
    // because the next load overwrites the same globals.
    auto load = [&](bool beside) {
        platform::allowBeside(beside);
        platform::detail::besideBeginsFirst = beside;
        numcollegamenti = static_cast<std::int16_t>(c.entriesInFile + c.headerOffset);
        leggicollegamenti(c.mode);
        Load l{numrighe, codiceerrore, loadedSlotBytes(), {}, {}};
        for (int r = 0; r < numrighe; ++r) {
            l.users.push_back(std::get<std::u16string>(tabella.at(4, r)));
            l.dates.push_back(std::get<Date>(tabella.at(0, r)).value);
        }
        return l;
    };
    // The load without the thread is the reference and runs first; partsTaken must be 0 after it,
    // which shows that the switch really kept the thread out.
    const Load alone = load(false);
    EXPECT_EQ(detail::KeptReadsBeside::partsTaken, 0);
    const Load shared = load(true);
    // Two loads could agree without the thread having done anything, so partsTaken is checked
    // below as well. The separate checks of rows and loaded repeat part of this one to show which
    // number differs.
    EXPECT_TRUE(shared == alone);
    EXPECT_EQ(shared.rows, alone.rows);
    EXPECT_EQ(shared.loaded, alone.loaded);
    // The thread is required to take parts only when the header announces fewer entries than the
    // file holds; the case beyond the file asks for equal results alone.
    if (c.headerOffset < 0) {
        EXPECT_GT(detail::KeptReadsBeside::partsTaken, 0);
    }
    EXPECT_EQ(platform::openFileCount(), 0u);
}

// The log read ahead into the table while the viewer's window is made: the
// load that follows gives what a load without it gives, the log changed
// between the two or not.
TEST(LoadAhead, TheLoadAfterItGivesWhatALoadAloneGives) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "an entry added between" : "unchanged");
        Env s;
        // Kept outside the block that changes the log, so that the later add appends to the same
        // 4000 entries and rewrites the file with one slot more.
        LogBuilder log;
        for (int k = 0; k < 4000; ++k) log.add(entry(oleDate(1999, 1 + k % 12, 1 + k % 28), k, u"2", u"Anna"));
        log.write(s.dir.log());
        numcollegamenti = 4000;
        auto rows = [] {
            std::vector<double> dates;
            for (int r = 0; r < numrighe; ++r) dates.push_back(std::get<Date>(tabella.at(0, r)).value);
            return std::tuple{dates, loadedSlotBytes(), codiceerrore};
        };
        startLoadAhead();
        // Time for the reading ahead, as the window's making gives it: one not begun is dropped.
        for (int k = 0; k < 200; ++k) std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (changed) {
            // The logger adds an entry: its slot, then the count.
            log.add(entry(oleDate(2001, 5, 5), 1, u"3", u"Nuovo")).header(4001);
            log.write(s.dir.log());
        }
        // The first load may use what was read ahead; the second has no reading ahead before it
        // and serves as the reference.
        leggicollegamenti(1);
        const auto ahead = rows();
        leggicollegamenti(1);
        EXPECT_EQ(ahead, rows());
        // numcollegamenti stays at 4000 after the change, yet the new entry is loaded, because one
        // slot past the count is read.
        EXPECT_EQ(numrighe, changed ? 4001 : 4000);
    }
}

TEST(LoadAhead, TheTableStaysAsItWasUntilALoadTakesIt) {
    Env s;
    auto write = [&s](int year) {
        LogBuilder log;
        for (int k = 0; k < 4000; ++k) log.add(entry(oleDate(year, 1 + k % 12, 1 + k % 28), k, u"2", u"Anna"));
        log.write(s.dir.log());
        numcollegamenti = 4000;
    };
    write(1999);
    leggicollegamenti(1);
    const double before = std::get<Date>(tabella.at(0, 0)).value;
    // Same count and same size with other dates, so the first cell tells which of the two files
    // the table holds.
    write(2001);
    startLoadAhead();
    // Waits for the reading to finish; without it the checks below could pass just because the new
    // rows had not arrived yet.
    platform::waitReadInto();
    // A load that does not follow (the window not made) changes nothing.
    EXPECT_EQ(std::get<Date>(tabella.at(0, 0)).value, before);
    EXPECT_EQ(numrighe, 4000);
    leggicollegamenti(1);
    EXPECT_EQ(std::get<Date>(tabella.at(0, 0)).value, oleDate(2001, 1, 1));
}

// An offset of -1 gives a count of 3999 and so exactly the 4000 slots in the file. -700 reads 3301
// of them, and 900 asks for 4901, which takes the load past the end of the file.
INSTANTIATE_TEST_SUITE_P(Logs, SharedLoads,
                         // The load reads one slot more than the header announces.
                         ::testing::Values(SharedLoadCase{"EveryEntry", 1, 4000, -1},
                                           SharedLoadCase{"RecentMonths", 3, 4000, -1},
                                           SharedLoadCase{"HeaderShortOfTheFile", 1, 4000, -700},
                                           SharedLoadCase{"HeaderBeyondTheFile", 1, 4000, 900}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace callog
