#pragma once
// What the grid's unbound read event hands its handler: the buffer of one page
// of rows, each with its bookmark, and the handler's signature.

#include <functional>
#include <optional>
#include <string>

#include "logfile/value.h"

namespace callog::ui {

// The rows one read event delivers. RowCount reads as the number of rows the
// grid wants until the provider sets it to the number it delivered.
class RowBuffer {
public:
    virtual ~RowBuffer() = default;
    virtual int RowCount() const = 0;
    virtual void setRowCount(int count) = 0;
    // A value for a row or column the buffer does not have is dropped.
    virtual void setValue(int row, int column, callog::Value value) = 0;
    virtual void setBookmark(int row, std::u16string bookmark) = 0;
};

// The unbound read event: the buffer, the bookmark to start from (nullopt for
// Null) and whether to read the rows before it rather than after it.
using ReadHandler =
    std::function<void(RowBuffer& bufferriga, const std::optional<std::u16string>& StartLocation, bool ReadPriorRows)>;

// How many rows the provider offers: what a forward read from Null would
// deliver to its end. The grid asks it on every refresh.
using RowCounter = std::function<int()>;

}  // namespace callog::ui
