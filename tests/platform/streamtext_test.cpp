// Text written to a standard stream: bytes unchanged to a file, characters to
// a Windows console (without the byte-order mark that starts a CSV), however
// the writes cut the characters; lines with the system's line ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/streamtext.h"
#include "support/doubles.h"

namespace callog::platform {
namespace {

namespace fs = std::filesystem;

// Two- three- and four-byte characters, a CR LF, a byte order mark.
const std::string text = "\xEF\xBB\xBFNicol\xC3\xB2 \xE4\xB8\xAD \xF0\x9F\x93\x9E;1,5\r\n";

// `text` in writes of `step` bytes, cut inside characters.
void writeInSteps(StreamText& out, std::size_t step) {
    for (std::size_t at = 0; at < text.size(); at += step) {
        ASSERT_TRUE(out.write(std::string_view(text).substr(at, step)));
    }
    ASSERT_TRUE(out.flush());
}

TEST(StreamText, AFileGetsTheBytesAsWrittenInAnyCut) {
    testing::TempFolder dir;
    for (const std::size_t step : {1u, 2u, 3u, 5u, 64u}) {
        SCOPED_TRACE(step);
        std::FILE* file = std::fopen("out.txt", "wb");
        ASSERT_NE(file, nullptr);
        {
            StreamText out(file);
            writeInSteps(out, step);
            ASSERT_TRUE(out.write("\xC3"));  // a cut character is still written when the writer ends
        }
        std::fclose(file);
        std::ifstream in("out.txt", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text + "\xC3");
    }
}

TEST(StreamText, LinesToAFileEndAsTheSystemEndsThem) {
    testing::TempFolder dir;
    std::FILE* file = std::fopen("lines.txt", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(writeLines(file, "Uso: registro-viewer\n\nNicol\xC3\xB2\n"));
    std::fclose(file);
    std::ifstream in("lines.txt", std::ios::binary);
#ifdef _WIN32
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Uso: registro-viewer\r\n\r\nNicol\xC3\xB2\r\n");
#else
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Uso: registro-viewer\n\nNicol\xC3\xB2\n");
#endif
}

#ifdef _WIN32
// What the console shows on its cursor's line, up to the cursor.
std::wstring lineBeforeCursor(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(console, &info)) return {};
    std::wstring shown(static_cast<std::size_t>(info.dwCursorPosition.X), L'\0');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                  COORD{0, info.dwCursorPosition.Y}, &read);
    shown.resize(read);
    return shown;
}

// The screen of a console that can be read back: the one the test runs in,
// else a new one (under Wine the first may be a terminal's, which keeps none).
HANDLE readableConsole() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 && (!::FreeConsole() || !::AllocConsole())) return INVALID_HANDLE_VALUE;
        const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (screen != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(screen, &info)) return screen;
        if (screen != INVALID_HANDLE_VALUE) ::CloseHandle(screen);
    }
    return INVALID_HANDLE_VALUE;
}

TEST(StreamText, AConsoleShowsTheCharactersWhateverItsCodePage) {
    const HANDLE handle = readableConsole();
    if (handle == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console here (Wine makes one only with a display)";
    // The stream as the program opens its console's.
    std::FILE* console = std::fopen("CONOUT$", "w+b");
    ASSERT_NE(console, nullptr);
    const UINT codePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(850);
    ASSERT_TRUE(writeText(console, "\r\n"));  // each line from its start
    for (const std::size_t step : {1u, 2u, 64u}) {
        SCOPED_TRACE(step);
        StreamText out(console);
        for (std::size_t at = 0; at + 2 < text.size(); at += step) {  // the line without its end
            const std::size_t n = std::min(step, text.size() - 2 - at);
            ASSERT_TRUE(out.write(std::string_view(text).substr(at, n)));
        }
        ASSERT_TRUE(out.flush());
        // The byte-order mark that starts the text is not shown.
        const std::wstring shown = lineBeforeCursor(handle);
        EXPECT_EQ(shown.substr(0, 9), L"Nicol\u00f2 \u4e2d ");
        ASSERT_TRUE(out.write("\r\n"));
    }
    {
        // One that follows a character is.
        StreamText out(console);
        ASSERT_TRUE(out.write("a"));
        ASSERT_TRUE(out.write(utf8ByteOrderMark));
        ASSERT_TRUE(out.write("b"));
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(lineBeforeCursor(handle), L"a\ufeffb");
        ASSERT_TRUE(out.write("\r\n"));
    }
    ::SetConsoleOutputCP(codePage);
    std::fclose(console);
    ::CloseHandle(handle);
}
#endif

}  // namespace
}  // namespace callog::platform
