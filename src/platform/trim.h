#pragma once
// Trimming of blanks, as the cost conversion and the months box do it.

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

}  // namespace callog::platform
