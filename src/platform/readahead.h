#pragma once
// A file opened and read whole on a thread of the file layer's own, while the
// program works on the file before it: the reports over many logs read the
// next log from the system while they write the one in hand.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "logfile/format.h"  // slotSize
#include "platform/files_native.h"
#include "platform/readbuffer.h"

namespace callog::platform::detail {

// The file at `path` as one open of it read it, up to its end, and closed.
struct AheadFile {
    std::filesystem::path path;
    native::FileStamp stamp;  // before the reading and after it, the same
    ReadBuffer bytes;
    std::size_t length = 0;  // the file's bytes: all of them
    bool whole = false;      // opened, unchanged while read, and read to its end without an error
};

// The largest file read ahead (a log of about 12,000 entries). A larger one
// is read as it is used: while one log is reported, the table holds its
// bytes, the held file the same bytes read ahead, and the reader the next
// log's, so that a report over many large logs would hold three of them.
inline constexpr std::uint64_t readAheadLimit = std::uint64_t{4} << 20;

// Starts reading `path` ahead, dropping a file read ahead before and not taken.
void startReadAhead(const std::filesystem::path& path);

// The file read ahead, once its reading has ended, when it is the file open
// as `fd` as it is now: the same identity, size and time of its last write,
// and the same first and last slot read from `fd` again. Nothing otherwise
// (nothing read ahead, another file, a file changed since, one that did not
// open, was too large or failed to read), and what was read is dropped.
std::shared_ptr<const AheadFile> takeReadAhead(native::Descriptor fd);

// Drops what is being read ahead, waiting for the reading to end.
void dropReadAhead();

}  // namespace callog::platform::detail
