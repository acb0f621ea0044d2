#include "state/tabella.h"

#include <utility>

namespace callog {

void Tabella::allocate(int lastRow) {
    // The texts' storage is kept, column by column: a load that follows fills
    // the new table with texts of the same sizes, so that it neither frees nor
    // allocates them. One pass empties the cells and collects the texts.
    releaseSpare();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cella& cell = cells_[i];
        if (auto* text = std::get_if<std::u16string>(&cell)) spare_[i % columnCount].push_back(std::move(*text));
        cell.emplace<Empty>();
    }
    rows_ = lastRow < 0 ? 0 : lastRow + 1;
    const std::size_t count = static_cast<std::size_t>(rows_) * columnCount;
    if (cells_.capacity() / 2 > count) {
        std::vector<cella> fresh(count);  // much smaller: give the rest back
        cells_.swap(fresh);
    } else {
        cells_.resize(count);
    }
    allocated_ = true;
}

bool Tabella::store(int column, int row, cella value) {
    if (!contains(column, row)) return false;
    cells_[static_cast<std::size_t>(row) * columnCount + static_cast<std::size_t>(column)] = std::move(value);
    return true;
}

bool Tabella::storeText(int column, int row, std::u16string& text) {
    if (!contains(column, row)) return false;
    cells_[static_cast<std::size_t>(row) * columnCount + static_cast<std::size_t>(column)] = std::move(text);
    const auto c = static_cast<std::size_t>(column);
    if (nextSpare_[c] < spare_[c].size()) {
        text = std::move(spare_[c][nextSpare_[c]++]);
    } else {
        text = std::u16string();
    }
    return true;
}

void Tabella::releaseSpare() {
    for (auto& spare : spare_) {
        spare.clear();
        spare.shrink_to_fit();
    }
    nextSpare_.fill(0);
}

}  // namespace callog
