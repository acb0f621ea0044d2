#pragma once
// The viewer's filter and sort: "Filtro…" (Ctrl+F), "Ordina per" and "Ordine
// del registro" in its menu, a click on a column's header to sort by it; the grid's
// caption and the status line say what a filter shows. The load and the
// totals run as always; the filter and the order are the shown rows over the
// table (report/shownrows.h).

#include <functional>

#include <QObject>
#include <QString>

#include "report/shownrows.h"

class QAction;
class QMenu;

namespace callog::ui {

class FilterDialog;
class frmcool;
class ViewerActions;

// Runs the dialog as the user would (tests answer in its place); an empty one
// brings the modal dialog back. Returns the one installed before.
using FilterDialogRunner = std::function<void(FilterDialog& dialog)>;
FilterDialogRunner installFilterDialogRunner(FilterDialogRunner runner);

class ShownRowsActions final : public QObject {
    Q_OBJECT
public:
    // Made by the viewer's host for `viewer`, which owns it; starts with no
    // filter and the log's order.
    ShownRowsActions(frmcool& viewer, ViewerActions& actions);

    QAction* filterAction() const { return filter_; }
    QAction* logOrderAction() const { return logOrder_; }
    QMenu* sortMenu() const { return sortMenu_; }

    // "Filtro…": the dialog, then its filter applied or removed.
    void chooseFilter();
    // The rows shown through `filter`; an empty one removes it.
    void applyFilter(const report::RowFilter& filter);
    // Sorts by grid column `column` (0..4), reversing a sort by it.
    void sortByColumn(int column);
    // "Ordine del registro".
    void logOrder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSortMenu(ViewerActions& actions);
    // The grid, the caption and the status line of the rows now shown; the
    // summary follows.
    void showRows();
    // After a period's status line was written: the filter's in its place.
    void periodShown();
    void writeFilteredLine();
    void showSortIndicator();
    void sortRows(const report::RowOrder& order);

    frmcool& viewer_;
    ViewerActions& actions_;
    QAction* filter_ = nullptr;
    QAction* logOrder_ = nullptr;
    QMenu* sortMenu_ = nullptr;
    QString specifiedLine_;    // the status line the period's totals wrote
    QString caption_;          // the grid's caption without a filter
    report::UserOrder users_;  // in the user's language
    int pressedSection_ = -1;
    bool showing_ = false;
};

}  // namespace callog::ui
