#include "logfile/cp1252.h"

namespace callog {
namespace {

constexpr std::array<char16_t, 256> makeTable() {
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<char16_t>(i);
    constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
    };
    for (int i = 0; i < 32; ++i) t[static_cast<std::size_t>(0x80 + i)] = high[i];
    return t;
}

}  // namespace

const std::array<char16_t, 256> cp1252ToUnicode = makeTable();

std::u16string decodeCp1252(std::span<const std::byte> bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = cp1252ToUnicode[static_cast<unsigned char>(bytes[i])];
    return out;
}

}  // namespace callog
