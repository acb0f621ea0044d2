#pragma once
// The layout of the fuzzers' inputs, shared by the harnesses and the seed writer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/services.h"

namespace callog::fuzz {

// fuzz_log: eight control bytes, then the bytes of the log file.
//   0     flags (below)
//   1-2   today's year: 100 + (value % 9900), little-endian
//   3     today's month: 1 + (value % 12)
//   4     today's day: 1 + (value % 28)
//   5-6   mesiindietro: value % 32767 (0..32766, what the months box can give)
//   7     unused
namespace logflags {
inline constexpr std::uint8_t english = 1;    // English separators instead of Italian
inline constexpr std::uint8_t lowerCase = 2;  // the log is named "registro.dat"
inline constexpr std::uint8_t folder = 4;     // "Registro.dat" is a folder, not a file
}  // namespace logflags

// The header count the log is fuzzed with. A count far beyond the slots of the
// file only adds slots past its end, which all read the same, and reading tens
// of thousands of them makes an input a thousand times slower; such a count is
// cut down to count % (slots + 3). Negative counts and 32767 (for which no
// entry slot is read) stay as they are. The largest logs are left to
// tests/app/hostile_logs_test.cpp.
inline std::int16_t fuzzedCount(std::int16_t count, std::size_t logSize) {
    const long slots = static_cast<long>((logSize + 339) / 340);
    if (count < 0 || count == 32767 || count <= slots + 64) return count;
    return static_cast<std::int16_t>(count % (slots + 3));
}

inline constexpr std::size_t logControlSize = 8;

struct LogCase {
    std::uint8_t flags = 0;
    platform::CivilDate today{2000, 3, 15};
    std::int16_t mesiindietro = 0;
    std::span<const std::uint8_t> log;
};

inline LogCase decodeLogCase(std::span<const std::uint8_t> input) {
    std::uint8_t control[logControlSize] = {};
    for (std::size_t i = 0; i < logControlSize && i < input.size(); ++i) control[i] = input[i];
    LogCase c;
    c.flags = control[0];
    c.today.year = 100 + (control[1] | control[2] << 8) % 9900;
    c.today.month = 1u + control[3] % 12u;
    c.today.day = 1u + control[4] % 28u;
    c.mesiindietro = static_cast<std::int16_t>((control[5] | control[6] << 8) % 32767);
    if (input.size() > logControlSize) c.log = input.subspan(logControlSize);
    return c;
}

inline std::vector<std::uint8_t> encodeLogCase(std::uint8_t flags, platform::CivilDate today, int mesiindietro,
                                               std::span<const std::byte> log) {
    const int year = today.year - 100;
    std::vector<std::uint8_t> out{flags,
                                  static_cast<std::uint8_t>(year & 0xFF),
                                  static_cast<std::uint8_t>(year >> 8),
                                  static_cast<std::uint8_t>(today.month - 1),
                                  static_cast<std::uint8_t>(today.day - 1),
                                  static_cast<std::uint8_t>(mesiindietro & 0xFF),
                                  static_cast<std::uint8_t>(mesiindietro >> 8),
                                  0};
    for (std::byte b : log) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// fuzz_convert: one control byte, then the text.
namespace convertflags {
inline constexpr std::uint8_t english = 1;  // English separators instead of Italian
inline constexpr std::uint8_t utf16 = 2;    // the text is UTF-16 code units (little-endian pairs),
                                            // otherwise Windows-1252 bytes
}  // namespace convertflags

}  // namespace callog::fuzz
