// The path every routine opens: the fixed text's rule, or the log named on the command line.

#include "platform/logpath.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/files_native.h"
#include "platform/fullpath.h"

namespace callog::platform {
namespace {

namespace fs = std::filesystem;

struct LogInUse {
    std::u16string text{fixedLogPath};
    bool given = false;
    bool createMissing = true;
};

LogInUse& inUse() {
    static LogInUse log;
    return log;
}

}  // namespace

const std::u16string& logPath() { return inUse().text; }

void useLogFile(const fs::path& file) {
    std::error_code ec;
    LogInUse& log = inUse();
    log.text = pathText(absolutePath(file, ec));
    log.given = true;
    log.createMissing = false;
}

void useFixedLogPath() { inUse() = LogInUse{}; }

bool isLogInUse(const fs::path& file) { return sameFile(file, resolvePath(logPath())); }

bool logFileGiven() { return inUse().given; }

bool logCreatedWhenMissing() { return inUse().createMissing; }

void setLogCreatedWhenMissing(bool create) { inUse().createMissing = create && !inUse().given; }

std::u16string logFolderText() {
    std::error_code ec;
    return pathText(absolutePath(resolvePath(logPath()), ec).parent_path());
}

std::u16string logNameText() {
    if (!logFileGiven()) return logPath();
    return pathText(resolvePath(logPath()).filename());
}

namespace {

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Whether a file's name is "Registro.dat" in any ASCII case, read from the
// name as the system holds it (no conversion that could fail).
bool isRegistroName(const fs::path& name) {
    const auto& text = name.native();
    constexpr std::string_view wanted = "registro.dat";
    if (text.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<decltype(c)>(c - 'A' + 'a');
        if (c != static_cast<decltype(c)>(wanted[i])) return false;
    }
    return true;
}

// A file given or found in a folder: regular and readable. Opened for input
// only, which never creates a file, and closed again.
#ifdef _WIN32
FoundLog checkFile(const fs::path& file) {
    FoundLog found;
    found.file = file;
    std::error_code ec;
    const fs::file_type type = native::fileType(file, ec);
    if (type == fs::file_type::not_found) return found;
    if (ec || type != fs::file_type::regular) {
        found.check = ec ? LogCheck::unreadable : LogCheck::notRegular;
        found.error = ec;
        return found;
    }
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        found.check = LogCheck::unreadable;
        found.error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
        return found;
    }
    ::CloseHandle(h);
    found.check = LogCheck::ok;
    return found;
}
#else
// O_NONBLOCK keeps a named pipe from holding the open, O_NOCTTY keeps a terminal
// from becoming the program's own; what was opened is judged by its descriptor,
// so nothing can take the file's place between a check and the open.
FoundLog checkFile(const fs::path& file) {
    FoundLog found;
    found.file = file;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return found;
        const std::error_code why(errno, std::generic_category());
        // Not allowed to open it: a folder, a pipe or a device is still named as such.
        struct stat st {};
        found.check =
            ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? LogCheck::notRegular : LogCheck::unreadable;
        if (found.check == LogCheck::unreadable) found.error = why;
        return found;
    }
    struct stat st {};
    const int statted = ::fstat(fd, &st);
    const std::error_code why(errno, std::generic_category());
    ::close(fd);
    if (statted != 0) {
        found.check = LogCheck::unreadable;
        found.error = why;
    } else {
        found.check = S_ISREG(st.st_mode) ? LogCheck::ok : LogCheck::notRegular;
    }
    return found;
}
#endif

// The Registro.dat of a folder: the exact name, else the only one that
// matches it ignoring case; unreadable when the folder cannot be searched or listed.
FoundLog registroIn(const fs::path& folder) {
    const std::string wanted = "Registro.dat";
    std::error_code ec;
    const fs::file_type exact = fs::symlink_status(folder / wanted, ec).type();
    if (exact != fs::file_type::not_found) {
        if (ec) return {LogCheck::unreadable, folder / wanted, ec, {}};
        return checkFile(folder / wanted);
    }
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoringAsciiCase(it->path().filename().string(), wanted)) matches.push_back(it->path());
    }
    if (ec) return {LogCheck::unreadable, folder / wanted, ec, {}};
    if (matches.size() > 1) {
        std::sort(matches.begin(), matches.end());
        return {LogCheck::ambiguous, folder / wanted, {}, std::move(matches)};
    }
    if (matches.empty()) return {LogCheck::missing, folder / wanted, {}, {}};
    return checkFile(matches.front());
}

}  // namespace

LogTree findLogsUnder(const fs::path& folder) {
    LogTree tree;
    std::set<std::pair<std::uint64_t, std::uint64_t>> walked;  // the folders' identities
    // Walked depth first in the order of their paths, so that of the paths
    // leading to one folder the first in that order is the one kept.
    std::vector<fs::path> pending{folder};
    while (!pending.empty()) {
        const fs::path at = std::move(pending.back());
        pending.pop_back();
        // Told by its identity, however many paths (links) lead to it.
        const std::optional<FileState> state = stateAt(at);
        if (!state) {
            tree.unlisted.push_back(at);
            continue;
        }
        if (!walked.insert({state->identity.device, state->identity.index}).second) continue;
        std::vector<fs::path> folders;
        std::error_code ec;
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            // Through a link, what it leads to; a link that leads nowhere is passed over.
            std::error_code typeError;
            if (it->is_directory(typeError)) {
                folders.push_back(it->path());
            } else if (isRegistroName(it->path().filename()) && it->exists(typeError)) {
                tree.logs.push_back(it->path());
            }
        }
        if (ec) tree.unlisted.push_back(at);
        std::sort(folders.begin(), folders.end());
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
    std::sort(tree.logs.begin(), tree.logs.end());
    std::sort(tree.unlisted.begin(), tree.unlisted.end());
    return tree;
}

FoundLog findLogFile(const fs::path& given) {
    std::error_code ec;
    if (fs::is_directory(given, ec)) return registroIn(given);
    return checkFile(given);
}

FoundLog checkLogFile(const fs::path& file) { return checkFile(file); }
FoundLog findFixedLog() {
    const fs::path resolved = resolvePath(fixedLogPath);
    std::error_code ec;
    const fs::path absolute = fs::absolute(resolved, ec);
    const fs::path file = (ec ? resolved : absolute).lexically_normal();
#ifdef _WIN32
    return checkFile(file);
#else
    // As resolvePath finds it: the exact name, else the only one alike.
    return registroIn(file.parent_path());
#endif
}

}  // namespace callog::platform
