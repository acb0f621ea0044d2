#pragma once
// Trimming of blanks, as the cost conversion and the months box do it.

#include <cstddef>
#include <span>
#include <string>

namespace callog::platform {

// Removes the spaces (U+0020 only; tabs, NUL and other blanks stay) from both
// ends of `text`, in place.
inline void trimSpaces(std::u16string& text) {
    const auto last = text.find_last_not_of(u' ');
    if (last == std::u16string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(u' '));
}

// trimSpaces on Windows-1252 bytes, whose byte 0x20 is U+0020: a view of
// `bytes` without the spaces at their ends.
inline std::span<const std::byte> withoutSpaces(std::span<const std::byte> bytes) {
    std::size_t first = 0;
    std::size_t last = bytes.size();
    while (first < last && bytes[first] == std::byte{' '}) ++first;
    while (last > first && bytes[last - 1] == std::byte{' '}) --last;
    return bytes.subspan(first, last - first);
}

}  // namespace callog::platform
