#pragma once
// The value of a cost field of the usual shape, worked out inline in the walks
// over the costs: up to 7 digits at the field's start, a point or a comma and
// up to 7 more, then spaces, sixteen bytes at a time and without a branch per
// digit.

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

// Which of the first sixteen bytes of a cost field are digits and which are
// spaces (a bit for each, from bit 0 for the first byte), and whether every
// byte after them is a space. Sixteen bytes at a time where the processor
// can; the last sixteen overlap the ones before them.
struct FieldFront {
    unsigned digits = 0;
    unsigned spaces = 0;
    bool spacesAfter = false;

    // Whether bytes `from` (at most 16) to the field's end are spaces.
    bool spacesFrom(unsigned from) const { return spacesAfter && (spaces >> from) == (0xFFFFu >> from); }
};

inline FieldFront fieldFront(const std::byte* field) {
    static_assert(costoLength > 32 && costoLength <= 48 + 16);
#if defined(__SSE2__)
    const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i fromZero = _mm_sub_epi8(front, _mm_set1_epi8('0'));  // a digit: 0..9
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    auto blanks = [&](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(field + at)), blank);
    };
    const __m128i after = _mm_and_si128(_mm_and_si128(blanks(16), blanks(32)), blanks(costoLength - 16));
    return {static_cast<unsigned>(_mm_movemask_epi8(digit)),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(front, blank))), _mm_movemask_epi8(after) == 0xFFFF};
#else
    FieldFront f;
    for (unsigned at = 0; at < 16; ++at) {
        const auto c = std::to_integer<unsigned char>(field[at]);
        if (c >= '0' && c <= '9') f.digits |= 1u << at;
        if (c == ' ') f.spaces |= 1u << at;
    }
    f.spacesAfter = true;
    for (std::size_t at = 16; at < costoLength; ++at) f.spacesAfter = f.spacesAfter && field[at] == std::byte{' '};
    return f;
#endif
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
    const FieldFront front = fieldFront(bytes);
    const auto integerDigits = static_cast<unsigned>(std::countr_one(front.digits));
    if (integerDigits > 0 && integerDigits < 8) {
        const std::uint64_t integer = digitsValue(load8(bytes), integerDigits);
        const auto separator = std::to_integer<unsigned char>(bytes[integerDigits]);
        if (separator == ' ') {
            if (!front.spacesFrom(integerDigits)) return false;
            value = static_cast<double>(integer);
            return true;
        }
        if ((separator | 2) == '.') {  // '.' or ','
            const unsigned from = integerDigits + 1;
            const auto fractionDigits = static_cast<unsigned>(std::countr_one(front.digits >> from));
            if (fractionDigits < 8) {
                if (!front.spacesFrom(from + fractionDigits)) return false;
                const std::uint64_t fraction =
                    fractionDigits == 0 ? 0 : digitsValue(load8(bytes + from), fractionDigits);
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
