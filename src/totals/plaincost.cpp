// The shortcut of the cost total for plain costs: their value without
// decoding the text or reading the number format.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "logfile/format.h"
#include "platform/numbers.h"
#include "totals/conversion.h"

namespace callog::detail {

double negativePowerOfTen(std::size_t n) {
    static const auto powers = [] {
        std::array<double, 64> p{};
        for (std::size_t k = 0; k < p.size(); ++k) p[k] = std::pow(10.0, -static_cast<double>(k));
        return p;
    }();
    return n < powers.size() ? powers[n] : std::pow(10.0, -static_cast<double>(n));
}

namespace {

// The plain number at the front of `text`: 1 to 15 digits, optionally one
// point or comma and up to 15 more digits; `end` is set after it. Nothing
// when the front holds no such number.
std::optional<double> plainNumberAt(std::span<const std::byte> text, std::size_t& end) {
    const platform::LeadingDigits integer = platform::leadingDigits(text.data(), text.size());
    end = integer.count;
    if (integer.count == 0 || integer.count > platform::maxExactDigits) return std::nullopt;
    if (integer.count == text.size()) return static_cast<double>(integer.value);
    const auto separator = std::to_integer<unsigned char>(text[integer.count]);
    if (separator != '.' && separator != ',') return static_cast<double>(integer.value);
    const std::span<const std::byte> rest = text.subspan(integer.count + 1);
    const platform::LeadingDigits fraction = platform::leadingDigits(rest.data(), rest.size());
    end = integer.count + 1 + fraction.count;
    if (fraction.count > platform::maxExactDigits) return std::nullopt;
    // As splitValue does it: an empty fraction is "0", one digit long.
    const std::size_t length = std::max<std::size_t>(fraction.count, 1);
    return static_cast<double>(integer.value) + static_cast<double>(fraction.value) * negativePowerOfTen(length);
}

// Whether bytes [from, end) of `text` are all spaces, eight at a time; the
// last eight overlap the ones before them.
bool allSpaces(const std::byte* text, std::size_t from, std::size_t end) {
    auto spaces = [text](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, text + at, sizeof word);
        return word == 0x2020202020202020ULL;
    };
    if (end - from < 8) {
        for (std::size_t at = from; at < end; ++at)
            if (text[at] != std::byte{' '}) return false;
        return true;
    }
    for (std::size_t at = from; at + 8 <= end; at += 8)
        if (!spaces(at)) return false;
    return spaces(end - 8);
}

}  // namespace

std::optional<double> plainCost(std::span<const std::byte> text) {
    std::size_t end = 0;
    const auto value = plainNumberAt(text, end);
    if (end != text.size()) return std::nullopt;
    return value;
}

bool plainCostOtherShape(std::span<const std::byte, costoLength> field, double& result) {
    std::size_t first = 0;
    while (first < field.size() && field[first] == std::byte{' '}) ++first;
    std::size_t end = 0;
    const auto value = plainNumberAt(field.subspan(first), end);
    if (!value || !allSpaces(field.data(), first + end, field.size())) return false;
    result = *value;
    return true;
}

}  // namespace callog::detail
