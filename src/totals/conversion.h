#pragma once
// convertinumero for a caller that converts many texts in a row.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logfile/format.h"
#include "platform/services.h"
#include "totals/plaincostfield.h"

namespace callog::detail {

// convertinumero, taking the user's number format from `format`: it is read
// from the services when `format` holds none, and dropped again whenever the
// conversion shows its message, since the user may change the settings while
// the message is open. With an empty `format` this is convertinumero itself.
double convertinumero(std::u16string& text, std::optional<platform::NumberFormat>& format);

// 10^-n as std::pow gives it, worked out once for the lengths a cost can have.
double negativePowerOfTen(std::size_t n);

// The value convertinumero gives, without a message and with `codiceerrore`
// cleared, for text bytes that are 1 to 15 digits, optionally followed by
// one point or comma and up to 15 more digits; nothing for any other bytes
// (those take convertinumero itself). Worked out without decoding the text
// or reading the number format, which such a text does not depend on.
std::optional<double> plainCost(std::span<const std::byte> text);

// plainCostValue (plaincostfield.h) as an optional. Inline, so that the
// optional is made in the caller's registers: one returned from another unit
// comes back through memory, its flag stored as a byte and read again as part
// of a word, which the processor cannot forward from the store (a stall for
// every cost).
inline std::optional<double> plainCostField(std::span<const std::byte, costoLength> field) {
    double value = 0;
    if (!plainCostValue(field, value)) return std::nullopt;
    return value;
}

// The value convertinumero gives for `text`, worked out the same way, or
// nothing where it would show its message. Shows nothing and leaves
// `codiceerrore` as it was.
std::optional<double> convertQuietly(std::u16string_view text, const platform::NumberFormat& format);

}  // namespace callog::detail
