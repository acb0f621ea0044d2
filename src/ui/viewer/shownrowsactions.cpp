// The viewer's filter and sort: the menu's items, the headers' clicks, the caption and the status line of the rows
// shown.

#include "ui/viewer/shownrowsactions.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

#include "platform/qtstrings.h"
#include "platform/services.h"
#include "state/shared.h"
#include "ui/grid/datagrid.h"
#include "ui/userorder.h"
#include "ui/viewer/filterdialog.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/vieweractions.h"

namespace callog::ui {
namespace {

// Built on first use and handed out by reference, so that installFilterDialogRunner replaces the
// very object chooseFilter consults. It starts empty, and an empty runner means the modal dialog.
FilterDialogRunner& runner() {
    static FilterDialogRunner installed;
    return installed;
}

}  // namespace

FilterDialogRunner installFilterDialogRunner(FilterDialogRunner installed) {
    return std::exchange(runner(), std::move(installed));
}

// The filter and the order live in report::shownView(), which outlasts any one viewer; this object
// changes them there, then brings the grid, the caption, the menu and the status line into step.
// It is a child of the viewer, so the references it keeps stay valid for its whole life.
ShownRowsActions::ShownRowsActions(frmcool& viewer, ViewerActions& actions)
    : QObject(&viewer), viewer_(viewer), actions_(actions) {
    report::shownView().clear();
    // Kept before any filter touches the caption: applyFilter builds each filtered caption from
    // this text, so a second filter does not add to the first one's.
    caption_ = viewer.DBtab->captionBar()->text();
    filter_ = actions.addAction(ViewerActions::Group::view, QStringLiteral("Filtro\u2026"),
                                QKeySequence(Qt::CTRL | Qt::Key_F), [this] { chooseFilter(); });
    buildSortMenu(actions);
    logOrder_ = actions.addAction(ViewerActions::Group::view, QStringLiteral("Ordine del registro"), QKeySequence(),
                                  [this] { logOrder(); });
    logOrder_->setEnabled(false);
    // Qt delivers a header's mouse events to its viewport, so a filter on the header itself would
    // not see the clicks.
    viewer.DBtab->view()->horizontalHeader()->viewport()->installEventFilter(this);
    connect(&viewer, &frmcool::periodShown, this, &ShownRowsActions::periodShown);
    // A viewer opened again starts as the system shows it.
    connect(&viewer, &frmcool::closed, this, [] { report::shownView().clear(); });
}

// "Ordina per": the columns, as a header click sorts by them, for the keyboard
// too; the column the rows are sorted by is checked.
void ShownRowsActions::buildSortMenu(ViewerActions& actions) {
    sortMenu_ = new QMenu(QStringLiteral("Ordina per"), &viewer_);
    auto* columns = new QActionGroup(sortMenu_);
    // Optional, so that no item need be checked: in the log's order showSortIndicator unchecks
    // them all, which a strictly exclusive group would refuse for the checked one.
    columns->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // The position of a name is its column number: sortByColumn casts it to report::SortColumn and
    // showSortIndicator compares it with the sorted column. "Durata", at 2, must stay the third.
    const QString names[] = {QStringLiteral("Data"), QStringLiteral("Ora"), QStringLiteral("Durata"),
                             QStringLiteral("Costo"), QStringLiteral("Utente")};
    for (int c = 0; c < static_cast<int>(std::size(names)); ++c) {
        QAction* item = sortMenu_->addAction(names[c]);
        item->setCheckable(true);
        columns->addAction(item);
        // Connected to triggered, which setChecked does not emit; showSortIndicator can therefore
        // set the check marks without starting another sort.
        connect(item, &QAction::triggered, this, [this, c] { sortByColumn(c); });
    }
    QAction* entry = actions.addAction(ViewerActions::Group::view, QStringLiteral("Ordina per"), QKeySequence(), [] {});
    entry->setMenu(sortMenu_);
}

void ShownRowsActions::chooseFilter() {
    if (viewer_.isClosed()) return;
    FilterDialog dialog(filterChoicesOfLog(), report::shownView().filter(), &viewer_);
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
    // The dialog runs its own event loop, in which the viewer may have been closed; its widgets
    // are then left alone.
    if (viewer_.isClosed()) return;
    switch (dialog.outcome()) {
        case FilterDialog::Outcome::applied: applyFilter(dialog.filter()); break;
        case FilterDialog::Outcome::removed: applyFilter({}); break;
        case FilterDialog::Outcome::cancelled: break;
    }
}

void ShownRowsActions::applyFilter(const report::RowFilter& filter) {
    // Read before setFilter overwrites it. Going from no filter to no filter changes nothing
    // shown, so the refresh is skipped; removing or replacing a filter goes on.
    const bool wasOn = report::shownView().filter().active();
    report::shownView().setFilter(filter);
    if (!wasOn && !filter.active()) return;
    viewer_.DBtab->Refresh();
    showSortIndicator();  // the refresh sized the columns for the rows now shown
    viewer_.DBtab->captionBar()->setText(filter.active() ? filteredCaption(caption_, filter, QLocale()) : caption_);
    if (filter.active())
        writeFilteredLine();
    else
        viewer_.txtbarra->setText(specifiedLine_);
    // The summary follows the rows shown.
    showing_ = true;
    // This signal also reaches periodShown of this class. With showing_ set that slot returns at
    // once; otherwise it would store the filtered line in specifiedLine_, and removing the filter
    // could no longer bring the period's own line back.
    emit viewer_.periodShown();
    showing_ = false;
}

void ShownRowsActions::sortByColumn(int column) {
    if (column < 0 || column > static_cast<int>(report::SortColumn::utente)) return;
    const auto key = static_cast<report::SortColumn>(column);
    const report::RowOrder now = report::shownView().order();
    // A new column starts ascending and the same one alternates. Choosing column 2 three times
    // gives ascending, descending, ascending; the log's order comes back only through logOrder.
    const report::RowOrder order{key, now.column == key && !now.descending};
    sortRows(order);
}

// An order without a column is the log's own.
void ShownRowsActions::logOrder() { sortRows({}); }

// Sorts the rows shown; the cells selected and the current one stay so, in
// their entries' new places.
void ShownRowsActions::sortRows(const report::RowOrder& order) {
    QTableView& view = *viewer_.DBtab->view();
    GridModel& model = *viewer_.DBtab->model();
    report::ShownRows& shown = report::shownView();
    // Asked before the refresh, while the selection still stands. A selection of all rows is made
    // again through selectAll instead of being carried over row by row.
    const bool allRows = actions_.allRowsSelected();
    struct Cells {
        int row, left, right;  // a table row and the grid columns selected in it
    };
    std::vector<Cells> selected;
    // Positions are turned into table rows while the old order still holds; after setOrder the
    // same position would name another entry.
    for (const QItemSelectionRange& range : view.selectionModel()->selection())
        for (int p = range.top(); p <= range.bottom(); ++p)
            if (p < shown.count()) selected.push_back({shown.row(p), range.left(), range.right()});
    const QModelIndex currentIndex = view.currentIndex();
    const int current =
        currentIndex.isValid() && currentIndex.row() < shown.count() ? shown.row(currentIndex.row()) : -1;

    // The collator, made once, only where users are compared.
    if (order.column == report::SortColumn::utente && !users_) users_ = ui::userOrder(QLocale());
    shown.setOrder(order, order.column == report::SortColumn::utente ? users_ : report::UserOrder());
    logOrder_->setEnabled(order.column.has_value());
    viewer_.DBtab->Refresh();
    showSortIndicator();
    if (allRows) {
        actions_.selectAll();
        return;
    }
    if (selected.empty() && current < 0) return;

    // Where each table row is shown now.
    std::vector<int> positionOf(static_cast<std::size_t>(std::max(tabella.rowCount(), 0)), -1);
    // Inverts the shown order. With rows 4, 0, 2 shown, positionOf[4] is 0, positionOf[0] is 1 and
    // positionOf[2] is 2; rows the filter hides keep -1.
    const std::span<const int> rows = shown.rows();
    for (std::size_t p = 0; p < rows.size(); ++p) positionOf[static_cast<std::size_t>(rows[p])] = static_cast<int>(p);
    const auto at = [&positionOf](int row) { return positionOf[static_cast<std::size_t>(row)]; };
    // The farthest position to restore. The model hands out its rows in portions, so they are
    // fetched until that one exists: with last at 300 and 300 rows loaded, position 300 is still
    // absent and another fetch follows.
    int last = current >= 0 ? at(current) : -1;
    for (const Cells& c : selected) last = std::max(last, at(c.row));
    while (model.rowCount() <= last && model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    // NoUpdate moves the current cell without altering the selection, which is set apart below.
    // The row check covers a model that could not fetch far enough.
    if (current >= 0 && at(current) < model.rowCount())
        view.selectionModel()->setCurrentIndex(model.index(at(current), currentIndex.column()),
                                               QItemSelectionModel::NoUpdate);
    QItemSelection selection;
    for (const Cells& c : selected)
        if (at(c.row) < model.rowCount())
            selection.select(model.index(at(c.row), c.left), model.index(at(c.row), c.right));
    if (!selection.isEmpty()) view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ShownRowsActions::periodShown() {
    if (showing_) return;
    // Taken before the filtered line replaces it, since applyFilter writes this text back when the
    // filter is removed.
    specifiedLine_ = viewer_.txtbarra->text();
    if (report::shownView().filter().active()) writeFilteredLine();
    // The load rebuilt the grid's columns.
    showSortIndicator();
}

void ShownRowsActions::writeFilteredLine() {
    report::ShownRows& shown = report::shownView();
    const platform::NumberFormat format = platform::services().numberFormat();
    viewer_.txtbarra->setText(qstr(report::statusLine(shown.keptTotals(), format)));
}

void ShownRowsActions::showSortIndicator() {
    QHeaderView& header = *viewer_.DBtab->view()->horizontalHeader();
    const report::RowOrder order = report::shownView().order();
    const QList<QAction*> items = sortMenu_->actions();
    for (int c = 0; c < items.size(); ++c) items[c]->setChecked(order.column && static_cast<int>(*order.column) == c);
    header.setSortIndicatorShown(order.column.has_value());
    if (!order.column) return;
    // The indicator is set before the size hint is asked for, because the hint counts it only
    // while it is shown. The column is only ever widened: at 60 with a hint of 75 it becomes 75,
    // at 120 it stays.
    const int section = static_cast<int>(*order.column);
    header.setSortIndicator(section, order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Room for the indicator beside the caption.
    if (section < header.count())
        header.resizeSection(section, std::max(header.sectionSize(section), header.sectionSizeHint(section)));
}

bool ShownRowsActions::eventFilter(QObject* watched, QEvent* event) {
    // A click on a column's header (pressed and released on the same one) sorts by it.
    // Other events (those sent while the viewer is being destroyed among them)
    // are let through before the viewer is looked at.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    const QHeaderView& header = *viewer_.DBtab->view()->horizontalHeader();
    if (watched == header.viewport() && !viewer_.isClosed()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Gives -1 where there is no column, such as the empty space after the last one.
            const int section = header.logicalIndexAt(mouse->position().toPoint());
            // The press notes its column and the release takes it back, leaving -1. Pressing on 2
            // and releasing on 3 sorts nothing; pressing and releasing on empty space matches at
            // -1, which the check for a column number of at least 0 rejects.
            if (event->type() == QEvent::MouseButtonPress) {
                pressedSection_ = section;
            } else if (std::exchange(pressedSection_, -1) == section && section >= 0) {
                sortByColumn(section);
            }
        }
    }
    // Clicks are passed on even after a sort, so the header's own handling of the mouse goes on as
    // usual.
    return QObject::eventFilter(watched, event);
}

}  // namespace callog::ui
