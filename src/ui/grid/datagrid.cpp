// The grid's widget: view, headers, caption bar, record selector, the columns collection.

#include "ui/grid/datagrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/grid/columnwidths.h"
#include "ui/viewer/twips.h"

namespace callog::ui {
namespace {

// The application's style with light grey grid lines, for the view alone (its
// headers and scroll bars keep the application's style). One for every grid:
// a style sheet would be parsed, and the view and each of its parts polished
// by it, for every window. Never destroyed, so that no view outlives it.
class GridLineStyle final : public QProxyStyle {
public:
    GridLineStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Table_GridLineColor) return static_cast<int>(qRgb(0xd3, 0xd3, 0xd3));
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle& gridLineStyle() {
    static GridLineStyle* const style = new GridLineStyle;
    return *style;
}

// The column widths of every grid of the program, worked out in one place: a
// viewer opened again sizes the page that the one before it showed at once,
// as a period change does, instead of measuring its texts anew. Never
// destroyed: its fonts would otherwise be freed after the application.
ColumnWidths& sharedColumnWidths() {
    static ColumnWidths* const widths = new ColumnWidths;
    return *widths;
}

// The table view with the grid's cursor: the arrows wrap from the end of a row
// to the start of the next one (and back). Before it paints, the rows in sight
// that the model does not hold are read, all in one go.
class GridView final : public QTableView {
public:
    using QTableView::QTableView;

    // The headers' and scroll bars' places are worked out once a run of
    // column changes is over, when the grid is refreshed or control is back
    // in the event loop, instead of once for every column added or removed.
    // Nothing is drawn in between: a paint also waits for the event loop.
    void holdGeometries() {
        if (geometriesHeld_) return;
        geometriesHeld_ = true;
        QMetaObject::invokeMethod(this, &GridView::releaseGeometries, Qt::QueuedConnection);
    }
    void releaseGeometries() {
        if (!geometriesHeld_) return;
        geometriesHeld_ = false;
        updateGeometries();
    }

protected:
    void updateGeometries() override {
        if (!geometriesHeld_) QTableView::updateGeometries();
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || model() == nullptr || isRightToLeft())
            return QTableView::moveCursor(action, modifiers);
        if (action == MoveRight && current.column() == edgeColumn(false)) {
            if (current.row() == model()->rowCount() - 1) return current;
            return model()->index(current.row() + 1, edgeColumn(true));
        }
        if (action == MoveLeft && current.column() == edgeColumn(true)) {
            if (current.row() == 0) return current;
            return model()->index(current.row() - 1, edgeColumn(false));
        }
        return QTableView::moveCursor(action, modifiers);
    }

    void paintEvent(QPaintEvent* event) override {
        if (auto* rows = qobject_cast<GridModel*>(model()); rows != nullptr && rows->rowCount() > 0) {
            const int first = rowAt(0);
            if (first >= 0) {
                const int last = rowAt(viewport()->height() - 1);
                rows->readRows(first, last >= 0 ? last : rows->rowCount() - 1);
            }
        }
        QTableView::paintEvent(event);
    }

private:
    bool geometriesHeld_ = false;

    // The first (or last) visible column in display order; -1 when none.
    int edgeColumn(bool first) const {
        const QHeaderView* header = horizontalHeader();
        const int count = header->count();
        for (int k = 0; k < count; ++k) {
            const int logical = header->logicalIndex(first ? k : count - 1 - k);
            if (!header->isSectionHidden(logical)) return logical;
        }
        return -1;
    }
};

// A header of a fixed thickness: its size hint is that thickness along its
// length, worked out without measuring a section. The view asks for the hint
// whenever a column or a row comes or goes.
class FixedHeader final : public QHeaderView {
public:
    FixedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        setSectionsClickable(true);  // as the view's own headers: a click on a record selector selects its row
    }

    QSize sizeHint() const override {
        if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight()) return {length(), minimumHeight()};
        if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth()) return {minimumWidth(), length()};
        return QHeaderView::sizeHint();
    }
};

// Paints a cell without the spaces after its text: the logger pads its texts
// to a fixed width, and those spaces draw nothing but would be laid out on
// every paint. Only where the text is drawn from the left edge, so that it
// stays where it was.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->direction != Qt::LeftToRight ||
            !(QStyle::visualAlignment(option->direction, option->displayAlignment) & Qt::AlignLeft))
            return;
        qsizetype end = option->text.size();
        while (end > 0 && option->text.at(end - 1) == QLatin1Char(' ')) --end;
        option->text.truncate(end);
    }
};

}  // namespace

// ---- GridColumns

int GridColumns::Count() const { return grid_.model_->columnCount(); }

bool GridColumns::Add(int index) {
    static_cast<GridView*>(grid_.view_)->holdGeometries();
    if (!grid_.model_->insertColumnAt(index)) return false;
    grid_.view_->setColumnHidden(index, true);
    return true;
}

bool GridColumns::Remove(int index) {
    static_cast<GridView*>(grid_.view_)->holdGeometries();
    return grid_.model_->removeColumnAt(index);
}

std::optional<std::u16string> GridColumns::Caption(int index) const {
    const auto caption = grid_.model_->caption(index);
    if (!caption) return std::nullopt;
    return u16(*caption);
}

bool GridColumns::setCaption(int index, std::u16string_view caption) {
    return grid_.model_->setCaption(index, qstr(caption));
}

std::optional<bool> GridColumns::Visible(int index) const {
    if (index < 0 || index >= Count()) return std::nullopt;
    return !grid_.view_->isColumnHidden(index);
}

bool GridColumns::setVisible(int index, bool visible) {
    if (index < 0 || index >= Count()) return false;
    grid_.view_->setColumnHidden(index, !visible);
    return true;
}

// ---- DataGrid

DataGrid::DataGrid(QWidget* parent) : QWidget(parent), columns_(*this) {
    const QFont font = windowFont();
    setFont(font);
    buildCaptionBar();
    model_ = new GridModel(this);
    buildView(font);
    setUpRowSelectors(font);
    setUpColumnHeaders(font);
    layOut();
    connectModel();

    // Two design-time columns with empty captions.
    for (int k = 0; k < 2; ++k) model_->insertColumnAt(k);

    if (parent != nullptr) {
        parent->installEventFilter(this);
        dockToParent();
    }
}

void DataGrid::buildCaptionBar() {
    caption_ = new QLabel(QStringLiteral("Report dei vari collegamenti"), this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Raised);
    caption_->setBackgroundRole(QPalette::Button);
    caption_->setAutoFillBackground(true);
}

// A read-only view of single cells, in black on white with light grid lines.
void DataGrid::buildView(const QFont& font) {
    view_ = new GridView(this);
    view_->setHorizontalHeader(new FixedHeader(Qt::Horizontal, view_));
    view_->setVerticalHeader(new FixedHeader(Qt::Vertical, view_));
    view_->setFont(font);
    view_->setModel(model_);
    view_->setItemDelegate(new CellDelegate(view_));
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTabKeyNavigation(false);
    // A click selects the cell; the record selectors select rows, with Shift
    // and Ctrl as in any grid. A click on a column's caption selects nothing.
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideNone);  // clips: the padded texts of the log show no ellipsis
    view_->setShowGrid(true);
    view_->setGridStyle(Qt::SolidLine);
    view_->setStyle(&gridLineStyle());
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view_->setPalette(palette);
    view_->setFrameShape(QFrame::StyledPanel);
    view_->setFrameShadow(QFrame::Sunken);
}

// The record selectors: square, one line high.
void DataGrid::setUpRowSelectors(const QFont& font) {
    const int rowHeight = QFontMetrics(font).height() + 4;
    QHeaderView* rows = view_->verticalHeader();
    // Rows are never measured; the user may drag a row's height.
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowHeight);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setFixedWidth(rowHeight);
    rows->setHighlightSections(false);
}

void DataGrid::setUpColumnHeaders(const QFont& font) {
    QHeaderView* headers = view_->horizontalHeader();
    headers->setFont(font);
    headers->setSectionsClickable(false);  // a caption selects no column
    headers->setSectionResizeMode(QHeaderView::Interactive);
    headers->setStretchLastSection(false);
    headers->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headers->setTextElideMode(Qt::ElideRight);
    headers->setHighlightSections(false);
    headers->setFixedHeight(QFontMetrics(font).height() + 6);  // one line
}

// The caption bar over the view; the view takes the focus for the grid.
void DataGrid::layOut() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    setFocusProxy(view_);
}

void DataGrid::connectModel() {
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, model_,
            [this](const QModelIndex& current) { model_->setCurrentRow(current.isValid() ? current.row() : -1); });
    connect(model_, &GridModel::firstPageRead, this, &DataGrid::sizeColumnsFromFirstPage);
}

DataGrid::~DataGrid() = default;

void DataGrid::setUnboundReadData(ReadHandler handler) { model_->setReadHandler(std::move(handler)); }

void DataGrid::setRowCounter(RowCounter counter) { model_->setRowCounter(std::move(counter)); }

void DataGrid::clearSelection() { view_->clearSelection(); }

// A refreshed grid shows its first rows.
void DataGrid::Refresh() {
    static_cast<GridView*>(view_)->releaseGeometries();
    model_->refresh();
    view_->scrollToTop();
}

float DataGrid::Top() const { return static_cast<float>(y() * twipsPerPixel); }

float DataGrid::Height() const { return static_cast<float>(height() * twipsPerPixel); }

bool DataGrid::setHeight(float twips) {
    if (!(twips >= 0.0f) || twips > 1.0e7f) return false;
    resize(width(), static_cast<int>(std::lround(twips / static_cast<float>(twipsPerPixel))));
    return true;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) dockToParent();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::dockToParent() {
    if (QWidget* p = parentWidget()) setGeometry(0, 0, p->width(), height());
}

// Widths fit the captions and the first page only (see ColumnWidths).
void DataGrid::sizeColumnsFromFirstPage() {
    const std::vector<int>& widths =
        sharedColumnWidths().measure(*model_, view_->font(), view_->horizontalHeader()->font());
    for (std::size_t c = 0; c < widths.size(); ++c)
        view_->horizontalHeader()->resizeSection(static_cast<int>(c), widths[c]);
}

}  // namespace callog::ui
