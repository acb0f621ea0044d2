#pragma once
// The buffer the grid's model hands to one read event: room for the rows it
// wants, each with its bookmark and a value per column.

#include <cstddef>
#include <string>
#include <vector>

#include "logfile/value.h"
#include "ui/grid/rowbuffer.h"

namespace callog::ui {

class PageBuffer final : public RowBuffer {
public:
    PageBuffer(int wanted, int columns);

    int RowCount() const override { return count_; }
    void setRowCount(int count) override { count_ = count; }
    void setValue(int row, int column, callog::Value value) override;
    void setBookmark(int row, std::u16string bookmark) override;

    // Rows delivered: RowCount as set, within what was wanted.
    int delivered() const;
    // Move a delivered row's bookmark or value out; row < delivered(), column < the page's columns.
    std::u16string takeBookmark(int row) { return std::move(bookmarks_[static_cast<std::size_t>(row)]); }
    callog::Value takeValue(int row, int column) { return std::move(values_[index(row, column)]); }

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }

    int count_;
    std::vector<std::u16string> bookmarks_;
    std::vector<callog::Value> values_;
    int wanted_;
    int columns_;
};

}  // namespace callog::ui
