#pragma once
// The viewer's handler of the grid's unbound read event: copies rows of
// `tabella` into the grid's row buffer.

#include <optional>
#include <string>

#include "ui/grid/rowbuffer.h"

namespace callog::ui {

// Reads forward (ReadPriorRows false) from the row after StartLocation, or from
// row 0 when it is Null; backward from the row before it, or from the last row
// (numrighe - 1) when it is Null. Delivers at most the buffer's RowCount rows,
// each with all columns of `tabella` and its row index as decimal bookmark, and
// sets RowCount to the number delivered. Only reads the shared state. A
// bookmark that is not a 32-bit integer delivers no rows. Through a filter or a
// sort (report/shownrows.h) the rows are those shown, in their order, and a
// bookmark is the position among them.
void dbtab_UnboundReadData(RowBuffer& bufferriga, const std::optional<std::u16string>& StartLocation,
                           bool ReadPriorRows);

// The number of rows dbtab_UnboundReadData offers: numrighe, or the rows shown
// through a filter or a sort.
int providedRows();

}  // namespace callog::ui
