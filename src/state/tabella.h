#pragma once
// The in-memory table of the entries of the selected period, addressed
// (column, row), both counted from 0.

#include <cstddef>
#include <vector>

#include "state/value.h"

namespace callog {

class Tabella {
public:
    static constexpr int lastColumn = 5;
    static constexpr int columnCount = lastColumn + 1;

    // Replaces the table with one of columns 0..5 and rows 0..lastRow, every
    // cell empty. A negative lastRow leaves a table with no rows.
    void allocate(int lastRow);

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
    int rows_ = 0;
    bool allocated_ = false;
};

}  // namespace callog
