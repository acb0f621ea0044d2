// The grid's model: pages of rows read through the unbound read event, by bookmark.

#include "ui/grid/gridmodel.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include <QLocale>

#include "localetext/celltext.h"
#include "ui/grid/pagebuffer.h"

namespace callog::ui {
namespace {

// Serves a table view from rows fetched on demand: refresh resets the state and reads the first
// page, and data calls readRows for a position not yet held. readRows finds the gap around the
// wanted rows and picks a side to read from; walk brings a bookmark next to them when they lie far
// in, and read runs the handler and passes its rows to hold, which merges them into runs_. Runs
// neither overlap nor touch, while reading_ and generation_ cover handlers that call back into the
// model.
const callog::Value emptyValue{};

// Rows between the rows wanted and the bookmark read from that are read and
// kept with them; more are walked over.
constexpr int fewRows = 4 * GridModel::firstPage;

int sizeOf(const auto& run) { return static_cast<int>(run.size()); }

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setReadHandler(ReadHandler handler) { read_ = std::move(handler); }

void GridModel::setRowCounter(RowCounter counter) { counter_ = std::move(counter); }

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : total_; }

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

// Steps back from the first run starting after `row` to the one that could contain it. With runs
// 0..49 and 650..699, row 60 lands on the first run at offset 60, past its 50 rows, so it is not
// held.
const GridModel::Row* GridModel::heldRow(int row) const {
    auto it = runs_.upper_bound(row);
    if (it == runs_.begin()) return nullptr;
    --it;
    const int offset = row - it->first;
    return offset < sizeOf(it->second) ? &it->second[static_cast<std::size_t>(offset)] : nullptr;
}

bool GridModel::isHeld(int row) const { return heldRow(row) != nullptr; }

// The reference points into the held row, or to emptyValue, so use it before anything changes the
// rows or columns.
const callog::Value& GridModel::value(int row, int column) const {
    const Row* held = heldRow(row);
    if (held == nullptr || column < 0 || static_cast<std::size_t>(column) >= held->values.size()) return emptyValue;
    return held->values[static_cast<std::size_t>(column)];
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // Reading fills the held rows only: what the model offers stays the same.
    // Not while a refresh is under way, which reads the first page itself.
    if (!resetting_ && !isHeld(index.row()))
        const_cast<GridModel*>(this)->readRows(index.row(), index.row() + firstPage - 1);
    return localetext::cellText(value(index.row(), index.column()), QLocale());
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

void GridModel::refresh() {
    // endResetModel can make a view ask for cells at once; the flag stops data from starting a
    // read before the one below.
    resetting_ = true;
    beginResetModel();
    runs_.clear();
    held_ = 0;
    ++generation_;
    // Without both a handler and a counter the grid offers no rows; a negative count is taken as
    // zero.
    total_ = read_ && counter_ ? std::max(counter_(), 0) : 0;
    currentRow_ = -1;
    endResetModel();
    resetting_ = false;
    readRows(0, firstPage - 1);
    emit firstPageRead();
}

// A call made while a read is under way returns at once, so a handler that touches the model
// cannot start a nested read. The loop takes one gap at a time and stops if a refresh has replaced
// the rows.
void GridModel::readRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, total_ - 1);
    if (reading_ || first > last) return;
    reading_ = true;
    const unsigned generation = generation_;
    int r = first;
    while (r <= last && generation == generation_) {
        // Past the run that holds r, if one does.
        const auto next = runs_.upper_bound(r);
        int gapStart = 0;
        if (next != runs_.begin()) {
            const auto before = std::prev(next);
            gapStart = before->first + sizeOf(before->second);
            if (r < gapStart) {
                r = gapStart;
                continue;
            }
        }
        const int gapEnd = next == runs_.end() ? total_ - 1 : next->first - 1;

        // The rows wanted, r..b, lie in the gap gapStart..gapEnd: read them from
        // the nearer side of the gap, a page at least; rows between that side
        // and them are read with them when they are few, walked over otherwise.
        int a = r;
        int b = std::min(last, gapEnd);
        // Example with 1000 rows, 0..49 held: for 600..649 the front of the gap is 550 rows away
        // and its end 350, so the read goes backward. As 350 exceeds fewRows (200), walk first
        // fetches row 650 from the end, then 600..649 are read before it.
        if (a - gapStart <= gapEnd - b) {
            if (a - gapStart <= fewRows) a = gapStart;
            b = std::min(gapEnd, std::max(b, a + firstPage - 1));
            const int wanted = b - a + 1;
            int got = 0;
            if (walk(gapStart - 1, a - 1, false)) {
                while (got < wanted) {
                    const int count = std::min(largestPage, wanted - got);
                    const int delivered = read(a - 1 + got, false, count, true);
                    got += delivered;
                    if (delivered < count) break;
                }
            }
            // Short delivery still fills the range, with rows that have no bookmark; otherwise
            // data would ask the provider again each time such a cell is shown. If 30 of 50 rows
            // came, the last 20 are marked.
            if (got < wanted && generation == generation_) holdMissing(a + got, b);
        } else {
            if (gapEnd - b <= fewRows) b = gapEnd;
            a = std::max(gapStart, std::min(a, b - firstPage + 1));
            const int wanted = b - a + 1;
            int got = 0;
            if (walk(gapEnd + 1, b + 1, true)) {
                while (got < wanted) {
                    const int count = std::min(largestPage, wanted - got);
                    const int delivered = read(b + 1 - got, true, count, true);
                    got += delivered;
                    if (delivered < count) break;
                }
            }
            // Backward reads fill from b downward, so the undelivered rows are the ones at the
            // front.
            if (got < wanted && generation == generation_) holdMissing(a, b - got);
        }
        r = b + 1;
    }
    reading_ = false;
}

// From anchor 49 to target 9999 the steps land on 4145, 8241 and 9999, and each keeps one row. An
// anchor already at the target needs no read.
bool GridModel::walk(int anchor, int target, bool backward) {
    const unsigned generation = generation_;
    while (anchor != target) {
        const int count = std::min(largestPage, std::abs(target - anchor));
        if (read(anchor, backward, count, false) < count || generation != generation_) return false;
        anchor += backward ? -count : count;
    }
    return true;
}

// The outer optional tells whether a read can start here at all, the inner one whether it starts
// from a bookmark or from Null. A row kept by holdMissing therefore blocks reading on from it.
std::optional<std::optional<std::u16string>> GridModel::startAt(int anchor) const {
    if (anchor < 0 || anchor >= total_) return std::optional<std::u16string>();
    const Row* row = heldRow(anchor);
    if (row == nullptr || !row->bookmark) return std::nullopt;
    return row->bookmark;
}

int GridModel::read(int anchor, bool backward, int count, bool keepAll) {
    const auto start = startAt(anchor);
    if (!read_ || !start) return 0;
    const int columns = columnCount();
    PageBuffer buffer(count, columns);
    const unsigned generation = generation_;
    read_(buffer, *start, backward);
    // A refresh while the handler ran has dropped what this read belongs to.
    if (generation != generation_) return 0;

    const int delivered = buffer.delivered();
    if (delivered == 0) return 0;
    // The handler may have changed the columns while it ran.
    const std::size_t now = captions_.size();
    std::vector<Row> rows;
    // Rows arrive nearest first in either direction, so the last one delivered is the farthest
    // from the anchor.
    const int from = keepAll ? 0 : delivered - 1;
    rows.reserve(static_cast<std::size_t>(delivered - from));
    for (int i = from; i < delivered; ++i) {
        Row row;
        row.bookmark = buffer.takeBookmark(i);
        row.values.resize(now);
        for (int j = 0; j < std::min(columns, static_cast<int>(now)); ++j)
            row.values[static_cast<std::size_t>(j)] = buffer.takeValue(i, j);
        rows.push_back(std::move(row));
    }
    // A backward read delivers the nearest row first.
    if (backward) std::reverse(rows.begin(), rows.end());
    // With anchor 50, 30 rows read backward occupy 20..49 and start at 20; when just the farthest
    // is kept, it is row 20 too. Forward from 49, the farthest of 250 rows goes to 299.
    hold(backward ? anchor - delivered : anchor + 1 + from, std::move(rows));
    return delivered;
}

// Expects positions that are not held yet, as held_ grows by the full count and nothing is
// overwritten. Callers stay inside one gap, which ensures this.
void GridModel::hold(int first, std::vector<Row> rows) {
    if (rows.empty()) return;
    const int last = first + static_cast<int>(rows.size()) - 1;
    held_ += static_cast<int>(rows.size());
    auto after = runs_.find(last + 1);
    auto before = runs_.lower_bound(first);
    // The run ahead is joined if it ends exactly at `first`: a run of 50 rows from 0 takes rows
    // starting at 50, but not at 60. From here on, runs_.end() in `before` means there is no such
    // neighbour.
    if (before != runs_.begin()) {
        before = std::prev(before);
        if (before->first + sizeOf(before->second) != first) before = runs_.end();
    } else {
        before = runs_.end();
    }

    if (before != runs_.end()) {
        std::move(rows.begin(), rows.end(), std::back_inserter(before->second));
        if (after != runs_.end()) {
            std::move(after->second.begin(), after->second.end(), std::back_inserter(before->second));
            runs_.erase(after);
        }
        return;
    }
    if (after != runs_.end()) {
        // The run after grows at its front and is now found at `first`.
        auto node = runs_.extract(after);
        // Pushing to the front reverses the order, so the rows go in last to first.
        std::move(rows.rbegin(), rows.rend(), std::front_inserter(node.mapped()));
        node.key() = first;
        runs_.insert(std::move(node));
        return;
    }
    runs_.emplace(first, std::deque<Row>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

void GridModel::holdMissing(int first, int last) {
    if (first > last) return;
    std::vector<Row> rows(static_cast<std::size_t>(last - first + 1));
    for (Row& row : rows) row.values.resize(captions_.size());
    hold(first, std::move(rows));
}

bool GridModel::insertColumnAt(int index) {
    if (index < 0 || index > columnCount()) return false;
    beginInsertColumns(QModelIndex(), index, index);
    captions_.insert(captions_.begin() + index, QString());
    // Held rows get the column too, keeping each row's values aligned with captions_; rows read
    // later are sized to the captions by read.
    for (auto& [first, run] : runs_)
        for (Row& row : run) row.values.emplace(row.values.begin() + index);
    endInsertColumns();
    return true;
}

bool GridModel::removeColumnAt(int index) {
    if (index < 0 || index >= columnCount()) return false;
    beginRemoveColumns(QModelIndex(), index, index);
    captions_.erase(captions_.begin() + index);
    for (auto& [first, run] : runs_)
        for (Row& row : run) row.values.erase(row.values.begin() + index);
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
    // currentRow_ is already updated, so headerData clears the old marker and draws the new one
    // when the view asks again. Positions outside the rows are stored but not signalled.
    if (previous >= 0 && previous < rowCount()) emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
}

}  // namespace callog::ui
