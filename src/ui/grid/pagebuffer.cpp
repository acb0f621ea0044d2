// The page buffer of one read event: rows, bookmarks, columns.

#include "ui/grid/pagebuffer.h"

#include <algorithm>
#include <utility>

namespace callog::ui {

// Stores one page row by row in a flat array, its size fixed here. The count starts at the rows
// wanted, so a handler that fills the page need not set it.
PageBuffer::PageBuffer(int wanted, int columns)
    : count_(wanted),
      bookmarks_(static_cast<std::size_t>(wanted)),
      values_(static_cast<std::size_t>(wanted) * static_cast<std::size_t>(columns)),
      wanted_(wanted),
      columns_(columns) {}

void PageBuffer::setValue(int row, int column, callog::Value value) {
    if (row < 0 || row >= wanted_ || column < 0 || column >= columns_) return;
    values_[index(row, column)] = std::move(value);
}

void PageBuffer::setBookmark(int row, std::u16string bookmark) {
    if (row < 0 || row >= wanted_) return;
    bookmarks_[static_cast<std::size_t>(row)] = std::move(bookmark);
}

// For a 50-row page, a count of 80 gives 50 and -1 gives 0.
int PageBuffer::delivered() const { return std::clamp(count_, 0, wanted_); }

}  // namespace callog::ui
