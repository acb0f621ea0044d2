#pragma once
// The one place that holds the log every routine opens: the fixed path text
// "c:Registro.dat" (resolved anew on every open) unless the command line named
// another file.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace callog::platform {

inline constexpr std::u16string_view fixedLogPath = u"c:Registro.dat";

// The path text of the log in use: what every routine opens and names in its
// messages.
const std::u16string& logPath();

// Makes `file` the log in use, as an absolute path of this system. The path
// text is the file's native path (pathText: every byte of its name kept).
void useLogFile(const std::filesystem::path& file);

// Back to the fixed path, creating a missing log on open.
void useFixedLogPath();

// Whether `file` (a path of this system) is the log in use under whatever
// name: its own path spelled another way, a link to it, a hard link of it.
// Every export asks it before it writes.
bool isLogInUse(const std::filesystem::path& file);

// Whether the log in use was named on the command line.
bool logFileGiven();

// Whether opening the log creates it when it is missing: only for the fixed
// path, and never while a report runs.
bool logCreatedWhenMissing();
void setLogCreatedWhenMissing(bool create);

// The folder the log in use lies in (absolute), and the name it has there as
// the recovery's deletion-failure message gives it: the fixed path text, or
// the named file's own name.
std::u16string logFolderText();
std::u16string logNameText();

// What a path given for the log names.
enum class LogCheck {
    ok,          // a regular file that can be read
    missing,     // nothing there, or a folder without Registro.dat
    notRegular,  // a folder of that name, a device, a pipe, ...
    unreadable,  // a file that cannot be opened for reading, or a folder on the way that cannot be searched or listed
    ambiguous,   // no Registro.dat, but several names that match it ignoring case
};

struct FoundLog {
    LogCheck check = LogCheck::missing;
    std::filesystem::path file;                // the file checked: `given`, or the Registro.dat in it
    std::error_code error;                     // unreadable: the system's reason, where it gave one
    std::vector<std::filesystem::path> alike;  // ambiguous: the names that match, in their order by bytes
};

// The log a command line names: a file, or a folder holding "Registro.dat"
// (the only entry matching it ignoring ASCII case where none has exactly that
// name). Opens nothing for writing and creates nothing.
FoundLog findLogFile(const std::filesystem::path& given);

// What `file` itself is, as findLogFile checks a file (a folder is notRegular).
// Never waits on a named pipe and creates nothing.
FoundLog checkLogFile(const std::filesystem::path& file);
// The log of the fixed path, found as every routine finds it, with the same
// checks: an absolute path in `file` (Registro.dat in the working folder, or
// on Windows in the current folder of drive C), as the user knows it.
FoundLog findFixedLog();

// The logs under a folder: every file named "Registro.dat" in any ASCII case,
// in the folder and in every folder below it (symbolic links followed, each
// folder walked once however many links lead to it), sorted by path. Each
// path is `folder` followed by the names that lead to the file. A folder that
// cannot be listed is added to `unlisted` and passed over.
struct LogTree {
    std::vector<std::filesystem::path> logs;
    std::vector<std::filesystem::path> unlisted;
};
LogTree findLogsUnder(const std::filesystem::path& folder);

}  // namespace callog::platform
