// Files by number on POSIX: drive-letter paths, opening without blocking, reads at offsets, removal.

#include "platform/files.h"
#include "platform/readbuffer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "logfile/format.h"
#include "platform/beside.h"
#include "platform/files_native.h"
#include "platform/readahead.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace callog::platform {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);  // a byte of a name that is no UTF-8
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}
#endif

struct OpenFile {
    int fd = -1;
    std::uint64_t opening = 0;     // which opening of any file this is, counted over the program's life
    ReadBuffer buffer;             // bytes of the file from bufferStart
    std::size_t bufferLength = 0;  // how many of them hold the file's bytes
    std::uint64_t bufferStart = 0;
    bool bufferAtEnd = false;  // the buffer ends where the file ended when it was read
    // The file as it was read ahead: the reads are served from there.
    std::shared_ptr<const detail::AheadFile> ahead;
};

// Up to `size` bytes of `f` at `offset`: as native::readSome, from the bytes
// read ahead where there are some.
std::int64_t readSome(const OpenFile& f, std::byte* out, std::size_t size, std::uint64_t offset) {
    if (!f.ahead) return native::readSome(f.fd, out, size, offset);
    if (offset >= f.ahead->length) return 0;
    const std::size_t n = std::min<std::uint64_t>(size, f.ahead->length - offset);
    std::memcpy(out, f.ahead->bytes.data() + offset, n);
    return static_cast<std::int64_t>(n);
}

std::map<FileNumber, OpenFile>& registry() {
    static std::map<FileNumber, OpenFile> files;
    return files;
}

ReadFaults* readFaults = nullptr;
ReadFailures failures;

void readFailed(std::error_code why) {
    ++failures.count;
    failures.last = why;
}

// Whether the next read from the system may go ahead; a read a ReadFaults
// refuses fails as an input/output error.
bool readAllowed() {
    if (readFaults == nullptr || readFaults->allowRead()) return true;
    readFailed(std::make_error_code(std::errc::io_error));
    return false;
}

struct HeldFile {
    std::u16string path;
    int fd = -1;
    std::shared_ptr<const detail::AheadFile> ahead;  // the file's bytes, when read ahead
};

std::optional<HeldFile>& held() {
    static std::optional<HeldFile> file;
    return file;
}

FileNumber nextNumber() {
    FileNumber n = 1;
    for (const auto& [number, file] : registry()) {
        if (number != n) break;
        ++n;
    }
    return n;
}

}  // namespace

std::u16string nativeText(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        char32_t c = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        bool valid = length != 0 && bytes.size() - i >= length;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // No overlong form, no surrogate, nothing past U+10FFFF.
        valid = valid && !(length == 3 && c < 0x800) && !(length == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
                !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            out += static_cast<char16_t>(0xDC00 + lead);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

std::u16string pathText(const fs::path& path) {
#ifdef _WIN32
    return path.u16string();
#else
    return nativeText(path.native());
#endif
}

fs::path resolvePath(std::u16string_view path) {
#ifdef _WIN32
    return fs::path(std::u16string(path));
#else
    std::u16string_view rest = path;
    if (rest.size() < 2 || rest[1] != u':' ||
        !((rest[0] >= u'A' && rest[0] <= u'Z') || (rest[0] >= u'a' && rest[0] <= u'z'))) {
        return fs::path(toUtf8(path));
    }
    rest.remove_prefix(2);
    std::string name = toUtf8(rest);
    std::replace(name.begin(), name.end(), '\\', '/');
    while (!name.empty() && name.front() == '/') name.erase(name.begin());
    if (name.empty()) return fs::path(".");

    fs::path wanted(name);
    std::error_code ec;
    // Anything there (or a status that cannot be read) is used as it is.
    if (fs::symlink_status(wanted, ec).type() != fs::file_type::not_found) return wanted;
    // No entry of exactly that name: look for the only one that matches it ignoring case.
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    const std::string leaf = wanted.filename().string();
    std::optional<fs::path> match;
    int matches = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoringAsciiCase(it->path().filename().string(), leaf)) {
            ++matches;
            match = wanted.has_parent_path() ? folder / it->path().filename() : it->path().filename();
        }
    }
    return matches == 1 ? *match : wanted;
#endif
}

#ifndef _WIN32
namespace native {

std::optional<Descriptor> openForReading(const fs::path& resolved, bool createMissing) {
    // O_NONBLOCK: a named pipe or a device at the path must not keep the open
    // waiting; O_NOCTTY: a terminal there never becomes the program's own. What
    // was opened is checked on its descriptor, so nothing can be swapped in
    // between the check and the reads.
    constexpr int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(resolved.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == ENOENT && createMissing) {
        // Missing: create it empty. O_EXCL keeps a file made meanwhile by someone else.
        fd = ::open(resolved.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0644);
        if (fd < 0 && errno == EEXIST) fd = ::open(resolved.c_str(), O_RDONLY | flags);
    }
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // A regular file never blocks; reads go on in the ordinary mode.
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::int64_t readSome(Descriptor fd, std::byte* out, std::size_t size, std::uint64_t offset) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    for (;;) {
        const ssize_t r = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (r >= 0 || errno != EINTR) return r;
    }
}

bool close(Descriptor fd) { return ::close(fd) == 0; }

namespace {

FileState stateFrom(const struct stat& st) {
    return {{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
            static_cast<std::uint64_t>(st.st_size)};
}

// Whether two names are names of one entry (links not followed): removing one of them loses nothing.
bool sameEntry(const fs::path& a, const fs::path& b) {
    struct stat x {};
    struct stat y {};
    return ::lstat(a.c_str(), &x) == 0 && ::lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The identity of what a name leads to: the file itself, or the file a link there leads to.
bool leadsTo(const fs::path& path, const FileIdentity& expected) {
    const auto state = stateAt(path);
    return state && state->identity == expected;
}

}  // namespace

std::optional<FileState> stateOf(Descriptor fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stateFrom(st);
}

std::optional<FileStamp> stampOf(Descriptor fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileStamp{stateFrom(st), static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::optional<FileState> stateAt(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stateFrom(st);
}

std::optional<FileState> standardOutputState() { return stateOf(STDOUT_FILENO); }

Move moveWithoutReplacing(const fs::path& from, const fs::path& to, const FileIdentity& expected) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (renameWithoutReplacingOffered) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Move::moved;
        if (errno == EEXIST) return Move::targetExists;
        // Only a system or a file system that does not know the flag takes the steps below.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return Move::failed;
    }
#endif
    // Two steps: a second name for the file (link() never replaces), then the first name removed,
    // once the new name was seen to lead to `expected` and the old one to be a name of the same entry.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (!leadsTo(to, expected) || !sameEntry(from, to)) {
            ::unlink(to.c_str());  // a second name of another file: removing it loses nothing
            return Move::notTheSame;
        }
        if (::unlink(from.c_str()) == 0) return Move::moved;
        ::unlink(to.c_str());
        return Move::failed;
    }
    if (errno == EEXIST) return Move::targetExists;
    // A file system without hard links: a plain rename, once the new name was seen free.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
        struct stat existing {};
        if (::lstat(to.c_str(), &existing) == 0) return Move::targetExists;
        if (!leadsTo(from, expected)) return Move::notTheSame;
        if (::rename(from.c_str(), to.c_str()) == 0) return Move::moved;
    }
    return Move::failed;
}

std::optional<Descriptor> duplicate(Descriptor fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return std::nullopt;
    return copy;
}

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace native
#endif

std::optional<FileNumber> openFile(std::u16string_view path, bool createMissing) {
    const bool isHeld = held() && held()->path == path;
    const auto fd = isHeld ? native::duplicate(held()->fd) : native::openForReading(resolvePath(path), createMissing);
    if (!fd) return std::nullopt;
    const FileNumber number = nextNumber();
    OpenFile& opened = registry()[number];
    opened.fd = *fd;
    static std::uint64_t openings = 0;
    opened.opening = ++openings;
    if (isHeld) opened.ahead = held()->ahead;
    return number;
}

namespace {

enum class Fill { filled, pastEnd, failed };

// Makes the buffer hold the file from `pos` on, unless `pos` lies past the end
// the buffer has already seen.
Fill fillBuffer(OpenFile& f, std::uint64_t pos) {
    const std::uint64_t bufferEnd = f.bufferStart + f.bufferLength;
    if (f.bufferAtEnd && pos >= bufferEnd && pos >= f.bufferStart) return Fill::pastEnd;
    if (pos > native::maxOffset) return Fill::pastEnd;

    ++detail::viewEpochCount;
    if (!readAllowed()) {
        f.bufferLength = 0;
        f.bufferAtEnd = false;
        return Fill::failed;
    }
    f.buffer.resize(fileBufferSize);  // made once: refills read over the bytes before
    f.bufferLength = 0;
    std::size_t got = 0;
    while (got < fileBufferSize) {
        const std::int64_t r = readSome(f, f.buffer.data() + got, fileBufferSize - got, pos + got);
        if (r < 0) {
            readFailed(native::lastError());
            f.bufferAtEnd = false;
            return Fill::failed;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    f.bufferLength = got;
    f.bufferStart = pos;
    f.bufferAtEnd = got < fileBufferSize;
    return got == 0 ? Fill::pastEnd : Fill::filled;
}

// The bytes of [pos, pos + size) that the buffer holds from `pos` on.
std::span<const std::byte> buffered(const OpenFile& f, std::uint64_t pos, std::size_t size) {
    const std::uint64_t bufferEnd = f.bufferStart + f.bufferLength;
    if (pos < f.bufferStart || pos >= bufferEnd) return {};
    const std::size_t n = std::min<std::uint64_t>(size, bufferEnd - pos);
    return {f.buffer.data() + (pos - f.bufferStart), n};
}

// Reads `out` at `pos` without the buffer: the bytes that came from the file
// (fewer at its end), or nothing for an input/output error.
std::optional<std::size_t> readDirect(const OpenFile& f, std::uint64_t pos, std::span<std::byte> out) {
    if (!readAllowed()) return std::nullopt;
    std::size_t got = 0;
    while (got < out.size()) {
        if (pos + got > native::maxOffset) break;
        const std::int64_t r = readSome(f, out.data() + got, out.size() - got, pos + got);
        if (r < 0) {
            readFailed(native::lastError());
            return std::nullopt;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

}  // namespace

ReadResult readAt(FileNumber file, std::uint64_t offset, std::span<std::byte> out) {
    auto it = registry().find(file);
    if (it == registry().end()) return {};
    OpenFile& f = it->second;

    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t pos = offset + done;
        const auto part = buffered(f, pos, out.size() - done);
        if (!part.empty()) {
            std::memcpy(out.data() + done, part.data(), part.size());
            done += part.size();
            continue;
        }
        if (out.size() - done >= fileBufferSize) {
            // A buffer's worth or more goes straight into `out`.
            const auto got = readDirect(f, pos, out.subspan(done));
            if (!got) return {};
            done += *got;
            break;
        }
        const Fill fill = fillBuffer(f, pos);
        if (fill == Fill::failed) return {};
        if (fill == Fill::pastEnd) break;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::byte{0});
    return {true, done};
}

ViewResult viewAt(FileNumber file, std::uint64_t offset, std::size_t size) {
    auto it = registry().find(file);
    if (it == registry().end()) return {};
    OpenFile& f = it->second;
    size = std::min(size, fileBufferSize);

    const auto part = buffered(f, offset, size);
    if (part.size() == size) return {true, part};
    if (!part.empty() && f.bufferAtEnd) return {true, part};  // the file ends inside
    // Not all there: fill the buffer from `offset`, so that the bytes lie together.
    if (fillBuffer(f, offset) == Fill::failed) return {};
    return {true, buffered(f, offset, size)};
}

std::optional<std::uint64_t> endSeen(FileNumber file) {
    const auto it = registry().find(file);
    if (it == registry().end() || !it->second.bufferAtEnd) return std::nullopt;
    return it->second.bufferStart + it->second.bufferLength;
}

ReadResult readAgain(FileNumber file, std::uint64_t offset, std::span<std::byte> out) {
    const auto it = registry().find(file);
    if (it == registry().end()) return {};
    OpenFile& f = it->second;
    f.bufferLength = 0;
    f.bufferAtEnd = false;
    f.ahead.reset();  // the file as it is now
    ++detail::viewEpochCount;
    return readUnbuffered(file, offset, out);
}

ReadResult readUnbuffered(FileNumber file, std::uint64_t offset, std::span<std::byte> out) {
    const auto it = registry().find(file);
    if (it == registry().end()) return {};
    const auto got = readDirect(it->second, offset, out);
    if (!got) return {};
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(*got), out.end(), std::byte{0});
    return {true, *got};
}

std::optional<SideReader> sideReader(FileNumber file) {
    const auto it = registry().find(file);
    if (it == registry().end() || it->second.ahead || readFaults != nullptr) return std::nullopt;
    const std::optional<native::Descriptor> own = native::duplicate(it->second.fd);
    if (!own) return std::nullopt;
    return SideReader(*own, file, it->second.opening);
}

SideReader::SideReader(SideReader&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), file_(other.file_), opening_(other.opening_) {}

SideReader::~SideReader() {
    if (descriptor_ >= 0) native::close(descriptor_);
}

bool SideReader::stillOpen() const {
    const auto it = registry().find(file_);
    return it != registry().end() && it->second.opening == opening_;
}

std::optional<std::size_t> SideReader::read(std::uint64_t offset, std::span<std::byte> out) const {
    return native::readUpTo(descriptor_, out.data(), out.size(), offset);
}

namespace native {

std::optional<std::size_t> readUpTo(Descriptor file, std::byte* out, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        if (offset + got > maxOffset) break;
        const std::int64_t r = readSome(file, out + got, size - got, offset + got);
        if (r < 0) return std::nullopt;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

bool readsAlike(Descriptor file, std::span<const std::byte> expected, std::uint64_t offset) {
    std::array<std::byte, slotSize> bytes;
    if (expected.size() > bytes.size()) return false;
    return readUpTo(file, bytes.data(), expected.size(), offset) == expected.size() &&
           std::equal(expected.begin(), expected.end(), bytes.begin());
}

}  // namespace native

namespace {

// The bytes read again at each end of a file read ahead: a slot of the log.
constexpr std::size_t checkedLength = slotSize;

// What startReadInto asked for and what the thread beside read. The fields
// after `into` are written by the thread beside alone until it has ended.
struct ReadInto {
    bool pending = false;  // started, neither taken nor dropped
    std::optional<BesideWaiter> waiter;
    fs::path path;
    std::uint64_t offset = 0;
    std::span<std::byte> into;
    std::function<void(std::span<const std::byte>)> onRead;  // of the bytes read, on the thread beside

    bool whole = false;  // opened, read without an error and unchanged meanwhile
    std::size_t got = 0;
    native::FileStamp stamp;
    // The file's first and last bytes (up to 340 each), and where the last begin.
    std::array<std::byte, checkedLength> first{}, last{};
    std::size_t firstLength = 0, lastLength = 0;
    std::uint64_t lastAt = 0;

    void run() {
        const auto fd = native::openForReading(path, false);
        if (!fd) return;
        const auto before = native::stampOf(*fd);
        const auto read = before ? native::readUpTo(*fd, into.data(), into.size(), offset) : std::nullopt;
        if (read && before) {
            firstLength = static_cast<std::size_t>(std::min<std::uint64_t>(before->state.size, checkedLength));
            lastAt = before->state.size - std::min<std::uint64_t>(before->state.size, checkedLength);
            lastLength = static_cast<std::size_t>(before->state.size - lastAt);
            const auto after = native::stampOf(*fd);
            whole = native::readUpTo(*fd, first.data(), firstLength, 0) == firstLength &&
                    native::readUpTo(*fd, last.data(), lastLength, lastAt) == lastLength && after && *after == *before;
            got = *read;
            stamp = *before;
        }
        native::close(*fd);
        if (whole && onRead) onRead(into.first(got));
    }
};

// Never destroyed: the thread beside may still read into it as the program ends.
ReadInto& readInto() {
    static ReadInto* const r = new ReadInto;
    return *r;
}

}  // namespace

void startReadInto(std::u16string_view path, std::uint64_t offset, std::span<std::byte> into,
                   std::function<void(std::span<const std::byte>)> read) {
    ReadInto& r = readInto();
    waitReadInto();
    r.pending = false;
    r.path = resolvePath(path);
    r.offset = offset;
    r.into = into;
    r.whole = false;
    r.got = 0;
    r.onRead = std::move(read);
    r.waiter.emplace(startBeside([&r] { r.run(); }));
    r.pending = r.waiter->started();
}

void waitReadInto() {
    ReadInto& r = readInto();
    if (r.pending && !r.waiter->wait()) r.pending = false;  // never begun
}

std::optional<std::size_t> takeReadInto(FileNumber file, std::uint64_t offset, std::span<const std::byte> into) {
    ReadInto& r = readInto();
    waitReadInto();
    if (!r.pending) return std::nullopt;
    r.pending = false;
    const auto it = registry().find(file);
    if (!r.whole || offset != r.offset || into.data() != r.into.data() || into.size() != r.into.size() ||
        it == registry().end() || it->second.ahead || readFaults != nullptr)
        return std::nullopt;
    const native::Descriptor fd = it->second.fd;
    const auto now = native::stampOf(fd);
    if (!now || *now != r.stamp || !native::readsAlike(fd, std::span(r.first).first(r.firstLength), 0) ||
        !native::readsAlike(fd, std::span(r.last).first(r.lastLength), r.lastAt))
        return std::nullopt;
    return r.got;
}

bool closeFile(FileNumber file) {
    auto it = registry().find(file);
    if (it == registry().end()) return false;
    const bool ok = native::close(it->second.fd);
    registry().erase(it);
    ++detail::viewEpochCount;
    return ok;
}

void closeAllFiles() {
    for (auto& [number, file] : registry()) native::close(file.fd);
    registry().clear();
    ++detail::viewEpochCount;
}

ReadFaults* installReadFaults(ReadFaults* faults) { return std::exchange(readFaults, faults); }

ReadFailures readFailures() { return failures; }

bool holdFile(std::u16string_view path, std::error_code& error) {
    releaseHeldFile();
    const auto fd = native::openForReading(resolvePath(path), false);
    if (!fd) {
        detail::dropReadAhead();
        error = native::lastError();
        return false;
    }
    std::shared_ptr<const detail::AheadFile> ahead;
    if (readFaults == nullptr) {
        ahead = detail::takeReadAhead(*fd);
    } else {
        detail::dropReadAhead();
    }
    held() = HeldFile{std::u16string(path), *fd, std::move(ahead)};
    return true;
}

void readAhead(const fs::path& path) {
    if (readFaults == nullptr) detail::startReadAhead(path);
}

void dropReadAhead() { detail::dropReadAhead(); }

void releaseHeldFile() {
    if (held()) native::close(held()->fd);
    held().reset();
}

std::size_t openFileCount() { return registry().size(); }

#ifndef _WIN32
bool removeFile(std::u16string_view path) {
    const fs::path resolved = resolvePath(path);
    struct stat st {};
    if (::lstat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(resolved.c_str()) == 0;
}
#endif

std::optional<FileState> stateOf(FileNumber file) {
    const auto it = registry().find(file);
    if (it == registry().end()) return std::nullopt;
    return native::stateOf(it->second.fd);
}

std::optional<FileState> stateAt(const fs::path& path) { return native::stateAt(path); }

std::optional<FileState> standardOutputState() { return native::standardOutputState(); }

std::optional<FileState> streamState(std::FILE* stream) {
    if (stream == nullptr) return std::nullopt;
#ifdef _WIN32
    const int fd = ::_fileno(stream);
#else
    const int fd = ::fileno(stream);
#endif
    if (fd < 0) return std::nullopt;
    return native::stateOf(fd);
}

std::optional<FileState> heldFileState() {
    if (!held()) return std::nullopt;
    return native::stateOf(held()->fd);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    const auto first = stateAt(a);
    const auto second = stateAt(b);
    if (first && second) return first->identity == second->identity;
    std::error_code ec;
    const fs::path x = fs::absolute(a, ec).lexically_normal();
    if (ec) return false;
    const fs::path y = fs::absolute(b, ec).lexically_normal();
    return !ec && x == y;
}

SetAsideResult setAsideDamaged(std::u16string_view path, const FileState& read) {
    const fs::path resolved = resolvePath(path);
    std::error_code ec;
    if (fs::is_directory(resolved, ec)) return {};
    const auto now = stateAt(resolved);
    if (!now) return {};
    if (*now != read) return {SetAside::notTheSame, {}};
    const fs::path base = fs::path(resolved).concat(".danneggiato");
    for (int n = 1; n < 10000; ++n) {
        const fs::path target = n == 1 ? base : fs::path(base).concat(".").concat(std::to_string(n));
        switch (native::moveWithoutReplacing(resolved, target, read.identity)) {
            case native::Move::targetExists: continue;
            case native::Move::notTheSame: return {SetAside::notTheSame, {}};
            case native::Move::failed: return {};
            case native::Move::moved: break;
        }
        // Another file put at the path between the look and the move was moved in its stead: it goes
        // back to its name, unless that was taken again meanwhile.
        const auto moved = stateAt(target);
        if (moved && moved->identity != read.identity) {
            native::moveWithoutReplacing(target, resolved, moved->identity);
            return {SetAside::notTheSame, {}};
        }
        return {SetAside::moved, target};
    }
    return {};
}

}  // namespace callog::platform
