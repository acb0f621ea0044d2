#pragma once
// A file opened and read whole on a thread of the file layer's own, while the
// program works on the file before it: the reports over many logs read the
// next log from the system while they write the one in hand.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/files_native.h"
#include "platform/readbuffer.h"

namespace callog::platform::detail {

// The file at `path` as one open read it, up to its end. Owns `fd` until
// taken from it.
struct AheadFile {
    std::filesystem::path path;
    native::Descriptor fd = -1;
    FileIdentity identity;
    ReadBuffer bytes;
    std::size_t length = 0;  // bytes read: the file's, up to where it ended then
    bool whole = false;      // opened, and read to its end without an error
    AheadFile() = default;
    AheadFile(const AheadFile&) = delete;
    AheadFile& operator=(const AheadFile&) = delete;
    ~AheadFile();
};

// The largest file read ahead: a larger one is read as it is used.
inline constexpr std::uint64_t readAheadLimit = std::uint64_t{16} << 20;

// Starts reading `path` ahead, dropping a file read ahead before and not taken.
void startReadAhead(const std::filesystem::path& path);

// The file read ahead, once its reading has ended, when it was read whole and
// is the file that `path` names now; nothing otherwise (nothing read ahead,
// another file, one that did not open, was too large or failed to read), and
// what was read is dropped.
// The file's descriptor goes to `fd`, the caller's to close.
std::shared_ptr<const AheadFile> takeReadAhead(const std::filesystem::path& path, native::Descriptor& fd);

// Drops what is being read ahead, waiting for the reading to end.
void dropReadAhead();

}  // namespace callog::platform::detail
