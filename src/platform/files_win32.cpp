// Files on Windows, through Win32: the log stays shared with the program that writes it.
#include "platform/files.h"
#include "platform/files_native.h"

#include <io.h>
#include <windows.h>

#include <fcntl.h>

#include <string>

namespace callog::platform {
namespace {

namespace fs = std::filesystem;

// Others may go on writing, renaming or removing the file while it is open here.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// On failure the handle is INVALID_HANDLE_VALUE and the reason stays in GetLastError, which
// openForReading reads at once to choose its next step. Even a file made with CREATE_NEW is opened
// for reading only.
HANDLE openHandle(const fs::path& path, DWORD disposition) {
    return ::CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool isFolderOrMissing(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

namespace native {

// Works in three stages: get a handle, turn away what is not a regular file, then wrap the handle
// in a C runtime descriptor. Until the wrapping succeeds the handle belongs to this function, so
// each failure after the opening closes it.
std::optional<Descriptor> openForReading(const fs::path& resolved, bool createMissing) {
    HANDLE h = openHandle(resolved, OPEN_EXISTING);
    // Only a missing file leads to creation. A missing folder on the way gives
    // ERROR_PATH_NOT_FOUND instead, so the call then fails and makes nothing.
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND && createMissing) {
        // Missing: create it empty. CREATE_NEW keeps a file made meanwhile by someone else.
        h = openHandle(resolved, CREATE_NEW);
        // Someone made the file between the two calls, so theirs is opened as it stands.
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) h = openHandle(resolved, OPEN_EXISTING);
    }
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    // Devices (CON, NUL, COM1, pipes) are not log files.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(h);
        return std::nullopt;
    }
    // From here the descriptor owns the handle: _close closes both, and a CloseHandle beside it
    // would close the handle twice.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        return std::nullopt;
    }
    return fd;
}

std::int64_t readSome(Descriptor file, std::byte* out, std::size_t size, std::uint64_t offset) {
    const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(file));
    if (h == INVALID_HANDLE_VALUE) return -1;
    // The offset travels with each read, in two 32-bit halves: 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1. No read depends on where an earlier one left the file pointer.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // ReadFile takes a 32-bit count, so one call asks for 1 GiB at most. A larger request comes
    // back short, which is not the end of the file; readUpTo goes on from there.
    const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    // With an OVERLAPPED offset, a read starting at or past the end fails with ERROR_HANDLE_EOF,
    // which must become 0 and not an error.
    if (!::ReadFile(h, out, wanted, &got, &at)) return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

bool close(Descriptor file) { return ::_close(file) == 0; }

// Both descriptors share one file pointer, which does no harm because readSome names its offset
// every time. Each must be closed on its own.
std::optional<Descriptor> duplicate(Descriptor file) {
    const int copy = ::_dup(file);
    if (copy < 0) return std::nullopt;
    return copy;
}

// Holds only until the next Win32 call of this thread, so it must be asked right after the
// failure.
std::error_code lastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

fs::file_type fileType(const fs::path& path, std::error_code& error) {
    error.clear();
    // No access asked: a device or a pipe is looked at, never read.
    const HANDLE h =
        ::CreateFileW(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD failure = ::GetLastError();
        // A name Windows cannot accept counts as naming nothing, and `error` stays clear.
        if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND || failure == ERROR_INVALID_NAME)
            return fs::file_type::not_found;
        if (failure == ERROR_PIPE_BUSY) return fs::file_type::fifo;  // a pipe with every instance in use
        error.assign(static_cast<int>(failure), std::system_category());
        return fs::file_type::none;
    }
    // Stays unknown, with `error` clear, when a disk file's attributes cannot be read.
    fs::file_type type = fs::file_type::unknown;
    BY_HANDLE_FILE_INFORMATION info{};
    switch (::GetFileType(h)) {
        case FILE_TYPE_DISK:
            if (::GetFileInformationByHandle(h, &info)) {
                type = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? fs::file_type::directory
                                                                               : fs::file_type::regular;
            }
            break;
        case FILE_TYPE_CHAR: type = fs::file_type::character; break;
        case FILE_TYPE_PIPE: type = fs::file_type::fifo; break;
        default: break;
    }
    ::CloseHandle(h);
    return type;
}

namespace {

// Null is checked too, since GetStdHandle gives it when the program has no such handle.
std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (h == INVALID_HANDLE_VALUE || h == nullptr || !::GetFileInformationByHandle(h, &info)) return std::nullopt;
    return info;
}

FileState stateFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    // Each high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. A
    // size with high 1 and low 5 is 4294967301.
    return {{info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
            (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

std::optional<FileState> stateOfHandle(HANDLE h) {
    const auto info = informationOf(h);
    if (!info) return std::nullopt;
    return stateFrom(*info);
}

}  // namespace

std::optional<FileState> stateOf(Descriptor file) {
    return stateOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(file)));
}

std::optional<FileStamp> stampOf(Descriptor file) {
    const auto info = informationOf(reinterpret_cast<HANDLE>(::_get_osfhandle(file)));
    if (!info) return std::nullopt;
    // Counted in units of 100 nanoseconds.
    const auto written =
        (static_cast<std::uint64_t>(info->ftLastWriteTime.dwHighDateTime) << 32) | info->ftLastWriteTime.dwLowDateTime;
    return FileStamp{stateFrom(*info), static_cast<std::int64_t>(written)};
}

// FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as well, so a folder has a state here too.
std::optional<FileState> stateAt(const fs::path& path) {
    // No access asked: the file is looked at, never read, whoever holds it open.
    const HANDLE h =
        ::CreateFileW(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto state = stateOfHandle(h);
    ::CloseHandle(h);
    return state;
}

std::optional<FileState> standardOutputState() {
    const HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // The handle belongs to the process, so it is not closed here.
    if (h == INVALID_HANDLE_VALUE || h == nullptr || ::GetFileType(h) != FILE_TYPE_DISK) return std::nullopt;
    return stateOfHandle(h);
}

Move moveWithoutReplacing(const fs::path& from, const fs::path& to, const FileIdentity& expected) {
    // The identity looked at last, on a handle of the file the path names.
    const auto state = stateAt(from);
    if (!state) return Move::failed;
    if (state->identity != expected) return Move::notTheSame;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    if (::MoveFileExW(from.c_str(), to.c_str(), 0)) return Move::moved;
    const DWORD error = ::GetLastError();
    // A taken name is told apart from other failures, so that another name can be tried.
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Move::targetExists : Move::failed;
}

}  // namespace native

bool removeFile(std::u16string_view path) {
    const fs::path resolved = resolvePath(path);
    if (isFolderOrMissing(resolved)) return false;
    return ::DeleteFileW(resolved.c_str()) != 0;
}

}  // namespace callog::platform
