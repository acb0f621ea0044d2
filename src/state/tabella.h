#pragma once
// The in-memory table of the entries of the selected period, addressed
// (column, row), both counted from 0.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "state/value.h"

namespace callog {

class Tabella {
public:
    static constexpr int lastColumn = 5;
    static constexpr int columnCount = lastColumn + 1;

    // Replaces the table with one of columns 0..5 and rows 0..lastRow, every
    // cell empty. A negative lastRow leaves a table with no rows. The storage
    // of the texts the table held is kept for storeText until releaseSpare.
    void allocate(int lastRow);

    // Stores `text` by moving it into the cell, and leaves in `text` the
    // storage of a text that column held before the last allocate (an empty
    // string once none is left), ready to be decoded into again. False, and
    // nothing stored or changed, outside the table.
    bool storeText(int column, int row, std::u16string& text);

    // Frees the storage of earlier texts that storeText has not taken.
    void releaseSpare();

    bool allocated() const { return allocated_; }
    int rowCount() const { return rows_; }
    bool contains(int column, int row) const {
        return column >= 0 && column <= lastColumn && row >= 0 && row < rows_;
    }

    // Stores a cell; false (and nothing stored) outside the table.
    bool store(int column, int row, cella value);

    // The cell at (column, row); the caller keeps within the table.
    const cella& at(int column, int row) const {
        return cells_[static_cast<std::size_t>(row) * columnCount + static_cast<std::size_t>(column)];
    }

private:
    std::vector<cella> cells_;  // row by row
    // Per column, the texts of the previous table, kept for their storage and
    // handed out in their order (so that a load walks memory forward), and the
    // next one to hand out.
    std::array<std::vector<std::u16string>, columnCount> spare_;
    std::array<std::size_t, columnCount> nextSpare_{};
    int rows_ = 0;
    bool allocated_ = false;
};

}  // namespace callog
