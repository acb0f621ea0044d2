#pragma once
// The summary of the period the viewer shows: a table and a chart per billing
// month and per user, the billing day, and the export as CSV or PDF.

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include "report/summary.h"

class QAction;
class QMenu;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace callog::ui {

class BarChart;
class frmcool;

class SummaryWindow : public QWidget {
    Q_OBJECT
public:
    explicit SummaryWindow(QWidget* parent = nullptr);
    ~SummaryWindow() override;

    // Opens the one summary window on what `viewer` shows, or brings it
    // forward. It follows the viewer's periods and closes with it.
    static SummaryWindow* showFor(frmcool* viewer);
    // The open summary window, if any.
    static SummaryWindow* current();

    // Summarises the entries the viewer shows now, for its period.
    void refresh();

    // "Tutti", "Ultimo mese" or "Ultimi N mesi", from the period last loaded.
    static QString periodName();
    // The log's file name, as the PDF names it.
    QString logName() const;

    // Writes the table of the shown tab as CSV, rows in the shown order, the
    // total last; or both tables and charts as PDF (A4). Written all or
    // nothing; never over the log. The reason when it failed.
    std::optional<QString> exportCsv(const QString& path) const;
    std::optional<QString> exportPdf(const QString& path) const;

    const report::Summary& summary(report::Grouping grouping) const;

    // The table of the tab shown.
    QTableView* shownTable() const;
    // What "Copia" puts on the clipboard: the shown table's headers, then its
    // selected rows (the current row when none is) in the order shown, as
    // tab-separated text; empty when there is no row to copy.
    QString copyText() const;

    // "Esporta…": asks for the file (the last folder remembered), writes it,
    // and says in a message why when it failed.
    void chooseAndExport();
    // Asks for the file to export to, given the suggested path and the
    // filters, setting the filter chosen; a save dialog when not set.
    std::function<QString(const QString& suggested, const QString& filters, QString* chosenFilter)> chooseFile;

    // "Copia" (Ctrl+C) and "Seleziona tutto" (Ctrl+A), on the tables and in
    // their context menu; "Chiudi" (Esc, Ctrl+W) closes the window.
    QMenu* tableMenu = nullptr;
    QAction* copyAction = nullptr;
    QAction* selectAllAction = nullptr;
    QAction* closeAction = nullptr;
    QSpinBox* billingDayBox = nullptr;
    QPushButton* exportButton = nullptr;
    QTabWidget* tabs = nullptr;
    QTableView* monthTable = nullptr;
    QTableView* userTable = nullptr;
    BarChart* monthChart = nullptr;
    BarChart* userChart = nullptr;

private:
    void fill(report::Grouping grouping);
    // Widens the shown window so that both tables show their columns whole,
    // within the screen: when it opens and when the billing day changes.
    void fitWidth();
    QString rowLabel(const report::SummaryRow& row) const;
    QString shortLabel(const report::SummaryRow& row) const;

    QStandardItemModel* monthModel_ = nullptr;
    QStandardItemModel* userModel_ = nullptr;
    report::Summary byMonth_, byUser_;
    // A table filled while its tab was hidden, whose columns are fitted when it is shown.
    bool monthFitPending_ = false, userFitPending_ = false;
};

}  // namespace callog::ui
