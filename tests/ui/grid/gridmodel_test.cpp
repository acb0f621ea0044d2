/*
 * Drives GridModel through reads, refreshes and column changes, and checks that Qt's item model
 * tester stays silent and that rows show their own values wherever a read starts. The data comes
 * from simple arithmetic, so an expected value follows from row and column alone. The
 * parameterised cases run their steps on a model that has already been refreshed once; another
 * test goes through DataGrid and the shared table, and the last uses PageBuffer alone. The tester
 * reports through Qt's process-wide message handler, so the collector has to be in place before
 * the tester is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include "state/shared.h"
#include "support/fixture_log.h"
#include "ui/grid/datagrid.h"
#include "ui/grid/gridmodel.h"
#include "ui/grid/pagebuffer.h"
#include "ui/grid/rowprovider.h"

namespace callog::ui {
namespace {

// Every report of the item model tester while it lives, so that a report fails
// the test instead of only being printed.
class ModelReports {
public:
    // Installing a handler returns the one it replaces, which the destructor puts back. Only one
    // collector may live at a time: a second would take over current_ and leave it null when it
    // goes.
    ModelReports() : previous_(qInstallMessageHandler(&record)) { current_ = this; }
    ~ModelReports() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    ModelReports(const ModelReports&) = delete;
    ModelReports& operator=(const ModelReports&) = delete;

    std::vector<std::string> messages;

private:
    // Static because Qt takes a plain function pointer; current_ leads back to the object. The 12
    // characters compared are the whole of "qt.modeltest", so longer categories with that prefix
    // match too. Messages of other categories are dropped, not passed on to the previous handler.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        const bool fromTester = context.category != nullptr && std::strncmp(context.category, "qt.modeltest", 12) == 0;
        if (current_ != nullptr && fromTester && type != QtDebugMsg && type != QtInfoMsg)
            current_->messages.push_back(text.toStdString());
    }

    static inline ModelReports* current_ = nullptr;
    QtMessageHandler previous_;
};

// A provider of `total` rows of `columns` values; each row's bookmark is its
// index, its values the index times ten plus the column. It reads backward
// from Null from the last row.
struct Provider {
    int total = 0;
    int columns = 3;
    int reads = 0;
    // Called before the read looks at its start or writes a row, so a change it makes to the model
    // falls in the middle of that read.
    std::function<void()> duringRead;  // runs inside each read, when set

    // Starts next to the bookmark, not on it: "41" begins at row 42 forward and at 40 backward.
    // Without a bookmark it begins at row 0 or at total - 1. A start outside the table, such as
    // before "0", skips the loop and delivers a count of 0.
    void operator()(RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        ++reads;
        if (duringRead) duringRead();
        int row =
            start ? std::stoi(std::string(start->begin(), start->end())) + (prior ? -1 : 1) : (prior ? total - 1 : 0);
        int i = 0;
        for (; i < buffer.RowCount() && row >= 0 && row < total; ++i, prior ? --row : ++row) {
            // Row 12, column 1 holds 121. The number of columns written does not follow the
            // model's, so a model that has lost a column is still offered the old width.
            for (int c = 0; c < columns; ++c) buffer.setValue(i, c, static_cast<std::int32_t>(row * 10 + c));
            const std::string n = std::to_string(row);
            buffer.setBookmark(i, std::u16string(n.begin(), n.end()));
        }
        // Set after the loop, since RowCount() is the loop's bound. A count below the one asked
        // for tells the caller that the rows ran out.
        buffer.setRowCount(i);
    }
};

// Reads every row as a view scrolled from the top reads them, a screenful at
// a time, from the test; the tester itself would read from inside its own
// handler of the model's reset, where no view does.
void readAll(GridModel& model) {
    // The last call may reach past the end: with 7 rows it asks for 0 to 19. With no rows it asks
    // for nothing.
    for (int r = 0; r < model.rowCount(); r += 20) model.readRows(r, r + 19);
}

struct TesterCase {
    const char* what;
    int total;  // rows the provider has at the start
    std::function<void(GridModel&, Provider&)> steps;
    // The count the model took at its last refresh, which can differ from what the provider really
    // delivers.
    int rows;  // rows the model offers after the steps
};

// GoogleTest finds this by argument-dependent lookup and names the case in its output instead of
// dumping the bytes of the struct.
void PrintTo(const TesterCase& c, std::ostream* os) { *os << c.what; }

class ModelUnderTester : public ::testing::TestWithParam<TesterCase> {
protected:
    void SetUp() override {
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the default is changed. The default is process-wide, hence the restoring in
        // TearDown.
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }
    void TearDown() override { QLocale::setDefault(previousLocale_); }

private:
    QLocale previousLocale_;
};

// The model keeps the rules of Qt's item models through every change the
// viewer makes: pages read, refreshes, column rebuilds, the record selector.
TEST_P(ModelUnderTester, ReportsNothing) {
    const auto& c = GetParam();
    // Declared first and so destroyed last: whatever the model or the tester sends while being
    // torn down still finds a living collector.
    ModelReports reports;
    GridModel model;
    Provider provider;
    provider.total = c.total;
    // Attached before the columns go in, so that those inserts are watched as well. Warning mode
    // sends failures to the message handler, where ModelReports picks them up.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    tester.setUseFetchMore(false);
    for (int k = 0; k < provider.columns; ++k) ASSERT_TRUE(model.insertColumnAt(k));
    model.setReadHandler([&provider](RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        provider(buffer, start, prior);
    });
    model.setRowCounter([&provider] { return provider.total; });
    model.refresh();
    c.steps(model, provider);
    EXPECT_EQ(model.rowCount(), c.rows) << c.what;
    // Comparing with an empty vector, rather than testing empty(), makes a failure print the
    // reports themselves.
    EXPECT_EQ(reports.messages, std::vector<std::string>{}) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelUnderTester,
    ::testing::Values(TesterCase{"pages to the end", 3 * GridModel::largestPage,
                                 [](GridModel& m, Provider&) { readAll(m); }, 3 * GridModel::largestPage},
                      TesterCase{"an empty table", 0, [](GridModel& m, Provider&) { readAll(m); }, 0},
                      TesterCase{"a refresh to fewer rows", 500,
                                 [](GridModel& m, Provider& p) {
                                     readAll(m);
                                     p.total = 3;
                                     m.refresh();
                                 },
                                 3},
                      TesterCase{"a refresh to none", 120,
                                 [](GridModel& m, Provider& p) {
                                     p.total = 0;
                                     m.refresh();
                                 },
                                 0},
                      TesterCase{"the loader's rebuild of the columns with rows held", 80,
                                 [](GridModel& m, Provider&) {
                                     // Going from the last column down keeps each index valid
                                     // while the count shrinks. A failed ASSERT_TRUE leaves only
                                     // this lambda; the checks after the steps still run.
                                     for (int k = m.columnCount() - 1; k >= 0; --k) ASSERT_TRUE(m.removeColumnAt(k));
                                     for (const char* caption : {"Utente", "Costo", "Durata", "Ora", "Data"}) {
                                         // Each insert at 0 pushes the earlier ones right, so the
                                         // captions end up as Data, Ora, Durata, Costo, Utente.
                                         ASSERT_TRUE(m.insertColumnAt(0));
                                         ASSERT_TRUE(m.setCaption(0, QString::fromLatin1(caption)));
                                     }
                                     ASSERT_TRUE(m.insertColumnAt(m.columnCount()));
                                     m.refresh();
                                 },
                                 80},
                      TesterCase{"the record selector moving in and out of the rows", 10,
                                 [](GridModel& m, Provider&) {
                                     // Of 10 rows, 2, 9 and 0 are inside, while -1, 10 and 1000
                                     // are not. The order covers moves within the rows, out of
                                     // them, back in, and from one outside value to another.
                                     for (int row : {2, 9, -1, 10, 1000, 0, -1}) m.setCurrentRow(row);
                                 },
                                 10},
                      TesterCase{"a column removed while a page is read", 120,
                                 [](GridModel& m, Provider& p) {
                                     // Runs at every read, so the check stops it once the columns
                                     // are used up. Whether a removal is accepted is not asserted;
                                     // the row count and the silence of the tester are.
                                     p.duringRead = [&m] {
                                         if (m.columnCount() > 0) m.removeColumnAt(0);
                                     };
                                     readAll(m);
                                     p.duringRead = nullptr;
                                 },
                                 120},
                      TesterCase{"a column added while a page is read", 120,
                                 [](GridModel& m, Provider& p) {
                                     // Set before the refresh, so that a read made by the refresh
                                     // itself is covered too. Each read adds one more column.
                                     p.duringRead = [&m] { m.insertColumnAt(m.columnCount()); };
                                     m.refresh();
                                     readAll(m);
                                     p.duringRead = nullptr;
                                 },
                                 120},
                      TesterCase{"a handler replaced on an empty model", 0,
                                 [](GridModel& m, Provider& p) {
                                     // The model still counts 0 rows from its first refresh; the
                                     // new total shows only after the refresh below.
                                     p.total = 7;
                                     m.setReadHandler([&p](RowBuffer& buffer,
                                                           const std::optional<std::u16string>& start,
                                                           bool prior) { p(buffer, start, prior); });
                                     m.refresh();
                                     readAll(m);
                                 },
                                 7},
                      TesterCase{"jumps to the end, the middle and back, then a column added",
                                 3 * GridModel::largestPage,
                                 [](GridModel& m, Provider&) {
                                     const int n = m.rowCount();
                                     // Reads at the end, in the middle, just above it and nearer
                                     // the top, so that the column insert meets a model not simply
                                     // filled from row 0 down.
                                     for (int row : {n - 10, n / 2, n / 2 - 30, 70, n / 3}) m.readRows(row, row + 9);
                                     ASSERT_TRUE(m.insertColumnAt(1));
                                     readAll(m);
                                 },
                                 3 * GridModel::largestPage},
                      TesterCase{"a provider that ends before its count", 100,
                                 [](GridModel& m, Provider& p) {
                                     // Rows 60 to 99 are counted but never delivered, and a read
                                     // backward from Null would start at 59 instead of 99. The
                                     // model must still offer 100 rows.
                                     p.total = 60;  // the count stays what it was at the refresh
                                     readAll(m);
                                     m.readRows(90, 99);
                                 },
                                 100}));

// Wherever the reads start (an end, a bookmark before, a bookmark after), each
// row shows its own values, a jump reads a few pages and no read asks for
// every row.
TEST(GridModelReads, EveryRowGetsItsOwnValuesWhereverTheReadsStart) {
    GridModel model;
    Provider provider;
    // The extra 17 keep the total from being a multiple of the largest page.
    provider.total = 3 * GridModel::largestPage + 17;
    int largest = 0;
    for (int k = 0; k < provider.columns; ++k) ASSERT_TRUE(model.insertColumnAt(k));
    model.setReadHandler([&](RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        // Noted before the provider runs, because the provider then sets the buffer's count to
        // what it delivered.
        largest = std::max(largest, buffer.RowCount());
        provider(buffer, start, prior);
    });
    model.setRowCounter([&provider] { return provider.total; });
    model.refresh();
    EXPECT_EQ(provider.reads, 1);
    EXPECT_EQ(model.heldRows(), GridModel::firstPage);

    struct Jump {
        int row;
        int mostReads;  // reads the jump may take
    };
    const int n = provider.total;
    // The order matters, because the allowances count on rows held from earlier jumps: the middle
    // may take 3 reads, after which 200 rows to either side take one.
    for (const Jump j : {Jump{n - 5, 1}, Jump{n / 2, 3}, Jump{n / 2 + 200, 1}, Jump{n / 2 - 200, 1}, Jump{60, 1},
                         Jump{n - 100, 1}, Jump{n / 4, 2}}) {
        SCOPED_TRACE(j.row);
        const int before = provider.reads;
        const QModelIndex cell = model.index(j.row, 1);
        // Asking for the data is what makes the model read here; readRows is not called. Row 60,
        // column 1 must show "601".
        EXPECT_EQ(cell.data().toString(), QString::number(j.row * 10 + 1));
        EXPECT_LE(provider.reads - before, j.mostReads);
        EXPECT_TRUE(model.isHeld(j.row));
    }
    EXPECT_LE(largest, GridModel::largestPage);
    // Checked before readAll, after which every row is held.
    EXPECT_LT(model.heldRows(), n / 4);

    readAll(model);
    for (int r = 0; r < n; ++r) ASSERT_EQ(model.value(r, 2), Value{static_cast<std::int32_t>(r * 10 + 2)}) << r;
    EXPECT_EQ(model.heldRows(), n);
}

// The grid's own model, as the viewer drives it: the loader's column rebuild,
// a refresh through the row provider, scrolling to the end.
TEST(GridModelInTheGrid, ReportsNothingThroughAPeriodChange) {
    resetSharedState();
    ModelReports reports;
    DataGrid grid;
    // The real provider and counter, which work on the shared tabella and numrighe filled below.
    grid.setUnboundReadData(&dbtab_UnboundReadData);
    grid.setRowCounter(&providedRows);
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    tester.setUseFetchMore(false);
    // The second load shrinks the table from 300 rows to 4, with the same grid and tester still
    // attached.
    for (int load = 0; load < 2; ++load) {
        const int count = load == 0 ? 300 : 4;
        // Leaves room beyond the filled rows; numrighe, not the size of the table, sets how many
        // rows the grid must show.
        tabella.allocate(count + 1);
        for (int r = 0; r < count; ++r) {
            // The column comes first, then the row. Dates count in days, so each row is one day
            // later than the one before.
            tabella.store(0, r, Date{fixture::oleDate(2000, 3, 15, 10, 0, 0) + r});
            tabella.store(4, r, std::u16string(u"utente"));
        }
        numrighe = count;
        // The columns go before Refresh, so on the second pass they are removed while the rows of
        // the first load are still in the model.
        for (int c = grid.Columns().Count() - 1; c >= 0; --c) ASSERT_TRUE(grid.Columns().Remove(c));
        for (int c = 0; c < 5; ++c) ASSERT_TRUE(grid.Columns().Add(0));
        grid.Refresh();
        readAll(*grid.model());
        EXPECT_EQ(grid.model()->rowCount(), count);
    }
    EXPECT_EQ(reports.messages, std::vector<std::string>{});
    resetSharedState();
}

// The page buffer keeps what was wanted and drops the rest.
TEST(PageBuffer, KeepsOnlyTheRowsAndColumnsItHasRoomFor) {
    PageBuffer buffer(2, 2);
    EXPECT_EQ(buffer.RowCount(), 2);
    buffer.setValue(1, 1, std::int32_t{11});
    // Each pair is out of range in one coordinate only: row -1, row 2, column -1, column 2.
    for (auto [row, column] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
        buffer.setValue(row, column, std::int32_t{99});
    buffer.setBookmark(1, u"b");
    buffer.setBookmark(2, u"beyond");
    buffer.setBookmark(-1, u"before");
    EXPECT_EQ(buffer.takeValue(1, 1), Value{std::int32_t{11}});
    // Still empty, which shows that the writes outside were dropped and not moved to the nearest
    // cell.
    for (auto [row, column] : {std::pair{0, 0}, {0, 1}, {1, 0}})
        EXPECT_EQ(buffer.takeValue(row, column), Value{}) << row << "," << column;
    EXPECT_EQ(buffer.takeBookmark(1), u"b");
    EXPECT_EQ(buffer.takeBookmark(0), u"");
    // The count is held between 0 and the 2 rows of the buffer: 5 gives 2 and -4 gives 0. The 1
    // and 2 that follow show that an earlier count does not lower the limit.
    for (auto [set, delivered] : {std::pair{5, 2}, {-4, 0}, {1, 1}, {2, 2}}) {
        buffer.setRowCount(set);
        EXPECT_EQ(buffer.delivered(), delivered) << set;
    }
}

}  // namespace
}  // namespace callog::ui
