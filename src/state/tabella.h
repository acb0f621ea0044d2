#pragma once
// The in-memory table of the entries of the selected period, addressed
// (column, row), both counted from 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/value.h"

namespace callog {

class Tabella {
public:
    static constexpr int lastColumn = 5;
    static constexpr int columnCount = lastColumn + 1;

    // Replaces the table with one of columns 0..5 and rows 0..lastRow, every
    // cell empty. A negative lastRow leaves a table with no rows.
    //
    // The rows of the table it replaces are not cleared all at once: a row
    // reads as empty from here on, is cleared when it is first written (its
    // texts' storage is kept for storeText into that row), and releaseSpare
    // clears the rows that no store reached.
    void allocate(int lastRow);

    // Stores `text` by moving it into the cell, and leaves in `text` the
    // storage of the text that cell held before the last allocate (an empty
    // string where it held none), ready to be decoded into again. False, and
    // nothing stored or changed, outside the table.
    bool storeText(int column, int row, std::u16string& text);

    // Frees what the replaced table still holds: the rows no store reached
    // since the last allocate, and the kept storage storeText has not taken.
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
        const auto r = static_cast<std::size_t>(row);
        if (rowGeneration_[r] != generation_) return emptyCell;
        return cells_[r * columnCount + static_cast<std::size_t>(column)];
    }

private:
    inline static const cella emptyCell{};

    // Clears a row left from before the last allocate, keeping its texts in
    // `kept_` for storeText.
    void claimRow(std::size_t row);

    std::vector<cella> cells_;                  // row by row
    std::vector<std::uint32_t> rowGeneration_;  // the allocate a row was last cleared in
    std::uint32_t generation_ = 0;              // how many allocates there were
    std::array<std::u16string, columnCount> kept_;  // the texts of the row claimed last
    int rows_ = 0;
    bool allocated_ = false;
};

}  // namespace callog
