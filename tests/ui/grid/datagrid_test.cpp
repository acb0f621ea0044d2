/*
 * Drives a DataGrid through its public calls and through simulated keys and scroll bar moves, then
 * checks its model, its Qt view and the read events it raised. Rows come from the shared `tabella`
 * and `numrighe`: the grid asks a row counter how many rows there are and a read handler for the
 * rows themselves, and the fixture records each event before passing it on. The usual order is to
 * load the table, connect the provider, rebuild the columns and call Refresh, since connecting
 * alone shows no rows. Some tests replace the provider with a handler of their own to control
 * bookmarks and row counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "ui/grid/columnwidths.h"
#include "ui/grid/datagrid.h"
#include "ui/grid/rowprovider.h"

namespace callog::ui {
namespace {

using fixture::oleDate;

// One read event as the grid raised it.
struct Request {
    // The bookmark to read from, exclusive; empty stands for Null, which means from the first row,
    // or from the last one when `prior` is set.
    std::optional<std::u16string> start;
    bool prior;
    // The buffer's RowCount on entry, that is the number of rows the grid asks for.
    int wanted;
};

class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        // The table and its row count are globals, so they are reset both before and after a test.
        // The Italian locale is fixed because the expected texts are written in it, such as
        // "75,5".
        resetSharedState();
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }
    void TearDown() override {
        QLocale::setDefault(previousLocale_);
        resetSharedState();
    }

    // The provider, with every request recorded.
    void connectProvider(DataGrid& grid) {
        grid.setUnboundReadData([this](RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
            // Recorded before the provider runs, because a provider overwrites RowCount with the
            // number of rows it delivered. The lambda holds `this`, so the fixture has to outlive
            // the grid.
            requests.push_back({start, prior, buffer.RowCount()});
            dbtab_UnboundReadData(buffer, start, prior);
        });
        grid.setRowCounter(&providedRows);
    }

    // What the loader does to the columns.
    static void rebuildColumns(DataGrid& grid) {
        // Removes from the highest index down, so the indices still to come stay valid. A failed
        // ASSERT returns from this helper only; the calling test goes on.
        for (int c = grid.Columns().Count() - 1; c >= 0; --c) ASSERT_TRUE(grid.Columns().Remove(c));
        // Each column is inserted at index 0 and pushes the earlier ones right, so this reversed
        // list ends up as Data, Ora, Durata, Costo, Utente.
        for (const char16_t* caption : {u"Utente", u"Costo", u"Durata", u"Ora", u"Data"}) {
            ASSERT_TRUE(grid.Columns().Add(0));
            ASSERT_TRUE(grid.Columns().setCaption(0, caption));
        }
        // A column made by Add is hidden until it is shown here.
        for (int c = 0; c < 5; ++c) ASSERT_TRUE(grid.Columns().setVisible(c, true));
    }

    // A table of `count` entries whose column 1 holds the row index.
    static void loadTable(int count) {
        tabella.allocate(count + 1);
        for (int r = 0; r < count; ++r) {
            // One day later for each row, as the whole part of an OLE date counts days. No two
            // rows share a date.
            tabella.store(0, r, Date{oleDate(2000, 3, 15, 10, 0, 0) + r});
            tabella.store(1, r, static_cast<std::int32_t>(r));
            tabella.store(2, r, 60.0 + r);
            tabella.store(3, r, std::u16string(50, u' '));
            tabella.store(4, r, std::u16string(u"utente"));
        }
        // The row counter goes by this number and not by the allocated size, which is one row
        // larger.
        numrighe = count;
    }

    // A grid of five rows docked in a shown window `width` pixels wide.
    DataGrid* shownGrid(QWidget& window, int width) {
        loadTable(5);
        window.resize(width, 300);
        // The window owns the grid through Qt's parent link, so the returned pointer is valid only
        // as long as `window`. At 15 twips to a pixel, 4000 twips are about 267 pixels, which fits
        // the window's 300.
        auto* grid = new DataGrid(&window);
        grid->setHeight(4000);
        connectProvider(*grid);
        window.show();
        return grid;
    }

    // Goes through the model's data(), so asking for a row that is not held raises a read event
    // and adds to `requests`.
    static QString text(const DataGrid& grid, int row, int column) {
        return grid.model()->index(row, column).data().toString();
    }

    std::vector<Request> requests;

private:
    QLocale previousLocale_;
};

TEST_F(Grid, StartsWithTwoEmptyColumnsUnderItsCaptionBar) {
    DataGrid grid;
    EXPECT_EQ(grid.Columns().Count(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(grid.Columns().Caption(c), std::u16string());
        EXPECT_EQ(grid.Columns().Visible(c), true);
    }
    EXPECT_EQ(grid.captionBar()->text(), QStringLiteral("Report dei vari collegamenti"));
    // Plain text keeps Qt from guessing that a caption with tags is rich text.
    EXPECT_EQ(grid.captionBar()->textFormat(), Qt::PlainText);
    // Row heights are never measured, whatever the number of rows.
    EXPECT_EQ(grid.view()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid.view()->font().families().value(0), QStringLiteral("MS Sans Serif"));
}

// The headers keep their one line and their record-selector width through a
// rebuild of the columns, and the cells start right after them.
TEST_F(Grid, HeadersKeepTheirSizeThroughARebuildOfTheColumns) {
    QWidget window;
    DataGrid* grid = shownGrid(window, 600);
    // The second round rebuilds columns that are already laid out, which is where a header could
    // lose its size.
    for (int load = 0; load < 2; ++load) {
        rebuildColumns(*grid);
        grid->Refresh();
        QHeaderView* captions = grid->view()->horizontalHeader();
        QHeaderView* selectors = grid->view()->verticalHeader();
        const int lineHeight = QFontMetrics(grid->view()->font()).height();
        EXPECT_EQ(captions->height(), lineHeight + 6);
        EXPECT_EQ(selectors->width(), lineHeight + 4);
        // QRect::bottom() is the last pixel inside the rectangle, so the cells start one further:
        // no gap and no overlap. The same holds for right() below.
        EXPECT_EQ(grid->view()->viewport()->geometry().top(), captions->geometry().bottom() + 1);
        EXPECT_EQ(grid->view()->viewport()->geometry().left(), selectors->geometry().right() + 1);
    }
}

// Column changes with no refresh after them lay the headers and the scroll
// bar out once control is back in the event loop, as a refresh does at once.
TEST_F(Grid, ColumnChangesWithoutARefreshAreLaidOutByTheEventLoop) {
    QWidget window;
    DataGrid* grid = shownGrid(window, 300);
    rebuildColumns(*grid);
    grid->Refresh();
    QTableView* view = grid->view();
    // Five columns of 200 pixels need 1000, far more than the 300 of the window, so the scroll bar
    // has a range. After four are removed, the remaining 200 fit.
    for (int c = 0; c < 5; ++c) view->horizontalHeader()->resizeSection(c, 200);
    QCoreApplication::processEvents();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);  // five columns do not fit

    for (int c = 4; c >= 1; --c) ASSERT_TRUE(grid->Columns().Remove(c));
    // No Refresh comes before this, so the layout checked below can only have been done by the
    // event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->horizontalHeader()->count(), 1);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);  // one fits
    EXPECT_EQ(view->horizontalHeader()->length(), 200);
}

TEST_F(Grid, ShowsTheProvidedRowsInTheLocaleWithTheLoadersCaptions) {
    tabella.allocate(3);
    tabella.store(0, 0, Date{oleDate(2000, 3, 15, 14, 30, 5)});
    // Half a day with no day part: the cell shows the time alone, 12:00:00.
    tabella.store(1, 0, Date{0.5});
    tabella.store(2, 0, 75.5);
    // Four characters and 46 blanks make 50. The blanks must survive in the cell's text.
    const std::u16string costo = u"1,25" + std::u16string(46, u' ');
    tabella.store(3, 0, costo);
    // Twelve characters and 244 blanks make 256. The tags have to reach the cell as they are, not
    // as markup.
    tabella.store(4, 0, u"<b>mario</b>" + std::u16string(244, u' '));
    numrighe = 1;

    DataGrid grid;
    connectProvider(grid);
    rebuildColumns(grid);
    grid.Refresh();

    ASSERT_EQ(grid.model()->rowCount(), 1);
    ASSERT_EQ(grid.model()->columnCount(), 5);  // the sixth value is dropped
    const char* captions[] = {"Data", "Ora", "Durata", "Costo", "Utente"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid.model()->headerData(c, Qt::Horizontal).toString().toStdString(), captions[c]);
        EXPECT_FALSE(grid.view()->isColumnHidden(c));
    }
    EXPECT_EQ(text(grid, 0, 0), QStringLiteral("15/03/2000 14:30:05"));
    EXPECT_EQ(text(grid, 0, 1), QStringLiteral("12:00:00"));
    EXPECT_EQ(text(grid, 0, 2), QStringLiteral("75,5"));
    EXPECT_EQ(text(grid, 0, 3), QString::fromStdU16String(costo));
    EXPECT_EQ(text(grid, 0, 3).size(), 50);
    EXPECT_EQ(text(grid, 0, 4).size(), 256);
    EXPECT_TRUE(text(grid, 0, 4).startsWith(QStringLiteral("<b>mario</b>")));
    EXPECT_FALSE(grid.model()->index(0, 5).isValid());
}

// The grid starts with two columns. Add takes 0 up to and including Count, so 3 is refused here;
// the other calls need an existing column, so 2 is already too far. A refused read gives nullopt,
// which differs from the empty caption of a real column.
TEST_F(Grid, ColumnsCollectionRefusesIndicesOutOfRange) {
    DataGrid grid;
    GridColumns& columns = grid.Columns();
    EXPECT_FALSE(columns.Add(-1));
    EXPECT_FALSE(columns.Add(3));
    EXPECT_FALSE(columns.Remove(-1));
    EXPECT_FALSE(columns.Remove(2));
    EXPECT_FALSE(columns.setCaption(2, u"x"));
    EXPECT_FALSE(columns.setCaption(-1, u"x"));
    EXPECT_FALSE(columns.setVisible(2, true));
    EXPECT_FALSE(columns.setVisible(-1, false));
    EXPECT_EQ(columns.Caption(2), std::nullopt);
    EXPECT_EQ(columns.Visible(-1), std::nullopt);
    EXPECT_EQ(columns.Count(), 2);

    // Add inserts an empty, hidden column at the index, up to the end.
    ASSERT_TRUE(columns.setCaption(0, u"A"));
    ASSERT_TRUE(columns.setCaption(1, u"B"));
    // From A, B this gives A, "", B; the Add(3) after it appends at the end, giving A, "", B, "".
    ASSERT_TRUE(columns.Add(1));
    ASSERT_TRUE(columns.Add(3));
    EXPECT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns.Caption(0), u"A");
    EXPECT_EQ(columns.Caption(1), u"");
    EXPECT_EQ(columns.Caption(2), u"B");
    EXPECT_EQ(columns.Caption(3), u"");
    EXPECT_EQ(columns.Visible(1), false);
    EXPECT_EQ(columns.Visible(2), true);
    ASSERT_TRUE(columns.setVisible(1, true));
    EXPECT_EQ(columns.Visible(1), true);
    ASSERT_TRUE(columns.setVisible(2, false));
    EXPECT_TRUE(grid.view()->isColumnHidden(2));

    // Leaves "", B, "": B moves from index 2 to 1.
    ASSERT_TRUE(columns.Remove(0));
    EXPECT_EQ(columns.Caption(1), u"B");
    EXPECT_EQ(columns.Visible(1), false);  // the hidden column moved with its caption
    for (int c = columns.Count() - 1; c >= 0; --c) ASSERT_TRUE(columns.Remove(c));
    EXPECT_EQ(columns.Count(), 0);
    EXPECT_FALSE(columns.Remove(0));
    // With no columns left, 0 is the end position, so Add accepts it while Remove(0) has just been
    // refused.
    EXPECT_TRUE(columns.Add(0));
}

TEST_F(Grid, ColumnChangesKeepTheHeldRowsInTheirColumns) {
    loadTable(2);
    DataGrid grid;
    connectProvider(grid);
    rebuildColumns(grid);
    grid.Refresh();
    ASSERT_EQ(text(grid, 1, 1), QStringLiteral("1"));

    // The row index starts in column 1. An insertion at 0 moves it to column 2, and two removals
    // at 0 bring it to column 0, all without a Refresh, so the rows already held must shift with
    // their columns.
    ASSERT_TRUE(grid.Columns().Add(0));
    EXPECT_EQ(text(grid, 1, 0), QString());
    EXPECT_EQ(text(grid, 1, 2), QStringLiteral("1"));
    ASSERT_TRUE(grid.Columns().Remove(0));
    ASSERT_TRUE(grid.Columns().Remove(0));
    EXPECT_EQ(text(grid, 1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.model()->columnCount(), 4);
}

TEST_F(Grid, RefreshDropsTheRowsAndReadsAgainFromTheStart) {
    loadTable(3);
    DataGrid grid;
    connectProvider(grid);
    rebuildColumns(grid);
    grid.Refresh();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].start, std::nullopt);
    EXPECT_FALSE(requests[0].prior);
    // The request is limited to the three rows the counter reports, not a whole page.
    EXPECT_EQ(requests[0].wanted, 3);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // Every row is held: nothing more to ask.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(text(grid, r, 1), QString::number(r));
    EXPECT_EQ(requests.size(), 1u);

    resetSharedState();
    loadTable(1);
    // A value the old table never had, so a row kept from before the Refresh would be noticed.
    tabella.store(1, 0, std::int32_t{77});
    grid.Refresh();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].start, std::nullopt);
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(text(grid, 0, 1), QStringLiteral("77"));

    // No row offered: none to ask for.
    numrighe = 0;
    // With a count of 0 no read event is raised at all, so the number of requests stays at 2.
    grid.Refresh();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST_F(Grid, WithoutAProviderItShowsNoRowsUntilOneIsConnected) {
    loadTable(3);
    DataGrid grid;
    // The table has three rows, but without a handler and a counter the grid cannot know of them.
    grid.Refresh();
    EXPECT_EQ(grid.model()->rowCount(), 0);

    connectProvider(grid);
    EXPECT_EQ(grid.model()->rowCount(), 0);  // until the next refresh
    grid.Refresh();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(requests.size(), 1u);
}

// Bookmarks are the provider's business: the grid hands back exactly the ones
// it holds, reading after the nearest one before the rows it wants, or before
// the nearest one after them, or backward from Null at the end.
TEST_F(Grid, ReadsFromTheNearestBookmarkHeldOrFromAnEnd) {
    DataGrid grid;
    const int total = 300;
    grid.setUnboundReadData([&](RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        requests.push_back({start, prior, buffer.RowCount()});
        const int step = prior ? -1 : 1;
        // A bookmark is "bm-" and the row number, so the digits start at the fourth character.
        // Reading starts one row past it in the direction of travel: after "bm-49" forward comes
        // row 50, before "bm-250" backward comes row 249. From Null it is row 0, or row 299
        // backward.
        int row = start ? std::stoi(std::string(start->begin() + 3, start->end())) + step : (prior ? total - 1 : 0);
        int i = 0;
        // A backward read fills the buffer in descending order, so its first entry is the row
        // nearest the bookmark.
        for (; i < buffer.RowCount() && row >= 0 && row < total; ++i, row += step) {
            buffer.setValue(i, 0, static_cast<std::int32_t>(row));
            // The grid has two columns, so a value for column 7 must be dropped without harm.
            buffer.setValue(i, 7, std::u16string(u"no such column"));
            const std::string n = std::to_string(row);
            buffer.setBookmark(i, u"bm-" + std::u16string(n.begin(), n.end()));
        }
        buffer.setRowCount(i);
    });
    grid.setRowCounter([] { return total; });
    grid.Refresh();
    ASSERT_EQ(grid.model()->rowCount(), total);
    ASSERT_EQ(grid.model()->heldRows(), GridModel::firstPage);
    struct Step {
        int row;
        std::optional<std::u16string> start;
        bool prior;
    };
    // Rows 0 to 49 are held at first. Row 299 is nearer the end, so it is read backward from Null,
    // which brings in 250 to 299. Row 60 is read on from row 49 and fills up to 109, the bookmark
    // that row 110 then continues from. Row 200 is closer to 250 than to 109, so it is read
    // backward. The steps depend on this order.
    for (const Step& s : {Step{299, std::nullopt, true}, Step{60, u"bm-49", false}, Step{200, u"bm-250", true},
                          Step{110, u"bm-109", false}}) {
        SCOPED_TRACE(s.row);
        requests.clear();
        EXPECT_EQ(text(grid, s.row, 0), QString::number(s.row));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].start, s.start);
        EXPECT_EQ(requests[0].prior, s.prior);
        // A jump must not be answered by asking for the whole table.
        EXPECT_LT(requests[0].wanted, total);
    }
    // Reading every row in turn closes the gaps the jumps left and shows that no row was stored
    // under another's number.
    for (int r = 0; r < total; ++r) ASSERT_EQ(text(grid, r, 0), QString::number(r)) << r;
}

struct CountCase {
    const char* what;
    int delivered;  // what the provider sets RowCount to
    // The delivered count limited to the range from 0 to the first page: 1000 gives a full page,
    // -3 gives none, 7 gives 7.
    int shown;      // rows of the first page that show a value
};

class GridRowCount : public Grid, public ::testing::WithParamInterface<CountCase> {};

// Rows the provider does not deliver stay empty and are not asked for again.
TEST_P(GridRowCount, KeepsOnlyRowsItAskedFor) {
    const auto& c = GetParam();
    DataGrid grid;
    grid.setUnboundReadData([&](RowBuffer& buffer, const std::optional<std::u16string>&, bool) {
        requests.push_back({});
        // Writes twice as many rows as the buffer has; those beyond its end must not show up.
        for (int i = 0; i < 2 * buffer.RowCount(); ++i) buffer.setValue(i, 0, std::int16_t{1});
        buffer.setRowCount(c.delivered);
    });
    grid.setRowCounter([] { return 1000; });
    grid.Refresh();
    EXPECT_EQ(grid.model()->rowCount(), 1000) << c.what;
    for (int r = 0; r < GridModel::firstPage; ++r)
        EXPECT_EQ(text(grid, r, 0), r < c.shown ? QStringLiteral("1") : QString()) << c.what << " " << r;
    // The loop above read cells that were never delivered, and still no second event may follow.
    EXPECT_EQ(requests.size(), 1u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, GridRowCount,
                         ::testing::Values(CountCase{"more than wanted", 1000, GridModel::firstPage},
                                           CountCase{"negative", -3, 0},
                                           CountCase{"as wanted", GridModel::firstPage, GridModel::firstPage},
                                           CountCase{"fewer", 7, 7}));

// A window on the largest table, as the viewer shows it.
class LargestGrid : public Grid {
protected:
    // Rows are numbered 0 to 32765.
    static constexpr int count = 32766;

    void SetUp() override {
        Grid::SetUp();
        loadTable(count);
        window.resize(522, 232);
        grid = new DataGrid(&window);
        connectProvider(*grid);
        ASSERT_TRUE(grid->setHeight(2385));
        rebuildColumns(*grid);
        window.show();
        grid->Refresh();
        // Jumps start from a known current cell with the keyboard focus on the grid.
        grid->view()->setCurrentIndex(grid->model()->index(0, 0));
        grid->setFocus();
        QApplication::processEvents();
        // The reads made while opening the window are dropped, so a test counts only what its own
        // actions cause.
        requests.clear();
    }

    QTableView* view() const { return grid->view(); }
    int firstInSight() const { return view()->rowAt(0); }
    // rowAt gives -1 below the last row; the table then ends in sight, so its last row is the
    // answer.
    int lastInSight() const {
        const int row = view()->rowAt(view()->viewport()->height() - 1);
        return row >= 0 ? row : grid->model()->rowCount() - 1;
    }
    // Paints the view, as the window system has it do, and says whether every
    // row in sight shows its own values.
    bool rowsInSightShown() {
        // repaint() paints at once, whereas update() would wait for the event loop; the reads
        // caused by painting are thus done before the rows are checked.
        view()->viewport()->repaint();
        for (int r = firstInSight(); r <= lastInSight(); ++r) {
            // Asks isHeld rather than data(), since data() would itself read a missing row and
            // hide that painting had not.
            if (!grid->model()->isHeld(r)) return false;
            if (grid->model()->value(r, 1) != Value{static_cast<std::int32_t>(r)}) return false;
        }
        return firstInSight() >= 0;
    }

    // Destroyed before the members of the base class, so the grid it owns is gone before the
    // `requests` its handler writes to.
    QWidget window;
    DataGrid* grid = nullptr;
};

TEST_F(LargestGrid, TheScrollBarSpansEveryRowFromTheStart) {
    EXPECT_EQ(grid->model()->rowCount(), count);
    EXPECT_EQ(grid->model()->heldRows(), GridModel::firstPage);
    const QScrollBar* bar = view()->verticalScrollBar();
    // The bar counts in rows, not pixels: its last position leaves exactly one page step of rows
    // to the end.
    EXPECT_EQ(bar->maximum() + bar->pageStep(), count);
    EXPECT_GT(bar->pageStep(), 1);
}

struct JumpCase {
    const char* what;
    // Brings the grid to the state the jump starts from; empty when the opened window will do.
    std::function<void(QTableView&)> before;  // outside the counted requests
    std::function<void(QTableView&)> jump;
    int row;       // the current row after the jump, -1 for any; it is in sight unless the thumb moved
    int column;    // the current column after it
    double thumb;  // where the thumb was dragged to (0 to 1), or -1 for none
    // The most read events the jump may raise. 0 means that it must get by with the rows already
    // held.
    int mostRequests;
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.what; }

constexpr int lastRow = 32765;

class GridJump : public LargestGrid, public ::testing::WithParamInterface<JumpCase> {};

// The keys and the scroll bar reach any row at once, and only the rows in sight
// are read: a few requests, none for every row.
TEST_P(GridJump, ReachesTheRowAtOnceReadingOnlyWhatItShows) {
    const JumpCase& c = GetParam();
    if (c.before) {
        c.before(*view());
        // Also forces the paint, so the reads that belong to the preparation happen now and are
        // cleared on the next line.
        ASSERT_TRUE(rowsInSightShown());
        requests.clear();
    }
    c.jump(*view());
    EXPECT_TRUE(rowsInSightShown());
    const int current = view()->currentIndex().row();
    if (c.row >= 0) {
        EXPECT_EQ(current, c.row);
    }
    EXPECT_EQ(view()->currentIndex().column(), c.column);
    const QScrollBar* bar = view()->verticalScrollBar();
    if (c.thumb >= 0) {
        // Truncated in the same way as in `dragThumbTo`, so both arrive at the same row.
        EXPECT_EQ(bar->value(), static_cast<int>(bar->maximum() * c.thumb));
        // The thumb's row only has to be in sight, not at the top.
        EXPECT_LE(firstInSight(), bar->value());
        EXPECT_GE(lastInSight(), bar->value());
        if (c.thumb == 1.0) {
            EXPECT_EQ(lastInSight(), lastRow);
        }
    } else {
        EXPECT_LE(firstInSight(), current);
        EXPECT_GE(lastInSight(), current);
    }
    EXPECT_LE(static_cast<int>(requests.size()), c.mostRequests);
    // A quarter of the table is 8191 rows: neither a single request nor the rows held in the end
    // may come near the whole.
    for (const Request& r : requests) EXPECT_LT(r.wanted, count / 4);
    EXPECT_LT(grid->model()->heldRows(), count / 4);
}

void press(QTableView& view, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1) {
    for (int k = 0; k < times; ++k) QTest::keyClick(&view, key, modifiers);
}

// Acts out a drag: press, move, release. It moves the view but not the current cell, which is why
// the thumb cases still expect row 0 and column 0.
void dragThumbTo(QTableView& view, double fraction) {
    QScrollBar* bar = view.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(static_cast<int>(bar->maximum() * fraction));
    bar->setSliderDown(false);
}

// Rows a Page Down moves by in the test's window, at least.
constexpr int rowsPerPage = 4;

// Ctrl+Home needs no read because the first page is still held, and End only moves to column 4 of
// the same row. With a page of 50 rows, Page Down starts at row 46 and moves at least 2 times 4
// rows, past row 49. Page Up is pressed 50 / 4 + 1 = 13 times, at least 52 rows, which leaves the
// page read at the end. The drag from 0.5 to 0.51 covers about 327 rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridJump,
    ::testing::Values(
        JumpCase{"Ctrl+End", {}, [](QTableView& v) { press(v, Qt::Key_End, Qt::ControlModifier); }, lastRow, 4, -1, 1},
        JumpCase{"Ctrl+Home after Ctrl+End", [](QTableView& v) { press(v, Qt::Key_End, Qt::ControlModifier); },
                 [](QTableView& v) { press(v, Qt::Key_Home, Qt::ControlModifier); }, 0, 0, -1, 0},
        JumpCase{"End", {}, [](QTableView& v) { press(v, Qt::Key_End); }, 0, 4, -1, 0},
        JumpCase{"Page Down past the first page",
                 [](QTableView& v) { v.setCurrentIndex(v.model()->index(GridModel::firstPage - rowsPerPage, 0)); },
                 [](QTableView& v) { press(v, Qt::Key_PageDown, {}, 2); }, -1, 0, -1, 1},
        JumpCase{"Page Up after Ctrl+End", [](QTableView& v) { press(v, Qt::Key_End, Qt::ControlModifier); },
                 [](QTableView& v) { press(v, Qt::Key_PageUp, {}, GridModel::firstPage / rowsPerPage + 1); }, -1, 4, -1,
                 1},
        JumpCase{"the thumb dragged to the bottom", {}, [](QTableView& v) { dragThumbTo(v, 1.0); }, 0, 0, 1.0, 1},
        JumpCase{"the thumb dragged to the middle", {}, [](QTableView& v) { dragThumbTo(v, 0.5); }, 0, 0, 0.5, 6},
        JumpCase{"the thumb dragged a little further", [](QTableView& v) { dragThumbTo(v, 0.5); },
                 [](QTableView& v) { dragThumbTo(v, 0.51); }, 0, 0, 0.51, 2}));

// Moving down past the rows held reads the next ones, from the last bookmark held.
TEST_F(Grid, MovingPastTheRowsHeldReadsTheNextPage) {
    const int last = GridModel::firstPage - 1;
    // Right belongs here because the current cell is in the last column, where it wraps to the
    // next row. Each key starts from a fresh table and an empty request list.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right}) {
        resetSharedState();
        requests.clear();
        loadTable(GridModel::firstPage + 10);
        QWidget window;
        window.resize(522, 232);
        auto* grid = new DataGrid(&window);
        ASSERT_TRUE(grid->setHeight(2385));
        connectProvider(*grid);
        rebuildColumns(*grid);
        grid->Refresh();
        window.show();
        QApplication::processEvents();
        ASSERT_EQ(grid->model()->heldRows(), GridModel::firstPage);
        grid->view()->setCurrentIndex(grid->model()->index(last, 4));

        QTest::keyClick(grid->view(), key);
        grid->view()->viewport()->repaint();
        EXPECT_EQ(grid->view()->currentIndex().row(), last + 1);
        // One request from the Refresh and one for the next page. The provider's bookmark is the
        // row number as text, so the read continues from "49", and the ten rows left complete the
        // 60.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].start, std::u16string(u"49"));
        EXPECT_FALSE(requests[1].prior);
        EXPECT_EQ(grid->model()->heldRows(), GridModel::firstPage + 10);
        EXPECT_EQ(text(*grid, last + 1, 1), QString::number(last + 1));
    }
}

TEST_F(Grid, CellsCannotBeEdited) {
    loadTable(2);
    QWidget window;
    auto* grid = new DataGrid(&window);
    connectProvider(*grid);
    rebuildColumns(*grid);
    grid->Refresh();
    window.show();
    QAbstractItemModel* model = grid->model();
    for (int c = 0; c < 5; ++c) EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("9")));
    EXPECT_FALSE(model->insertRows(0, 1));
    EXPECT_FALSE(model->removeRows(0, 1));

    grid->view()->setCurrentIndex(model->index(0, 1));
    // Tries the usual ways into a Qt cell editor: F2, typing and a double click.
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QTest::keyClicks(grid->view(), QStringLiteral("9"));
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {},
                       grid->view()->visualRect(model->index(0, 1)).center());
    // Searches all descendants of the view, so the line edit inside a spin box would be found too.
    EXPECT_EQ(grid->view()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(text(*grid, 0, 1), QStringLiteral("0"));
}

TEST_F(Grid, TabLeavesTheGrid) {
    loadTable(3);
    QWidget window;
    auto* grid = new DataGrid(&window);
    // Created after the grid, so it follows it in the tab order. A Qt table view would by default
    // use Tab to move between cells.
    auto* next = new QLineEdit(&window);
    next->move(0, 200);
    connectProvider(*grid);
    rebuildColumns(*grid);
    grid->Refresh();
    window.show();
    grid->view()->setCurrentIndex(grid->model()->index(0, 0));
    grid->setFocus();
    ASSERT_EQ(window.focusWidget(), grid->view());

    QTest::keyClick(grid->view(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), next);
    EXPECT_EQ(grid->view()->currentIndex(), grid->model()->index(0, 0));
}

struct MoveCase {
    const char* what;
    int row, column;
    Qt::Key key;
    // Where the current cell must be afterwards; the same cell when the move runs off either end
    // of the table.
    int toRow, toColumn;
    int hidden;  // a hidden column, or -1
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

class GridCursor : public Grid, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(GridCursor, ArrowsMoveTheCurrentCellAndWrapAtRowEnds) {
    const auto& c = GetParam();
    loadTable(3);
    QWidget window;
    auto* grid = new DataGrid(&window);
    connectProvider(*grid);
    rebuildColumns(*grid);
    // Has to follow the rebuild, which shows all five columns.
    if (c.hidden >= 0) {
        ASSERT_TRUE(grid->Columns().setVisible(c.hidden, false));
    }
    grid->Refresh();
    window.show();
    grid->view()->setCurrentIndex(grid->model()->index(c.row, c.column));

    QTest::keyClick(grid->view(), c.key);
    const QModelIndex now = grid->view()->currentIndex();
    EXPECT_EQ(now.row(), c.toRow);
    EXPECT_EQ(now.column(), c.toColumn);
    // The record selector marks the current row only.
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->model()->headerData(r, Qt::Vertical).toString().isEmpty(), r != c.toRow) << r;
    }
}

// With column 4 hidden, Right from column 3 wraps straight to the next row. With column 0 hidden,
// Left from column 1 wraps back to column 4 of the row above.
INSTANTIATE_TEST_SUITE_P(Cases, GridCursor,
                         ::testing::Values(MoveCase{"right", 0, 0, Qt::Key_Right, 0, 1, -1},
                                           MoveCase{"down", 0, 2, Qt::Key_Down, 1, 2, -1},
                                           MoveCase{"up", 2, 2, Qt::Key_Up, 1, 2, -1},
                                           MoveCase{"right wraps", 0, 4, Qt::Key_Right, 1, 0, -1},
                                           MoveCase{"left wraps back", 1, 0, Qt::Key_Left, 0, 4, -1},
                                           MoveCase{"left at the start", 0, 0, Qt::Key_Left, 0, 0, -1},
                                           MoveCase{"right at the end", 2, 4, Qt::Key_Right, 2, 4, -1},
                                           MoveCase{"wrap skips a hidden column", 0, 3, Qt::Key_Right, 1, 0, 4},
                                           MoveCase{"wrap back skips a hidden column", 1, 1, Qt::Key_Left, 0, 4, 0}));

// Widths fit the widest text of the first page (a longer text further down
// does not count), stay as they were for the same page after the columns are
// rebuilt, and follow a change of the cells' font or of the page.
TEST_F(Grid, ColumnWidthsFollowTheFirstPageOnly) {
    loadTable(GridModel::firstPage + 10);
    tabella.store(4, 3, std::u16string(u"a rather long user name"));
    // Row 55, outside the first page of rows 0 to 49. If it were measured, its 200 wide letters
    // would outgrow the name in row 3.
    tabella.store(4, GridModel::firstPage + 5, std::u16string(200, u'W'));
    DataGrid grid;
    connectProvider(grid);
    rebuildColumns(grid);
    grid.Refresh();
    QHeaderView* header = grid.view()->horizontalHeader();
    const int utente = header->sectionSize(4);
    const QFont font = grid.view()->font();
    const QFontMetrics metrics(font);
    EXPECT_EQ(utente, metrics.horizontalAdvance(QStringLiteral("a rather long user name")) + 10);

    header->resizeSection(4, 33);  // the user drags the divider
    rebuildColumns(grid);
    grid.Refresh();
    // The width comes back to the measured one, so neither the dragged 33 nor the default of a new
    // column survives the refresh.
    EXPECT_EQ(header->sectionSize(4), utente);

    QFont larger = font;
    larger.setPointSizeF(larger.pointSizeF() * 2);
    grid.view()->setFont(larger);
    grid.Refresh();
    EXPECT_GT(header->sectionSize(4), utente);

    // The font is put back first, so the narrower column can only come from the shorter text.
    grid.view()->setFont(font);
    tabella.store(4, 3, std::u16string(u"short"));
    grid.Refresh();
    EXPECT_LT(header->sectionSize(4), utente);
}

// The widths are worked out once for every grid of the program: a grid made
// after another one, for the same page, gets the same widths, and in a font
// of its own it is measured in that font.
TEST_F(Grid, AGridMadeLaterSizesTheSamePageAlikeAndMeasuresItsOwnFont) {
    loadTable(GridModel::firstPage);
    tabella.store(4, 3, std::u16string(u"a rather long user name"));
    std::vector<int> first;
    {
        DataGrid grid;
        connectProvider(grid);
        rebuildColumns(grid);
        grid.Refresh();
        for (int c = 0; c < 5; ++c) first.push_back(grid.view()->horizontalHeader()->sectionSize(c));
    }
    DataGrid again;
    connectProvider(again);
    rebuildColumns(again);
    again.Refresh();
    for (int c = 0; c < 5; ++c) EXPECT_EQ(again.view()->horizontalHeader()->sectionSize(c), first[c]) << c;

    // Same page, but a font of twice the size set before the first Refresh: widths kept for the
    // smaller font would be too narrow here.
    DataGrid larger;
    QFont font = larger.view()->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    larger.view()->setFont(font);
    connectProvider(larger);
    rebuildColumns(larger);
    larger.Refresh();
    // The doubled font may push the name beyond the upper bound, so the bound is part of the
    // expected value.
    EXPECT_EQ(larger.view()->horizontalHeader()->sectionSize(4),
              std::min(QFontMetrics(font).horizontalAdvance(QStringLiteral("a rather long user name")) + 10,
                       ColumnWidths::widest));
}

// The grid's lines are light grey; the view draws everything else in the
// application's style.
TEST_F(Grid, DrawsLightGreyGridLinesInTheApplicationsStyle) {
    DataGrid grid;
    QStyleOptionViewItem option;
    option.initFrom(grid.view());
    EXPECT_EQ(static_cast<QRgb>(grid.view()->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid.view())),
              qRgb(0xd3, 0xd3, 0xd3));
    // The line colour comes from a proxy style set on the view. Its base is compared by name, so
    // it may be an object of its own.
    const auto* proxy = qobject_cast<const QProxyStyle*>(grid.view()->style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name(), QApplication::style()->name());
    // A style set on a widget does not pass to its children in Qt, so the header keeps the
    // application's.
    EXPECT_EQ(grid.view()->horizontalHeader()->style(), QApplication::style());
    EXPECT_TRUE(grid.view()->showGrid());
}

TEST_F(Grid, ClearSelectionClearsAndReturns) {
    loadTable(3);
    DataGrid grid;
    connectProvider(grid);
    rebuildColumns(grid);
    grid.Refresh();
    grid.view()->selectionModel()->select(grid.model()->index(1, 1), QItemSelectionModel::Select);
    ASSERT_FALSE(grid.view()->selectionModel()->selectedIndexes().isEmpty());
    grid.clearSelection();
    EXPECT_TRUE(grid.view()->selectionModel()->selectedIndexes().isEmpty());
    // A second call must do no harm when there is nothing to clear.
    grid.clearSelection();  // with nothing selected
}

TEST_F(Grid, DocksToTheTopAndTakesHeightsInTwips) {
    QWidget window;
    window.resize(522, 232);
    // Declared after the window, so it is destroyed first and leaves its parent before the window
    // would delete it.
    DataGrid grid(&window);
    window.show();
    EXPECT_EQ(grid.Top(), 0.0f);
    EXPECT_EQ(grid.width(), 522);

    struct HeightCase {
        float twips;
        bool ok;
        // The height after the call. A refused height leaves the previous one in place, so the
        // cases depend on their order: the refused ones all keep the 100 pixels that 1500 twips
        // set.
        int pixels;
    };
    // At 15 twips to a pixel, 2385 gives 159. -1 is refused although it is less than a pixel, so
    // the sign is judged before any rounding to 0.
    const HeightCase cases[] = {{2385.0f, true, 159},
                                {0.0f, true, 0},
                                {1500.0f, true, 100},
                                {-15.0f, false, 100},
                                {-1.0f, false, 100},
                                {std::nanf(""), false, 100},
                                {std::numeric_limits<float>::infinity(), false, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid.setHeight(c.twips), c.ok) << c.twips;
        EXPECT_EQ(grid.height(), c.pixels) << c.twips;
        // Height is read back from whole pixels, for example 159 * 15 = 2385.
        EXPECT_EQ(grid.Height(), static_cast<float>(c.pixels * 15)) << c.twips;
    }

    // Docked to the top, the grid follows the window's width but keeps its own height and
    // position.
    window.resize(700, 300);
    EXPECT_EQ(grid.width(), 700);
    EXPECT_EQ(grid.height(), 100);
    EXPECT_EQ(grid.Top(), 0.0f);
}

}  // namespace
}  // namespace callog::ui
