// The file layer's reading ahead: one thread, one file at a time.

#include "platform/readahead.h"

#include "platform/patientwait.h"
#include "platform/threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace callog::platform::detail {

namespace {

// Opens `file.path`, reads it whole into `file.bytes` and closes it.
void readWhole(AheadFile& file) {
    const auto fd = native::openForReading(file.path, false);
    if (!fd) return;
    const auto before = native::stampOf(*fd);
    if (before && before->state.size <= readAheadLimit) {
        // One slot more than the file holds, to see its end.
        file.bytes.resize(static_cast<std::size_t>(before->state.size) + slotSize);
        const auto got = native::readUpTo(*fd, file.bytes.data(), file.bytes.size(), 0);
        const auto after = native::stampOf(*fd);
        file.length = got.value_or(0);
        file.whole = got && after && *after == *before && *got == after->state.size;
        if (file.whole) file.stamp = *after;
    }
    native::close(*fd);
}

// Whether `file` is what `fd` reads now. A log changes at its end (a slot
// added or finished) and in its first slot (the count): those are read again.
bool stillSo(const AheadFile& file, native::Descriptor fd) {
    const auto now = native::stampOf(fd);
    if (!now || *now != file.stamp) return false;
    const std::size_t first = std::min(file.length, slotSize);
    const std::size_t last = file.length - std::min(file.length, slotSize);
    const std::span<const std::byte> bytes = file.bytes.span().first(file.length);
    return native::readsAlike(fd, bytes.first(first), 0) && native::readsAlike(fd, bytes.subspan(last), last);
}

// How long a side that waits for the other looks again before it sleeps.
constexpr auto patience = std::chrono::microseconds(500);

class Reader {
public:
    void start(const std::filesystem::path& path) {
        {
            const std::lock_guard lock(mutex_);
            if (!thread_.joinable()) {
                try {
                    thread_ = quietThread([this] { run(); });
                } catch (const std::system_error&) {
                    return;  // no thread: every file is read as it is used
                }
            }
            if (done_) keepSpare(std::move(done_));
            wanted_ = path;
        }
        waiting_.wake();
    }

    std::unique_ptr<AheadFile> take(native::Descriptor fd) {
        std::unique_lock lock(mutex_);
        waiting_.wait(lock, [this] { return !wanted_ && !busy_; });
        std::unique_ptr<AheadFile> file = std::move(done_);
        if (!file) return nullptr;
        if (!file->whole || !stillSo(*file, fd)) {
            keepSpare(std::move(file));
            return nullptr;
        }
        return file;
    }

    // Takes back the storage of a file taken, once read.
    void giveBack(AheadFile* file) {
        std::unique_ptr<AheadFile> owned(file);
        const std::lock_guard lock(mutex_);
        if (!spare_) keepSpare(std::move(owned));
    }

    void drop() {
        std::unique_lock lock(mutex_);
        wanted_.reset();
        waiting_.wait(lock, [this] { return !busy_; });
        done_.reset();
        spare_.reset();
    }

private:
    // Keeps the storage of `file` for the next file (with the mutex held).
    void keepSpare(std::unique_ptr<AheadFile> file) {
        file->length = 0;
        file->whole = false;
        spare_ = std::move(file);
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            waiting_.wait(lock, [this] { return wanted_.has_value(); });
            std::unique_ptr<AheadFile> file = std::move(spare_);
            std::filesystem::path path = std::move(*wanted_);
            wanted_.reset();
            busy_ = true;
            lock.unlock();
            try {
                if (!file) file = std::make_unique<AheadFile>();
                file->path = std::move(path);
                readWhole(*file);
            } catch (const std::bad_alloc&) {
                file.reset();  // no room: the file is read as it is used
            }
            lock.lock();
            busy_ = false;
            if (!file) {
                // nothing to keep
            } else if (wanted_) {
                keepSpare(std::move(file));  // asked for another one meanwhile
            } else {
                done_ = std::move(file);
            }
            lock.unlock();
            waiting_.wake();
            lock.lock();
        }
    }

    std::mutex mutex_;
    detail::PatientWait waiting_{patience};
    std::optional<std::filesystem::path> wanted_;
    bool busy_ = false;
    std::unique_ptr<AheadFile> done_;   // the last file read, not yet taken
    std::unique_ptr<AheadFile> spare_;  // storage of a file dropped or given back, for the next one
    std::thread thread_;
};

// Never destroyed: the storage of a file taken goes back to it whenever the
// file's last reader lets go, which may be as the program ends.
Reader& reader() {
    static Reader* const r = new Reader;
    return *r;
}

}  // namespace

void startReadAhead(const std::filesystem::path& path) { reader().start(path); }

std::shared_ptr<const AheadFile> takeReadAhead(native::Descriptor fd) {
    std::unique_ptr<AheadFile> file = reader().take(fd);
    if (!file) return nullptr;
    // Its storage goes back to the reader once every reading of it has ended.
    return {file.release(), [](const AheadFile* read) { reader().giveBack(const_cast<AheadFile*>(read)); }};
}

void dropReadAhead() { reader().drop(); }

}  // namespace callog::platform::detail
