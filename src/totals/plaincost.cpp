// The shortcut of the cost total for plain costs: their value without
// decoding the text or reading the number format.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Eight bytes at `at`, the first one in the lowest byte.
std::uint64_t load8(const std::byte* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// A bit for each byte of a cost field, from bit 0 for its first: set where the
// byte is a space. Sixteen bytes at a time where the processor can; the last
// sixteen overlap the ones before them.
std::uint64_t spaceBits(const std::byte* field) {
    static_assert(costoLength > 32 && costoLength <= 48 + 16 && costoLength < 64);
#if defined(__SSE2__)
    const __m128i spaces = _mm_set1_epi8(' ');
    auto bits = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, spaces))))
               << at;
    };
    return bits(0) | bits(16) | bits(32) | bits(costoLength - 16);
#else
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < costoLength; ++at)
        if (field[at] == std::byte{' '}) bits |= std::uint64_t{1} << at;
    return bits;
#endif
}

// Whether the bytes of a cost field from `from` to its end are spaces, given
// its spaceBits.
bool spacesFrom(std::uint64_t spaces, std::size_t from) {
    const std::uint64_t wanted = ((std::uint64_t{1} << costoLength) - 1) & ~((std::uint64_t{1} << from) - 1);
    return (spaces & wanted) == wanted;
}

// How many of the eight bytes of `word`, from its first, are digits '0'..'9'.
unsigned leadingDigits(std::uint64_t word) {
    constexpr std::uint64_t highNibbles = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr std::uint64_t lowNibbles = 0x0F0F0F0F0F0F0F0FULL;
    // Non-zero in each byte that is not 0x30..0x39: a high nibble other than
    // 3, or a low nibble above 9 (+6 carries into the high nibble).
    const std::uint64_t other =
        ((word ^ 0x3030303030303030ULL) & highNibbles) | (((word & lowNibbles) + 0x0606060606060606ULL) & highNibbles);
    // Bit 7 of each such byte (bits 4..6 moved up; none reaches the byte after).
    const std::uint64_t marks = (other | (other << 1) | (other << 2) | (other << 3)) & 0x8080808080808080ULL;
    return marks == 0 ? 8u : static_cast<unsigned>(std::countr_zero(marks)) / 8;
}

// The value of the first `n` (1..8) bytes of `word`, all digits.
std::uint64_t digitsValue(std::uint64_t word, unsigned n) {
    // The digits' values, moved to the end of the word behind zero bytes, then
    // combined two, four and eight at a time.
    std::uint64_t v = (word - 0x3030303030303030ULL) << (8 * (8 - n));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
}

}  // namespace

bool plainCostValue(std::span<const std::byte, costoLength> field, double& result) {
    const std::byte* bytes = field.data();
    // The usual field: up to 8 digits at its start, a separator and up to 7
    // more, then spaces. Worked out a word at a time; any other field by the
    // digits one by one.
    const std::uint64_t front = load8(bytes);
    const unsigned integerDigits = leadingDigits(front);
    const std::uint64_t spaces = spaceBits(bytes);
    if (integerDigits > 0 && integerDigits < 8) {
        const std::uint64_t integer = digitsValue(front, integerDigits);
        const auto separator = std::to_integer<unsigned char>(bytes[integerDigits]);
        if (separator == ' ') {
            if (!spacesFrom(spaces, integerDigits)) return false;
            result = static_cast<double>(integer);
            return true;
        }
        if (separator == '.' || separator == ',') {
            const std::size_t from = integerDigits + 1;
            const std::uint64_t after = load8(bytes + from);
            const unsigned fractionDigits = leadingDigits(after);
            if (fractionDigits < 8) {
                if (!spacesFrom(spaces, from + fractionDigits)) return false;
                const std::uint64_t fraction = fractionDigits == 0 ? 0 : digitsValue(after, fractionDigits);
                // As splitValue does it: an empty fraction is "0", one digit long.
                const std::size_t length = std::max<std::size_t>(fractionDigits, 1);
                result = static_cast<double>(integer) + static_cast<double>(fraction) * negativePowerOfTen(length);
                return true;
            }
        }
    }
    std::size_t first = 0;
    while (first < field.size() && field[first] == std::byte{' '}) ++first;
    std::size_t end = 0;
    const auto value = plainNumberAt(field.subspan(first), end);
    if (!value || !allSpaces(field.data(), first + end, field.size())) return false;
    result = *value;
    return true;
}

}  // namespace callog::detail
