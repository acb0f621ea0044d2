#pragma once
// The value of a cost field of the usual shape, worked out inline in the walks
// over the costs: up to 7 digits at the field's start, a point or a comma and
// up to 7 more, then spaces, a word at a time and without a branch per digit.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "logfile/format.h"

namespace callog::detail {

// plainCostValue of a field of another shape (spaces before the number, more
// digits, nothing plain).
bool plainCostOtherShape(std::span<const std::byte, costoLength> field, double& value);

namespace plaincost {

// 10^-n for the fraction lengths of the usual shape, as negativePowerOfTen gives them.
inline const std::array<double, 8> fractionScales = [] {
    std::array<double, 8> p{};
    for (std::size_t k = 0; k < p.size(); ++k) p[k] = std::pow(10.0, -static_cast<double>(k));
    return p;
}();

// Eight bytes at `at`, the first one in the lowest byte.
inline std::uint64_t load8(const std::byte* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// A bit for each byte of a cost field, from bit 0 for its first: set where the
// byte is a space. Sixteen bytes at a time where the processor can; the last
// sixteen overlap the ones before them.
inline std::uint64_t spaceBits(const std::byte* field) {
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
inline bool spacesFrom(std::uint64_t spaces, std::size_t from) {
    const std::uint64_t wanted = ((std::uint64_t{1} << costoLength) - 1) & ~((std::uint64_t{1} << from) - 1);
    return (spaces & wanted) == wanted;
}

// How many of the eight bytes of `word`, from its first, are digits '0'..'9'.
inline unsigned leadingDigits(std::uint64_t word) {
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
inline std::uint64_t digitsValue(std::uint64_t word, unsigned n) {
    // The digits' values, moved to the end of the word behind zero bytes, then
    // combined two, four and eight at a time.
    std::uint64_t v = (word - 0x3030303030303030ULL) << (8 * (8 - n));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFULL;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFULL;
}

}  // namespace plaincost

// plainCost of a cost field without the spaces around its text: what
// convertinumero gives for the whole field, when its text is plain. True, and
// the value in `value`, for such a field.
inline bool plainCostValue(std::span<const std::byte, costoLength> field, double& value) {
    using namespace plaincost;
    const std::byte* bytes = field.data();
    const std::uint64_t front = load8(bytes);
    const unsigned integerDigits = leadingDigits(front);
    if (integerDigits > 0 && integerDigits < 8) {
        const std::uint64_t integer = digitsValue(front, integerDigits);
        const std::uint64_t spaces = spaceBits(bytes);
        const auto separator = std::to_integer<unsigned char>(bytes[integerDigits]);
        if (separator == ' ') {
            if (!spacesFrom(spaces, integerDigits)) return false;
            value = static_cast<double>(integer);
            return true;
        }
        if ((separator | 2) == '.') {  // '.' or ','
            const std::size_t from = integerDigits + 1;
            const std::uint64_t after = load8(bytes + from);
            const unsigned fractionDigits = leadingDigits(after);
            if (fractionDigits < 8) {
                if (!spacesFrom(spaces, from + fractionDigits)) return false;
                const std::uint64_t fraction = fractionDigits == 0 ? 0 : digitsValue(after, fractionDigits);
                // As splitValue does it: an empty fraction is "0", one digit long.
                value = static_cast<double>(integer) +
                        static_cast<double>(fraction) * fractionScales[fractionDigits == 0 ? 1 : fractionDigits];
                return true;
            }
        }
    }
    return plainCostOtherShape(field, value);
}

}  // namespace callog::detail
