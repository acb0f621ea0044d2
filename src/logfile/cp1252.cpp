#include "logfile/cp1252.h"

#include <cstdint>
#include <cstring>

namespace callog {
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
    // Widen every byte as Latin-1 (a loop the compiler vectorises), then put
    // right the few that lie in 0x80..0x9F, looking at eight bytes at a time.
    for (std::size_t i = 0; i < n; ++i) to[i] = in[i];
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & 0x8080808080808080ULL) == 0) continue;
        for (std::size_t k = i; k < i + 8; ++k) to[k] = cp1252ToUnicode[in[k]];
    }
    for (; i < n; ++i) to[i] = cp1252ToUnicode[in[i]];
}

std::u16string decodeCp1252(std::span<const std::byte> bytes) {
    std::u16string out;
    decodeCp1252Into(bytes, out);
    return out;
}

}  // namespace callog
