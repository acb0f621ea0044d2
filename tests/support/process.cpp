// Running the program as a separate process from a test.

#include "support/process.h"

#include <fstream>
#include <iterator>

namespace callog::testing {

std::string slurp(const std::filesystem::path& path) {
    // Binary mode keeps line ends as the program wrote them; text mode on Windows would turn CR LF
    // into LF.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

#ifdef _WIN32
std::filesystem::path besideThisTest(const std::filesystem::path& relative) {
    std::wstring self(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the whole buffer size when the path did not fit, so only a
    // smaller result is complete; otherwise the buffer doubles and the call is repeated.
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n < self.size()) {
            self.resize(n);
            break;
        }
        self.resize(self.size() * 2);
    }
    return (std::filesystem::path(self).parent_path() / relative).lexically_normal();
}

HANDLE inheritedStream(const std::filesystem::path& path, bool exists) {
    // The handle must be marked inheritable: the TRUE given to CreateProcessW passes on only
    // handles marked so.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                         exists ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// commandLine is taken by value because CreateProcessW may write into the buffer it gets.
std::optional<int> runProcess(std::wstring commandLine, const std::filesystem::path& folder, HANDLE out, HANDLE err,
                              wchar_t* environment, DWORD timeout) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment, folder.c_str(),
                                          &startup, &process);
    // A started child holds its own copies, so these are closed whether or not the start
    // succeeded.
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
    if (!started) return std::nullopt;
    // A program that waits (on a named pipe, say) is ended and fails the test
    // instead of holding up the suite.
    if (::WaitForSingleObject(process.hProcess, timeout) == WAIT_TIMEOUT) ::TerminateProcess(process.hProcess, 142);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // TerminateProcess returns before the process has ended; without the unlimited wait above, the
    // status read here could still be STILL_ACTIVE (259).
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // A crash code with the top bit set, such as 0xC0000005, comes out negative.
    return static_cast<int>(status);
}
#endif

}  // namespace callog::testing
