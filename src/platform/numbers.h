#pragma once
// Text <-> number conversions in the user's number format, independent of the
// C library's global locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace callog::platform {

// The general conversion of a text to a 64-bit float: blanks around the number,
// an optional sign, digits with optional group separators, an optional decimal
// separator with digits, an optional exponent. Fails (nullopt) for an empty or
// non-numeric text and for a value outside the range of a double.
std::optional<double> parseNumber(std::u16string_view text, NumberFormat format);

// A text of at most this many decimal digits is an integer below 10^15, which a
// double holds exactly: the double of its value is what the general conversion gives.
inline constexpr std::size_t maxExactDigits = 15;

struct LeadingDigits {
    std::size_t count = 0;    // how many digits, counted up to maxExactDigits + 1
    std::uint64_t value = 0;  // their value
};

// The decimal digits at the front of the `size` units at `text` (char, char16_t
// or std::byte): the fast path of every conversion of plain digits.
template <typename Unit>
constexpr LeadingDigits leadingDigits(const Unit* text, std::size_t size) {
    LeadingDigits digits;
    while (digits.count < size && digits.count <= maxExactDigits) {
        const auto c = static_cast<unsigned>(text[digits.count]);
        if (c < '0' || c > '9') break;
        digits.value = digits.value * 10 + (c - '0');
        ++digits.count;
    }
    return digits;
}

// Rounds to the nearest integer, a half to the even one, and fails outside
// -32768..32767 (or for NaN).
std::optional<std::int16_t> roundToInt16(double value);

// The general text form of a double: at most 15 significant digits, the given
// decimal separator, no grouping, no trailing zeros; an exponent when needed.
std::u16string formatGeneral(double value, NumberFormat format);

std::u16string formatInteger(long long value);

}  // namespace callog::platform
