#pragma once
// convertinumero for a caller that converts many texts in a row, and the one
// reader of cost texts without its message.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logfile/format.h"
#include "platform/services.h"
#include "platform/trim.h"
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

// The value of the Windows-1252 bytes of a cost, a whole field or a text, as
// the cost total reads it, where it is plain: a field of the usual shape
// through the total's own shortcut, any other bytes without the spaces at
// their ends (convertinumero trims U+0020 only: NULs stay, so that a cost
// padded with NULs is never plain and does not convert). Nothing for any
// other bytes. Reads nothing shared, so that threads can read costs side by
// side.
inline std::optional<double> plainCostBytes(std::span<const std::byte> bytes) {
    // A field of the log's length is plain exactly where plainCostField says so.
    if (bytes.size() == costoLength) return plainCostField(bytes.first<costoLength>());
    return plainCost(platform::withoutSpaces(bytes));
}

// The digits after the point or the comma of a plain cost's bytes (0 without
// one), counted back from their end past the spaces there.
int plainCostDecimals(std::span<const std::byte> bytes);

// Reads cost texts as the cost total reads them, without its message and
// with `codiceerrore` left as it was: the CSV and JSON Lines of the entries,
// the summary and the rows shown read every cost through it, so that they
// never disagree. Plain costs are read without decoding; any other is decoded
// into a text kept from one cost to the next and converted with `format`.
class QuietCostReader {
public:
    explicit QuietCostReader(platform::NumberFormat format) : format_(format) {}

    // The value of a cost's bytes (a whole field, or its text without its
    // padding) in `value`; false, and 0 there, where convertinumero would
    // show its message. The form for a writer's loop: no optional goes
    // through memory.
    bool read(std::span<const std::byte> bytes, double& value) {
        if (bytes.size() == costoLength) {
            if (plainCostValue(bytes.first<costoLength>(), value)) return true;
        } else if (const auto plain = plainCost(platform::withoutSpaces(bytes))) {
            value = *plain;
            return true;
        }
        const auto other = converted(bytes);
        value = other.value_or(0);
        return other.has_value();
    }

    // read as an optional.
    std::optional<double> value(std::span<const std::byte> bytes) {
        double v = 0;
        if (!read(bytes, v)) return std::nullopt;
        return v;
    }

    // value, and in `decimals` the digits after the separator of a plain
    // cost, -1 for another: the summary writes its sums to them. `text` is
    // `bytes` or their front without the padding (costoText), which the
    // caller may hold already.
    std::optional<double> value(std::span<const std::byte> bytes, std::span<const std::byte> text, int& decimals) {
        if (const auto plain = plainCostBytes(bytes)) {
            decimals = plainCostDecimals(text);
            return plain;
        }
        decimals = -1;
        return converted(bytes);
    }

    // The value of a decoded cost text (a cell stored over an entry).
    std::optional<double> value(std::u16string_view text) const { return convertQuietly(text, format_); }

private:
    // Decodes `bytes` and converts them.
    std::optional<double> converted(std::span<const std::byte> bytes);

    platform::NumberFormat format_;
    std::u16string text_;
};

}  // namespace callog::detail
