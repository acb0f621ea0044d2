#pragma once
// Files addressed by drive-letter paths, opened by number, read at byte offsets.
// Every open file is kept in a registry, so that all of them can be closed at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace callog::platform {

// Maps a path of the form "X:name" onto this system. On Windows the text is used
// as it is. Elsewhere the drive is dropped and `name` (backslashes read as
// separators, a leading one ignored) is taken in the current working folder;
// where no entry of exactly that name exists but exactly one entry of that
// folder matches it ignoring ASCII case, that entry is used. A text without
// a drive letter is a path of this system and is used as it is.
std::filesystem::path resolvePath(std::u16string_view path);

// The text of a path of this system, which resolvePath turns back into the
// same path. Elsewhere than on Windows a path is bytes, read as UTF-8 by
// nativeText: a byte that is no part of valid UTF-8 is kept as the lone
// surrogate U+DC80 to U+DCFF (0x80 to 0xFF), so that no name is lost, and
// different bytes never give the same text.
std::u16string pathText(const std::filesystem::path& path);
std::u16string nativeText(std::string_view bytes);

using FileNumber = int;

// Opens the file for reading at any offset, creating it empty when it is missing
// (unless `createMissing` is false: a missing file is then a failure). An
// existing file is opened read-only. Fails when the file can neither be opened
// nor created, or when the path names something that is not a regular file
// (a folder, a named pipe, a device), which it never waits on.
std::optional<FileNumber> openFile(std::u16string_view path, bool createMissing = true);

struct ReadResult {
    bool ok = false;         // false: an input/output error or an unknown number
    std::size_t filled = 0;  // bytes that came from the file; the rest are zeros
};

// Reads out.size() bytes at `offset`. Bytes past the end of the file read as zero.
// Sequential reads are served from a buffer of the handle, so reading a file
// slot by slot costs one system call per buffer, not per slot; a request of
// a buffer's size or more is read straight into `out`.
ReadResult readAt(FileNumber file, std::uint64_t offset, std::span<std::byte> out);

struct ViewResult {
    bool ok = false;                   // false: an input/output error or an unknown number
    std::span<const std::byte> bytes;  // what came from the file: fewer than asked near or past its end
};

// The size of a handle's buffer.
inline constexpr std::size_t fileBufferSize = 256 * 1024;

// The `size` bytes at `offset` (at most fileBufferSize) as they lie in the
// handle's buffer, read into it as readAt reads, without copying them out. The
// view lasts until the next read of the file. readAt gives the same bytes,
// with zeros for those the view lacks.
ViewResult viewAt(FileNumber file, std::uint64_t offset, std::size_t size);

namespace detail {
inline std::uint64_t viewEpochCount = 0;
}

// A count that changes whenever a view given before may have ended: a buffer
// read anew or a file closed. A view taken when it read n lasts while it reads
// n. Inline: a walk over a log asks it for every slot.
inline std::uint64_t viewEpoch() { return detail::viewEpochCount; }

// Asked before every read of a handle's buffer from the system, so that a test
// can make chosen reads fail as a failing device would. Platform-neutral: every
// branch of the file layer asks it.
class ReadFaults {
public:
    virtual ~ReadFaults() = default;
    // False: this read fails as an input/output error.
    virtual bool allowRead() = 0;
};

// Installs `faults` (not owned; nullptr: none) and returns the one it replaces.
ReadFaults* installReadFaults(ReadFaults* faults);

// Closes one file; false when the number is not open.
bool closeFile(FileNumber file);

// Closes every file that is open now.
void closeAllFiles();

// How many files are open (for tests and checks).
std::size_t openFileCount();

// Removes the file; false when it cannot be removed (missing, a folder, refused).
bool removeFile(std::u16string_view path);

// Moves the file to a new name beside it that says it was set aside as damaged
// ("<name>.danneggiato", then "<name>.danneggiato.2", ...), never replacing an
// existing file. Returns the new path, or nothing when the move failed.
std::optional<std::filesystem::path> setAsideDamaged(std::u16string_view path);

}  // namespace callog::platform
