#pragma once
// Files addressed by drive-letter paths, opened by number, read at byte offsets.
// Every open file is kept in a registry, so that all of them can be closed at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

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

// Where the file ended when its handle's buffer was last read from the
// system, when that read reached the end of the file; nothing when it did not,
// or before the first read.
std::optional<std::uint64_t> endSeen(FileNumber file);

// readAt from the system, never from the handle's buffer, which it drops: the
// reads after it see the file as it is now (a file another program is still
// writing).
ReadResult readAgain(FileNumber file, std::uint64_t offset, std::span<std::byte> out);

// readAt straight into `out`, however few bytes, never through the handle's
// buffer, which it leaves as it is (so the views of it last).
ReadResult readUnbuffered(FileNumber file, std::uint64_t offset, std::span<std::byte> out);

// Reads of an open file that a thread beside this one makes while this one
// goes on with the file: straight from the system, at an offset, sharing
// nothing with the file's other reads, through a descriptor of its own of the
// same opened file (closed with the reader).
class SideReader {
public:
    SideReader(SideReader&& other) noexcept;
    SideReader& operator=(SideReader&&) = delete;
    ~SideReader();

    // Up to out.size() bytes at `offset`: how many came before the file's
    // end, or nothing for an input/output error.
    std::optional<std::size_t> read(std::uint64_t offset, std::span<std::byte> out) const;
    // Whether the file number it was made for still names that same opening
    // (not closed meanwhile, nor its number given to another file).
    bool stillOpen() const;

private:
    friend std::optional<SideReader> sideReader(FileNumber file);
    SideReader(int descriptor, FileNumber file, std::uint64_t opening)
        : descriptor_(descriptor), file_(file), opening_(opening) {}
    int descriptor_;
    FileNumber file_;
    std::uint64_t opening_;
};

// The side reader of an open file read from the system; nothing for a number
// not open, a file whose reads are served from bytes read ahead, while a
// ReadFaults is installed (whose reads must all be asked of it, in order), or
// when the system gives no second descriptor.
std::optional<SideReader> sideReader(FileNumber file);

// Reads bytes of the file at `path` ahead, into storage of the caller's, on
// the thread beside, while the program goes on (the viewer's window made
// before the log's load): the file is opened read-only, never created, its
// bytes from `offset` read into `into` and the file closed. takeReadInto for
// the file opened later says how many of those bytes stand for it. The
// storage must stay as it is until then, or until waitReadInto has returned.
// A new call drops what was read ahead before.
// `read`, when given, is called on the thread beside with the bytes read,
// once the reading ended without an error and the file was not changed.
void startReadInto(std::u16string_view path, std::uint64_t offset, std::span<std::byte> into,
                   std::function<void(std::span<const std::byte>)> read = {});
// Waits for the reading that startReadInto started to end, keeping what it
// read; a reading the thread beside has not begun yet is dropped instead.
void waitReadInto();
// How many bytes of `into` (read ahead from `offset`, that storage itself)
// are what the open `file` holds there now. Nothing unless that reading ended
// without an error and `file` is the file read, as it is now: the same
// identity, size and time of its last write, and the same first and last
// 340 bytes read again from `file` (where a logger changes a log). Nothing,
// too, while a ReadFaults is installed, or where the reading was not begun
// yet (waitReadInto). What was read ahead is dropped either way.
std::optional<std::size_t> takeReadInto(FileNumber file, std::uint64_t offset, std::span<const std::byte> into);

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

// Reads from the system that failed (an input/output error, or one a
// ReadFaults made fail), counted over the program's life, and why the last
// one failed.
struct ReadFailures {
    std::uint64_t count = 0;
    std::error_code last;
};
ReadFailures readFailures();

// Opens the file at `path` once, read-only and never creating it, and holds it
// open: until releaseHeldFile, every openFile of that same path text reads this
// one opened file (through a number of its own, closed as any other), however
// the file at the path is replaced, moved or removed meanwhile. False, with the
// system's reason in `error`, when it cannot be opened or is not a regular file.
bool holdFile(std::u16string_view path, std::error_code& error);
void releaseHeldFile();

// Opens the file at `path` (a path of this system) read-only, reads it whole
// and closes it, on a thread of the file layer's own, while the program goes
// on with another file. A holdFile of that file then takes up the bytes read:
// the reads of the held file are served from them (a readAgain reads from the
// system, and so do the reads of its number after it), so that the file is
// read from the system once, beside the work on the file before it.
//
// holdFile opens the file itself and takes up the bytes only when the file it
// opened is the one read ahead, as it is now: the same identity, size and time
// of its last write, and the same first and last slot read again (where a log
// changes). A file changed since, one that did not open, one larger than
// 4 MiB or a read that failed leave holdFile to read the file itself. One file
// at a time: a new call drops what was read ahead and not taken up. While a
// ReadFaults is installed holdFile takes up nothing, so that every read is
// asked of it as it happens.
void readAhead(const std::filesystem::path& path);
// Drops what is read ahead, and waits for the reading to end.
void dropReadAhead();

// Closes one file; false when the number is not open.
bool closeFile(FileNumber file);

// Closes every file that is open now.
void closeAllFiles();

// How many files are open (for tests and checks).
std::size_t openFileCount();

// What tells one file from another while it exists, under whatever name: the
// device (on Windows the volume's serial number) and the file's number on it
// (the inode, the file index).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A file's identity and its size, as the system gave them at one moment.
struct FileState {
    FileIdentity identity;
    std::uint64_t size = 0;
    bool operator==(const FileState&) const = default;
};

// Of an open file, asked of its handle (so of the very file that was read,
// whatever its path names now). Nothing for a number that is not open, or when
// the system cannot tell.
std::optional<FileState> stateOf(FileNumber file);

// Of the file that a path of this system names, following links. Nothing when
// nothing is there, or when it cannot be looked at.
std::optional<FileState> stateAt(const std::filesystem::path& path);

// Of what the program's standard output writes into. Nothing when it is closed,
// or when the system cannot tell.
std::optional<FileState> standardOutputState();

// Of the file a stream writes into (nothing where the system cannot tell: on
// Windows a terminal or a pipe), and of the file holdFile holds.
std::optional<FileState> streamState(std::FILE* stream);
std::optional<FileState> heldFileState();

// Whether two paths of this system name one file: the same path, a link to it,
// a hard link, another spelling. Two paths of which one names nothing are the
// same file when they are the same path.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Removes the file; false when it cannot be removed (missing, a folder, refused).
bool removeFile(std::u16string_view path);

enum class SetAside {
    moved,       // the file now lies under the new name
    notTheSame,  // the path names another file than `read`, or it changed size: nothing moved
    failed,      // nothing at the path, a folder, or the move was refused: nothing moved
};

struct SetAsideResult {
    SetAside outcome = SetAside::failed;
    std::filesystem::path target;  // the new name, when moved
};

// Moves the file at `path` to a new name beside it that says it was set aside
// as damaged ("<name>.danneggiato", then "<name>.danneggiato.2", ...), never
// replacing an existing file, and only when it is the file `read` (the state
// of the open file that was read): the same identity and the same size. The
// move is one step where the system offers it (a rename that never replaces),
// so that a file put at the path meanwhile is never the one moved; and what was
// moved is checked again afterwards, and put back when it is not `read`.
SetAsideResult setAsideDamaged(std::u16string_view path, const FileState& read);

}  // namespace callog::platform
