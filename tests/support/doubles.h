#pragma once
// Test doubles: recorded services with a fixed clock, a temporary working
// folder for the log, a recording viewer, and a guard against opens that wait
// on a named pipe.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/services.h"
#include "state/viewer.h"

// For tests that remove the folder the program runs in: Windows refuses to remove
// the current folder of a running process.
#ifdef _WIN32
#define CALLOG_SKIP_IF_THE_CURRENT_FOLDER_CANNOT_BE_REMOVED() \
    GTEST_SKIP() << "Windows keeps the current folder of a running process from being removed"
#else
#define CALLOG_SKIP_IF_THE_CURRENT_FOLDER_CANNOT_BE_REMOVED() static_cast<void>(0)
#endif

namespace callog::testing {

struct Message {
    std::u16string text;
    std::u16string title;
    bool operator==(const Message&) const = default;
};

// Records every message (answered at once), opened address and program end.
class RecordingServices : public platform::Services {
public:
    RecordingServices();
    ~RecordingServices() override;

    void messageBox(std::u16string_view text, std::u16string_view title) override;
    platform::CivilDate today() override;
    platform::NumberFormat numberFormat() override { return format; }
    std::int32_t openDocument(std::u16string_view address) override;
    void endProgram() override;
    // A clock of its own that only a pause moves: no test sleeps.
    std::chrono::steady_clock::time_point steadyNow() override { return clock; }
    void pause(std::chrono::milliseconds length) override;

    platform::CivilDate date{2000, 3, 15};
    platform::NumberFormat format = platform::italianFormat;
    std::int32_t openResult = 42;

    std::vector<Message> messages;
    std::vector<std::u16string> opened;
    int endCalls = 0;
    int todayCalls = 0;
    // Runs while a message is "on screen" (after it was recorded).
    std::function<void(const Message&)> onMessage;
    std::chrono::steady_clock::time_point clock{};
    std::vector<std::chrono::milliseconds> pauses;
    // Runs during a pause (after it was recorded), as another program would.
    std::function<void()> onPause;

private:
    platform::Services* previous_;
};

// Makes a fresh temporary folder the current one for the life of the object,
// so that "c:Registro.dat" lands there; also resets the shared state and closes
// any log left open.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path log() const { return path_ / "Registro.dat"; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Records the viewer operations, holds a columns collection of captions.
class RecordingViewer : public Viewer {
public:
    RecordingViewer();
    ~RecordingViewer() override;

    void ensureCreated() override { calls.push_back("ensureCreated"); }
    void clearGridSelection() override { calls.push_back("clearGridSelection"); }
    void show() override { calls.push_back("show"); }
    void repaint() override { calls.push_back("repaint"); }
    void close() override {
        calls.push_back("close");
        closed = true;
    }
    int columnCount() override { return static_cast<int>(captions.size()); }
    bool removeColumn(int index) override;
    bool addColumn(int index) override;
    bool setColumnCaption(int index, std::u16string_view caption) override;
    bool setColumnVisible(int index, bool visible) override;
    void refreshGrid() override { calls.push_back("refreshGrid"); }

    std::vector<std::string> calls;
    std::vector<std::u16string> captions;
    std::vector<bool> visible;
    bool closed = false;

private:
    Viewer* previous_;
};

// Makes reads of files from the system fail as a failing device would. Installed
// for its lifetime; fails nothing until armed.
class FailingReads : public platform::ReadFaults {
public:
    FailingReads();
    ~FailingReads() override;
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // Counting from now, the n-th read fails (1: the next one), and with
    // `andAfter` every read after it as well.
    void failFrom(int n, bool andAfter = false);
    // No read fails from now on.
    void disarm() { failFrom(0); }
    bool allowRead() override;

    int failed = 0;  // reads made to fail, over the object's life

private:
    int reads_ = 0;
    int first_ = 0;  // 0: none
    bool andAfter_ = false;
    platform::ReadFaults* previous_;
};

// Puts the real clock path on a fake instant for its lifetime: systemToday
// (and so the application's today's date) reads `at` instead of the system clock.
class FakeInstant {
public:
    explicit FakeInstant(std::chrono::system_clock::time_point at);
    ~FakeInstant();
    FakeInstant(const FakeInstant&) = delete;
    FakeInstant& operator=(const FakeInstant&) = delete;

    // Moves the instant; the clock path is not told.
    void set(std::chrono::system_clock::time_point at);

private:
    platform::TimeSource previous_;
};

// Whether LocalTimeZone can set a zone by its name (not on Windows, whose C
// library does not read the time zone database).
#ifdef _WIN32
inline constexpr bool zonesByName = false;
#else
inline constexpr bool zonesByName = true;
#endif

// Makes `zone` (a name of the time zone database) the local time zone for its
// lifetime, as the TZ variable does.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone);
    ~LocalTimeZone();
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Whether named pipes can lie at paths of the file system (not on Windows).
#ifdef _WIN32
inline constexpr bool pipesAtPaths = false;
#else
inline constexpr bool pipesAtPaths = true;
#endif

// Puts `file` in the place of `log` by rename, as a program replacing the log
// does. Windows refuses to replace a file that a program holds open: there the
// log is first moved away, to `log` + ".vecchio", which it allows.
void replaceByRename(const std::filesystem::path& file, const std::filesystem::path& log);

// Makes a named pipe at `path`.
void makePipe(const std::filesystem::path& path);

#ifdef _WIN32
// Holds a file open for its lifetime as a program that shares it with no one
// does: no other open of it succeeds meanwhile.
class HeldWithoutSharing {
public:
    explicit HeldWithoutSharing(const std::filesystem::path& file);
    ~HeldWithoutSharing();
    HeldWithoutSharing(const HeldWithoutSharing&) = delete;
    HeldWithoutSharing& operator=(const HeldWithoutSharing&) = delete;

private:
    void* handle_;
};
#endif

#ifndef _WIN32
// Files of this process may grow to `bytes` at most while the object lives
// (RLIMIT_FSIZE, its signal ignored): a write past that fails as on a full
// disk, with a reason of its own (EFBIG, "il file è troppo grande").
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t previousCurrent_ = 0;
    void (*previousHandler_)(int) = nullptr;
};
#endif

// Keeps a test whose code opens the named pipe at `pipe` from waiting forever
// for a writer: each time the test has gone on for `patience` without ending,
// the guard opens the pipe for writing, which lets a waiting open return, and
// records it when a reader was there. Sound code never waits, so however slow
// the machine, nothing is recorded.
class PipeWaitGuard {
public:
    explicit PipeWaitGuard(std::filesystem::path pipe, std::chrono::seconds patience = std::chrono::seconds(5));
    ~PipeWaitGuard();
    PipeWaitGuard(const PipeWaitGuard&) = delete;
    PipeWaitGuard& operator=(const PipeWaitGuard&) = delete;

    // How many times a waiting open had to be let go.
    int releases() const;

private:
    std::filesystem::path pipe_;
    std::chrono::seconds patience_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
    int releases_ = 0;
    std::thread watcher_;
};

// A readable form of a UTF-16 text for test failure messages.
std::string narrow(std::u16string_view text);

inline void PrintTo(const Message& m, std::ostream* os) {
    *os << '"' << narrow(m.text) << "\" / \"" << narrow(m.title) << '"';
}

// The messages of the cost conversion and of the damaged-log recovery, spelled
// out here once so that every test compares against the same texts.
inline Message rejection(const std::u16string& trimmed) {
    return {u"Il formato del dato immesso(" + trimmed +
                u") non è riconosciuto valido. Il separotore deve essere o un '.' o una ','.",
            u"Attenzione"};
}

inline const Message damaged{
    u"Il file contenente l'archivio è probabilmente corrotto. Ipossibile recuperarlo. il file di registro verrà ora "
    u"rimosso",
    u"Attenzione"};

// What the recovery says when the path no longer names the log it read.
inline const Message notTheLogRead{
    u"Il file c:Registro.dat non è più quello che è stato letto: nel frattempo è stato "
    u"sostituito o modificato. Il file non è stato spostato.",
    u"Attenzione!"};

}  // namespace callog::testing
