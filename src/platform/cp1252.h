#pragma once
// Windows-1252, the ANSI code page the logger writes its texts in.

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace callog::platform {

// The character of every byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// value, as Windows converts them.
extern const std::array<char16_t, 256> cp1252ToUnicode;

std::u16string decodeCp1252(std::span<const std::byte> bytes);

// Replaces `out` with the decoded bytes, reusing its storage.
void decodeCp1252Into(std::span<const std::byte> bytes, std::u16string& out);

}  // namespace callog::platform
