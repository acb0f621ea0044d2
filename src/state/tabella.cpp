#include "state/tabella.h"

#include <utility>

namespace callog {

void Tabella::allocate(int lastRow) {
    rows_ = lastRow < 0 ? 0 : lastRow + 1;
    std::vector<cella> fresh(static_cast<std::size_t>(rows_) * columnCount);
    cells_.swap(fresh);
    allocated_ = true;
}

bool Tabella::store(int column, int row, cella value) {
    if (!contains(column, row)) return false;
    cells_[static_cast<std::size_t>(row) * columnCount + static_cast<std::size_t>(column)] = std::move(value);
    return true;
}

}  // namespace callog
