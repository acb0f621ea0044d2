// The rows a filter keeps and a sort orders, read from the real table after real loads.

#include "report/shownrows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/beside.h"
#include "platform/numbers.h"
#include "report/entriescsv.h"
#include "report/summary.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"

namespace callog::report {
namespace {

using fixture::entry;
using fixture::oleDate;
using platform::CivilDate;

constexpr double noCalendarDate = 1e10;

// A fixture log in a temporary folder, today 15 March 2000, Italian numbers;
// the shown rows cleared before and after.
class ShownRowsTest : public ::testing::Test {
protected:
    // The body runs once the members below are built, so the view is cleared after dir has reset
    // the shared state; the destructor's body runs before they are torn down. The filter and the
    // order outlive a load, so whatever one test left in the view would shape the rows of the
    // next.
    ShownRowsTest() { shownView().clear(); }
    ~ShownRowsTest() override { shownView().clear(); }

    // The two globals have to be set before leggicollegamenti runs, since the load takes the
    // number of entries and the reach of the period from them. The filter and the order are left
    // as they stand, so a test may set them before the load or after it.
    void load(const fixture::LogBuilder& log, std::int16_t count, std::int16_t mode = 1, std::int16_t monthsBack = 0) {
        log.write(dir.log());
        numcollegamenti = count;
        mesiindietro = monthsBack;
        leggicollegamenti(mode);
    }
    // The shown rows as the durations of their entries, which the logs here number them by.
    std::vector<double> shownDurations() {
        std::vector<double> out;
        // tabella.at takes the column first, then the row; column 2 holds the duration. std::get
        // throws if a cell there holds another type, so this helper suits only rows whose duration
        // is still a double.
        for (const int r : shownView().rows()) out.push_back(std::get<double>(tabella.at(2, r)));
        return out;
    }
    std::vector<int> shown() {
        // Copied out because a span has no operator== to compare with a vector, and because a test
        // may keep the result while it gives the view another order.
        const std::span<const int> rows = shownView().rows();
        return {rows.begin(), rows.end()};
    }

    testing::TempFolder dir;  // first: it resets the shared state
    testing::RecordingServices services;
    testing::RecordingViewer viewer;
};

// Entries numbered by their durations 1..6.
fixture::LogBuilder filterLog() {
    // Each entry sits on an edge: 1 at the first second of March, 2 at its last, 3 at the first of
    // April, 4 at the last of a leap February and with a lower-case name, 5 without a calendar
    // day, 6 in the year before under another user. Entry 2 also has blanks in front of its name.
    fixture::LogBuilder log;
    log.add(entry(oleDate(2000, 3, 1, 0, 0, 0), 1, u"1", u"Mario Rossi"))
        .add(entry(oleDate(2000, 3, 31, 23, 59, 59), 2, u"2", u"  Mario Rossi"))
        .add(entry(oleDate(2000, 4, 1, 0, 0, 0), 3, u"3", u"Mario Rossi"))
        .add(entry(oleDate(2000, 2, 29, 23, 59, 59), 4, u"4", u"mario rossi"))
        .add(entry(noCalendarDate, 5, u"5", u"Mario Rossi"))
        .add(entry(oleDate(1999, 12, 31, 12, 0, 0), 6, u"6", u"Luca"));
    return log;
}

TEST_F(ShownRowsTest, TheFilterKeepsTheRowsOfItsDaysAndUsersAmongThoseOfThePeriod) {
    const std::optional<CivilDate> none;
    const struct Case {
        const char* what;
        // With today at 15 March 2000, mode 3 and monthsBack 0 keep 1 March but not 29 February; 2
        // still leaves out 31 December 1999 and 3 takes it in. The period has no upper end: entry
        // 3, of 1 April, is shown although it lies after today.
        std::int16_t mode, monthsBack;
        // Both bounds are whole days and inclusive: a `to` of 31 March keeps 23:59:59 of that day
        // and drops 00:00:00 of 1 April. An unset bound is open, but as soon as either one is set
        // the undated entry 5 drops out.
        std::optional<CivilDate> from, to;
        // An empty list lets every user through; otherwise a row stays if its user equals any of
        // the names. Blanks around the name are ignored both in the list and in the entry, while
        // case counts, so "Mario Rossi" does not bring in entry 4.
        std::vector<std::u16string> users;
        std::vector<double> shown;
    } cases[] = {
        {"no filter", 1, 0, none, none, {}, {1, 2, 3, 4, 5, 6}},
        {"March: 00:00:00 of the first day and 23:59:59 of the last",
         1,
         0,
         CivilDate{2000, 3, 1},
         CivilDate{2000, 3, 31},
         {},
         {1, 2}},
        {"one day", 1, 0, CivilDate{2000, 3, 31}, CivilDate{2000, 3, 31}, {}, {2}},
        {"from alone leaves the undated out", 1, 0, CivilDate{2000, 3, 1}, none, {}, {1, 2, 3}},
        {"to alone", 1, 0, none, CivilDate{2000, 2, 29}, {}, {4, 6}},
        {"a user, whatever the padding, case kept", 1, 0, none, none, {u"Mario Rossi"}, {1, 2, 3, 5}},
        {"the filter's user trimmed too", 1, 0, none, none, {u" Mario Rossi  "}, {1, 2, 3, 5}},
        {"any of two users", 1, 0, none, none, {u"mario rossi", u"Luca"}, {4, 6}},
        {"a user no entry has", 1, 0, none, none, {u"Nessuno"}, {}},
        {"a user the code page lacks", 1, 0, none, none, {u"Mario \u4E00"}, {}},
        {"dates and user together", 1, 0, CivilDate{2000, 2, 1}, CivilDate{2000, 3, 31}, {u"Mario Rossi"}, {1, 2}},
        {"Ultimo mese: its period, the undated kept", 3, 0, none, none, {}, {1, 2, 3, 5}},
        {"Ultimo mese and a bound", 3, 0, none, CivilDate{2000, 3, 31}, {}, {1, 2}},
        {"Ultimi 3 mesi and a user of 1999", 3, 2, none, none, {u"Luca"}, {}},
        {"Ultimi 4 mesi: December of 1999 too", 3, 3, none, none, {u"Luca"}, {6}},
    };
    for (const Case& c : cases) {
        // Set before the load on purpose: the filter has to survive leggicollegamenti and be
        // applied to the rows it has just read.
        shownView().setFilter(RowFilter{c.from, c.to, c.users});
        load(filterLog(), 6, c.mode, c.monthsBack);
        EXPECT_EQ(shownDurations(), c.shown) << c.what;
        EXPECT_EQ(shownView().count(), static_cast<int>(c.shown.size())) << c.what;
        // The period alone does not make the view less plain, since entries outside it never
        // become rows of the table. "Ultimo mese" without a filter shows four rows and is still
        // plain.
        EXPECT_EQ(shownView().plain(), !shownView().filter().active()) << c.what;
    }
}

TEST_F(ShownRowsTest, TheFilterTellsAUserByTheWholeFieldWhateverItsPadding) {
    const double day = oleDate(2000, 3, 1);
    // Eleven characters, 200 spaces and an x: 212 of the field's 256. A comparison that stopped at
    // the first run of blanks would take it for "Mario Rossi".
    const std::u16string deep = u"Mario Rossi" + std::u16string(200, u' ') + u"x";
    fixture::LogBuilder log;
    // The entries with NULs inside their text give an explicit length, 15 and 6, because a string
    // built from the bare literal would end at its first NUL. The NULs or spaces added after them
    // then fill the field to 256 characters.
    log.add(entry(day, 0, u"1", u"Mario Rossi"))
        .add(entry(day, 1, u"1", std::u16string(u"Mario Rossi") + std::u16string(245, u'\0')))
        .add(entry(day, 2, u"1", deep))
        .add(entry(day, 3, u"1", u"Mario"))
        .add(entry(day, 4, u"1", u"Mario Rossiz"))
        .add(entry(day, 5, u"1", u"  Mario Rossi"))
        .add(entry(day, 6, u"1", std::u16string(u"Mario Rossi \0 \0", 15) + std::u16string(241, u'\0')))
        .add(entry(day, 7, u"1", std::u16string(u"\0Mario", 6) + std::u16string(250, u' ')));
    load(log, 8);
    // "Mario Rossi" must find 0, 1, 5 and 6, which differ only in blanks or NULs at the ends, and
    // leave out 3, which is shorter, 4, which is longer, and 2 with its late x. The last case
    // shows that blanks inside a name are not collapsed: one space before the x does not match two
    // hundred.
    const struct Case {
        std::vector<std::u16string> users;
        std::vector<double> shown;
    } cases[] = {
        {{u"Mario Rossi"}, {0, 1, 5, 6}},         {{u"Mario"}, {3, 7}},     {{deep}, {2}},
        {{u"Mario Rossiz", u"Mario"}, {3, 4, 7}}, {{u"Mario Rossi x"}, {}},
    };
    for (const Case& c : cases) {
        // The log is loaded only once here, so each new filter has to work out the shown rows
        // again from the table already in memory.
        shownView().setFilter(RowFilter{std::nullopt, std::nullopt, c.users});
        EXPECT_EQ(shownDurations(), c.shown) << std::string(c.users[0].begin(), c.users[0].end());
    }
}

TEST_F(ShownRowsTest, WithNoFilterAndNoOrderTheRowsAreTheTableItself) {
    load(filterLog(), 6);
    EXPECT_TRUE(shownView().plain());
    EXPECT_EQ(shownView().count(), numrighe);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // row() turns a position on the screen into a row of the table; with nothing filtered or
    // sorted the two numbers are the same.
    for (int p = 0; p < numrighe; ++p) EXPECT_EQ(shownView().row(p), p);
}

TEST_F(ShownRowsTest, EveryLoadIsFilteredAgainAndRemovingTheFilterGivesBackEveryRow) {
    shownView().setFilter(RowFilter{CivilDate{2000, 3, 1}, std::nullopt, {}});
    load(filterLog(), 6);
    EXPECT_EQ(shownDurations(), (std::vector<double>{1, 2, 3}));
    // A log that changed, loaded again: the filter applies to the new table.
    load(fixture::LogBuilder().add(entry(oleDate(2000, 3, 2), 7, u"7")).add(entry(oleDate(2000, 1, 2), 8, u"8")), 2);
    // Entry 7 is of 2 March and passes the bound set before the first load; entry 8, of 2 January,
    // is dropped by it.
    EXPECT_EQ(shownDurations(), (std::vector<double>{7}));
    // No new load follows: the dropped row is still in the table, so an empty filter is enough to
    // show it again.
    shownView().setFilter({});
    EXPECT_EQ(shownDurations(), (std::vector<double>{7, 8}));
    EXPECT_TRUE(shownView().plain());
}

// Rows 0..4: two rows (0 and 2) with equal keys in every column, one without
// any value in its columns (4), a cost that cannot be read (1).
fixture::LogBuilder sortLog() {
    fixture::LogBuilder log;
    // The last argument is the time cell, a fraction of a day kept apart from the time inside the
    // date. Row 3 is dated 08:00 but has 0.75 there, so a sort by ora puts it after rows 0 and 2
    // with 0.5, whereas reading the hour from the date would put it first.
    log.add(entry(oleDate(2000, 3, 2, 10, 0, 0), 60, u"2,5", u"bruno", Date{0.5}))
        .add(entry(oleDate(2000, 3, 1, 9, 0, 0), 30, u"abc", u"\u00C1lvaro", Date{0.25}))
        .add(entry(oleDate(2000, 3, 2, 10, 0, 0), 60, u"2.5", u"bruno   ", Date{0.5}))
        .add(entry(oleDate(2000, 3, 1, 8, 0, 0), 10, u"10", u"Carla", Date{0.75}))
        .add(entry(noCalendarDate, std::numeric_limits<double>::quiet_NaN(), u"", u"alba", Value{u"x"}));
    return log;
}

// Users ordered ignoring the case of ASCII letters, as a collator of the user's language would.
bool ignoringCase(std::u16string_view a, std::u16string_view b) {
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]);
    // When one text begins with the other, the shorter comes first. Texts equal but for their case
    // give false both ways round, which marks them as equal keys, as a sort requires of its
    // comparison.
    return a.size() < b.size();
}

TEST_F(ShownRowsTest, SortingKeepsEqualKeysInTheLogsOrderAndRowsWithoutAValueLast) {
    load(sortLog(), 5);
    const struct Case {
        SortColumn column;
        bool descending;
        // When left empty, users are compared by character codes: "Carla" comes before "alba"
        // because capitals have lower codes. With ignoringCase "alba" comes first.
        UserOrder users;
        // Descending is not the ascending list read backwards. Rows 0 and 2 have equal keys and
        // stay 0, 2 both ways, and rows without a readable key stay at the end both ways: by
        // costo, 1 and 4 close both lists. Row 4 does have a user, so by utente it takes its place
        // among the others.
        std::vector<int> rows;
    } cases[] = {
        {SortColumn::data, false, {}, {3, 1, 0, 2, 4}},
        {SortColumn::data, true, {}, {0, 2, 1, 3, 4}},
        {SortColumn::ora, false, {}, {1, 0, 2, 3, 4}},
        {SortColumn::ora, true, {}, {3, 0, 2, 1, 4}},
        {SortColumn::durata, false, {}, {3, 1, 0, 2, 4}},
        {SortColumn::durata, true, {}, {0, 2, 1, 3, 4}},
        // 2,5 and 2.5 are one value; "abc" and an empty cost cannot be read.
        {SortColumn::costo, false, {}, {0, 2, 3, 1, 4}},
        {SortColumn::costo, true, {}, {3, 0, 2, 1, 4}},
        {SortColumn::utente, false, ignoringCase, {4, 0, 2, 3, 1}},
        {SortColumn::utente, true, ignoringCase, {1, 3, 0, 2, 4}},
        // Without a comparison: by the characters.
        {SortColumn::utente, false, {}, {3, 4, 0, 2, 1}},
    };
    for (const Case& c : cases) {
        shownView().setOrder(RowOrder{c.column, c.descending}, c.users);
        EXPECT_EQ(shown(), c.rows) << static_cast<int>(c.column) << (c.descending ? " desc" : "");
    }
    // A default order brings back the order of the log without another load.
    shownView().setOrder({});
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// A text followed by `n` NULs, the padding of a slot the logger never wrote.
std::u16string withNuls(std::u16string_view text, std::size_t n) {
    return std::u16string(text) + std::u16string(n, u'\0');
}

TEST_F(ShownRowsTest, SortingTellsKeysApartByTheirWholeValueWhateverTheirPaddingOrTheirNeighbours) {
    // One date shared by the entries that test another column, so that it cannot help to tell them
    // apart.
    const double day = oleDate(2000, 3, 1, 10, 0, 0);
    const std::u16string romano = u"Francesca Romano";  // sixteen bytes
    // One user padded with spaces, with NULs, with blanks in front; another with a byte deep in its padding.
    const std::vector<collegamento> paddedUsers{entry(day, 1, u"1", u"bruno"),
                                                entry(day, 2, u"1", withNuls(u"bruno", 251)),
                                                entry(day, 3, u"1", u"  bruno"),
                                                entry(day, 4, u"1", u"Bruno"),
                                                entry(day, 5, u"1", u"bruno" + std::u16string(200, u' ') + u"x"),
                                                entry(day, 6, u"1", u"abc"),
                                                entry(day, 7, u"1", withNuls(u"  bruno", 249))};
    // Costs a hundred-millionth apart among costs far from them, and unreadable ones.
    const std::vector<collegamento> closeCosts{
        entry(day, 1, u"1000000,02"),     entry(day, 2, u"abc"), entry(day, 3, u"1000000,01"),
        entry(day, 4, u"0,01"),           entry(day, 5, u""),    entry(day, 6, u"1000000.01"),
        entry(day, 7, withNuls(u"5", 49))};
    const struct Case {
        const char* what;
        std::vector<collegamento> entries;
        SortColumn column;
        bool descending;
        // Table rows, each one less than the duration of its entry in the first lists. Among the
        // costs, row 6 is a 5 followed by 49 NULs and stands with the unreadable ones, although
        // NULs after a user's name are mere padding. Among the users, row 4 with its late x is a
        // key of its own, after the four equal to "bruno".
        std::vector<int> rows;
    } cases[] = {
        {"one user padded with spaces, with NULs, with blanks in front; another with a byte deep in its padding",
         paddedUsers,
         SortColumn::utente,
         false,
         {3, 5, 0, 1, 2, 6, 4}},
        {"the same, reversed: equal users still in the log's order",
         paddedUsers,
         SortColumn::utente,
         true,
         {4, 0, 1, 2, 6, 5, 3}},
        {"users alike in their first sixteen bytes",
         {entry(day, 1, u"1", romano + u"B"), entry(day, 2, u"1", romano + u"A"), entry(day, 3, u"1", romano),
          entry(day, 4, u"1", romano + u"A"), entry(day, 5, u"1", withNuls(romano, 240))},
         SortColumn::utente,
         false,
         {2, 4, 1, 3, 0}},
        {"costs a hundred-millionth apart among costs far from them; unreadable ones last in the log's order",
         closeCosts,
         SortColumn::costo,
         false,
         {3, 2, 5, 0, 1, 4, 6}},
        {"the same, reversed", closeCosts, SortColumn::costo, true, {0, 2, 5, 3, 1, 4, 6}},
        {"dates a second apart among dates a century away",
         {entry(oleDate(2000, 3, 1, 10, 0, 1), 1, u"1"), entry(oleDate(1900, 3, 1), 2, u"1"),
          entry(oleDate(2000, 3, 1, 10, 0, 0), 3, u"1"), entry(noCalendarDate, 4, u"1"),
          entry(oleDate(2000, 3, 1, 10, 0, 1), 5, u"1")},
         SortColumn::data,
         false,
         {1, 2, 0, 4, 3}},
        {"durations a millisecond apart among long ones",
         {entry(day, 86400.002, u"1"), entry(day, 0.5, u"1"), entry(day, 86400.001, u"1"), entry(day, 86400.002, u"1")},
         SortColumn::durata,
         true,
         {0, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        fixture::LogBuilder log;
        for (const collegamento& e : c.entries) log.add(e);
        load(log, static_cast<std::int16_t>(c.entries.size()));
        // No user comparison is passed, so the utente cases are ordered by character codes:
        // "Bruno", then "abc", then "bruno".
        shownView().setOrder(RowOrder{c.column, c.descending});
        EXPECT_EQ(shown(), c.rows) << c.what;
    }
}

// A sort by Costo over several parts, shared with the thread beside and not:
// the same order, whatever costs the parts of the thread beside hold.
TEST_F(ShownRowsTest, SortingByCostoSharedWithTheThreadBesideGivesTheSameOrder) {
    const double day = oleDate(2000, 3, 1, 10, 0, 0);
    fixture::LogBuilder log;
    constexpr int count = 9000;
    for (int k = 0; k < count; ++k) {
        // The cost repeats every 1000 rows: k = 1, 1001, 2001 and so on all give "919,1". Apart
        // from the three rows changed below, each cost thus occurs nine times, and the result is
        // right only if equal costs from distant parts of the log keep their order.
        std::u16string cost = platform::formatInteger(k * 7919 % 1000) + u"," + platform::formatInteger(k % 100);
        if (k == count - 3) cost = u"abc";    // unreadable, in the last part
        // Worth 1000, above the largest of the generated costs, which stay below that, so it ends
        // up just before the two unreadable rows.
        if (k == count - 700) cost = u"1e3";  // read only as convertinumero reads it
        if (k == 5) cost = u"";
        log.add(entry(day, k, cost));
    }
    load(log, count);
    std::vector<int> alone;
    // The pass without the second thread comes first and its result is the reference for the other
    // one.
    for (const bool beside : {false, true}) {
        platform::allowBeside(beside);
        platform::detail::besideBeginsFirst = beside;
        shownView().setOrder(RowOrder{SortColumn::costo, false});
        if (!beside) {
            alone = shown();
        } else {
            EXPECT_EQ(shown(), alone);
        }
        // Back to the order of the log, so that both passes begin their sort from the same rows.
        shownView().setOrder(RowOrder{});
    }
    // Both switches are global to the process and are put back before the ASSERT below, which
    // would leave the function on failure. The check inside the loop is an EXPECT for the same
    // reason.
    platform::detail::besideBeginsFirst = false;
    platform::allowBeside(true);
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(count));
    // The unreadable costs close the list in log order: row 5 at count - 2, then row 8997 with
    // "abc".
    EXPECT_EQ(alone[count - 2], 5) << "the empty cost is unreadable, after every readable one";
}

TEST_F(ShownRowsTest, SortingByUtenteRanksEveryOneOfManyUsersPaddedInTwoWays) {
    // More users than the sort keeps padded fields of, in reverse order, each
    // twice: padded with spaces, then with NULs.
    constexpr int users = 90;
    fixture::LogBuilder log;
    auto name = [](int u) {
        // Starting from 100 keeps three digits in each number, 100 to 189, so the order of the
        // characters is also that of the numbers.
        const std::string n = "Utente " + std::to_string(100 + u);
        return std::u16string(n.begin(), n.end());
    };
    for (int u = users - 1; u >= 0; --u) {
        log.add(entry(oleDate(2000, 3, 1), u, u"1", name(u)));
        // The NULs fill the field to its full length: the name has 10 characters and utenteLength
        // - 10 NULs follow.
        log.add(entry(oleDate(2000, 3, 1), u, u"1", withNuls(name(u), utenteLength - name(u).size())));
    }
    load(log, static_cast<std::int16_t>(2 * users));
    for (const bool descending : {false, true}) {
        shownView().setOrder(RowOrder{SortColumn::utente, descending}, ignoringCase);
        std::vector<int> expected;
        for (int k = 0; k < users; ++k) {
            // User u was written at rows 2 * (89 - u) and the one after. Ascending, k = 0 is user
            // 0 at row 178; descending, it is user 89 at row 0. Within each pair the lower row
            // comes first in both directions.
            const int first = 2 * (descending ? k : users - 1 - k);  // the first row of the k-th user shown
            expected.push_back(first);
            expected.push_back(first + 1);
        }
        EXPECT_EQ(shown(), expected) << (descending ? "desc" : "asc");
    }
}

TEST_F(ShownRowsTest, ASortedFilterShowsTheKeptRowsInTheirOrder) {
    load(filterLog(), 6);
    shownView().setFilter(RowFilter{std::nullopt, std::nullopt, {u"Mario Rossi"}});
    shownView().setOrder(RowOrder{SortColumn::durata, true});
    EXPECT_EQ(shownDurations(), (std::vector<double>{5, 3, 2, 1}));
    // The order changes rows() but not this list, which holds the same kept rows, 0, 1, 2 and 4,
    // as the log has them.
    const std::span<const int> logOrder = shownView().keptInLogOrder();
    EXPECT_EQ(std::vector<int>(logOrder.begin(), logOrder.end()), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(ShownRowsTest, TheStatusLineTheSummarysTotalAndTheCsvTakeTheSameRows) {
    fixture::LogBuilder log;
    log.add(entry(oleDate(2000, 3, 1, 10), 3725, u"1,5", u"Mario"))
        .add(entry(oleDate(2000, 3, 2, 10), 59.5, u"0.1", u"Luca"))
        .add(entry(oleDate(2000, 3, 3, 10), 1.23456, u"2.25", u"Mario"))
        .add(entry(oleDate(2000, 4, 3, 10), 100, u"7", u"Mario"))
        .add(entry(oleDate(2000, 3, 4, 10), 10, u"1.2.3", u"Mario"));  // read as 0, as the cost total reads it
    load(log, 5);
    const struct Case {
        RowFilter filter;
        std::u16string line;
        // The header counts as a line, so this is one more than the rows kept; a filter that keeps
        // nothing still gives 1.
        std::size_t csvLines;
    } cases[] = {
        {RowFilter{CivilDate{2000, 3, 1}, CivilDate{2000, 3, 31}, {u"Mario"}},
         u"collegamenti: 3. Durata totale: 1:2:16,2346. Costo totale: 3,75", 4},
        {RowFilter{std::nullopt, std::nullopt, {u"Luca"}},
         u"collegamenti: 1. Durata totale: 0:1:-0,5. Costo totale: 0,1", 2},
        {RowFilter{std::nullopt, std::nullopt, {u"Nessuno"}}, u"collegamenti: 0. Durata totale: 0:0:0. Costo totale: 0",
         1},
    };
    for (const Case& c : cases) {
        shownView().setFilter(c.filter);
        shownView().setOrder(RowOrder{SortColumn::costo, true});
        // The totals take the rows in log order although a sort is set. Adding doubles in another
        // order can change the last bits of the sum, and the costs below are compared exactly. For
        // Mario in March, 3725 + 1.23456 + 10 seconds give 1:2:16,2346, and the costs 1.5 + 2.25 +
        // 0 give 3,75.
        const RowTotals totals = totalsOf(tabella, shownView().keptInLogOrder(), services.format);
        EXPECT_EQ(statusLine(totals, services.format), c.line);
        const Summaries summaries = summariseShown(1, services.format);
        for (const Summary* s : {&summaries.byMonth, &summaries.byUser}) {
            EXPECT_EQ(s->total.count, totals.count) << std::string(c.line.begin(), c.line.end());
            EXPECT_EQ(s->total.durationUnits, totals.durationUnits);
            EXPECT_EQ(s->total.cost, totals.cost);
        }
        EXPECT_EQ(shownEntries().size(), static_cast<std::size_t>(totals.count));
        // Asked for no rows, this gives the header alone, which the CSV of the shown rows must
        // begin with.
        const std::string csv = tableCsv(tabella, 0, CsvOptions{});
        std::string shownCsv;
        writeTableCsv(tabella, shownView().rows(), CsvOptions{}, [&shownCsv](std::string_view bytes) {
            shownCsv += bytes;
            return true;
        });
        EXPECT_EQ(static_cast<std::size_t>(std::count(shownCsv.begin(), shownCsv.end(), '\n')), c.csvLines);
        EXPECT_EQ(shownCsv.substr(0, csv.size()), csv);
    }
}

TEST_F(ShownRowsTest, TheCsvOfSortedRowsIsInTheirOrder) {
    load(sortLog(), 5);
    shownView().setOrder(RowOrder{SortColumn::durata, false});
    std::string csv;
    writeTableCsv(tabella, shownView().rows(), CsvOptions{}, [&csv](std::string_view bytes) {
        csv += bytes;
        return true;
    });
    std::vector<std::string> users;
    // The search starts at the line end of the header and stops at the one that closes the text.
    // In "h\r\na\r\n" it finds 1, takes "a" from 3 up to the line end at 4, then finds 4, where 4
    // + 2 equals the size, and ends.
    for (std::size_t at = csv.find("\r\n"); at + 2 < csv.size(); at = csv.find("\r\n", at + 2)) {
        const std::size_t end = csv.find("\r\n", at + 2);
        const std::string line = csv.substr(at + 2, end - at - 2);
        // The user is the last column, so it is whatever follows the last semicolon.
        users.push_back(line.substr(line.rfind(';') + 1));
    }
    EXPECT_EQ(users, (std::vector<std::string>{"Carla", "\xC3\x81lvaro", "bruno", "bruno", "alba"}));
}

TEST_F(ShownRowsTest, CellsStoredOverAnEntryAreWhatTheFilterAndTheSortRead) {
    load(sortLog(), 5);
    // The column comes first, then the row. These four calls replace the user of row 3, the
    // duration of row 1, the date of row 0 and the cost of row 4, which had no readable cost until
    // now.
    ASSERT_TRUE(tabella.store(4, 3, std::u16string(u"Zoe  ")));
    ASSERT_TRUE(tabella.store(2, 1, 99.0));
    ASSERT_TRUE(tabella.store(0, 0, Date{oleDate(2001, 1, 1)}));
    ASSERT_TRUE(tabella.store(3, 4, std::u16string(u" 7,5 ")));
    const struct Case {
        RowFilter filter;
        RowOrder order;
        std::vector<int> rows;
    } cases[] = {
        {RowFilter{std::nullopt, std::nullopt, {u"Zoe"}}, {}, {3}},
        {RowFilter{CivilDate{2001, 1, 1}, std::nullopt, {}}, {}, {0}},
        {{}, RowOrder{SortColumn::durata, true}, {1, 0, 2, 3, 4}},
        {{}, RowOrder{SortColumn::costo, false}, {0, 2, 4, 3, 1}},
        {{}, RowOrder{SortColumn::utente, false}, {4, 0, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        // Each case sets both, so an empty filter or order also removes what the case before had
        // set.
        shownView().setFilter(c.filter);
        shownView().setOrder(c.order, ignoringCase);
        EXPECT_EQ(shown(), c.rows);
    }
}

TEST(IsoDate, TakesOnlyDaysOfTheCalendarInTheFormYearMonthDay) {
    // The form is four, two and two digits. "+003-01-01" has the right length and is refused for
    // its sign alone, and "2003-02-29" has the right form but is no day of that year. The earliest
    // year taken here is 100.
    const struct {
        const char* text;
        std::optional<CivilDate> date;
    } cases[] = {
        {"2003-03-01", CivilDate{2003, 3, 1}},
        {"2004-02-29", CivilDate{2004, 2, 29}},
        {"9999-12-31", CivilDate{9999, 12, 31}},
        {"0100-01-01", CivilDate{100, 1, 1}},
        {"2003-02-30", std::nullopt},
        {"2003-02-29", std::nullopt},
        {"2003-13-01", std::nullopt},
        {"2003-00-10", std::nullopt},
        {"2003-3-1", std::nullopt},
        {"0099-12-31", std::nullopt},
        {"+003-01-01", std::nullopt},
        {"2003-01-01x", std::nullopt},
        {"", std::nullopt},
        {"01/03/2003", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(isoDate(c.text), c.date) << c.text;
}

}  // namespace
}  // namespace callog::report
