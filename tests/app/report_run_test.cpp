// One report over one log, run in this process so that its reads can be made
// to fail, and the log replaced, cut short or removed between two of them, and
// memory made to run out: what reaches the output, the exit status and the one
// line on standard error for each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "logfile/format.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "support/process.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

// Allocations above this size fail while it is not 0: memory that runs out
// for the large blocks (the table of a log) while small ones still come.
namespace {
std::size_t failAbove = 0;

void* allocate(std::size_t size) {
    if (failAbove != 0 && size > failAbove) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (failAbove != 0 && size > failAbove) throw std::bad_alloc();
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
#ifdef _WIN32
    if (void* p = ::_aligned_malloc(rounded == 0 ? align : rounded, align)) return p;
#else
    if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
#endif
    throw std::bad_alloc();
}

void freeAligned(void* p) {
#ifdef _WIN32
    ::_aligned_free(p);
#else
    std::free(p);
#endif
}
}  // namespace

// The array forms too: on Windows the C++ library's own forward to the plain
// ones stays inside its DLL.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
// And the forms that give null instead of throwing, which the standard
// library asks for its temporary buffers (std::stable_sort) and frees through
// the plain delete above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeAligned(p); }

namespace callog {
namespace {

namespace fs = std::filesystem;
namespace status = app::status;
using app::CommandLine;
using app::ReportRequest;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;

using testing::Outcome;
using testing::slurp;

// Runs `act` before the chosen read from the system (counted from 1; 0:
// none), then lets every read go ahead.
class BeforeRead : public platform::ReadFaults {
public:
    BeforeRead(int read, std::function<void()> act)
        : read_(read), act_(std::move(act)), previous_(platform::installReadFaults(this)) {}
    ~BeforeRead() override { platform::installReadFaults(previous_); }
    BeforeRead(const BeforeRead&) = delete;
    BeforeRead& operator=(const BeforeRead&) = delete;

    bool allowRead() override {
        if (++reads_ == read_) act_();
        return true;
    }
    // The reads from the system so far.
    int reads() const { return reads_; }

private:
    int read_;
    int reads_ = 0;
    std::function<void()> act_;
    platform::ReadFaults* previous_;
};

class ReportRun : public ::testing::Test {
protected:
    ~ReportRun() override { platform::useFixedLogPath(); }

    static LogBuilder threeEntries() {
        LogBuilder log;
        log.add(entry(oleDate(2000, 3, 1), 10, u"1", u"primo"))
            .add(entry(oleDate(2000, 3, 2), 20, u"2,5", u"secondo"))
            .add(entry(oleDate(2000, 4, 3), 30, u"3", u"terzo"));
        return log;
    }

    // The report of `kind` ("csv", "month", "user") over the log named `log`.
    Outcome run(const std::string& kind, const std::optional<fs::path>& log = fs::path("Registro.dat")) {
        CommandLine line;
        line.grouping = kind == "user" ? report::Grouping::user : report::Grouping::month;
        const ReportRequest request = kind == "csv" ? app::csvRequest(line) : app::summaryRequest(line);
        const fs::path outPath = outputs.path() / "out";
        std::FILE* out = std::fopen(outPath.string().c_str(), "wb");
        EXPECT_NE(out, nullptr);
        Outcome r;
        ::testing::internal::CaptureStderr();
        r.status = app::reportOneLog(request, log, out);
        std::fflush(stderr);
        r.err = ::testing::internal::GetCapturedStderr();
        std::fclose(out);
        r.out = slurp(outPath);
        platform::useFixedLogPath();
        return r;
    }

    std::string logShown() const {
        const std::u8string text = (fs::canonical(folder.path()) / "Registro.dat").u8string();
        return std::string(text.begin(), text.end());
    }

    testing::TempFolder folder;
    testing::TempFolder outputs;  // made after `folder`: the current folder is this one
    testing::RecordingServices services;
};

const char* const reports[] = {"csv", "month", "user"};

// A read that fails is named on standard error with the system's reason, and
// the report ends with status 4, whichever read it was: of a log of 1,000
// entries, the count's, then the two of the load, whose bytes the costs are
// read from too.
TEST_F(ReportRun, AFailedReadIsNamedAndEndsWithStatusFour) {
    const struct {
        int read;
        bool andAfter;
    } cases[] = {{1, false}, {2, false}, {3, false}, {1, true}, {2, true}, {3, true}};
    LogBuilder log;
    for (int i = 0; i < 1000; ++i) log.add(entry(oleDate(2000, 3, 1 + i % 28), i, u"1,5", u"utente"));
    for (const char* kind : reports) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind) + ", read " + std::to_string(c.read) + (c.andAfter ? " and after" : ""));
            log.write(folder.log());
            fs::current_path(folder.path());
            testing::FailingReads faults;
            faults.failFrom(c.read, c.andAfter);
            const Outcome r = run(kind);
            ASSERT_GT(faults.failed, 0);
            EXPECT_EQ(r.status, status::readFailed);
            EXPECT_NE(r.err.find("registro-viewer: la lettura del registro non è riuscita: " + logShown() +
                                 " (errore di lettura o scrittura del dispositivo): il rapporto è incompleto\n"),
                      std::string::npos)
                << r.err;
        }
    }
}

// Every read of a run is of the file it opened first: a log put in its place
// (by a rename, as the logger does), cut short or removed between two reads
// changes nothing of the report, and the report ends as the first file says.
TEST_F(ReportRun, EveryReadOfARunIsOfTheFileItOpened) {
    const fs::path other = outputs.path() / "altro.dat";
    const struct {
        const char* name;
        std::function<void(const fs::path& log)> act;
    } changes[] = {
        // Moved aside and another put at its name (Windows lets no rename
        // replace a file that is open).
        {"replaced",
         [&](const fs::path& log) {
             fs::rename(log, outputs.path() / "vecchio.dat");
             fs::rename(other, log);
         }},
        {"removed", [](const fs::path& log) { fs::remove(log); }},
    };
    for (const char* kind : reports) {
        threeEntries().write(folder.log());
        fs::current_path(folder.path());
        const Outcome untouched = run(kind);
        ASSERT_EQ(untouched.status, status::done) << untouched.err;
        ASSERT_EQ(untouched.err, "");
        for (const auto& change : changes) {
            // The reads are of the count and of the period's entries, whose
            // bytes their costs are read from; a third would be of anything else.
            for (int read = 1; read <= 3; ++read) {
                SCOPED_TRACE(std::string(kind) + ", " + change.name + " before read " + std::to_string(read));
                fs::remove(outputs.path() / "vecchio.dat");
                threeEntries().write(folder.log());
                LogBuilder().add(entry(oleDate(2001, 1, 1), 99, u",5", u"altro")).write(other);
                fs::current_path(folder.path());
                const BeforeRead before(read, [&] { change.act(folder.log()); });
                const Outcome r = run(kind);
                EXPECT_EQ(r.status, status::done);
                EXPECT_EQ(r.out, untouched.out);
                EXPECT_EQ(r.err, "");
            }
        }
    }
}

// Each log's bytes are read once: the header's count in one read of its slot,
// then the load, whose bytes the costs are walked in; a log that ends before
// the slots its header announces has its costs read from the file again.
TEST_F(ReportRun, EachLogIsReadOnce) {
    const struct {
        const char* name;
        std::int16_t announced;  // the header's count
        int reads;
    } cases[] = {{"whole", 3, 2}, {"short", 5, 3}};
    for (const char* kind : reports) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind) + ", " + c.name);
            threeEntries().header(c.announced).write(folder.log());
            fs::current_path(folder.path());
            const BeforeRead counting(0, [] {});
            const Outcome r = run(kind);
            EXPECT_EQ(r.status, status::done) << r.err;
            EXPECT_EQ(counting.reads(), c.reads);
        }
    }
}

// A log cut short while it is read, below what its header announces: said so.
TEST_F(ReportRun, ALogThatShrinksWhileItIsReadIsNoted) {
    for (const char* kind : reports) {
        SCOPED_TRACE(kind);
        threeEntries().write(folder.log());
        fs::current_path(folder.path());
        // Before the load's read, the count read.
        const BeforeRead before(2, [&] { fs::resize_file(folder.log(), slotSize); });
        const Outcome r = run(kind);
        EXPECT_NE(r.err.find("registro-viewer: il registro si è accorciato durante la lettura: " + logShown() +
                             " (340 byte, l'intestazione ne annuncia 1360)\n"),
                  std::string::npos)
            << r.err;
    }
    // A log short at rest is no news.
    threeEntries().header(5).write(folder.log());
    fs::current_path(folder.path());
    EXPECT_EQ(run("csv").err, "");
}

// Memory that runs out ends the report with status 5 and says so, instead of
// an abort; the next report runs as ever.
TEST_F(ReportRun, MemoryThatRunsOutEndsWithStatusFive) {
    // Each report's log larger than the one before, so that its table cannot
    // live in the storage the table kept: 1,000 entries keep 340,000 bytes.
    int entries = 1000;
    for (const char* kind : reports) {
        SCOPED_TRACE(kind);
        LogBuilder log;
        for (int i = 0; i < entries; ++i) log.add(entry(oleDate(2000, 3, 1 + i % 28), i, u"1", u"utente"));
        entries += 1000;
        log.write(folder.log());
        fs::current_path(folder.path());
        failAbove = 200 * 1024;
        const Outcome r = run(kind);
        failAbove = 0;
        EXPECT_EQ(r.status, status::outOfMemory);
        EXPECT_EQ(r.err, "registro-viewer: memoria esaurita: il rapporto su " + logShown() + " è incompleto\n");
        EXPECT_EQ(platform::openFileCount(), 0u);
        const Outcome after = run(kind);
        EXPECT_EQ(after.status, status::done) << after.err;
    }
}

// Too many open files: said so, not taken for a log that cannot be read at all.
TEST_F(ReportRun, TooManyOpenFilesIsSaidSo) {
#ifdef _WIN32
    GTEST_SKIP() << "the C runtime of Windows gives thousands of files before it refuses one";
#else
    threeEntries().write(folder.log());
    fs::current_path(folder.path());
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    rlimit few = previous;
    few.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    const platform::FoundLog found = platform::findLogFile("Registro.dat");
    for (const int fd : taken) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &previous);
    const auto problem = app::logProblem(found);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->toStdString(), "il registro non si può leggere: Registro.dat (troppi file aperti)");
#endif
}

}  // namespace
}  // namespace callog
