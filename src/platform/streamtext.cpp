// Writing UTF-8 to a standard stream, and to a Windows console as UTF-16.

#include "platform/streamtext.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace callog::platform {
namespace {

#ifdef _WIN32
// GetConsoleMode succeeds only on a console handle, so a stream sent to a file or a pipe gives
// nullptr here and its bytes go through fwrite.
void* consoleOf(std::FILE* stream) {
    const int fd = ::_fileno(stream);
    if (fd < 0) return nullptr;
    const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) ? h : nullptr;
}

// How many bytes of `utf8` end in a whole character: a character cut at the
// end is left for later.
std::size_t wholeCharacters(std::string_view utf8) {
    // Walks back over at most three bytes, because a UTF-8 character has at most four. For "a" E2
    // 82, 82 is a continuation byte and E2 is found at back = 2; it announces three bytes, more
    // than the two present, so the result is 1 and E2 82 wait.
    for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
        const auto c = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // inside a character
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? utf8.size() - back : utf8.size();
    }
    // Reached for empty text, or when the bytes looked at are all continuation bytes, as at the
    // end of a complete four-byte character: nothing is held back.
    return utf8.size();
}

bool writeConsole(void* console, std::string_view utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text counts as written
    // before it is called.
    if (utf8.empty()) return true;
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), n);
    const wchar_t* at = text.data();
    DWORD left = static_cast<DWORD>(text.size());
    // WriteConsoleW may take fewer units than offered, so the rest is offered again; a call that
    // takes none counts as a failure, or the loop would not end.
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteConsoleW(static_cast<HANDLE>(console), at, left, &written, nullptr) || written == 0) return false;
        at += written;
        left -= written;
    }
    return true;
}
#endif

}  // namespace

StreamText::StreamText(std::FILE* stream) : stream_(stream) {
#ifdef _WIN32
    console_ = consoleOf(stream);
#endif
}

StreamText::~StreamText() { flush(); }

bool StreamText::write(std::string_view utf8) {
#ifdef _WIN32
    if (console_ != nullptr) {
        // What the C library holds for the stream goes first.
        if (std::fflush(stream_) != 0) return false;
        pending_.append(utf8);
        if (!started_) {
            // A console shows a byte-order mark as a blank: it is dropped.
            constexpr std::string_view mark = utf8ByteOrderMark;
            // A beginning such as EF BB may still become the mark, so it waits in pending_ until
            // the next write or flush decides.
            if (pending_.size() < mark.size() && mark.substr(0, pending_.size()) == pending_) return true;
            if (std::string_view(pending_).substr(0, mark.size()) == mark) pending_.erase(0, mark.size());
            started_ = !pending_.empty();
        }
        const std::size_t whole = wholeCharacters(pending_);
        const bool ok = writeConsole(console_, std::string_view(pending_).substr(0, whole));
        // Erased even when the console refused it, so a failed write is not repeated by the next
        // one.
        pending_.erase(0, whole);
        return ok;
    }
#endif
    return std::fwrite(utf8.data(), 1, utf8.size(), stream_) == utf8.size();
}

bool StreamText::flush() {
    bool ok = true;
#ifdef _WIN32
    if (console_ != nullptr && !pending_.empty()) {
        // No more bytes are awaited here: an unfinished character goes out as it stands.
        ok = writeConsole(console_, pending_);
        pending_.clear();
    }
#endif
    return std::fflush(stream_) == 0 && ok;
}

bool isTerminal(std::FILE* stream) {
#ifdef _WIN32
    return consoleOf(stream) != nullptr;
#else
    const int fd = ::fileno(stream);
    return fd >= 0 && ::isatty(fd) == 1;
#endif
}

bool writeText(std::FILE* stream, std::string_view utf8) {
    StreamText text(stream);
    const bool written = text.write(utf8);
    // flush comes first in the condition so that it runs even after a failed write.
    return text.flush() && written;
}

bool writeLines(std::FILE* stream, std::string_view utf8) {
#ifdef _WIN32
    if (consoleOf(stream) == nullptr) {
        std::string crlf;
        crlf.reserve(utf8.size() + utf8.size() / 16);
        for (const char c : utf8) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        return writeText(stream, crlf);
    }
#endif
    return writeText(stream, utf8);
}

}  // namespace callog::platform
