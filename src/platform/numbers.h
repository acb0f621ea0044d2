#pragma once
// Text <-> number conversions in the user's number format, independent of the
// C library's global locale.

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

// Rounds to the nearest integer, a half to the even one, and fails outside
// -32768..32767 (or for NaN).
std::optional<std::int16_t> roundToInt16(double value);

// The general text form of a double: at most 15 significant digits, the given
// decimal separator, no grouping, no trailing zeros; an exponent when needed.
std::u16string formatGeneral(double value, NumberFormat format);

std::u16string formatInteger(long long value);

}  // namespace callog::platform
