#pragma once
// The two texts of an entry without their padding, on the field's bytes or on
// its decoded text (format.h says what pads them).

#include <bit>
#include <cstddef>
#include <span>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "logfile/format.h"

namespace callog {
namespace detail {

// The length of the `n` bytes at `text` without the padding at their end,
// sixteen bytes at a time where the processor can.
inline std::size_t unpaddedLength(const std::byte* text, std::size_t n) {
#if defined(__SSE2__)
    // A space or a NUL, and no other byte, gives a space when 0x20 is set in it.
    const __m128i blank = _mm_set1_epi8(' ');
    while (n >= 16) {
        const __m128i block = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16)), blank);
        const auto other = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(block, blank)) & 0xFFFF);
        if (other != 0) return n - 16 + static_cast<std::size_t>(std::bit_width(other));
        n -= 16;
    }
#endif
    while (n > 0 && isTextPadding(std::to_integer<unsigned char>(text[n - 1]))) --n;
    return n;
}

inline std::span<const std::byte> unpadded(std::span<const std::byte> field) {
    return field.first(unpaddedLength(field.data(), field.size()));
}
inline std::string_view unpadded(std::string_view field) {
    return field.substr(0, unpaddedLength(reinterpret_cast<const std::byte*>(field.data()), field.size()));
}
inline std::u16string_view unpadded(std::u16string_view field) {
    std::size_t n = field.size();
    while (n > 0 && isTextPadding(field[n - 1])) --n;
    return field.substr(0, n);
}

}  // namespace detail

// The cost's text without its padding: its bytes (Windows-1252) or its
// decoded text, a view of the front of `field`.
inline std::span<const std::byte> costoText(std::span<const std::byte> field) { return detail::unpadded(field); }
inline std::string_view costoText(std::string_view field) { return detail::unpadded(field); }
inline std::u16string_view costoText(std::u16string_view field) { return detail::unpadded(field); }

// The user's text without its padding, as costoText.
inline std::span<const std::byte> utenteText(std::span<const std::byte> field) { return detail::unpadded(field); }
inline std::string_view utenteText(std::string_view field) { return detail::unpadded(field); }
inline std::u16string_view utenteText(std::u16string_view field) { return detail::unpadded(field); }

}  // namespace callog
