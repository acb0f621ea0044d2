#pragma once
// Absolute paths as the system makes them. On Windows that is GetFullPathNameW's
// work, except for the paths Windows itself takes as they stand.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace callog::platform {

// The forms of a Windows path, told apart by its first characters ('\' and '/'
// alike).
enum class WindowsPathForm {
    verbatim,       // \\?\C:\x, \\?\UNC\server\share\x: handed to the file system unchanged
    device,         // \\.\C:\x, \\.\pipe\name: a device's namespace
    unc,            // \\server\share\x: a shared folder of the network
    driveAbsolute,  // C:\x
    driveRelative,  // C:x: the current folder of drive C
    rooted,         // \x: the root of the current drive
    relative,       // x: the current folder
};

WindowsPathForm windowsPathForm(std::wstring_view path);

// Whether a path of that form is used as it is given, never made absolute or
// tidied: "..", "." and trailing dots are names there.
bool keptAsGiven(WindowsPathForm form);

// `path` made absolute: on Windows as the system does it (GetFullPathNameW:
// "." and ".." taken out, a network path kept on its server), a verbatim or
// device path as it is; elsewhere against the current folder, tidied
// lexically. `path` itself (tidied elsewhere than on Windows), with `error`
// set, when that fails.
std::filesystem::path absolutePath(const std::filesystem::path& path, std::error_code& error);

}  // namespace callog::platform
