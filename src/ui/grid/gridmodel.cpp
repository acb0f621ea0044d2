// The grid's model: pages of rows read through the unbound read event, by bookmark.

#include "ui/grid/gridmodel.h"

#include <algorithm>
#include <utility>

#include <QLocale>

#include "ui/grid/celltext.h"
#include "ui/grid/pagebuffer.h"

namespace callog::ui {
namespace {

const callog::Value emptyValue{};

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setReadHandler(ReadHandler handler) {
    read_ = std::move(handler);
    if (rows_.empty()) atEnd_ = false;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

const callog::Value& GridModel::value(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return emptyValue;
    const auto& values = rows_[static_cast<std::size_t>(row)].values;
    if (static_cast<std::size_t>(column) >= values.size()) return emptyValue;
    return values[static_cast<std::size_t>(column)];
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return cellText(value(index.row(), index.column()), QLocale());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount()) return {};
        return captions_[static_cast<std::size_t>(section)];
    }
    return section == currentRow_ ? QStringLiteral("\u25B6") : QString();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !atEnd_; }

void GridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || atEnd_ || reading_) return;
    readPage();
}

void GridModel::readPage() {
    const bool first = rows_.empty();
    if (!read_) {
        atEnd_ = true;
        if (first) emit firstPageRead();
        return;
    }
    const int wanted = nextPage_;
    const int columns = columnCount();
    PageBuffer buffer(wanted, columns);
    std::optional<std::u16string> start;
    if (!first) start = rows_.back().bookmark;

    reading_ = true;
    read_(buffer, start, false);
    reading_ = false;

    const int delivered = buffer.delivered();
    if (delivered < wanted) atEnd_ = true;
    nextPage_ = std::min(nextPage_ * 2, largestPage);

    if (delivered > 0) {
        // The handler may have changed the columns while it ran.
        const std::size_t now = captions_.size();
        const int from = rowCount();
        beginInsertRows(QModelIndex(), from, from + delivered - 1);
        rows_.reserve(rows_.size() + static_cast<std::size_t>(delivered));
        for (int i = 0; i < delivered; ++i) {
            Row row;
            row.bookmark = buffer.takeBookmark(i);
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
    currentRow_ = -1;
    endResetModel();
    fetchMore(QModelIndex());
}

bool GridModel::insertColumnAt(int index) {
    if (index < 0 || index > columnCount()) return false;
    beginInsertColumns(QModelIndex(), index, index);
    captions_.insert(captions_.begin() + index, QString());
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
    currentRow_ = row;
    if (previous >= 0 && previous < rowCount()) emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

}  // namespace callog::ui
