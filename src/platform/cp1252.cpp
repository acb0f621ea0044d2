// The Windows-1252 table, to UTF-16 and back.

#include "platform/cp1252.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callog::platform {
namespace {

// The code page differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr std::array<char16_t, 256> makeTable() {
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<char16_t>(i);
    for (int i = 0; i < 32; ++i) t[static_cast<std::size_t>(0x80 + i)] = high[i];
    return t;
}

}  // namespace

const std::array<char16_t, 256> cp1252ToUnicode = makeTable();

void decodeCp1252Into(std::span<const std::byte> bytes, std::u16string& out) {
    const std::size_t n = bytes.size();
    out.resize(n);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char16_t* to = out.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: widen them as Latin-1, and look them up in the
    // table only when one of them lies in 0x80..0x9F. Adding 0x60 takes that
    // range, and only that range, to the signed bytes -32..-1.
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_set1_epi8(0x60);
    const __m128i belowRange = _mm_set1_epi8(-33);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, zero));
        const __m128i shifted = _mm_add_epi8(v, shift);
        const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi8(shifted, belowRange), _mm_cmplt_epi8(shifted, zero));
        if (_mm_movemask_epi8(inRange) != 0)
            for (std::size_t k = i; k < i + 16; ++k) to[k] = cp1252ToUnicode[in[k]];
    }
#else
    // Widen every byte as Latin-1 (a loop the compiler vectorises), then put
    // right the few that lie in 0x80..0x9F, looking at eight bytes at a time.
    for (std::size_t k = 0; k < n; ++k) to[k] = in[k];
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & 0x8080808080808080ULL) == 0) continue;
        for (std::size_t k = i; k < i + 8; ++k) to[k] = cp1252ToUnicode[in[k]];
    }
#endif
    for (; i < n; ++i) to[i] = cp1252ToUnicode[in[i]];
}

std::u16string decodeCp1252(std::span<const std::byte> bytes) {
    std::u16string out;
    decodeCp1252Into(bytes, out);
    return out;
}

}  // namespace callog::platform
