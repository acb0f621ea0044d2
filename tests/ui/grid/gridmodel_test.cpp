#include <gtest/gtest.h>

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
    ModelReports() : previous_(qInstallMessageHandler(&record)) { current_ = this; }
    ~ModelReports() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    ModelReports(const ModelReports&) = delete;
    ModelReports& operator=(const ModelReports&) = delete;

    std::vector<std::string> messages;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        const bool fromTester = context.category != nullptr && std::strncmp(context.category, "qt.modeltest", 12) == 0;
        if (current_ != nullptr && fromTester && type != QtDebugMsg && type != QtInfoMsg)
            current_->messages.push_back(text.toStdString());
    }

    static inline ModelReports* current_ = nullptr;
    QtMessageHandler previous_;
};

// A provider of `total` rows of `columns` values; each row's bookmark is its
// index, its values the index times ten plus the column.
struct Provider {
    int total = 0;
    int columns = 3;
    int reads = 0;
    std::function<void()> duringRead;  // runs inside each read, when set

    void operator()(RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        ++reads;
        if (duringRead) duringRead();
        int row = start ? std::stoi(std::string(start->begin(), start->end())) + (prior ? -1 : 1) : 0;
        int i = 0;
        for (; i < buffer.RowCount() && row >= 0 && row < total; ++i, prior ? --row : ++row) {
            for (int c = 0; c < columns; ++c) buffer.setValue(i, c, static_cast<std::int32_t>(row * 10 + c));
            const std::string n = std::to_string(row);
            buffer.setBookmark(i, std::u16string(n.begin(), n.end()));
        }
        buffer.setRowCount(i);
    }
};

// Pages are read as a view reads them, from the test; the tester itself would
// read one from inside its own handler of the model's reset, where no view does.
void fetchAll(GridModel& model) {
    for (int guard = 0; guard < 100 && model.canFetchMore(QModelIndex()); ++guard) model.fetchMore(QModelIndex());
}

struct TesterCase {
    const char* what;
    int total;  // rows the provider has at the start
    std::function<void(GridModel&, Provider&)> steps;
    int rows;  // rows the model holds after the steps
};

void PrintTo(const TesterCase& c, std::ostream* os) { *os << c.what; }

class ModelUnderTester : public ::testing::TestWithParam<TesterCase> {
protected:
    void SetUp() override {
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
    ModelReports reports;
    GridModel model;
    Provider provider;
    provider.total = c.total;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    tester.setUseFetchMore(false);
    for (int k = 0; k < provider.columns; ++k) ASSERT_TRUE(model.insertColumnAt(k));
    model.setReadHandler([&provider](RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        provider(buffer, start, prior);
    });
    model.refresh();
    c.steps(model, provider);
    EXPECT_EQ(model.rowCount(), c.rows) << c.what;
    EXPECT_EQ(reports.messages, std::vector<std::string>{}) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelUnderTester,
    ::testing::Values(TesterCase{"pages to the end", 3 * GridModel::largestPage,
                                 [](GridModel& m, Provider&) { fetchAll(m); }, 3 * GridModel::largestPage},
                      TesterCase{"an empty table", 0, [](GridModel& m, Provider&) { fetchAll(m); }, 0},
                      TesterCase{"a refresh to fewer rows", 500,
                                 [](GridModel& m, Provider& p) {
                                     fetchAll(m);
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
                                     for (int k = m.columnCount() - 1; k >= 0; --k) ASSERT_TRUE(m.removeColumnAt(k));
                                     for (const char* caption : {"Utente", "Costo", "Durata", "Ora", "Data"}) {
                                         ASSERT_TRUE(m.insertColumnAt(0));
                                         ASSERT_TRUE(m.setCaption(0, QString::fromLatin1(caption)));
                                     }
                                     ASSERT_TRUE(m.insertColumnAt(m.columnCount()));
                                     m.refresh();
                                 },
                                 GridModel::firstPage},
                      TesterCase{"the record selector moving in and out of the rows", 10,
                                 [](GridModel& m, Provider&) {
                                     for (int row : {2, 9, -1, 10, 1000, 0, -1}) m.setCurrentRow(row);
                                 },
                                 10},
                      TesterCase{"a column removed while a page is read", 120,
                                 [](GridModel& m, Provider& p) {
                                     p.duringRead = [&m] {
                                         if (m.columnCount() > 0) m.removeColumnAt(0);
                                     };
                                     fetchAll(m);
                                     p.duringRead = nullptr;
                                 },
                                 120},
                      TesterCase{"a column added while a page is read", 120,
                                 [](GridModel& m, Provider& p) {
                                     p.duringRead = [&m] { m.insertColumnAt(m.columnCount()); };
                                     m.refresh();
                                     fetchAll(m);
                                     p.duringRead = nullptr;
                                 },
                                 120},
                      TesterCase{"a handler replaced on an empty model", 0,
                                 [](GridModel& m, Provider& p) {
                                     p.total = 7;
                                     m.setReadHandler([&p](RowBuffer& buffer,
                                                           const std::optional<std::u16string>& start,
                                                           bool prior) { p(buffer, start, prior); });
                                     fetchAll(m);
                                 },
                                 7}));

// The grid's own model, as the viewer drives it: the loader's column rebuild,
// a refresh through the row provider, scrolling to the end.
TEST(GridModelInTheGrid, ReportsNothingThroughAPeriodChange) {
    resetSharedState();
    ModelReports reports;
    DataGrid grid;
    grid.setUnboundReadData(&dbtab_UnboundReadData);
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    tester.setUseFetchMore(false);
    for (int load = 0; load < 2; ++load) {
        const int count = load == 0 ? 300 : 4;
        tabella.allocate(count + 1);
        for (int r = 0; r < count; ++r) {
            tabella.store(0, r, Date{fixture::oleDate(2000, 3, 15, 10, 0, 0) + r});
            tabella.store(4, r, std::u16string(u"utente"));
        }
        numrighe = count;
        for (int c = grid.Columns().Count() - 1; c >= 0; --c) ASSERT_TRUE(grid.Columns().Remove(c));
        for (int c = 0; c < 5; ++c) ASSERT_TRUE(grid.Columns().Add(0));
        grid.Refresh();
        fetchAll(*grid.model());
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
    for (auto [row, column] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
        buffer.setValue(row, column, std::int32_t{99});
    buffer.setBookmark(1, u"b");
    buffer.setBookmark(2, u"beyond");
    buffer.setBookmark(-1, u"before");
    EXPECT_EQ(buffer.takeValue(1, 1), Value{std::int32_t{11}});
    for (auto [row, column] : {std::pair{0, 0}, {0, 1}, {1, 0}})
        EXPECT_EQ(buffer.takeValue(row, column), Value{}) << row << "," << column;
    EXPECT_EQ(buffer.takeBookmark(1), u"b");
    EXPECT_EQ(buffer.takeBookmark(0), u"");
    for (auto [set, delivered] : {std::pair{5, 2}, {-4, 0}, {1, 1}, {2, 2}}) {
        buffer.setRowCount(set);
        EXPECT_EQ(buffer.delivered(), delivered) << set;
    }
}

}  // namespace
}  // namespace callog::ui
