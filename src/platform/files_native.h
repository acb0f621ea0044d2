#pragma once
// The few calls files.cpp makes to the operating system, one implementation per system:
// POSIX in files.cpp, Win32 in files_win32.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <system_error>

#include "platform/files.h"

namespace callog::platform::native {

// A descriptor of an open file: a POSIX one, or on Windows a C runtime one over the Win32 handle.
using Descriptor = int;

// The largest offset a read may start at.
inline constexpr std::uint64_t maxOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Opens the file read-only, creating it empty when it is missing and `createMissing` holds
// (never replacing one made meanwhile). Nothing when it can be neither opened nor created, or
// is not a regular file; never waits on a pipe or a device.
std::optional<Descriptor> openForReading(const std::filesystem::path& resolved, bool createMissing);

// Reads up to `size` bytes at `offset`: how many came, 0 at the end of the file, -1 on an error.
std::int64_t readSome(Descriptor file, std::byte* out, std::size_t size, std::uint64_t offset);

// readSome until `size` bytes came or the file ended: how many came, or
// nothing for an error. Platform-neutral, over readSome.
std::optional<std::size_t> readUpTo(Descriptor file, std::byte* out, std::size_t size, std::uint64_t offset);
// Whether `file` reads `expected` at `offset` now (at most a slot's bytes).
bool readsAlike(Descriptor file, std::span<const std::byte> expected, std::uint64_t offset);

bool close(Descriptor file);

// The identity and size of an open file, of what a path names (following links), of standard output.
std::optional<FileState> stateOf(Descriptor file);
std::optional<FileState> stateAt(const std::filesystem::path& path);
std::optional<FileState> standardOutputState();

enum class Move {
    moved,         // `to` names what `from` named; `from` is free
    targetExists,  // `to` names a file already: nothing moved
    notTheSame,    // (where the move takes two steps) `from` stopped being `expected` on the way: nothing moved
    failed,
};

// Gives the file at `from` the name `to`, never replacing a file there. `expected` is the file
// `from` was found to name: where the move cannot be one step, each step checks it again.
Move moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                          const FileIdentity& expected);

#ifndef _WIN32
// False: moveWithoutReplacing takes the steps of a system without a rename that never replaces (a
// link to the new name, then the old name removed), as tests do to try them here.
inline bool renameWithoutReplacingOffered = true;
#endif

// What tells whether an open file changed: its identity and size, and when it
// was last written (in the system's own units). Nothing when the system cannot tell.
struct FileStamp {
    FileState state;
    std::int64_t written = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> stampOf(Descriptor file);

// A second descriptor of the same opened file; nothing when the system refuses one.
std::optional<Descriptor> duplicate(Descriptor file);

// The reason of the last failed call of this thread (errno, or GetLastError on Windows).
std::error_code lastError();

#ifdef _WIN32
// What `path` names, following links, as std::filesystem::status gives it, and also devices
// (NUL, COM1) and pipes (\\.\pipe\...), which the C runtime cannot see.
std::filesystem::file_type fileType(const std::filesystem::path& path, std::error_code& error);
#endif

}  // namespace callog::platform::native
