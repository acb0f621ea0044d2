#pragma once
// Text for a standard stream, given as UTF-8: written as those bytes, except
// to a Windows console, which shows the characters they spell whatever its
// code page, and no byte-order mark at the start.

#include <cstdio>
#include <string>
#include <string_view>

namespace callog::platform {

inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

class StreamText {
public:
    explicit StreamText(std::FILE* stream);
    ~StreamText();
    StreamText(const StreamText&) = delete;
    StreamText& operator=(const StreamText&) = delete;

    // Writes `utf8`, which may end inside a character that the next write
    // completes; false when the stream refused it.
    bool write(std::string_view utf8);

    // Writes whatever is held back and flushes the stream; false on a failure.
    bool flush();

private:
    std::FILE* stream_;
#ifdef _WIN32
    void* console_ = nullptr;  // the console behind the stream, if it is one
    std::string pending_;      // the start of a character, held back for a console
    bool started_ = false;     // whether the console was given a character
#endif
};

// Whether the stream is a terminal (on Windows, a console).
bool isTerminal(std::FILE* stream);

// Writes a whole text and flushes the stream.
bool writeText(std::FILE* stream, std::string_view utf8);

// Writes lines of text ("\n" after each) and flushes the stream. On Windows a
// file or a pipe gets them with "\r\n" line ends, as the CSV has them.
bool writeLines(std::FILE* stream, std::string_view utf8);

}  // namespace callog::platform
