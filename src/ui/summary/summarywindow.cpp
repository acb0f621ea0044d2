// The summary window: its tabs, tables and chart, the billing day, the CSV and PDF exports.

#include "ui/summary/summarywindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include <QAction>
#include <QBuffer>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/localedates.h"
#include "platform/qtstrings.h"
#include "platform/services.h"
#include "platform/systemerror.h"
#include "report/csv.h"
#include "report/summarycsv.h"
#include "state/shared.h"
#include "table/periodo.h"
#include "ui/exporttarget.h"
#include "ui/filtertext.h"
#include "ui/summary/barchart.h"
#include "ui/summary/summarypdf.h"
#include "ui/userorder.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/tabtext.h"
#include "ui/viewer/usersettings.h"

namespace callog::ui {
namespace {

// The two keys are how a stored billing day and export folder are found again; under another key
// the saved values are passed over and the defaults apply.
const QString billingDayKey = QStringLiteral("riepilogo/giornoInizio");
const QString exportFolderKey = QStringLiteral("riepilogo/cartellaEsportazione");

// What a cell carries besides its text: the value SummarySort compares, and whether the cell
// belongs to the total's row. The proxy passes both roles through, so code reading the sorted
// model sees them too; exportPdf hands totalRole on as the mark for bold rows.
constexpr int sortKeyRole = Qt::UserRole + 1;
constexpr int totalRole = Qt::UserRole + 2;
// Has to equal the number of cells in rowItems and of headers in fill, one for the grouping plus
// report::columnHeaders; SummaryTable sizes its kept hints by it as well.
constexpr int columns = 6;

// Sorts on the values behind the texts; the Totale row stays last either way.
class SummarySort : public QSortFilterProxyModel {
public:
    SummarySort(report::UserOrder order, QObject* parent) : QSortFilterProxyModel(parent), order_(std::move(order)) {}

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const bool leftTotal = left.data(totalRole).toBool();
        const bool rightTotal = right.data(totalRole).toBool();
        // For a descending sort the proxy swaps the operands, so the total has to count as the
        // greatest row when ascending and as the least when descending. Ascending, total on the
        // left gives false and on the right true; descending, the answers are reversed, and the
        // row ends up last both times.
        if (leftTotal || rightTotal)
            return leftTotal ? sortOrder() == Qt::DescendingOrder : sortOrder() == Qt::AscendingOrder;
        // The type of the key picks the comparison: user names are strings, while months, undated
        // rows and the figures are doubles. Comparing the shown texts would put "10" before "9".
        const QVariant a = left.data(sortKeyRole), b = right.data(sortKeyRole);
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
            const QString x = a.toString(), y = b.toString();
            // Names the collation takes for equal in the order of their characters, as the summary gives them.
            if (order_(u16view(x), u16view(y))) return true;
            // Reached when the left name does not come first; if the right one does not either,
            // the collation holds them equal and plain character order decides, so two distinct
            // names still have a fixed order.
            return !order_(u16view(y), u16view(x)) && x < y;
        }
        return a.toDouble() < b.toDouble();
    }

private:
    report::UserOrder order_;
};

// The one summary window, if there is one. The QPointer turns null by itself when the window is
// deleted, so current() then gives null and showFor builds a new one.
QPointer<SummaryWindow>& instance() {
    static QPointer<SummaryWindow> window;
    return window;
}

// Builds the cells of one model row, in column order. The items have no owner until appendRow
// takes them, so the result must go straight into a model. The label's key comes from the caller
// because its type depends on the kind of row.
QList<QStandardItem*> rowItems(const QString& label, const QVariant& labelKey, const report::SummaryRow& row,
                               const report::RowTexts& t, bool total) {
    const auto average = row.averageCost();
    // Each text is paired with the number behind it, counts turned into doubles so that lessThan
    // compares like with like. A row without an average gets the lowest double, and so sorts
    // before every real average in ascending order rather than being taken for an average of zero.
    const std::pair<QString, QVariant> cells[columns] = {
        {label, labelKey},
        {qstr(t.count), static_cast<double>(row.count)},
        {qstr(t.duration), static_cast<double>(row.durationUnits)},
        {qstr(t.cost), row.cost},
        {qstr(t.average), average ? *average : -std::numeric_limits<double>::max()},
        {qstr(t.unread), static_cast<double>(row.unreadCosts)},
    };
    QList<QStandardItem*> items;
    for (int c = 0; c < columns; ++c) {
        auto* item = new QStandardItem(cells[c].first);
        item->setData(cells[c].second, sortKeyRole);
        item->setData(total, totalRole);
        item->setEditable(false);
        if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (total) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        items.push_back(item);
    }
    return items;
}

// A table that can keep its columns' size hints while what it shows stays as
// it is: a refresh fits the columns, then the window, to the same hints.
class SummaryTable : public QTableView {
public:
    using QTableView::QTableView;

    // A negative entry means not measured yet: the first request while hints are kept measures the
    // column, later ones return the stored width. Columns outside the array go to the base class,
    // which also answers whenever nothing is being kept.
    int sizeHintForColumn(int column) const override {
        if (!keeping_ || column < 0 || column >= columns) return QTableView::sizeHintForColumn(column);
        int& hint = hints_[static_cast<std::size_t>(column)];
        if (hint < 0) hint = QTableView::sizeHintForColumn(column);
        return hint;
    }

    // Keeps the hints found from now on, or forgets them.
    void keepHints(bool keep) {
        keeping_ = keep;
        // Emptied on switching either way, so a new round of keeping cannot start from widths
        // measured for rows since replaced.
        hints_.fill(-1);
    }

private:
    bool keeping_ = false;
    // Mutable because sizeHintForColumn is const. The initial zeros are not read as widths:
    // keeping_ starts false, and keepHints fills in -1 as it turns it on.
    mutable std::array<int, columns> hints_{};
};

// The hints of the summary's tables kept while it lives.
class HintsKept {
public:
    // The casts are unchecked, so both views must be ones built by makeTable. They must also
    // outlive this object, whose destructor calls them again.
    HintsKept(QTableView* a, QTableView* b) : tables_{static_cast<SummaryTable*>(a), static_cast<SummaryTable*>(b)} {
        for (SummaryTable* table : tables_) table->keepHints(true);
    }
    ~HintsKept() {
        for (SummaryTable* table : tables_) table->keepHints(false);
    }
    // A copy would forget the hints when it was destroyed, while the first object was still
    // counting on them.
    HintsKept(const HintsKept&) = delete;
    HintsKept& operator=(const HintsKept&) = delete;

private:
    std::array<SummaryTable*, 2> tables_;
};

// Puts a sorting proxy between the model and its view. The view's row numbers are therefore the
// proxy's, while the model keeps the order in which fill appended the rows; exportCsv depends on
// that difference. Proxy and table both belong to `parent`.
QTableView* makeTable(QStandardItemModel* model, QWidget* parent) {
    auto* proxy = new SummarySort(userOrder(QLocale()), parent);
    proxy->setSourceModel(model);
    auto* table = new SummaryTable(parent);
    table->setModel(proxy);
    table->setSortingEnabled(true);
    table->sortByColumn(0, Qt::AscendingOrder);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    return table;
}

}  // namespace

SummaryWindow::SummaryWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Closing deletes the window, which is what empties instance(); no pointer to it may be used
    // after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("riepilogo"));

    billingDayBox = new QSpinBox(this);
    billingDayBox->setRange(report::firstBillingDay, report::lastBillingDay);
    // A stored value that is no number reads as 0, and the clamp brings it, like any other value
    // out of range, back to a valid day. The value is set before valueChanged is connected below,
    // so it neither writes the setting again nor calls refresh before the tables exist.
    billingDayBox->setValue(std::clamp(userSettings()->value(billingDayKey, report::firstBillingDay).toInt(),
                                       report::firstBillingDay, report::lastBillingDay));
    billingDayBox->setToolTip(tr("Il giorno del mese da cui parte ogni mese di fatturazione"));
    auto* dayLabel = new QLabel(tr("Giorno di inizio"), this);
    dayLabel->setBuddy(billingDayBox);
    exportButton = new QPushButton(tr("Esporta…"), this);

    monthModel_ = new QStandardItemModel(this);
    userModel_ = new QStandardItemModel(this);
    monthTable = makeTable(monthModel_, this);
    userTable = makeTable(userModel_, this);
    monthChart = new BarChart(this);
    userChart = new BarChart(this);

    tabs = new QTabWidget(this);
    // The order fixes the tab indexes, month 0 and user 1, which shownTable and exportCsv test by
    // number.
    for (const auto& [table, chart, title] :
         {std::tuple{monthTable, monthChart, tr("Per mese")}, std::tuple{userTable, userChart, tr("Per utente")}}) {
        auto* page = new QWidget(tabs);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(table, 3);
        layout->addWidget(chart, 2);
        tabs->addTab(page, title);
    }

    copyAction = new QAction(tr("Copia"), this);
    copyAction->setShortcuts(QKeySequence::Copy);
    connect(copyAction, &QAction::triggered, this, [this] {
        // With nothing to copy the clipboard keeps what it holds.
        if (const QString text = copyText(); !text.isEmpty()) copyToClipboard(text);
    });
    selectAllAction = new QAction(tr("Seleziona tutto"), this);
    selectAllAction->setShortcuts(QKeySequence::SelectAll);
    connect(selectAllAction, &QAction::triggered, this, [this] { shownTable()->selectAll(); });
    tableMenu = new QMenu(this);
    for (QAction* action : {copyAction, selectAllAction}) {
        // On the tables only: the billing day's box keeps its own Ctrl+C and Ctrl+A.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        tableMenu->addAction(action);
    }
    for (QTableView* table : {monthTable, userTable}) {
        table->addActions({copyAction, selectAllAction});
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports this point in its viewport's coordinates, not the table's own;
        // mapping from the table would shift the menu by the height of the header.
        connect(table, &QWidget::customContextMenuRequested, this,
                [this, table](const QPoint& at) { tableMenu->popup(table->viewport()->mapToGlobal(at)); });
    }
    closeAction = new QAction(tr("Chiudi"), this);
    closeAction->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    closeAction->setShortcutContext(Qt::WindowShortcut);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);

    auto* top = new QHBoxLayout;
    top->addWidget(dayLabel);
    top->addWidget(billingDayBox);
    top->addStretch(1);
    top->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);

    connect(billingDayBox, &QSpinBox::valueChanged, this, [this](int day) {
        userSettings()->setValue(billingDayKey, day);
        refresh();
    });
    connect(exportButton, &QPushButton::clicked, this, &SummaryWindow::chooseAndExport);
    // Makes up for the fit that refresh put off for a table on a hidden tab. The flag is cleared
    // first, so going back and forth between tabs leaves widths set by hand alone until the next
    // refresh.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        for (const auto& [table, pending] :
             {std::pair{monthTable, &monthFitPending_}, std::pair{userTable, &userFitPending_}}) {
            if (*pending && tabs->currentWidget()->isAncestorOf(table)) {
                *pending = false;
                table->resizeColumnsToContents();
                // The last column stretched again to the table's width, as a resize of the table does.
                table->horizontalHeader()->setStretchLastSection(false);
                table->horizontalHeader()->setStretchLastSection(true);
            }
        }
    });

    resize(720, 560);
    // Comes last because it uses the tables, charts, tabs and billing day box made above.
    refresh();
}

SummaryWindow::~SummaryWindow() = default;

SummaryWindow* SummaryWindow::current() { return instance().data(); }

SummaryWindow* SummaryWindow::showFor(frmcool* viewer) {
    // No window is opened for a viewer that is missing or already closed, so callers have to
    // expect null.
    if (!viewer || viewer->isClosed()) return nullptr;
    SummaryWindow* window = instance().data();
    if (!window) {
        window = new SummaryWindow;
        instance() = window;
        // Connected once, when the window is made; a later call that finds it open adds no second
        // connection. The window follows the viewer it was created for: a new period refreshes it,
        // and the viewer's closing or destruction closes it.
        connect(viewer, &frmcool::periodShown, window, &SummaryWindow::refresh);
        connect(viewer, &frmcool::closed, window, &QWidget::close);
        connect(viewer, &QObject::destroyed, window, &QWidget::close);
    }
    // Read before show(), and fitWidth is called after it, since fitWidth needs the sizes of a
    // window already laid out. A window that was open already is just brought to the front.
    const bool opened = !window->isVisible();
    window->show();
    if (opened) window->fitWidth();
    window->raise();
    window->activateWindow();
    return window;
}

QString SummaryWindow::periodName() {
    if (tipofiltro != modes::recenti) return tr("Tutti");
    if (mesiindietro <= 0) return tr("Ultimo mese");
    // mesiindietro does not count the latest month, hence the one added: 2 gives "Ultimi 3 mesi".
    return tr("Ultimi %1 mesi").arg(int{mesiindietro} + 1);
}

QString SummaryWindow::logName() const {
    return QFileInfo(QString::fromStdU16String(platform::resolvePath(logPath()).u16string())).fileName();
}

QTableView* SummaryWindow::shownTable() const { return tabs->currentIndex() == 1 ? userTable : monthTable; }

// Gives the selected rows as tab-separated text under a line of headers, or the current row when
// no whole row is selected. Rows and columns follow the screen: row numbers are the sorted
// proxy's, and columns go by their visual position in the header.
QString SummaryWindow::copyText() const {
    const QTableView* table = shownTable();
    const QAbstractItemModel* model = table->model();
    std::vector<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty() && table->currentIndex().isValid()) rows.push_back(table->currentIndex().row());
    if (rows.empty()) return {};
    // The selection model does not promise rows from top to bottom; rows picked in the order 5, 2
    // are copied as 2, 5.
    std::sort(rows.begin(), rows.end());
    const QHeaderView* header = table->horizontalHeader();
    TabSeparatedText text;
    for (int visual = 0; visual < header->count(); ++visual)
        text.field(model->headerData(header->logicalIndex(visual), Qt::Horizontal).toString());
    text.endLine();
    for (const int r : rows) {
        for (int visual = 0; visual < header->count(); ++visual)
            text.field(model->index(r, header->logicalIndex(visual)).data().toString());
        text.endLine();
    }
    return text.text();
}

void SummaryWindow::fitWidth() {
    // The room around a table, as the window is laid out now that it is shown
    // (the two tabs' pages are alike).
    const int around = width() - shownTable()->width();
    // Starting from the present width means the window can grow but not shrink. With a window of
    // 720 and a table of 696, around is 24; columns of 800, a frame of 1 on each side and a scroll
    // bar of 16 ask for 24 + 800 + 2 + 16 = 842.
    int wanted = width();
    for (const QTableView* table : {monthTable, userTable}) {
        int columnsWidth = 0;
        // Each column needs the wider of its cells and its header. The call goes through
        // QAbstractItemView because QTableView makes sizeHintForColumn protected; being virtual,
        // it still reaches SummaryTable and its kept hints.
        for (int c = 0; c < table->model()->columnCount(); ++c)
            columnsWidth += std::max(static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(c),
                                     table->horizontalHeader()->sectionSizeHint(c));
        // The frame and room for a vertical scroll bar.
        wanted = std::max(wanted, around + columnsWidth + 2 * table->frameWidth() +
                                      table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table));
    }
    // On a screen narrower than the window, wanted drops below the present width and the test that
    // follows leaves the window as it is.
    if (const QScreen* shown = screen()) wanted = std::min(wanted, shown->availableGeometry().width());
    if (wanted > width()) resize(wanted, height());
}

const report::Summary& SummaryWindow::summary(report::Grouping grouping) const {
    return grouping == report::Grouping::month ? byMonth_ : byUser_;
}

QString SummaryWindow::rowLabel(const report::SummaryRow& row) const {
    const QLocale locale;
    switch (row.kind) {
        case report::SummaryRow::Kind::month: {
            // A billing month that starts on the 1st is a calendar month, so its name is enough;
            // any other is written as its first and last day.
            if (row.first.day == 1) return locale.toString(qdate(row.first), QStringLiteral("MMMM yyyy"));
            const QString format = platform::shortDateFormat(locale);
            const QString month = locale.toString(qdate(row.first), format) + QStringLiteral(" – ") +
                                  locale.toString(qdate(row.last), format);
            // A billing month of which the period holds one calendar month only.
            const report::DaySpan shown = report::daysInPeriod(row, tipofiltro);
            // For a row from 15 January to 14 February of which daysInPeriod gives only the days
            // from 1 February, the label ends in "(dal …)" with that date. The start is tested
            // first, so a row cut at both ends names its start alone.
            if (shown.first != row.first)
                return tr("%1 (dal %2)").arg(month, locale.toString(qdate(shown.first), format));
            if (shown.last != row.last)
                return tr("%1 (fino al %2)").arg(month, locale.toString(qdate(shown.last), format));
            return month;
        }
        case report::SummaryRow::Kind::undated: return tr("senza data");
        case report::SummaryRow::Kind::user: return row.user.empty() ? tr("(senza utente)") : qstr(row.user);
        case report::SummaryRow::Kind::total: return tr("Totale");
    }
    return {};
}

// The short form for the chart's bars, made for months only; users and the undated row give an
// empty text, and fill passes their full label beside it.
QString SummaryWindow::shortLabel(const report::SummaryRow& row) const {
    if (row.kind != report::SummaryRow::Kind::month) return {};
    const QLocale locale;
    // "ott 25" for a calendar month; for a billing month its first day, in the
    // table's form of a date with the year in two digits.
    if (row.first.day == 1) return locale.toString(qdate(row.first), QStringLiteral("MMM yy"));
    return locale.toString(qdate(row.first),
                           platform::shortDateFormat(locale).replace(QStringLiteral("yyyy"), QStringLiteral("yy")));
}

void SummaryWindow::refresh() {
    const platform::NumberFormat format = platform::services().numberFormat();
    report::Summaries both = report::summariseShown(billingDayBox->value(), format);
    byMonth_ = std::move(both.byMonth);
    byUser_ = std::move(both.byUser);
    // Has to come before fill: model row i must stand for rows[i] of the summary, since exportCsv
    // goes back from one to the other by that number. It is the same order that makeTable gives
    // the proxy.
    report::sortUsers(byUser_, userOrder(QLocale()));
    fill(report::Grouping::month);
    fill(report::Grouping::user);
    // From here the tables show what they will show: the columns of the tab
    // shown are fitted to their texts (the other tab's when it is shown), and
    // the window to the same hints.
    const HintsKept kept(monthTable, userTable);
    for (const auto& [table, pending] :
         {std::pair{monthTable, &monthFitPending_}, std::pair{userTable, &userFitPending_}}) {
        *pending = tabs->currentWidget() == nullptr || !tabs->currentWidget()->isAncestorOf(table);
        // A table on the hidden tab stays pending, and the currentChanged handler fits it when its
        // tab is shown.
        if (!*pending) table->resizeColumnsToContents();
    }
    // The viewer's filter, where one is on, after the period.
    const QString filter = filterText(report::shownView().filter(), QLocale());
    setWindowTitle(filter.isEmpty() ? tr("Riepilogo – %1").arg(periodName())
                                    : tr("Riepilogo – %1 – %2").arg(periodName(), filter));
    // Its months' names may be longer now (another billing day, a month the
    // viewer's period cuts short).
    if (isVisible()) fitWidth();
}

void SummaryWindow::fill(report::Grouping grouping) {
    const bool byMonth = grouping == report::Grouping::month;
    const report::Summary& s = summary(grouping);
    QStandardItemModel* model = byMonth ? monthModel_ : userModel_;
    QTableView* table = byMonth ? monthTable : userTable;
    const platform::NumberFormat format = platform::services().numberFormat();

    // The rows replaced; the columns and their headers stay from the first fill.
    QStringList headers{qstr(report::groupHeader(grouping))};
    for (const auto header : report::columnHeaders) headers.push_back(qstr(header));
    // Labels are set only while the model lacks its columns. Emptying the rows below leaves the
    // columns in place, and with them the header's sort column and any moved columns.
    if (model->columnCount() != columns) model->setHorizontalHeaderLabels(headers);
    model->setRowCount(0);

    QList<ChartBar> bars;
    for (const report::SummaryRow& row : s.rows) {
        const QString label = rowLabel(row);
        QVariant key;
        if (row.kind == report::SummaryRow::Kind::month) {
            // Year, month and day packed into one number that rises with the date: 15 October 2025
            // becomes 20251015. Sorting on the label would go by the month's name.
            key = static_cast<double>(row.first.year) * 10000 + row.first.month * 100 + row.first.day;
        } else if (row.kind == report::SummaryRow::Kind::undated) {
            // Puts the undated row after every month in ascending order.
            key = std::numeric_limits<double>::max();
        } else {
            key = qstr(row.user);
        }
        const report::RowTexts t = report::rowTexts(row, format);
        model->appendRow(rowItems(label, key, row, t, false));
        bars.push_back({label, shortLabel(row), row.cost, static_cast<double>(row.durationUnits) / 10000.0,
                        qstr(t.cost), qstr(t.duration)});
    }
    // Appended after all the others, so its model row equals s.rows.size(), the index by which
    // exportCsv leaves it out. Its key can stay empty because lessThan places the total before
    // looking at keys. It gets no bar in the chart.
    model->appendRow(rowItems(rowLabel(s.total), {}, s.total, report::rowTexts(s.total, format), true));
    (byMonth ? monthChart : userChart)->setBars(headers.front(), bars);

    // Sorts the new rows by the column and direction the header already shows, so a refresh keeps
    // the user's choice.
    table->sortByColumn(table->horizontalHeader()->sortIndicatorSection(),
                        table->horizontalHeader()->sortIndicatorOrder());
}

namespace {

QString notWritten(const QString& path, std::error_code error, const QFileDevice& file) {
    return QObject::tr("Impossibile scrivere il file %1: %2").arg(path, fileFailureText(error, file));
}

// Opens `file` for writing; why not, where it cannot be.
std::optional<QString> openForWriting(QSaveFile& file, const QString& path) {
    // Cleared first, so that an error read after a failed open comes from this open and not from
    // some earlier call.
    platform::clearSystemError();
    if (file.open(QIODevice::WriteOnly)) return std::nullopt;
    return notWritten(path, platform::lastSystemError(), file);
}

// Writes `bytes` into `file` and puts it in its place; why not, where it fails.
std::optional<QString> writeWhole(QSaveFile& file, const QString& path, std::string_view bytes) {
    platform::clearSystemError();
    // Flushed here, where a failure is seen: QSaveFile's commit would put a
    // file cut short in place when the last bytes of its buffer fail.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.flush()) {
        // Taken before cancelWriting, whose own system calls could replace the error. Cancelling
        // drops the temporary file QSaveFile writes to, and whatever was at `path` stays as it
        // was.
        const std::error_code error = platform::lastSystemError();
        file.cancelWriting();
        return notWritten(path, error, file);
    }
    platform::clearSystemError();
    // Only here does the new content take the place of the file at `path`.
    if (file.commit()) return std::nullopt;
    return notWritten(path, platform::lastSystemError(), file);
}

}  // namespace

std::optional<QString> SummaryWindow::exportCsv(const QString& path) const {
    // Asked before anything is opened, so a refused target is not touched.
    if (auto refused = refusedExportTarget(path)) return refused;
    const bool byMonth = tabs->currentIndex() == 0;
    const report::Summary& s = summary(byMonth ? report::Grouping::month : report::Grouping::user);
    QTableView* table = byMonth ? monthTable : userTable;

    // The rows in the order the table shows them; the model holds them in the summary's order.
    std::vector<report::SummaryRow> rows;
    auto* proxy = static_cast<QSortFilterProxyModel*>(table->model());
    for (int r = 0; r < proxy->rowCount(); ++r) {
        const int source = proxy->mapToSource(proxy->index(r, 0)).row();
        // Skips the total wherever the proxy shows it: with three rows in the summary the total is
        // model row 3, which is not below 3. summaryCsv receives the total as a separate argument.
        if (source < static_cast<int>(s.rows.size())) rows.push_back(s.rows[static_cast<std::size_t>(source)]);
    }
    const platform::NumberFormat format = platform::services().numberFormat();
    const std::string csv =
        report::summaryCsv(rows, s.total, byMonth ? report::Grouping::month : report::Grouping::user, format,
                           report::defaultSeparator(format));
    QSaveFile file(path);
    if (auto failed = openForWriting(file, path)) return failed;
    return writeWhole(file, path, csv);
}

std::optional<QString> SummaryWindow::exportPdf(const QString& path) const {
    if (auto refused = refusedExportTarget(path)) return refused;
    QSaveFile file(path);
    // Opened before the drawing starts, so a target that cannot be written is reported without
    // laying out the pages.
    if (auto failed = openForWriting(file, path)) return failed;
    // Drawn in memory, then written at once: a write that fails gives its reason.
    QByteArray bytes;
    QBuffer drawn(&bytes);
    drawn.open(QIODevice::WriteOnly);
    {
        // The inner block ends the writer's life before `bytes` is read; the buffer, declared
        // outside it, outlives the writer that draws into it.
        QPdfWriter pdf(&drawn);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setResolution(96);
        pdf.setTitle(windowTitle());
        pdf.setCreator(QStringLiteral("registro-viewer"));
        const QLocale locale;
        const QString dateFormat = platform::shortDateFormat(locale);
        auto dateText = [&](const platform::CivilDate& d) { return locale.toString(qdate(d), dateFormat); };
        // The days the period's entries span.
        const report::Summary& s = byMonth_;
        QString period = tr("Periodo: %1").arg(periodName());
        // A first day with year 0 means there is no span to give, and the period then stands
        // alone. When both days are the same the text names one date instead of a range from a day
        // to itself.
        if (s.firstDay.year != 0 && s.firstDay == s.lastDay)
            period += tr(" (collegamenti del %1)").arg(dateText(s.firstDay));
        else if (s.firstDay.year != 0)
            period += tr(" (collegamenti dal %1 al %2)").arg(dateText(s.firstDay), dateText(s.lastDay));
        SummaryPdf content;
        content.title = tr("Riepilogo");
        content.heading = {tr("Registro: %1").arg(logName()), period};
        const QString filter = filterText(report::shownView().filter(), locale);
        if (!filter.isEmpty()) content.heading.push_back(tr("Filtro: %1").arg(filter));
        content.heading.push_back(tr("Giorno di inizio: %1").arg(billingDayBox->value()));
        // These are the sorted proxies, so the PDF lists the rows as the window shows them, with
        // the total last.
        content.tables = {{tr("Per mese"), monthTable->model(), monthChart},
                          {tr("Per utente"), userTable->model(), userChart}};
        content.printed = dateText(platform::services().today());
        content.boldRole = totalRole;
        writeSummaryPdf(pdf, content, font());
    }
    // The length is passed explicitly because PDF data may hold zero bytes, at which a plain C
    // string would end.
    return writeWhole(file, path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void SummaryWindow::chooseAndExport() {
    const auto settings = userSettings();
    const QString folder = settings->value(exportFolderKey).toString();
    QString filter;
    const QString csvFilter = tr("CSV (*.csv)"), pdfFilter = tr("PDF (*.pdf)");
    const QString suggested = QDir(folder).filePath(tr("Riepilogo.csv"));
    const QString filters = csvFilter + QStringLiteral(";;") + pdfFilter;
    // chooseFile, where set, replaces the dialog and gets the same suggestion and filters. Both
    // report the chosen filter through the last argument, which counts only for a name without a
    // suffix.
    QString path = chooseFile
                       ? chooseFile(suggested, filters, &filter)
                       : QFileDialog::getSaveFileName(this, tr("Esporta il riepilogo"), suggested, filters, &filter);
    if (path.isEmpty()) return;
    // A typed suffix wins over the filter: "a.pdf" becomes a PDF even under the CSV filter, "a"
    // under the PDF filter becomes "a.pdf", and "a.txt" keeps its name and gets CSV text.
    const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ||
                     (QFileInfo(path).suffix().isEmpty() && filter == pdfFilter);
    if (QFileInfo(path).suffix().isEmpty()) path += pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv");
    // The folder is remembered before the export runs, so a failed export still reopens the dialog
    // there next time.
    settings->setValue(exportFolderKey, QFileInfo(path).absolutePath());
    const auto failed = pdf ? exportPdf(path) : exportCsv(path);
    if (failed) platform::services().messageBox(u16(*failed), u"Attenzione");
}

}  // namespace callog::ui
