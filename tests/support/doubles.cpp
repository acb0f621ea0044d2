/*
 * Stands in for the services, viewer, read faults and time source that the program reaches through
 * install functions. The constructors that install a double keep what the install call returns,
 * and their destructors put it back, so nested doubles must end in reverse order of creation.
 * Other guards change process-wide state for their lifetime: current folder, TZ, file size limit.
 * Program calls land in public vectors and counters that a test reads afterwards, while settable
 * fields and callbacks steer the answers.
 */
#include "support/doubles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "state/shared.h"

namespace callog::testing {
namespace {

int processId() {
#ifdef _WIN32
    return ::_getpid();
#else
    return ::getpid();
#endif
}

}  // namespace

RecordingServices::RecordingServices() : previous_(platform::installServices(this)) {}
RecordingServices::~RecordingServices() { platform::installServices(previous_); }

void RecordingServices::messageBox(std::u16string_view text, std::u16string_view title) {
    messages.push_back({std::u16string(text), std::u16string(title)});
    if (onMessage) onMessage(messages.back());
}

platform::CivilDate RecordingServices::today() {
    ++todayCalls;
    return date;
}

std::int32_t RecordingServices::openDocument(std::u16string_view address) {
    opened.emplace_back(address);
    return openResult;
}

void RecordingServices::endProgram() { ++endCalls; }

void replaceByRename(const std::filesystem::path& file, const std::filesystem::path& log) {
#ifdef _WIN32
    // concat changes the path it is called on, so it works on a copy: Registro.dat moves to
    // Registro.dat.vecchio and log still names the freed place.
    std::filesystem::rename(log, std::filesystem::path(log).concat(".vecchio"));
#endif
    std::filesystem::rename(file, log);
}

// Returns at once. The clock moves before onPause runs, so a callback that reads steadyNow after a
// 50 ms pause already sees those 50 ms gone.
void RecordingServices::pause(std::chrono::milliseconds length) {
    pauses.push_back(length);
    clock += length;
    if (onPause) onPause();
}

TempFolder::TempFolder() : previous_(std::filesystem::current_path()) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The counter separates folders made by one process, the process id those of processes running
    // side by side, and the random number those left behind under a reused id.
    path_ = std::filesystem::temp_directory_path() / ("callog-test-" + std::to_string(processId()) + "-" +
                                                      std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
    platform::closeAllFiles();
    resetSharedState();
}

TempFolder::~TempFolder() {
    // Files are closed and the folder is left before it is removed, since Windows refuses to
    // delete open files or the current folder. The error_code overloads keep a failure here from
    // throwing out of the destructor.
    platform::closeAllFiles();
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
    resetSharedState();
}

RecordingViewer::RecordingViewer() : previous_(installViewer(this)) {}
RecordingViewer::~RecordingViewer() { installViewer(previous_); }

bool RecordingViewer::removeColumn(int index) {
    // Recorded before the range check, so refused calls show up in calls too.
    calls.push_back("removeColumn " + std::to_string(index));
    if (index < 0 || index >= columnCount()) return false;
    captions.erase(captions.begin() + index);
    visible.erase(visible.begin() + index);
    return true;
}

bool RecordingViewer::addColumn(int index) {
    calls.push_back("addColumn " + std::to_string(index));
    // An index equal to columnCount() is accepted and appends. The new column starts hidden with
    // an empty caption; captions and visible grow together because one index addresses both.
    if (index < 0 || index > columnCount()) return false;
    captions.insert(captions.begin() + index, u"");
    visible.insert(visible.begin() + index, false);
    return true;
}

bool RecordingViewer::setColumnCaption(int index, std::u16string_view caption) {
    calls.push_back("setColumnCaption " + std::to_string(index) + " " + narrow(caption));
    if (index < 0 || index >= columnCount()) return false;
    captions[static_cast<std::size_t>(index)] = caption;
    return true;
}

bool RecordingViewer::setColumnVisible(int index, bool v) {
    calls.push_back("setColumnVisible " + std::to_string(index));
    if (index < 0 || index >= columnCount()) return false;
    visible[static_cast<std::size_t>(index)] = v;
    return true;
}

FailingReads::FailingReads() : previous_(platform::installReadFaults(this)) {}
FailingReads::~FailingReads() { platform::installReadFaults(previous_); }

void FailingReads::failFrom(int n, bool andAfter) {
    reads_ = 0;
    first_ = n;
    andAfter_ = andAfter;
}

bool FailingReads::allowRead() {
    ++reads_;
    // With first_ at 0 nothing fails. After failFrom(2), read 1 passes, read 2 fails and read 3
    // passes again, or fails as well when andAfter_ is set.
    const bool fails = first_ > 0 && (reads_ == first_ || (andAfter_ && reads_ > first_));
    if (fails) ++failed;
    return !fails;
}

namespace {

std::chrono::system_clock::time_point fakeInstant;

std::chrono::system_clock::time_point readFakeInstant() { return fakeInstant; }

}  // namespace

FakeInstant::FakeInstant(std::chrono::system_clock::time_point at) {
    // Set before the source is installed, so the first read through it already gets this instant.
    fakeInstant = at;
    previous_ = platform::installTimeSource(&readFakeInstant);
}

FakeInstant::~FakeInstant() { platform::installTimeSource(previous_); }

void FakeInstant::set(std::chrono::system_clock::time_point at) { fakeInstant = at; }

#ifndef _WIN32
LocalTimeZone::LocalTimeZone(const char* zone) {
    // Copied because setenv may invalidate the string getenv returned. An empty optional means TZ
    // was not set, which the destructor restores by unsetting it, not by giving it an empty value.
    if (const char* tz = std::getenv("TZ")) previous_ = tz;
    ::setenv("TZ", zone, 1);
    ::tzset();
    // The inner call returns the source in use and the outer one puts it back, so a FakeInstant
    // installed earlier stays in force.
    platform::installTimeSource(platform::installTimeSource(nullptr));  // forgets the day worked out last
}

LocalTimeZone::~LocalTimeZone() {
    if (previous_) {
        ::setenv("TZ", previous_->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    platform::installTimeSource(platform::installTimeSource(nullptr));
}
#else
LocalTimeZone::LocalTimeZone(const char*) {}
LocalTimeZone::~LocalTimeZone() = default;
#endif

#ifndef _WIN32
// The signal is ignored before the limit drops, because its default action ends the process
// instead of letting the write fail.
FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousCurrent_ = limit.rlim_cur;
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft one
    // again without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::system_error(errno, std::generic_category(), "setrlimit");
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previousCurrent_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restored last, once the old limit is back, so no write meets the lowered limit with the
    // previous handler active.
    std::signal(SIGXFSZ, previousHandler_);
}

void makePipe(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::filesystem::filesystem_error("mkfifo", path, std::error_code(errno, std::generic_category()));
}

namespace {

// Lets an open that waits for a writer of the pipe return. A writer's open
// without waiting succeeds only while the pipe has a reader: true when one was
// there to let go.
bool releasePipeReaders(const std::filesystem::path& pipe) {
    struct stat st {};
    // An ordinary file would also open for writing and be counted as a released reader, so only a
    // pipe goes on.
    if (::stat(pipe.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace
#else
void makePipe(const std::filesystem::path& path) {
    throw std::filesystem::filesystem_error("no named pipes at file paths", path,
                                            std::make_error_code(std::errc::not_supported));
}

namespace {

bool releasePipeReaders(const std::filesystem::path&) { return false; }

}  // namespace
#endif

#ifdef _WIN32
HeldWithoutSharing::HeldWithoutSharing(const std::filesystem::path& file)
    : handle_(::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {
    // Throwing from the constructor means the destructor does not run, so it never closes an
    // invalid handle.
    if (handle_ == INVALID_HANDLE_VALUE) {
        throw std::filesystem::filesystem_error(
            "cannot hold", file, std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
    }
}

HeldWithoutSharing::~HeldWithoutSharing() { ::CloseHandle(handle_); }
#endif

PipeWaitGuard::PipeWaitGuard(std::filesystem::path pipe, std::chrono::seconds patience)
    : pipe_(std::move(pipe)), patience_(patience) {
    watcher_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // wait_for gives up the mutex while waiting and returns stop_, so false means patience_
        // ran out. At 5 seconds, a test lasting 12 gets two attempts, near 5 and 10.
        while (!done_.wait_for(lock, patience_, [this] { return stop_; })) {
            if (releasePipeReaders(pipe_)) ++releases_;
        }
    });
}

PipeWaitGuard::~PipeWaitGuard() {
    {
        // Setting stop_ under the mutex keeps the notification from falling between the watcher's
        // check and its wait, which would delay the join by up to patience_. The block ends before
        // join, as the watcher needs the mutex to finish.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    done_.notify_all();
    watcher_.join();
}

int PipeWaitGuard::releases() const {
    const std::lock_guard lock(mutex_);
    return releases_;
}

// Encodes each 16-bit unit by itself in one, two or three bytes. For è, 0xE8, the upper bits give
// 0xC0 | 3 = 0xC3 and the lower six 0x80 | 0x28 = 0xA8.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace callog::testing
