#include "state/tabella.h"

#include <algorithm>
#include <utility>

namespace callog {

void Tabella::allocate(int lastRow) {
    if (++generation_ == 0) {  // wrapped round: no row may look cleared in this allocate
        std::fill(rowGeneration_.begin(), rowGeneration_.end(), 0);
        generation_ = 1;
    }
    rows_ = lastRow < 0 ? 0 : lastRow + 1;
    const auto rows = static_cast<std::size_t>(rows_);
    if (cells_.capacity() / 2 > rows * columnCount) {
        // Much smaller: give the rest back.
        std::vector<cella>(rows * columnCount).swap(cells_);
        std::vector<std::uint32_t>(rows, 0).swap(rowGeneration_);
    } else {
        // Rows past the new end go now; the others are cleared as they are reached.
        cells_.resize(rows * columnCount);
        rowGeneration_.resize(rows, 0);
    }
    allocated_ = true;
}

void Tabella::claimRow(std::size_t row) {
    if (rowGeneration_[row] == generation_) return;
    cella* cells = &cells_[row * columnCount];
    for (std::size_t c = 0; c < columnCount; ++c) {
        if (auto* text = std::get_if<std::u16string>(&cells[c])) kept_[c] = std::move(*text);
        cells[c].emplace<Empty>();
    }
    rowGeneration_[row] = generation_;
}

bool Tabella::store(int column, int row, cella value) {
    if (!contains(column, row)) return false;
    const auto r = static_cast<std::size_t>(row);
    claimRow(r);
    cells_[r * columnCount + static_cast<std::size_t>(column)] = std::move(value);
    return true;
}

bool Tabella::storeText(int column, int row, std::u16string& text) {
    if (!contains(column, row)) return false;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    claimRow(r);
    cells_[r * columnCount + c] = std::move(text);
    text = std::move(kept_[c]);
    kept_[c] = std::u16string();
    return true;
}

void Tabella::releaseSpare() {
    for (std::size_t r = 0; r < rowGeneration_.size(); ++r) {
        if (rowGeneration_[r] == generation_) continue;
        for (std::size_t c = 0; c < columnCount; ++c) cells_[r * columnCount + c].emplace<Empty>();
        rowGeneration_[r] = generation_;
    }
    kept_.fill(std::u16string());
}

}  // namespace callog
