#include "platform/logpath.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files.h"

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
    const fs::path absolute = fs::absolute(file, ec);
    LogInUse& log = inUse();
    log.text = (ec ? file : absolute).lexically_normal().u16string();
    log.given = true;
    log.createMissing = false;
}

void useFixedLogPath() { inUse() = LogInUse{}; }

bool logFileGiven() { return inUse().given; }

bool logCreatedWhenMissing() { return inUse().createMissing; }

void setLogCreatedWhenMissing(bool create) { inUse().createMissing = create && !inUse().given; }

std::u16string logFolderText() {
    const fs::path resolved = resolvePath(logPath());
    std::error_code ec;
    const fs::path absolute = fs::absolute(resolved, ec);
    return (ec ? resolved : absolute).parent_path().u16string();
}

std::u16string logNameText() {
    if (!logFileGiven()) return logPath();
    return fs::path(logPath()).filename().u16string();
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

// The Registro.dat of a folder: the exact name, else the only one that
// matches it ignoring case.
std::optional<fs::path> registroIn(const fs::path& folder) {
    const std::string wanted = "Registro.dat";
    std::error_code ec;
    if (fs::symlink_status(folder / wanted, ec).type() != fs::file_type::not_found && !ec) return folder / wanted;
    std::optional<fs::path> match;
    int matches = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoringAsciiCase(it->path().filename().string(), wanted)) {
            ++matches;
            match = it->path();
        }
    }
    if (matches != 1) return std::nullopt;
    return match;
}

// A file given or found in a folder: regular and readable.
FoundLog checkFile(const fs::path& file) {
    FoundLog found{LogCheck::missing, file};
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return found;
    if (ec || status.type() != fs::file_type::regular) {
        found.check = ec ? LogCheck::unreadable : LogCheck::notRegular;
        return found;
    }
    // Opened for input only, which never creates a file.
    std::ifstream in(file, std::ios::binary);
    found.check = in.is_open() ? LogCheck::ok : LogCheck::unreadable;
    return found;
}

}  // namespace

FoundLog findLogFile(const fs::path& given) {
    std::error_code ec;
    if (fs::is_directory(given, ec)) {
        const auto inside = registroIn(given);
        if (!inside) return {LogCheck::missing, given / "Registro.dat"};
        return checkFile(*inside);
    }
    return checkFile(given);
}

}  // namespace callog::platform
