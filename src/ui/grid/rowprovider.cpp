// `dbtab_UnboundReadData`: rows of `tabella` for the grid, forwards and backwards from a bookmark.

#include "ui/grid/rowprovider.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "platform/numbers.h"
#include "report/shownrows.h"
#include "state/shared.h"

namespace callog::ui {
namespace {

// A bookmark handed back: decimal text of a 32-bit integer, nothing else.
std::optional<std::int32_t> bookmarkRow(const std::u16string& bookmark) {
    std::string ascii;
    ascii.reserve(bookmark.size());
    for (const char16_t c : bookmark) {
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    std::int32_t row = 0;
    const char* end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, row);
    if (ec != std::errc() || ptr != end || ascii.empty()) return std::nullopt;
    return row;
}

}  // namespace

void dbtab_UnboundReadData(RowBuffer& bufferriga, const std::optional<std::u16string>& StartLocation,
                           bool ReadPriorRows) {
    const std::int64_t step = ReadPriorRows ? -1 : 1;

    std::int64_t r = 0;  // wide enough that a bookmark at the 32-bit limit plus step cannot overflow
    if (!StartLocation) {
        r = ReadPriorRows ? std::int64_t{providedRows()} - 1 : 0;
    } else if (const auto row = bookmarkRow(*StartLocation)) {
        r = *row + step;
    } else {
        bufferriga.setRowCount(0);
        return;
    }

    const int wanted = bufferriga.RowCount();

    // Without a filter or a sort, a position is the table's row. numrighe never
    // exceeds the rows the table has; the second bound keeps an inconsistent
    // pair from reading outside it.
    report::ShownRows& shown = report::shownView();
    const bool plain = shown.plain();
    const std::int64_t rows = plain ? std::min<std::int64_t>(numrighe, tabella.rowCount()) : shown.count();
    int i = 0;
    while (i < wanted && r >= 0 && r < rows) {
        const int position = static_cast<int>(r);
        const int row = plain ? position : shown.row(position);
        for (int j = 0; j <= Tabella::lastColumn; ++j) bufferriga.setValue(i, j, tabella.at(j, row));
        bufferriga.setBookmark(i, platform::formatInteger(position));
        r += step;
        ++i;
    }
    bufferriga.setRowCount(i);
}

int providedRows() {
    report::ShownRows& shown = report::shownView();
    return shown.plain() ? std::max(numrighe, 0) : shown.count();
}

}  // namespace callog::ui
