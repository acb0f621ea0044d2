/*
 * Checks the summaries of the call log by billing month and by user, and the totals that go with
 * them. Most tests write a small log, load it through leggicollegamenti and pass what shownEntries
 * returns to summarise; summariseBoth and summariseShown, which reads the loaded rows itself, must
 * then give equal results. periodEntries is the other way in: it reads the log without loading the
 * table and must agree with a load. The number of entries, the months back and the error code are
 * globals, so they have to be set before the call that reads them. Durations are summed in whole
 * ten-thousandths of a second, which is why 10000 recurs in the expected values.
 */
#include "report/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "logfile/logfile.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"
#include "totals/duration.h"
#include "totals/totals.h"

namespace callog::report {
namespace {

using fixture::entry;
using fixture::oleDate;
using platform::CivilDate;

// A fixture log in a temporary folder, today 15 March 2000, Italian numbers.
class SummaryTest : public ::testing::Test {
protected:
    // Only prepares the file and the announced count. The load is a separate step because some
    // tests read the log with periodEntries and need the table untouched.
    void write(const fixture::LogBuilder& log, std::int16_t count) {
        log.write(dir.log());
        numcollegamenti = count;
    }
    // The entries the viewer shows after a load of `mode`.
    std::vector<SummaryEntry> loaded(std::int16_t mode) {
        // In mode 3 the period depends on mesiindietro, so a test has to set that before calling
        // this.
        leggicollegamenti(mode);
        return shownEntries();
    }

    testing::TempFolder dir;  // first: it resets the shared state
    testing::RecordingServices services;
    testing::RecordingViewer viewer;
};

// The part of a summary row that the month tests compare, with the duration in seconds so that
// expected values can be written as plain sums.
struct MonthRow {
    CivilDate first, last;
    std::int64_t count;
    std::int64_t seconds;
    bool operator==(const MonthRow&) const = default;
};
// GoogleTest finds this by the namespace of its argument and uses it to print a failed comparison;
// without it a mismatch would show as raw bytes.
void PrintTo(const MonthRow& r, std::ostream* os) {
    *os << r.first.year << '-' << r.first.month << '-' << r.first.day << ".." << r.last.year << '-' << r.last.month
        << '-' << r.last.day << " count " << r.count << " seconds " << r.seconds;
}

std::vector<MonthRow> monthRows(const Summary& s) {
    std::vector<MonthRow> rows;
    for (const SummaryRow& r : s.rows) {
        // Only for summaries in which every entry has a date: a row for undated entries would fail
        // here.
        EXPECT_EQ(r.kind, SummaryRow::Kind::month);
        // From ten-thousandths to seconds, dropping any fraction; the logs compared through this
        // helper hold whole seconds.
        rows.push_back({r.first, r.last, r.count, r.durationUnits / 10000});
    }
    return rows;
}

TEST(BillingMonth, RunsFromTheBillingDayToTheDayBeforeItNextMonth) {
    struct Case {
        CivilDate date;
        // Day 28 is the highest that every month has, so a start held within 1..28 exists in
        // February too. That is why 31 behaves as 28 and 0 as 1.
        int billingDay;
        CivilDate first, last;
    };
    const Case cases[] = {
        // Calendar months, a leap February and a common one, a year's end.
        {{2024, 2, 29}, 1, {2024, 2, 1}, {2024, 2, 29}},
        {{2023, 2, 28}, 1, {2023, 2, 1}, {2023, 2, 28}},
        {{2023, 12, 31}, 1, {2023, 12, 1}, {2023, 12, 31}},
        {{2024, 1, 1}, 1, {2024, 1, 1}, {2024, 1, 31}},
        // Day 15: the day before it still belongs to the month before.
        {{2024, 2, 14}, 15, {2024, 1, 15}, {2024, 2, 14}},
        {{2024, 2, 15}, 15, {2024, 2, 15}, {2024, 3, 14}},
        {{2023, 12, 31}, 15, {2023, 12, 15}, {2024, 1, 14}},
        {{2024, 1, 14}, 15, {2023, 12, 15}, {2024, 1, 14}},
        // Day 28 across February, leap and common, and across the year's end.
        {{2024, 2, 27}, 28, {2024, 1, 28}, {2024, 2, 27}},
        {{2024, 2, 28}, 28, {2024, 2, 28}, {2024, 3, 27}},
        {{2024, 2, 29}, 28, {2024, 2, 28}, {2024, 3, 27}},
        {{2023, 3, 1}, 28, {2023, 2, 28}, {2023, 3, 27}},
        {{2024, 1, 1}, 28, {2023, 12, 28}, {2024, 1, 27}},
        {{2023, 12, 28}, 28, {2023, 12, 28}, {2024, 1, 27}},
        // Days outside 1..28 are taken as the nearest one.
        {{2024, 3, 1}, 0, {2024, 3, 1}, {2024, 3, 31}},
        {{2024, 3, 28}, 31, {2024, 3, 28}, {2024, 4, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.date.year << '-' << c.date.month << '-' << c.date.day << " day " << c.billingDay);
        // The end is worked out from the computed start, not from the expected one, as a caller
        // would do. For 14 February 2024 and day 15, the 14th lies before the 15th, so the month
        // starts on 15 January and ends the day before 15 February.
        const CivilDate first = billingMonthStart(c.date, c.billingDay);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(billingMonthEnd(first), c.last);
    }
}

// Entries on both sides of month and billing-day boundaries, a leap day and a
// year's end, written out of time order; each duration a power of two, so
// that a row's seconds tell which entries it holds.
fixture::LogBuilder boundaryLog() {
    fixture::LogBuilder log;
    log.add(entry(oleDate(2024, 3, 1, 0, 0, 0), 128, u"1"))
        .add(entry(oleDate(2023, 12, 14, 23, 59, 59), 1, u"1"))
        .add(entry(oleDate(2023, 12, 15, 0, 0, 0), 2, u"1"))
        .add(entry(oleDate(2023, 12, 31, 23, 59, 59), 4, u"1"))
        .add(entry(oleDate(2024, 1, 1, 0, 0, 0), 8, u"1"))
        .add(entry(oleDate(2024, 2, 27, 23, 59, 59), 16, u"1"))
        .add(entry(oleDate(2024, 2, 28, 0, 0, 0), 32, u"1"))
        .add(entry(oleDate(2024, 2, 29, 23, 59, 59), 64, u"1"));
    return log;
}

TEST_F(SummaryTest, MonthsFollowTheBillingDayAcrossFebruaryAndTheYearsEnd) {
    struct Case {
        int billingDay;
        std::vector<MonthRow> rows;
    };
    // Months without entries get no row: with day 15 the list goes from the month ending on 14
    // January straight to the one starting on 15 February. The durations show where each entry
    // went: for day 28, the 16 of 27 February stands alone, while the 32 of the next midnight
    // opens a new row.
    const Case cases[] = {
        {1,
         {{{2023, 12, 1}, {2023, 12, 31}, 3, 1 + 2 + 4},
          {{2024, 1, 1}, {2024, 1, 31}, 1, 8},
          {{2024, 2, 1}, {2024, 2, 29}, 3, 16 + 32 + 64},
          {{2024, 3, 1}, {2024, 3, 31}, 1, 128}}},
        {15,
         {{{2023, 11, 15}, {2023, 12, 14}, 1, 1},
          {{2023, 12, 15}, {2024, 1, 14}, 3, 2 + 4 + 8},
          {{2024, 2, 15}, {2024, 3, 14}, 4, 16 + 32 + 64 + 128}}},
        {28,
         {{{2023, 11, 28}, {2023, 12, 27}, 2, 1 + 2},
          {{2023, 12, 28}, {2024, 1, 27}, 2, 4 + 8},
          {{2024, 1, 28}, {2024, 2, 27}, 1, 16},
          {{2024, 2, 28}, {2024, 3, 27}, 3, 32 + 64 + 128}}},
    };
    write(boundaryLog(), 8);
    const auto entries = loaded(1);
    ASSERT_EQ(entries.size(), 8u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.billingDay);
        const Summary s = summarise(entries, Grouping::month, c.billingDay, platform::italianFormat);
        EXPECT_EQ(monthRows(s), c.rows);
        EXPECT_EQ(s.total.count, 8);
        // 255 is 1 + 2 + 4 and so on up to 128: each entry counted exactly once, whatever the
        // billing day.
        EXPECT_EQ(s.total.durationUnits, 255 * 10000);
    }
}

TEST_F(SummaryTest, EntriesWithoutACalendarDateHaveARowOfTheirOwnAfterTheMonths) {
    fixture::LogBuilder log;
    log.add(entry(std::numeric_limits<double>::quiet_NaN(), 5, u"1"))
        .add(entry(oleDate(2000, 3, 2), 10, u"2"))
        .add(entry(3.0e6, 20, u"4"))  // after 31 December 9999
        .add(entry(oleDate(1999, 12, 31), 40, u"8"));
    write(log, 4);
    // Mode 3 lets an entry without a calendar date in, as mode 1 does.
    mesiindietro = 3;
    for (const std::int16_t mode : {std::int16_t{1}, std::int16_t{3}}) {
        SCOPED_TRACE(mode);
        const Summary s = summarise(loaded(mode), Grouping::month, 1, platform::italianFormat);
        ASSERT_EQ(s.rows.size(), 3u);
        EXPECT_EQ(s.rows[0].first, (CivilDate{1999, 12, 1}));
        EXPECT_EQ(s.rows[1].first, (CivilDate{2000, 3, 1}));
        EXPECT_EQ(s.rows[2].kind, SummaryRow::Kind::undated);
        EXPECT_EQ(s.rows[2].count, 2);
        // NaN and a day past the calendar share the one row: durations 5 + 20, costs 1 + 4.
        EXPECT_EQ(s.rows[2].durationUnits, 25 * 10000);
        EXPECT_EQ(s.rows[2].cost, 5);
        EXPECT_EQ(s.total.count, 4);
    }
}

TEST_F(SummaryTest, UsersAreTrimmedOfTheirPaddingAndKeepTheirCase) {
    fixture::LogBuilder log;
    log.add(entry(oleDate(2000, 1, 1), 1, u"1", u"Mario"))                                // space padding
        .add(entry(oleDate(2000, 1, 2), 2, u"1", u"Mario" + std::u16string(251, u'\0')))  // NUL padding
        .add(entry(oleDate(2000, 1, 3), 4, u"1", u"  Mario"))
        .add(entry(oleDate(2000, 1, 4), 8, u"1", u"mario"))
        .add(entry(oleDate(2000, 1, 5), 16, u"1", u"MARIO "))
        .add(entry(oleDate(2000, 1, 6), 32, u"1", u"Anna Maria"))
        .add(entry(oleDate(2000, 1, 7), 64, u"1", u""));
    write(log, 7);
    const Summary s = summarise(loaded(1), Grouping::user, 1, platform::italianFormat);
    // Reduced to what this test compares. The durations are powers of two, so the seconds tell
    // which entries were joined.
    struct UserRow {
        std::u16string user;
        std::int64_t count, seconds;
        bool operator==(const UserRow&) const = default;
    };
    std::vector<UserRow> rows;
    for (const SummaryRow& r : s.rows) {
        EXPECT_EQ(r.kind, SummaryRow::Kind::user);
        rows.push_back({r.user, r.count, r.durationUnits / 10000});
    }
    // The three spellings padded with spaces, with NULs or with blanks in front become one "Mario"
    // of 1 + 2 + 4 = 7 seconds. "MARIO" and "mario" stay apart because case is kept, and an entry
    // without a user has a row of its own, first because the empty text precedes any other.
    const std::vector<UserRow> expected = {
        {u"", 1, 64}, {u"Anna Maria", 1, 32}, {u"MARIO", 1, 16}, {u"Mario", 3, 7}, {u"mario", 1, 8}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(s.total.count, 7);
}

// Many users, each met again after all the others: every one keeps its own
// row, however many there are.
TEST_F(SummaryTest, EveryUserOfManyHasItsRow) {
    fixture::LogBuilder log;
    constexpr int users = 40;
    for (int round = 0; round < 3; ++round)
        for (int u = 0; u < users; ++u) {
            // Rounds 0 and 2 go up and round 1 goes down, so a user's place in one round does not
            // tell its place in the next.
            const int n = round == 1 ? users - 1 - u : u;  // met in another order the second time
            std::u16string name = u"utente ";
            name += static_cast<char16_t>(u'0' + n / 10);
            name += static_cast<char16_t>(u'0' + n % 10);
            log.add(entry(oleDate(2000, 1, 1 + round), n + 1, u"1", name));
        }
    write(log, 3 * users);
    const auto entries = loaded(1);
    const Summary s = summarise(entries, Grouping::user, 1, platform::italianFormat);
    // The route that reads the loaded rows itself keeps its own track of the users, so it is held
    // to the same result.
    EXPECT_EQ(summariseShown(1, platform::italianFormat).byUser, s);
    ASSERT_EQ(s.rows.size(), static_cast<std::size_t>(users));
    for (int u = 0; u < users; ++u) {
        SCOPED_TRACE(u);
        const SummaryRow& row = s.rows[static_cast<std::size_t>(u)];
        // "utente " has seven characters, and the rest is the two-digit number. Two digits
        // throughout make the order of the characters that of the numbers, so row u belongs to
        // user u.
        EXPECT_EQ(row.user.substr(7),
                  (std::u16string{static_cast<char16_t>(u'0' + u / 10), static_cast<char16_t>(u'0' + u % 10)}));
        EXPECT_EQ(row.count, 3);
        // User u has a duration of u + 1 seconds in each of the three rounds.
        EXPECT_EQ(row.durationUnits, 3 * (u + 1) * 10000);
    }
}

// The span of the entries' days, whichever way they are summarised, the
// entries without a calendar date left out; none without a dated entry.
TEST_F(SummaryTest, TheSpanOfTheEntriesDays) {
    fixture::LogBuilder log;
    // The earliest and the latest day are neither the first nor the last entry of the log, so the
    // span cannot be read off its ends. The latest, 10 March, belongs to an entry whose cost is no
    // number: an unread cost does not take its day out of the span.
    log.add(entry(oleDate(2000, 2, 20, 23), 1, u"1", u"Mario"))
        .add(entry(oleDate(1999, 11, 5), 1, u"1", u"Luca"))
        .add(entry(1.0e9, 1, u"1", u"Mario"))
        .add(entry(oleDate(2000, 3, 10), 1, u"abc", u"Giulia"))
        .add(entry(oleDate(1999, 12, 31), 1, u"1", u"Luca"));
    write(log, 5);
    const auto entries = loaded(1);
    std::vector<Summary> all{summarise(entries, Grouping::month, 15, platform::italianFormat),
                             summarise(entries, Grouping::user, 15, platform::italianFormat)};
    // With three workers the earliest and latest day may come from different parts of the rows and
    // have to be brought together.
    for (const int workers : {1, 3}) {
        const Summaries shown = summariseShown(15, platform::italianFormat, workers);
        all.push_back(shown.byMonth);
        all.push_back(shown.byUser);
    }
    for (const Summary& s : all) {
        EXPECT_EQ(s.firstDay, (CivilDate{1999, 11, 5}));
        EXPECT_EQ(s.lastDay, (CivilDate{2000, 3, 10}));
    }
    // Built by hand, without a log or a load: summarise needs nothing but the entries it is given.
    const std::vector<SummaryEntry> undated{{1.0e9, 1, "1", "Mario"}};
    const Summary none = summarise(undated, Grouping::month, 1, platform::italianFormat);
    // Year 0 stands for "no day", since no entry had a date.
    EXPECT_EQ(none.firstDay.year, 0);
    EXPECT_EQ(none.lastDay.year, 0);
}

// Users are ordered by their characters, not by the code page's bytes
// (0x80 is the euro sign, after every letter).
TEST_F(SummaryTest, UsersAreOrderedByTheirCharacters) {
    fixture::LogBuilder log;
    log.add(entry(oleDate(2000, 1, 1), 1, u"1", u"\u20acuro"))
        .add(entry(oleDate(2000, 1, 2), 1, u"1", u"\u00e0lfa"))
        .add(entry(oleDate(2000, 1, 3), 1, u"1", u"Zed"));
    write(log, 3);
    const Summary s = summarise(loaded(1), Grouping::user, 1, platform::italianFormat);
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.rows[0].user, u"Zed");
    EXPECT_EQ(s.rows[1].user, u"\u00e0lfa");
    EXPECT_EQ(s.rows[2].user, u"\u20acuro");
}

// A cell stored over an entry's text is read as the cell holds it.
TEST_F(SummaryTest, TextsStoredAsCellsAreReadToo) {
    write(fixture::LogBuilder().add(entry(oleDate(2000, 1, 1), 1, u"1", u"Mario")), 1);
    leggicollegamenti(1);
    // Column 3 is the cost and column 4 the user, both in row 0. The new values differ from the
    // entry's "1" and "Mario", so a reader that went back to the entry would be noticed.
    tabella.store(3, 0, std::u16string(u"2,5  "));
    tabella.store(4, 0, std::u16string(u"Nicol\u00f2 \u20ac"));
    const Summary s = summarise(shownEntries(), Grouping::user, 1, platform::italianFormat);
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].user, u"Nicol\u00f2 \u20ac");
    EXPECT_EQ(s.rows[0].cost, 2.5);
    // summariseShown does not go through shownEntries here, so it has to find the stored cells by
    // itself.
    EXPECT_EQ(summariseShown(1, platform::italianFormat).byUser, s);
}

TEST_F(SummaryTest, CostsAreConvertedAsTheTotalDoesAndUnreadOnesCountedSilently) {
    struct Cost {
        std::u16string text;
        std::optional<double> value;  // nothing: not read
    };
    // A number may end in its separator, as "3." and "3," do, but may not begin with it; a comma
    // and a point are equal, and a second separator makes the text unreadable. "1e400" is well
    // formed but too large for a double. Nine of the eighteen are read.
    const std::vector<Cost> costs = {
        {u"1.5", 1.5},   {u"2,25", 2.25}, {u"3", 3},
        {u"  4  ", 4},   {u"3.", 3},      {u"3,", 3},
        {u"1.05", 1.05}, {u"-1.5", -1.5}, {u"1e3", 1000},
        {u".5", {}},     {u",5", {}},     {u"1.2.3", {}},
        {u"1,2,3", {}},  {u"abc", {}},    {u"", {}},
        {u"1,x", {}},    {u"1e400", {}},  {std::u16string(50, u'\0'), {}},
    };
    fixture::LogBuilder log;
    double read = 0;
    std::int64_t unread = 0;
    for (const Cost& c : costs) {
        log.add(entry(oleDate(2000, 2, 10), 1, c.text, u"Mario"));
        if (c.value) {
            read += *c.value;
        } else {
            ++unread;
        }
    }
    write(log, static_cast<std::int16_t>(costs.size()));
    const auto entries = loaded(1);
    // The load may have recorded messages of its own; from here on the list holds only those of
    // the summaries.
    services.messages.clear();
    // A value other than zero, so that the check at the end notices a summary that clears the
    // error code as well as one that sets it.
    codiceerrore = errors::ioError;

    const Summaries both = summariseBoth(entries, 1, platform::italianFormat);
    const Summaries shown = summariseShown(1, platform::italianFormat);
    for (const Grouping grouping : {Grouping::month, Grouping::user}) {
        const Summary s = summarise(entries, grouping, 1, platform::italianFormat);
        EXPECT_EQ(grouping == Grouping::month ? both.byMonth : both.byUser, s);
        EXPECT_EQ(grouping == Grouping::month ? shown.byMonth : shown.byUser, s);
        ASSERT_EQ(s.rows.size(), 1u);
        for (const SummaryRow* row : {&s.rows[0], &s.total}) {
            EXPECT_DOUBLE_EQ(row->cost, read);
            EXPECT_EQ(row->unreadCosts, unread);
            EXPECT_EQ(row->count, static_cast<std::int64_t>(costs.size()));
            ASSERT_TRUE(row->averageCost());
            // The average is over the costs that were read, not over all the entries: 1016.3
            // divided by 9, where dividing by 18 would give half of it.
            EXPECT_DOUBLE_EQ(*row->averageCost(), read / static_cast<double>(costs.size() - unread));
        }
    }
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(codiceerrore, errors::ioError);
    EXPECT_TRUE(std::filesystem::exists(dir.log()));
    codiceerrore = 0;
}

TEST_F(SummaryTest, ACostThatWouldOverflowTheSumIsNotRead) {
    fixture::LogBuilder log;
    // Two of these add up to 2e308, beyond the largest double of about 1.8e308. The second is
    // therefore left out and counted as unread, and the total stays at 1e308 instead of turning
    // infinite.
    log.add(entry(oleDate(2000, 2, 10), 1, u"1e308", u"A"))
        .add(entry(oleDate(2000, 2, 11), 1, u"1e308", u"B"))
        .add(entry(oleDate(2000, 2, 12), 1, u",", u"B"));
    write(log, 3);
    const Summary s = summarise(loaded(1), Grouping::user, 1, platform::italianFormat);
    EXPECT_EQ(s.total.cost, 1e308);
    EXPECT_EQ(s.total.unreadCosts, 2);
    ASSERT_EQ(s.rows.size(), 2u);
    // What decides is the total of the whole summary, not the row: B alone could hold its 1e308,
    // yet leaving it out of both keeps the rows and the total in agreement.
    EXPECT_EQ(s.rows[1].unreadCosts, 2);  // B: one too large for the total, one no number
    // Without a single cost read there is nothing to divide by, so the average is absent rather
    // than zero.
    EXPECT_FALSE(s.rows[1].averageCost());
    EXPECT_TRUE(std::isfinite(s.rows[1].cost));
}

// The Totale row beside the status line's figures, computed by the real totals
// on the same log, for every period the viewer offers.
TEST_F(SummaryTest, TotalRowMatchesTheStatusLine) {
    fixture::LogBuilder log;
    log.add(entry(oleDate(2000, 3, 10, 12), 60.5, u"1.5", u"Mario"))
        .add(entry(oleDate(2000, 2, 29, 23, 59, 59), 30.25, u"2,25", u"Giulia"))
        .add(entry(oleDate(2000, 3, 1), 1.23456, u"0,1", u"Giulia"))
        .add(entry(oleDate(1999, 12, 31, 23, 59, 59), 3600, u"3", u"Luca"))
        .add(entry(oleDate(1999, 11, 5, 18), 7261, u"0.7", u"Luca"))
        .add(entry(oleDate(1998, 12, 1), 59.5, u"-0,05", u"Mario"));
    write(log, 6);
    struct Period {
        std::int16_t mode;
        std::int16_t back;
    };
    // Mode 1 takes the whole log; the others move the start of the period back from March 2000, 14
    // months reaching January 1999.
    for (const Period p : {Period{1, 0}, Period{3, 0}, Period{3, 1}, Period{3, 2}, Period{3, 3}, Period{3, 14}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << p.mode << " back " << p.back);
        // Set before the load, because the load and the totals below must all work on the same
        // period.
        mesiindietro = p.back;
        tipofiltro = p.mode;
        const auto entries = loaded(p.mode);
        const std::u16string duration = duratatotale(logPath(), p.mode);
        const double cost = costototale(logPath(), p.mode);
        for (const Grouping grouping : {Grouping::month, Grouping::user}) {
            for (const int day : {1, 15, 28}) {
                const Summary s = summarise(entries, grouping, day, platform::italianFormat);
                const Summaries both = summariseBoth(entries, day, platform::italianFormat);
                EXPECT_EQ(grouping == Grouping::month ? both.byMonth : both.byUser, s);
                const Summaries shown = summariseShown(day, platform::italianFormat);
                EXPECT_EQ(grouping == Grouping::month ? shown.byMonth : shown.byUser, s);
                EXPECT_EQ(s.total.count, righecaricate);
                EXPECT_EQ(detail::durationText(s.total.durationUnits, u','), duration);
                // Compared exactly, although costs such as 0.1 and 0.7 have no exact double: the
                // summary has to add them in the same order as costototale, whichever grouping or
                // billing day is asked for.
                EXPECT_EQ(s.total.cost, cost);
                EXPECT_EQ(s.total.unreadCosts, 0);
                // Each entry must fall into exactly one row, so the counts of the rows add up to
                // that of the total.
                std::int64_t count = 0;
                for (const SummaryRow& r : s.rows) count += r.count;
                EXPECT_EQ(count, s.total.count);
            }
        }
    }
    EXPECT_TRUE(services.messages.empty());
}

// However many threads read the rows, the summaries are the same: rows of
// every kind (plain and converted costs, costs not read, no calendar date,
// durations that do not fit, a cell stored over an entry) added in order.
TEST_F(SummaryTest, TheRowsReadSideBySideGiveTheSameSummaries) {
    fixture::LogBuilder log;
    // With 1e308 repeated, the costs that fit depend on what was added before them, so a worker
    // cannot simply sum its own part: the result is the same only if the costs are added in log
    // order.
    const char16_t* costs[] = {u"1,5", u"0.25", u" 2 ", u"+1", u"abc", u"1e308", u"1e308", u"", u"3,", u"0,001"};
    // 1.0e9 lies after the last calendar day and -700000.0 before the first, so undated entries of
    // both kinds occur.
    const double dates[] = {oleDate(2000, 3, 1, 12), oleDate(1999, 12, 31, 23, 59, 59),
                            oleDate(2000, 1, 1),     1.0e9,
                            oleDate(2000, 2, 29),    -700000.0};
    const double durations[] = {60, 1.5, 0, std::numeric_limits<double>::quiet_NaN(), 1e300, 3600};
    int n = 0;
    // 61 is a prime, so none of the worker counts from 2 up divides the rows evenly. The lists
    // have 10, 6 and 6 values and there are 7 users, so the combinations keep shifting from row to
    // row.
    for (int i = 0; i < 61; ++i, ++n) {
        std::u16string user = u"utente ";
        user += static_cast<char16_t>(u'a' + i % 7);
        if (i % 5 == 0) user += u"  ";
        log.add(
            entry(dates[i % std::size(dates)], durations[i % std::size(durations)], costs[i % std::size(costs)], user));
    }
    write(log, static_cast<std::int16_t>(n));
    const auto entries = loaded(1);
    // Row 7 had an empty cost and now has a readable one; row 8 moves to a user that no other row
    // has.
    tabella.store(3, 7, std::u16string(u"4,5"));
    tabella.store(4, 8, std::u16string(u"sopra"));
    // Read again because the entries above were taken before the two cells were stored; the
    // expected summaries must include them.
    const std::vector<SummaryEntry> shown = shownEntries();
    ASSERT_EQ(shown.size(), entries.size());
    for (const int day : {1, 15, 28}) {
        const Summaries expected = summariseBoth(shown, day, platform::italianFormat);
        // 0 checks that asking for no workers still gives a result, and 64 that more workers than
        // rows do no harm.
        for (const int workers : {0, 1, 2, 3, 7, 64}) {
            SCOPED_TRACE(::testing::Message() << "day " << day << ", " << workers << " workers");
            const Summaries got = summariseShown(day, platform::italianFormat, workers);
            EXPECT_EQ(got.byMonth, expected.byMonth);
            EXPECT_EQ(got.byUser, expected.byUser);
        }
    }
    EXPECT_TRUE(services.messages.empty());
}

// The log read for a report gives the entries a load shows: the slot after
// the announced ones included, zero dates dropped, each entry once.
TEST_F(SummaryTest, EntriesOfTheLogAreThoseALoadShows) {
    fixture::LogBuilder log;
    // The header announces four entries and six are written. The fifth slot is read as well, the
    // sixth is not, and the entry dated zero is dropped, which leaves four in mode 1.
    log.header(4)
        .add(entry(oleDate(2000, 3, 1), 1, u"1", u"A"))
        .add(entry(0, 2, u"1", u"zero date"))
        .add(entry(oleDate(1999, 12, 5), 4, u"1", u"B"))
        .add(entry(oleDate(1999, 6, 5), 8, u"1", u"C"))
        .add(entry(oleDate(2000, 1, 5), 16, u"1", u"one past the count"))
        .add(entry(oleDate(2000, 1, 6), 32, u"1", u"never read"));
    write(log, 4);
    for (const std::int16_t back : {std::int16_t{0}, std::int16_t{3}, std::int16_t{20}}) {
        mesiindietro = back;
        for (const std::int16_t mode : {std::int16_t{1}, std::int16_t{3}}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " back " << back);
            const auto report = periodEntries(logPath(), mode);
            ASSERT_TRUE(report);
            const auto shown = loaded(mode);
            // The sizes must agree before the loop, which uses one index for both lists.
            ASSERT_EQ(report->size(), shown.size());
            for (std::size_t i = 0; i < shown.size(); ++i) {
                EXPECT_EQ((*report)[i].data, shown[i].data);
                EXPECT_EQ((*report)[i].durata, shown[i].durata);
                EXPECT_EQ((*report)[i].costo, shown[i].costo);
                EXPECT_EQ((*report)[i].utente, shown[i].utente);
            }
        }
    }
    mesiindietro = 0;
    EXPECT_EQ(periodEntries(logPath(), 1)->size(), 4u);
}

TEST_F(SummaryTest, ReadingTheLogForAReportCreatesNoFileAndTouchesNothing) {
    // No log has been written yet: the answer is no list at all, which differs from an empty one,
    // and asking must not bring the file into being.
    EXPECT_FALSE(periodEntries(logPath(), 1));
    EXPECT_FALSE(std::filesystem::exists(dir.log()));

    // A date with no calendar date, which the loader's rule flags in the error state.
    write(fixture::LogBuilder()
              .add(entry(oleDate(2000, 3, 1), 1, u"x"))
              .add(entry(std::numeric_limits<double>::quiet_NaN(), 1, u"y")),
          2);
    const auto before = fixture::readBytes(dir.log());
    // One month back still includes 1 March, and an entry without a calendar date is let in by
    // mode 3, so both modes return two entries.
    mesiindietro = 1;
    for (const std::int16_t mode : {std::int16_t{1}, std::int16_t{3}}) {
        SCOPED_TRACE(mode);
        // Set again on each pass, so that a change made in either mode is noticed.
        codiceerrore = errors::ioError;
        const auto entries = periodEntries(logPath(), mode);
        ASSERT_TRUE(entries);
        EXPECT_EQ(entries->size(), 2u);
        EXPECT_EQ(codiceerrore, errors::ioError);
    }
    codiceerrore = 0;
    mesiindietro = 0;
    EXPECT_EQ(fixture::readBytes(dir.log()), before);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(viewer.calls.empty());
    // Still zero because nothing was loaded: the entries came straight from the file and the table
    // was not filled.
    EXPECT_EQ(numrighe, 0);
    EXPECT_EQ(platform::openFileCount(), 0u);
}

TEST(ShownEntries, NoneBeforeAnyLoad) {
    // Building it resets the shared state, so rows loaded by an earlier test are not seen here.
    testing::TempFolder dir;
    EXPECT_TRUE(shownEntries().empty());
    const Summary s = summarise({}, Grouping::month, 1, platform::italianFormat);
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.total.count, 0);
    EXPECT_FALSE(s.total.averageCost());
}

}  // namespace
}  // namespace callog::report
