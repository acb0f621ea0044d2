/*
 * Checks the row provider of the grid against the shared table: which rows a read delivers from a
 * bookmark, in what order, and with which values and bookmarks. The tests fill tabella and
 * numrighe, pass a buffer that records what is written, and compare the record with the table. In
 * the parameterised cases a bookmark is the table row; under a sort or filter it is the position
 * among the shown rows. All of this is shared state, so the tests reset it before and after use.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report/shownrows.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "ui/grid/rowprovider.h"

namespace callog::ui {
namespace {

// Records every value and bookmark the provider writes.
class RecordingBuffer final : public RowBuffer {
public:
    explicit RecordingBuffer(int wanted) : count(wanted) {}
    int RowCount() const override { return count; }
    void setRowCount(int n) override {
        count = n;
        countSet = true;
    }
    void setValue(int row, int column, Value value) override { values[{row, column}] = std::move(value); }
    void setBookmark(int row, std::u16string bookmark) override { bookmarks[row] = std::move(bookmark); }

    // Holds the rows wanted until the provider replaces it with the rows delivered.
    int count;
    // Tells a provider that reported its count from one that left it alone; when no rows are
    // wanted, the count is 0 in both cases.
    bool countSet = false;
    // A map keeps a write at any position, even a negative one, so a stray write shows up as a
    // wrong size.
    std::map<std::pair<int, int>, Value> values;
    std::map<int, std::u16string> bookmarks;
};

// Row r of the test table: every column distinct, column 5 empty as the loader leaves it.
void fillTable(int lastRow, int filled) {
    // The argument is the last index, not a count: 4 gives rows 0 to 4. With 3 filled, rows 3 and
    // 4 exist but hold nothing stored here.
    tabella.allocate(lastRow);
    for (int r = 0; r < filled; ++r) {
        tabella.store(0, r, Date{36000.0 + r});
        tabella.store(1, r, static_cast<std::int16_t>(r));
        tabella.store(2, r, r * 1.5);
        tabella.store(3, r, u"costo " + std::u16string(1, static_cast<char16_t>(u'A' + r % 26)));
        tabella.store(4, r, std::u16string(u"utente"));
    }
}

struct ReadCase {
    const char* what;
    int lastRow;  // of the table; -2 leaves it unallocated
    int numrighe;
    std::optional<std::u16string> start;
    bool prior;
    int wanted;
    std::vector<int> rows;  // table rows expected, in buffer order
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class RowProvider : public ::testing::TestWithParam<ReadCase> {
protected:
    // Runs even after a failed ASSERT, so one case cannot leave its table to the next.
    void TearDown() override { resetSharedState(); }
};

TEST_P(RowProvider, DeliversTheRowsInReadingOrder) {
    const auto& c = GetParam();
    resetSharedState();
    // Fills the smaller of the count and the table's size: with a last row of 2 and a count of 5,
    // three rows. A last row of -2 skips this and leaves the table unallocated.
    if (c.lastRow >= -1) fillTable(c.lastRow, c.numrighe < c.lastRow + 1 ? c.numrighe : c.lastRow + 1);
    numrighe = c.numrighe;
    // A copy of every cell, row by row, taken before the read; the loop at the end walks the table
    // in the same order.
    const std::vector<cella> before = [] {
        std::vector<cella> cells;
        for (int r = 0; r < tabella.rowCount(); ++r)
            for (int j = 0; j <= Tabella::lastColumn; ++j) cells.push_back(tabella.at(j, r));
        return cells;
    }();

    RecordingBuffer buffer(c.wanted);
    dbtab_UnboundReadData(buffer, c.start, c.prior);

    EXPECT_TRUE(buffer.countSet);
    ASSERT_EQ(buffer.count, static_cast<int>(c.rows.size()));
    // The sizes are checked before the loop, since operator[] on a map adds missing entries. The
    // empty last column counts too, so the provider must write it.
    EXPECT_EQ(buffer.values.size(), c.rows.size() * Tabella::columnCount) << "six values per row, nothing more";
    EXPECT_EQ(buffer.bookmarks.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const int row = static_cast<int>(i);
        const int tableRow = c.rows[i];
        EXPECT_EQ(testing::narrow(buffer.bookmarks[row]), std::to_string(tableRow));
        for (int j = 0; j <= Tabella::lastColumn; ++j) {
            // Without this check a value never written would be created empty by the next line and
            // could pass for the empty last column.
            ASSERT_TRUE(buffer.values.count(std::pair(row, j))) << "row " << i << " column " << j;
            EXPECT_EQ(buffer.values[std::pair(row, j)], tabella.at(j, tableRow)) << "row " << i << " column " << j;
        }
        EXPECT_TRUE(isEmpty(buffer.values[std::pair(row, Tabella::lastColumn)]));
    }

    // The provider only reads.
    EXPECT_EQ(numrighe, c.numrighe);
    std::size_t k = 0;
    for (int r = 0; r < tabella.rowCount(); ++r)
        for (int j = 0; j <= Tabella::lastColumn; ++j) EXPECT_EQ(tabella.at(j, r), before[k++]);
}

// Both ends are included: range(49, 40, -1) gives ten rows. The step must not be 0.
std::vector<int> range(int from, int to, int step) {
    std::vector<int> out;
    for (int r = from; step > 0 ? r <= to : r >= to; r += step) out.push_back(r);
    return out;
}

// A missing bookmark starts at an end of the table, but text that is not a 32-bit decimal number,
// such as "1x" or "2147483648", delivers nothing. A number outside the rows is still a place:
// forward after -1 begins at row 0. The two extreme values check that stepping to the next or
// previous row does not overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowProvider,
    ::testing::Values(ReadCase{"no rows", 2, 0, std::nullopt, false, 10, {}},
                      ReadCase{"no rows backward", 2, 0, std::nullopt, true, 10, {}},
                      ReadCase{"before any load", -2, 0, std::nullopt, false, 10, {}},
                      ReadCase{"before any load backward", -2, 0, std::nullopt, true, 10, {}},
                      ReadCase{"forward from null", 4, 3, std::nullopt, false, 10, {0, 1, 2}},
                      ReadCase{"forward after the last", 4, 3, u"2", false, 10, {}},
                      ReadCase{"backward before 2", 4, 3, u"2", true, 10, {1, 0}},
                      ReadCase{"backward from null", 4, 3, std::nullopt, true, 10, {2, 1, 0}},
                      ReadCase{"backward from null, 50 rows", 51, 50, std::nullopt, true, 10, range(49, 40, -1)},
                      ReadCase{"forward after 9, wanting 5", 51, 50, u"9", false, 5, range(10, 14, 1)},
                      ReadCase{"forward from null, wanting 5", 51, 50, std::nullopt, false, 5, range(0, 4, 1)},
                      ReadCase{"backward before the first", 4, 3, u"0", true, 10, {}},
                      ReadCase{"wanting none", 4, 3, std::nullopt, false, 0, {}},
                      ReadCase{"negative bookmark", 4, 3, u"-1", false, 10, {0, 1, 2}},
                      ReadCase{"largest bookmark", 4, 3, u"2147483647", false, 10, {}},
                      ReadCase{"smallest bookmark backward", 4, 3, u"-2147483648", true, 10, {}},
                      ReadCase{"bookmark beyond 32 bits", 4, 3, u"2147483648", true, 10, {}},
                      ReadCase{"letters", 4, 3, u"abc", false, 10, {}},
                      ReadCase{"trailing garbage", 4, 3, u"1x", true, 10, {}},
                      ReadCase{"empty bookmark", 4, 3, u"", false, 10, {}},
                      ReadCase{"non-ASCII digits", 4, 3, u"\u0661", false, 10, {}},
                      ReadCase{"count beyond the table", 2, 5, std::nullopt, false, 10, {0, 1, 2}}));

// Through a sort (or a filter) the rows are those shown, in their order, each
// with its position among them as bookmark.
TEST(RowProviderThroughShownRows, DeliversTheShownRowsByTheirPositions) {
    resetSharedState();
    fillTable(4, 3);
    numrighe = 3;
    // Column 2 holds 0, 1.5 and 3, and the expected order puts the longest first: positions 0, 1,
    // 2 are table rows 2, 1, 0.
    report::shownView().setOrder({report::SortColumn::durata, true});
    // Bookmark "2" backward therefore starts from table row 0 and delivers position 1, which is
    // row 1, then position 0, which is row 2.
    const struct {
        std::optional<std::u16string> start;
        bool prior;
        std::vector<std::pair<int, int>> delivered;  // position, table row
    } cases[] = {
        {std::nullopt, false, {{0, 2}, {1, 1}, {2, 0}}},
        {std::nullopt, true, {{2, 0}, {1, 1}, {0, 2}}},
        {u"2", true, {{1, 1}, {0, 2}}},
        {u"0", false, {{1, 1}, {2, 0}}},
        {u"2", false, {}},
    };
    for (const auto& c : cases) {
        RecordingBuffer buffer(10);
        dbtab_UnboundReadData(buffer, c.start, c.prior);
        ASSERT_EQ(buffer.count, static_cast<int>(c.delivered.size()));
        for (std::size_t i = 0; i < c.delivered.size(); ++i) {
            const int row = static_cast<int>(i);
            EXPECT_EQ(testing::narrow(buffer.bookmarks[row]), std::to_string(c.delivered[i].first));
            // One column is enough to identify the row, as its values differ in all three.
            EXPECT_EQ(buffer.values[std::pair(row, 2)], tabella.at(2, c.delivered[i].second));
        }
    }
    EXPECT_EQ(providedRows(), 3);
    // Every filled row has "utente" in column 4, so this filter matches none, and the count falls
    // to 0 although numrighe is still 3.
    report::shownView().setFilter({std::nullopt, std::nullopt, {u"nessuno"}});
    EXPECT_EQ(providedRows(), 0);
    RecordingBuffer none(10);
    // Backward from Null would start at the last shown row, and here there is none; the count must
    // go from 10 to 0.
    dbtab_UnboundReadData(none, std::nullopt, true);
    EXPECT_EQ(none.count, 0);
    report::shownView().clear();
    resetSharedState();
}

}  // namespace
}  // namespace callog::ui
