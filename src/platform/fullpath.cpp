// Absolute paths: GetFullPathNameW on Windows (verbatim and device paths kept), std::filesystem elsewhere.

#include "platform/fullpath.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace callog::platform {

namespace fs = std::filesystem;

namespace {

// Sorts a Windows path into a form by its leading characters alone, without touching the disk. On
// Windows, absolutePath uses that form to return verbatim and device paths untouched and passes
// the rest to the system; elsewhere the standard library does the work and the form is not
// consulted.
bool separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool driveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

WindowsPathForm windowsPathForm(std::wstring_view path) {
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        // The fourth character must be a separator too, so \\?\C:\x is verbatim but \\?x\y is unc.
        if (path.size() >= 4 && separator(path[3])) {
            if (path[2] == L'?') return WindowsPathForm::verbatim;
            if (path[2] == L'.') return WindowsPathForm::device;
        }
        return WindowsPathForm::unc;
    }
    if (!path.empty() && separator(path[0])) return WindowsPathForm::rooted;
    if (path.size() >= 2 && driveLetter(path[0]) && path[1] == L':')
        return path.size() >= 3 && separator(path[2]) ? WindowsPathForm::driveAbsolute : WindowsPathForm::driveRelative;
    return WindowsPathForm::relative;
}

bool keptAsGiven(WindowsPathForm form) { return form == WindowsPathForm::verbatim || form == WindowsPathForm::device; }

#ifdef _WIN32
fs::path absolutePath(const fs::path& path, std::error_code& error) {
    error.clear();
    const std::wstring& given = path.native();
    if (keptAsGiven(windowsPathForm(given))) return path;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            error.assign(static_cast<int>(::GetLastError()), std::system_category());
            return path;
        }
        // On success n leaves out the terminator, so it is below the buffer size; otherwise it
        // counts it. A 300-character result gives 301 first, then 300 in the buffer of 301.
        if (n < full.size()) {
            full.resize(n);
            return fs::path(full);
        }
        full.resize(n);  // the size needed, with the terminator
    }
}
#else
fs::path absolutePath(const fs::path& path, std::error_code& error) {
    const fs::path absolute = fs::absolute(path, error);
    // On failure absolute is empty, so the given path is tidied instead.
    return (error ? path : absolute).lexically_normal();
}
#endif

}  // namespace callog::platform
