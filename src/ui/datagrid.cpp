/*
 * Shows a table whose rows come page by page from a read handler, under a caption bar and docked
 * to the top of its parent. A refresh drops the rows held and asks the handler for a first page
 * through a PageBuffer; later pages start from the bookmark of the last row held and are asked for
 * by the view or by the cursor running past the end. The model owns captions and cells, while the
 * view holds which columns are hidden, so column changes go through GridColumns to reach both. The
 * first page, even an empty one, sets the column widths.
 */
#include "ui/datagrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/celltext.h"
#include "ui/twips.h"

namespace callog::ui {
namespace {

// GridModel::value returns a reference, so its answer for a cell out of range must be an object
// that outlives the call.
const callog::Value emptyValue{};

// The buffer the grid hands to one read event.
class PageBuffer final : public RowBuffer {
public:
    // The count starts at the rows wanted, so a handler that never sets it has delivered a full
    // page, with empty cells where it set nothing. Storage is sized here once and does not follow
    // later changes of the count.
    PageBuffer(int wanted, int columns)
        : count_(wanted),
          bookmarks_(static_cast<std::size_t>(wanted)),
          values_(static_cast<std::size_t>(wanted) * static_cast<std::size_t>(columns)),
          wanted_(wanted),
          columns_(columns) {}

    int RowCount() const override { return count_; }
    // Takes the number as it comes, even a negative one or one above the page size; delivered()
    // brings it into range before rows are read out.
    void setRowCount(int count) override { count_ = count; }
    void setValue(int row, int column, callog::Value value) override {
        // Cells outside the page are dropped without a word, so a handler may write more columns
        // than the grid had when the read began.
        if (row < 0 || row >= wanted_ || column < 0 || column >= columns_) return;
        values_[index(row, column)] = std::move(value);
    }
    void setBookmark(int row, std::u16string bookmark) override {
        if (row < 0 || row >= wanted_) return;
        bookmarks_[static_cast<std::size_t>(row)] = std::move(bookmark);
    }

    // Rows delivered: RowCount as set, within what was wanted.
    int delivered() const { return std::clamp(count_, 0, wanted_); }
    // Moves the text out, so it can be taken once only. Neither this nor takeValue checks its
    // indexes: the row must be below delivered() and the column below the count given to the
    // constructor.
    std::u16string takeBookmark(int row) { return std::move(bookmarks_[static_cast<std::size_t>(row)]); }
    callog::Value takeValue(int row, int column) { return std::move(values_[index(row, column)]); }

private:
    std::size_t index(int row, int column) const {
        // Cells lie row after row: with 5 columns, row 2, column 3 is at 2 * 5 + 3 = 13.
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }

    int count_;
    std::vector<std::u16string> bookmarks_;
    std::vector<callog::Value> values_;
    int wanted_;
    int columns_;
};

// The table view with the grid's cursor: the arrows wrap from the end of a row
// to the start of the next one (and back), and moving down past the last row
// held reads the next page first.
class GridView final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        // In a right-to-left layout the left and right ends of a row change places, so the
        // wrapping below would go the wrong way; the stock movement is kept there.
        if (!current.isValid() || model() == nullptr || isRightToLeft())
            return QTableView::moveCursor(action, modifiers);
        const bool onLastRow = current.row() == model()->rowCount() - 1;
        // With no visible column edgeColumn gives -1, which no valid index has, so neither wrap
        // applies.
        if (action == MoveRight && current.column() == edgeColumn(false)) {
            if (onLastRow) fetchIfAtEnd();
            // The row count is asked again because the fetch may have added rows. From the last of
            // 10 rows, a page of 20 more lets the cursor go on to row index 10; if nothing came,
            // it stays where it is.
            if (current.row() == model()->rowCount() - 1) return current;
            return model()->index(current.row() + 1, edgeColumn(true));
        }
        if (action == MoveLeft && current.column() == edgeColumn(true)) {
            if (current.row() == 0) return current;
            return model()->index(current.row() - 1, edgeColumn(false));
        }
        // The fetch comes before the stock movement, which then works with the longer table and
        // can step onto a new row.
        if ((action == MoveDown || action == MovePageDown || action == MoveEnd) && onLastRow) fetchIfAtEnd();
        return QTableView::moveCursor(action, modifiers);
    }

private:
    // The first (or last) visible column in display order; -1 when none.
    int edgeColumn(bool first) const {
        const QHeaderView* header = horizontalHeader();
        const int count = header->count();
        for (int k = 0; k < count; ++k) {
            // Steps through display positions and turns each into the model's column number, as
            // the two differ once sections are moved. With 3 columns, the search for the last one
            // tries positions 2, 1 and 0.
            const int logical = header->logicalIndex(first ? k : count - 1 - k);
            if (!header->isSectionHidden(logical)) return logical;
        }
        return -1;
    }

    void fetchIfAtEnd() {
        if (model()->canFetchMore(rootIndex())) model()->fetchMore(rootIndex());
    }
};

// A header of a fixed thickness: its size hint is that thickness along its
// length, worked out without measuring a section. The view asks for the hint
// whenever a column or a row comes or goes.
class FixedHeader final : public QHeaderView {
public:
    FixedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
        setSectionsClickable(true);  // as the view's own headers: a click selects the column or the row
    }

    QSize sizeHint() const override {
        // setFixedHeight and setFixedWidth make the two limits equal, and that is how a fixed
        // thickness is recognised here. A header without one falls back to the stock hint.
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
        // The base call fills in the text and alignment that the rest depends on, so it has to
        // come first. Only this copy for painting is shortened; data() still gives the padded
        // text.
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->direction != Qt::LeftToRight ||
            !(QStyle::visualAlignment(option->direction, option->displayAlignment) & Qt::AlignLeft))
            return;
        qsizetype end = option->text.size();
        while (end > 0 && option->text.at(end - 1) == QLatin1Char(' ')) --end;
        option->text.truncate(end);
    }
};

// Unlike the delegate, which drops only plain spaces, this drops trailing white space of other
// kinds too. Spaces in front stay, as they take up width when drawn.
QString trimmedRight(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    text.truncate(end);
    return text;
}

}  // namespace

// ---- GridModel

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setReadHandler(ReadHandler handler) {
    read_ = std::move(handler);
    // A read without a handler marks the table as ended. Taking the mark back while no row is held
    // lets the new handler be asked; rows already held keep their state until a refresh.
    if (rows_.empty()) atEnd_ = false;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

// The reference points into the row storage, so it must not be kept across a read, a refresh or a
// column change.
const callog::Value& GridModel::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return emptyValue;
    const auto& values = rows_[static_cast<std::size_t>(row)].values;
    if (static_cast<std::size_t>(column) >= values.size()) return emptyValue;
    return values[static_cast<std::size_t>(column)];
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // The locale is made anew for each call, so a changed default locale shows at the next paint.
    return cellText(value(index.row(), index.column()), QLocale());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        return captions_[static_cast<std::size_t>(section)];
    }
    // The vertical header carries no row numbers: the current row gets a pointer and the others
    // stay blank.
    return section == currentRow_ ? QStringLiteral("\u25B6") : QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void GridModel::fetchMore(const QModelIndex& parent) {
    // A handler that lets events run can make the view ask for more rows in the middle of a read.
    // The reading_ test turns that request away, so two reads never ask for the same page.
    if (parent.isValid() || atEnd_ || reading_) return;
    readPage();
}

void GridModel::readPage() {
    const bool first = rows_.empty();
    if (!read_) {
        // Without a handler there is nothing to ask, and the end mark stops the view from trying
        // again. The signal still goes out, so the columns are fitted to their captions.
        atEnd_ = true;
        if (first) emit firstPageRead();
        return;
    }
    const int wanted = nextPage_;
    const int columns = columnCount();
    PageBuffer buffer(wanted, columns);
    std::optional<std::u16string> start;
    // The bookmark of the last row held tells the handler where to go on; for the first page it
    // stays empty. The handler must therefore set a bookmark at least for the last row it
    // delivers.
    if (!first) start = rows_.back().bookmark;

    reading_ = true;
    read_(buffer, start, false);
    reading_ = false;

    const int delivered = buffer.delivered();
    // A short page means the end: 30 rows for 50 wanted stop further reads. A full page leaves the
    // end open, so a table that ends exactly there costs one more read, which delivers nothing.
    if (delivered < wanted) atEnd_ = true;
    // Pages double up to largestPage, so the first rows show quickly and a long table still takes
    // few reads.
    nextPage_ = std::min(nextPage_ * 2, largestPage);

    if (delivered > 0) {
        // The handler may have changed the columns while it ran.
        const std::size_t now = captions_.size();
        const int from = rowCount();
        // Qt wants the first and last new row, both included: 20 rows after 50 held are announced
        // as 50 to 69. The rows may change only between this call and endInsertRows.
        beginInsertRows(QModelIndex(), from, from + delivered - 1);
        rows_.reserve(rows_.size() + static_cast<std::size_t>(delivered));
        for (int i = 0; i < delivered; ++i) {
            Row row;
            row.bookmark = buffer.takeBookmark(i);
            // Each row gets one value per caption as of now, which the column insertions and
            // removals rely on. If the buffer was made for 5 columns and there are now 7, the last
            // two stay empty.
            row.values.resize(now);
            for (int j = 0; j < std::min(columns, static_cast<int>(now)); ++j)
                row.values[static_cast<std::size_t>(j)] = buffer.takeValue(i, j);
            rows_.push_back(std::move(row));
        }
        endInsertRows();
    }
    if (first) emit firstPageRead();
}

void GridModel::refresh() {
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    atEnd_ = false;
    nextPage_ = firstPage;
    // The selection model drops its current index on a reset without a signal, so setCurrentRow is
    // not called and the marker must be cleared here.
    currentRow_ = -1;
    endResetModel();
    // Reads the first page at once instead of waiting for the view to ask. This must follow
    // endResetModel, since rows cannot be inserted inside a reset.
    fetchMore(QModelIndex());
}

bool GridModel::insertColumnAt(int index) {
    // An index equal to the column count is allowed and appends.
    if (index < 0 || index > columnCount()) return false;
    beginInsertColumns(QModelIndex(), index, index);
    captions_.insert(captions_.begin() + index, QString());
    // Rows already held get an empty value at the same place, so their later values stay under the
    // right captions.
    for (Row& row : rows_) row.values.emplace(row.values.begin() + index);
    endInsertColumns();
    return true;
}

bool GridModel::removeColumnAt(int index) {
    if (index < 0 || index >= columnCount()) return false;
    beginRemoveColumns(QModelIndex(), index, index);
    captions_.erase(captions_.begin() + index);
    for (Row& row : rows_) row.values.erase(row.values.begin() + index);
    endRemoveColumns();
    return true;
}

std::optional<QString> GridModel::caption(int column) const {
    if (column < 0 || column >= columnCount()) return std::nullopt;
    return captions_[static_cast<std::size_t>(column)];
}

bool GridModel::setCaption(int column, const QString& caption) {
    if (column < 0 || column >= columnCount()) return false;
    captions_[static_cast<std::size_t>(column)] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

void GridModel::setCurrentRow(int row) {
    if (row == currentRow_) return;
    const int previous = currentRow_;
    // The new row is stored before the signals, because the view answers them by calling
    // headerData, which compares with currentRow_. Both rows are announced: one loses the pointer,
    // the other gains it.
    currentRow_ = row;
    if (previous >= 0 && previous < rowCount()) emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

// ---- GridColumns

int GridColumns::Count() const { return grid_.model_->columnCount(); }

bool GridColumns::Add(int index) {
    if (!grid_.model_->insertColumnAt(index)) return false;
    // A new column starts hidden and shows only after setVisible. It can be hidden only once the
    // model has it, hence the order.
    grid_.view_->setColumnHidden(index, true);
    return true;
}

bool GridColumns::Remove(int index) { return grid_.model_->removeColumnAt(index); }

std::optional<std::u16string> GridColumns::Caption(int index) const {
    const auto caption = grid_.model_->caption(index);
    if (!caption) return std::nullopt;
    return caption->toStdU16String();
}

bool GridColumns::setCaption(int index, std::u16string_view caption) {
    // QChar and char16_t are both one 16-bit unit, so the text is taken over as it is. This
    // QString constructor copies it, so the caller's view need not outlive the call.
    return grid_.model_->setCaption(
        index, QString(reinterpret_cast<const QChar*>(caption.data()), static_cast<qsizetype>(caption.size())));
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

    caption_ = new QLabel(QStringLiteral("Report dei vari collegamenti"), this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Raised);
    caption_->setBackgroundRole(QPalette::Button);
    caption_->setAutoFillBackground(true);

    model_ = new GridModel(this);
    auto* view = new GridView(this);
    view_ = view;
    // The headers go in before the model and the settings below, which would otherwise be made on
    // the headers being replaced.
    view_->setHorizontalHeader(new FixedHeader(Qt::Horizontal, view_));
    view_->setVerticalHeader(new FixedHeader(Qt::Vertical, view_));
    view_->setFont(font);
    view_->setModel(model_);
    view_->setItemDelegate(new CellDelegate(view_));
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next widget instead of stepping through the cells.
    view_->setTabKeyNavigation(false);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideNone);  // clips: the padded texts of the log show no ellipsis
    view_->setShowGrid(true);
    view_->setGridStyle(Qt::SolidLine);
    view_->setStyleSheet(QStringLiteral("QTableView { gridline-color: #d3d3d3; }"));
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view_->setPalette(palette);
    view_->setFrameShape(QFrame::StyledPanel);
    view_->setFrameShadow(QFrame::Sunken);

    const int rowHeight = QFontMetrics(font).height() + 4;
    QHeaderView* rows = view_->verticalHeader();
    // Rows are never measured; the user may drag a row's height.
    rows->setSectionResizeMode(QHeaderView::Interactive);
    // Lets the user drag a row down to one pixel; otherwise the style and font would set the least
    // height.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowHeight);
    rows->setDefaultAlignment(Qt::AlignCenter);
    // As wide as a row is high, so the pointer sits in a square. Fixing the width also lets
    // FixedHeader give its hint without measuring.
    rows->setFixedWidth(rowHeight);
    rows->setHighlightSections(false);

    QHeaderView* headers = view_->horizontalHeader();
    headers->setFont(font);
    headers->setSectionResizeMode(QHeaderView::Interactive);
    headers->setStretchLastSection(false);
    headers->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headers->setTextElideMode(Qt::ElideRight);
    headers->setHighlightSections(false);
    headers->setFixedHeight(QFontMetrics(font).height() + 6);  // one line

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    // Focus given to the grid goes to the table, so the arrow keys work at once.
    setFocusProxy(view_);

    // The selection model exists only since setModel; setting another model or selection model
    // later would leave this connection on the old one.
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, model_,
            [this](const QModelIndex& current) { model_->setCurrentRow(current.isValid() ? current.row() : -1); });
    connect(model_, &GridModel::firstPageRead, this, &DataGrid::sizeColumnsFromFirstPage);

    // Two design-time columns with empty captions.
    for (int k = 0; k < 2; ++k) model_->insertColumnAt(k);

    if (parent != nullptr) {
        // The grid is not in a layout of its parent, so it watches the parent's resize events to
        // keep its width.
        parent->installEventFilter(this);
        dockToParent();
    }
}

DataGrid::~DataGrid() = default;

void DataGrid::setUnboundReadData(ReadHandler handler) { model_->setReadHandler(std::move(handler)); }

void DataGrid::clearSelection() { view_->clearSelection(); }

void DataGrid::Refresh() { model_->refresh(); }

float DataGrid::Top() const { return static_cast<float>(y() * twipsPerPixel); }

float DataGrid::Height() const { return static_cast<float>(height() * twipsPerPixel); }

bool DataGrid::setHeight(float twips) {
    // Written as a negated comparison so that NaN is refused too. The upper bound keeps the
    // rounded pixel count within an int.
    if (!(twips >= 0.0f) || twips > 1.0e7f) return false;
    resize(width(), static_cast<int>(std::lround(twips / static_cast<float>(twipsPerPixel))));
    return true;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // The parent already has its new size when the resize event arrives. The event is passed on,
    // so the parent still handles it itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize) dockToParent();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::dockToParent() {
    // Only the width follows the parent; the height stays as setHeight left it.
    if (QWidget* p = parentWidget()) setGeometry(0, 0, p->width(), height());
}

// Widths fit the captions and the first page only, so a long table is never
// measured row by row. Trailing blanks of the fixed-length texts do not count.
// The cells' texts are those data() gives, with the locale's formats worked out
// once; a text is measured once, and again only when the font changes. The
// same page as the last one gets the same widths without a look at its texts.
void DataGrid::sizeColumnsFromFirstPage() {
    constexpr int padding = 10;
    constexpr int narrowest = 40;
    constexpr int widest = 320;
    const int rows = std::min(model_->rowCount(), GridModel::firstPage);
    const int columns = model_->columnCount();

    // Font metrics made from a font alone measure at the primary screen's resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInch() : 0;
    // Gathers what the widths depend on: fonts, resolution, locale, captions and values. The last
    // member, the widths, stays empty until they are worked out below.
    SizedPage page{view_->font(), view_->horizontalHeader()->font(), dpi, QLocale(), {}, {}, {}};
    for (int c = 0; c < columns; ++c) page.columnCaptions.push_back(model_->caption(c));
    page.values.reserve(static_cast<std::size_t>(rows * columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) page.values.push_back(model_->value(r, c));
    if (page == sized_) {
        // The widths are set again even for an unchanged page, so a column the user dragged
        // returns to its fitted width.
        for (int c = 0; c < columns; ++c)
            view_->horizontalHeader()->resizeSection(c, sized_.widths[static_cast<std::size_t>(c)]);
        return;
    }

    const QFontMetrics cells(page.cells);
    const QFontMetrics captions(page.captions);
    const CellFormats formats{page.locale};
    // The store is keyed by text alone, so another font or resolution makes its widths wrong and
    // empties it. It is also emptied above four first pages' worth of cells: with 5 columns, more
    // than 20 * firstPage texts.
    if (advances_.size() > 4 * GridModel::firstPage * columns || page.cells != advancesFont_ || dpi != advancesDpi_) {
        advances_.clear();
        advancesFont_ = page.cells;
        advancesDpi_ = dpi;
    }
    for (int c = 0; c < columns; ++c) {
        int width = captions.horizontalAdvance(page.columnCaptions[static_cast<std::size_t>(c)].value_or(QString()));
        for (int r = 0; r < rows; ++r)
            width = std::max(width, cellAdvance(cells, trimmedRight(cellText(model_->value(r, c), formats))));
        // A text 12 pixels wide gives 22 and is raised to 40, one of 100 gives 110, and one of 400
        // gives 410 and is cut to 320.
        page.widths.push_back(std::clamp(width + padding, narrowest, widest));
        // A hidden column gets its width too; the header keeps it for when the column is shown.
        view_->horizontalHeader()->resizeSection(c, page.widths.back());
    }
    sized_ = std::move(page);
}

// The metrics must be those of the font the store was filled with, as a known text is answered
// without looking at them.
int DataGrid::cellAdvance(const QFontMetrics& metrics, const QString& text) {
    const auto known = advances_.constFind(text);
    if (known != advances_.constEnd()) return *known;
    const int advance = metrics.horizontalAdvance(text);
    advances_.insert(text, advance);
    return advance;
}

}  // namespace callog::ui
