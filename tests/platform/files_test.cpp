#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

#include "platform/files.h"
#include "platform/files_native.h"
#include "platform/logpath.h"
#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog::platform {
namespace {

namespace fs = std::filesystem;
using callog::testing::TempFolder;

void touch(const fs::path& p, std::string_view content = "x") { std::ofstream(p, std::ios::binary) << content; }

// The names in the current folder.
std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifdef _WIN32
#define SKIP_ON_WINDOWS_PATH_AS_IT_STANDS() \
    GTEST_SKIP() << "Windows uses the path as it stands and matches names ignoring case itself"
#else
#define SKIP_ON_WINDOWS_PATH_AS_IT_STANDS() static_cast<void>(0)
#endif

TEST(ResolvePath, DriveRelativeNameIsTakenInTheCurrentFolder) {
    SKIP_ON_WINDOWS_PATH_AS_IT_STANDS();
    TempFolder dir;
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("Registro.dat"));
    EXPECT_EQ(resolvePath(u"C:\\Registro.dat"), fs::path("Registro.dat"));
    EXPECT_EQ(resolvePath(u"c:sub\\Registro.dat"), fs::path("sub/Registro.dat"));
}

TEST(ResolvePath, TheOnlyCaseInsensitiveMatchIsUsed) {
    SKIP_ON_WINDOWS_PATH_AS_IT_STANDS();
    TempFolder dir;
    touch("registro.dat");
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("registro.dat"));
}

TEST(ResolvePath, AnExactNameWinsOverCaseInsensitiveOnes) {
    SKIP_ON_WINDOWS_PATH_AS_IT_STANDS();
    TempFolder dir;
    touch("registro.dat");
    touch("Registro.dat");
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("Registro.dat"));
}

TEST(ResolvePath, TwoCaseInsensitiveMatchesGiveTheExactName) {
    SKIP_ON_WINDOWS_PATH_AS_IT_STANDS();
    TempFolder dir;
    touch("registro.dat");
    touch("REGISTRO.DAT");
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("Registro.dat"));
}

#ifndef _WIN32
// A name's bytes as text and back: UTF-8 read as such, every other byte kept.
TEST(PathText, KeepsEveryByteOfAName) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"Registro.dat", u"Registro.dat"},
        {"Nicol\xC3\xB2 \xE2\x82\xAC \xF0\x9F\x98\x80", u"Nicolò € \U0001F600"},
        {"\xFF.dat", u"\xDCFF.dat"},
        {"\x80\xBF", u"\xDC80\xDCBF"},
        {"a\xC3", u"a\xDCC3"},                              // cut short
        {"\xC3(", u"\xDCC3("},                              // no continuation
        {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong "/"
        {"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},            // overlong "/"
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // a surrogate written out
        {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // past U+10FFFF
        {"\xF0\x9F\x98\x80\xFF", u"\U0001F600\xDCFF"},      // a byte after a pair
        {"\xED\xB3\xBF", u"\xDCED\xDCB3\xDCBF"},            // U+DCFF itself written out
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nativeText(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(pathText(fs::path(c.bytes)), c.text) << c.bytes;
        EXPECT_EQ(resolvePath(c.text).native(), c.bytes) << c.bytes;
    }
}
#endif

TEST(OpenFile, CreatesAMissingFileEmpty) {
    TempFolder dir;
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    EXPECT_TRUE(fs::exists(dir.log()));
    EXPECT_EQ(fs::file_size(dir.log()), 0u);
    EXPECT_TRUE(closeFile(*f));
}

TEST(OpenFile, OpensTheCaseInsensitiveMatchInsteadOfCreating) {
    TempFolder dir;
    touch("registro.dat", "abc");
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
#ifndef _WIN32  // names that differ only in case are one name on Windows
    EXPECT_FALSE(fs::exists(dir.path() / "Registro.dat"));
#endif
    EXPECT_EQ(entries(), std::vector<std::string>{"registro.dat"});
    std::array<std::byte, 3> out{};
    EXPECT_EQ(readAt(*f, 0, out).filled, 3u);
    EXPECT_EQ(out[0], std::byte{'a'});
    closeAllFiles();
}

#ifdef _WIN32
TEST(ResolvePath, OnWindowsThePathIsUsedAsItStands) {
    for (const std::u16string_view path :
         {u"c:Registro.dat", u"C:\\Registro.dat", u"c:sub\\Registro.dat", u"Registro.dat", u"D:\\dati\\registro.DAT"}) {
        EXPECT_EQ(resolvePath(path), fs::path(std::u16string(path)));
    }
}

TEST(OpenFile, RefusesDevices) {
    TempFolder dir;
    for (const std::u16string_view device : {u"NUL", u"c:NUL", u"CON", u"\\\\.\\NUL"}) {
        EXPECT_FALSE(openFile(device)) << fs::path(std::u16string(device)).string();
    }
    EXPECT_EQ(openFileCount(), 0u);
}

// The program that writes the log goes on appending to it, renaming or removing it while
// the viewer holds it open.
TEST(OpenFile, LeavesTheFileFreeForOthersWhileOpen) {
    TempFolder dir;
    touch("Registro.dat", "abc");
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    {
        std::ofstream more(dir.log(), std::ios::binary | std::ios::app);
        ASSERT_TRUE(more);
        more << "def";
    }
    EXPECT_EQ(fs::file_size(dir.log()), 6u);
    const auto read = stateOf(*f);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size, 6u);
    EXPECT_EQ(setAsideDamaged(u"c:Registro.dat", *read).outcome, SetAside::moved);
    touch("Registro.dat", "new");
    EXPECT_TRUE(removeFile(u"c:Registro.dat"));
    std::array<std::byte, 6> out{};
    EXPECT_EQ(readAt(*f, 0, out).filled, 6u);
    EXPECT_EQ(out[5], std::byte{'f'});
    EXPECT_TRUE(closeFile(*f));
}
#endif

TEST(OpenFile, FailsWhenTheFolderDoesNotExist) {
    TempFolder dir;
    EXPECT_FALSE(openFile(u"c:missing\\Registro.dat"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_EQ(openFileCount(), 0u);
}

TEST(OpenFile, FailsOnAFolderOfThatName) {
    TempFolder dir;
    fs::create_directory("Registro.dat");
    EXPECT_FALSE(openFile(u"c:Registro.dat"));
    EXPECT_EQ(openFileCount(), 0u);
}

// What lies at the path is not a regular file: the open fails at once and
// leaves it as it was.
TEST(OpenFile, FailsOnWhatIsNoRegularFileWithoutWaiting) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type type;
        bool posix = true;  // only where named pipes, devices and links lie at paths
        bool pipe = false;  // a named pipe, which an open could wait on
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory, false},
        {"named pipe", [](const fs::path& p) { callog::testing::makePipe(p); }, fs::file_type::fifo, true, true},
        {"link to a named pipe",
         [](const fs::path& p) {
             callog::testing::makePipe(p.parent_path() / "pipe");
             fs::create_symlink("pipe", p);
         },
         fs::file_type::symlink, true, true},
        {"link to a character device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.posix && !callog::testing::pipesAtPaths) continue;
        TempFolder dir;
        c.make(dir.log());
        std::optional<callog::testing::PipeWaitGuard> guard;
        if (c.pipe) guard.emplace(dir.log());
        EXPECT_FALSE(openFile(u"c:Registro.dat"));
        if (guard) {
            EXPECT_EQ(guard->releases(), 0) << "the open waited for a writer";
        }
        EXPECT_EQ(openFileCount(), 0u);
        EXPECT_EQ(fs::symlink_status(dir.log()).type(), c.type);
    }
}

#ifndef _WIN32
// A terminal at the path: a process without a controlling terminal that opens
// it (as a program started from a desktop does) must not take it for one.
TEST(OpenFileDeathTest, ATerminalAtThePathNeverBecomesTheControllingTerminal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* name;
        std::function<bool()> open;  // whether the log was taken for a file
    } opens[] = {
        {"openFile", [] { return openFile(u"c:Registro.dat", false).has_value(); }},
        {"findLogFile", [] { return findLogFile("Registro.dat").check == LogCheck::ok; }},
    };
    for (const auto& o : opens) {
        SCOPED_TRACE(o.name);
        TempFolder dir;
        EXPECT_EXIT(
            {
                // A session of its own, which has no controlling terminal.
                const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
                if (::setsid() < 0 || master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) _exit(10);
                fs::create_symlink(::ptsname(master), dir.log());
                if (o.open()) _exit(11);
                const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY);
                _exit(tty >= 0 ? 12 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
#endif

TEST(OpenFile, NeverWritesAnExistingFile) {
    TempFolder dir;
    touch("Registro.dat", "hello");
    const auto before = fs::last_write_time(dir.log());
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    std::array<std::byte, 700> out{};
    readAt(*f, 0, out);
    closeAllFiles();
    EXPECT_EQ(fs::file_size(dir.log()), 5u);
    EXPECT_EQ(fs::last_write_time(dir.log()), before);
}

TEST(ReadAt, BytesPastTheEndReadAsZero) {
    TempFolder dir;
    touch("Registro.dat", "abcde");
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    std::array<std::byte, 4> out;
    out.fill(std::byte{0x55});
    auto r = readAt(*f, 3, out);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.filled, 2u);
    EXPECT_EQ(out[0], std::byte{'d'});
    EXPECT_EQ(out[1], std::byte{'e'});
    EXPECT_EQ(out[2], std::byte{0});
    EXPECT_EQ(out[3], std::byte{0});

    out.fill(std::byte{0x55});
    r = readAt(*f, 1000, out);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.filled, 0u);
    EXPECT_EQ(out[0], std::byte{0});
    closeAllFiles();
}

TEST(ReadAt, ReadsAcrossBufferBoundariesForwardAndBackward) {
    TempFolder dir;
    std::vector<std::byte> data(700'000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::byte(i * 7 % 251);
    fixture::writeBytes(dir.log(), data);
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    std::array<std::byte, 340> slot{};
    for (std::uint64_t off : {std::uint64_t{0}, std::uint64_t{262'000}, std::uint64_t{699'900}, std::uint64_t{100},
                              std::uint64_t{524'200}}) {
        const auto r = readAt(*f, off, slot);
        ASSERT_TRUE(r.ok);
        for (std::size_t i = 0; i < slot.size(); ++i) {
            const std::size_t at = off + i;
            ASSERT_EQ(slot[i], at < data.size() ? data[at] : std::byte{0}) << off << "+" << i;
        }
    }
    closeAllFiles();
}

TEST(ReadAt, FailsOnAClosedNumber) {
    TempFolder dir;
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    EXPECT_TRUE(closeFile(*f));
    std::array<std::byte, 4> out{};
    EXPECT_FALSE(readAt(*f, 0, out).ok);
    EXPECT_FALSE(closeFile(*f));
}

// Views interleaved with reads, on files shorter than a slot, of some slots and
// of more than one buffer: every view shows the file's bytes, as many as the
// file has there, and readAt agrees with it.
TEST(ViewAt, ShowsWhatReadAtReadsWithoutTheZeros) {
    struct Case {
        std::size_t fileSize;
        std::vector<std::uint64_t> offsets;
    };
    std::vector<std::uint64_t> sequential;
    for (std::uint64_t off = 0; off < 700'000; off += 340) sequential.push_back(off);
    const Case cases[] = {
        {0, {0, 340}},         {100, {0, 50, 100, 340}},
        {440, {0, 340, 680}},  {262'144, {261'800, 261'804, 262'143, 262'144, 0}},
        {700'000, sequential}, {700'000, {699'900, 100, 524'200, 262'000, 262'100, 800'000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileSize);
        TempFolder dir;
        std::vector<std::byte> data(c.fileSize);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::byte(i * 7 % 251);
        fixture::writeBytes(dir.log(), data);
        const auto viewed = openFile(u"c:Registro.dat");
        const auto read = openFile(u"c:Registro.dat");
        ASSERT_TRUE(viewed && read);
        for (std::size_t k = 0; k < c.offsets.size(); ++k) {
            const std::uint64_t off = c.offsets[k];
            SCOPED_TRACE(off);
            std::array<std::byte, 340> slot{};
            const auto r = readAt(*read, off, slot);
            const auto v = viewAt(*viewed, off, slot.size());
            ASSERT_TRUE(r.ok && v.ok);
            ASSERT_EQ(v.bytes.size(), r.filled);
            ASSERT_EQ(v.bytes.size(), off < data.size() ? std::min<std::size_t>(340, data.size() - off) : 0u);
            for (std::size_t i = 0; i < v.bytes.size(); ++i) ASSERT_EQ(v.bytes[i], data[off + i]) << i;
            // A read of the viewed file between two views does not disturb them.
            if (k % 3 == 2) readAt(*viewed, off / 2, slot);
        }
        closeAllFiles();
    }
}

// A read from the system that fails, at the start of a file, inside a buffer
// already read and past it: readAt and viewAt report it, drop what the buffer
// held, and the read after it gives the file's bytes again.
TEST(ReadFaults, AFailedReadIsReportedAndTheNextReadsAgain) {
    struct Case {
        const char* name;
        std::uint64_t first;   // read before the failure (none: past the end of the file)
        std::uint64_t failed;  // the offset whose read fails
    };
    const Case cases[] = {
        {"first read", 800'000, 0},
        {"next buffer", 0, 262'200},
        {"back to the start", 300'000, 100},
        {"at the very end", 0, 699'800},
    };
    std::vector<std::byte> data(700'000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::byte(i * 7 % 251);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        fixture::writeBytes(dir.log(), data);
        callog::testing::FailingReads reads;
        const auto f = openFile(u"c:Registro.dat");
        ASSERT_TRUE(f);
        std::array<std::byte, 340> slot{};
        for (const bool viewed : {false, true}) {
            SCOPED_TRACE(viewed ? "viewAt" : "readAt");
            ASSERT_TRUE(readAt(*f, c.first, slot).ok);
            reads.failFrom(1);
            const std::uint64_t epoch = viewEpoch();
            if (viewed) {
                EXPECT_FALSE(viewAt(*f, c.failed, slot.size()).ok);
            } else {
                EXPECT_FALSE(readAt(*f, c.failed, slot).ok);
            }
            EXPECT_NE(viewEpoch(), epoch) << "a view from before the failure must end";
            EXPECT_EQ(reads.failed, viewed ? 2 : 1) << "one read of the system, failed";

            const auto again = readAt(*f, c.failed, slot);
            ASSERT_TRUE(again.ok);
            ASSERT_EQ(again.filled, std::min<std::size_t>(340, data.size() - c.failed));
            for (std::size_t i = 0; i < again.filled; ++i) ASSERT_EQ(slot[i], data[c.failed + i]) << i;
        }
        EXPECT_EQ(openFileCount(), 1u);
        EXPECT_TRUE(closeFile(*f));
    }
}

// A log of `size` bytes whose every byte is `mark` plus its place.
std::vector<std::byte> patterned(std::size_t size, unsigned mark) {
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = std::byte((i * 7 + mark) % 251);
    return bytes;
}

// The bytes of the held file as `read` gives them from a number of its own.
std::vector<std::byte> heldBytes(ReadResult (*read)(FileNumber, std::uint64_t, std::span<std::byte>),
                                 std::size_t size) {
    const auto f = openFile(u"c:Registro.dat", false);
    if (!f) return {};
    std::vector<std::byte> out(size);
    const ReadResult r = read(*f, 0, out);
    closeFile(*f);
    if (!r.ok) return {};
    out.resize(r.filled);
    return out;
}

// Writes `bytes` over the start of the file at `path`, in place.
void writeOver(const fs::path& path, const std::vector<std::byte>& bytes) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes read ahead into storage of the caller's stand for the file opened
// after them only where it is the file read, as it was read.
TEST(ReadInto, BytesReadAheadAreTakenOnlyForTheFileAsItWasRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;  // between the reading ahead and the open
        bool taken;
    };
    // Written over in place, the file's time of last write then set back.
    auto overAt = [](std::size_t at) {
        return [at](const fs::path& log) {
            const auto written = fs::last_write_time(log);
            std::fstream out(log, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(static_cast<std::streamoff>(at));
            out.put('\x7F');
            out.close();
            fs::last_write_time(log, written);
        };
    };
    const Case cases[] = {
        {"unchanged", [](const fs::path&) {}, true},
        {"its count rewritten", overAt(2), false},
        {"its last slot finished", overAt(700'000 - 3), false},
        {"a slot added",
         [](const fs::path& log) { std::ofstream(log, std::ios::binary | std::ios::app).write("12345", 5); }, false},
        {"another file put at its path",
         [](const fs::path& log) {
             fs::rename(log, log.string() + ".old");
             fixture::writeBytes(log, patterned(700'000, 5));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::vector<std::byte> bytes = patterned(700'000, 5);
        fixture::writeBytes(dir.log(), bytes);
        std::vector<std::byte> into(800'000);
        std::atomic<std::size_t> seen{0};
        startReadInto(u"c:Registro.dat", 340, into, [&](std::span<const std::byte> read) { seen = read.size(); });
        // Once read: a reading not begun yet would be dropped.
        while (seen == 0) std::this_thread::yield();
        waitReadInto();
        c.change(dir.log());
        const auto f = openFile(u"c:Registro.dat", false);
        ASSERT_TRUE(f);
        const std::optional<std::size_t> got = takeReadInto(*f, 340, into);
        if (c.taken) {
            ASSERT_EQ(got, 700'000u - 340);
            EXPECT_TRUE(std::equal(bytes.begin() + 340, bytes.end(), into.begin()));
        } else {
            EXPECT_EQ(got, std::nullopt);
        }
        EXPECT_EQ(seen.load(), 700'000u - 340) << "what was read is handed over as it was read";
        // Taken once: a second take finds nothing.
        EXPECT_EQ(takeReadInto(*f, 340, into), std::nullopt);
        closeAllFiles();
    }
}

// A side reader reads through a descriptor of its own, and knows when its
// file's number no longer names that opening.
TEST(SideReader, ReadsItsOwnOpeningAndKnowsWhenTheNumberNamesAnother) {
    TempFolder dir;
    const std::vector<std::byte> bytes = patterned(5'000, 7);
    fixture::writeBytes(dir.log(), bytes);
    const auto f = openFile(u"c:Registro.dat", false);
    ASSERT_TRUE(f);
    std::optional<SideReader> reader = sideReader(*f);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->stillOpen());
    ASSERT_TRUE(closeFile(*f));
    EXPECT_FALSE(reader->stillOpen());
    // The number given to the next file: still not the reader's opening.
    const auto again = openFile(u"c:Registro.dat", false);
    ASSERT_EQ(again, f);
    EXPECT_FALSE(reader->stillOpen());
    // Its own descriptor reads on, whatever became of the file's number.
    std::vector<std::byte> out(100);
    EXPECT_EQ(reader->read(4'950, out), 50u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 50, bytes.begin() + 4'950));
    closeAllFiles();
}

TEST(ReadInto, NothingIsTakenForOtherStorageAnotherOffsetOrWhileReadsFail) {
    TempFolder dir;
    fixture::writeBytes(dir.log(), patterned(700'000, 6));
    std::vector<std::byte> into(700'000), other(700'000);
    const auto f = openFile(u"c:Registro.dat", false);
    ASSERT_TRUE(f);
    startReadInto(u"c:Registro.dat", 0, into);
    EXPECT_EQ(takeReadInto(*f, 0, other), std::nullopt);
    startReadInto(u"c:Registro.dat", 0, into);
    EXPECT_EQ(takeReadInto(*f, 340, into), std::nullopt);
    startReadInto(u"c:Registro.dat", 0, into);
    {
        testing::FailingReads faults;
        EXPECT_EQ(takeReadInto(*f, 0, into), std::nullopt);
    }
    std::atomic<bool> read{false};
    startReadInto(u"c:Registro.dat", 0, into, [&](std::span<const std::byte>) { read = true; });
    while (!read) std::this_thread::yield();
    EXPECT_EQ(takeReadInto(*f, 0, into), 700'000u);
    // A file that is missing is read ahead as nothing, and never made.
    startReadInto(u"c:Missing.dat", 0, into);
    EXPECT_EQ(takeReadInto(*f, 0, into), std::nullopt);
    EXPECT_FALSE(fs::exists(dir.path() / "Missing.dat"));
    closeAllFiles();
}

TEST(ReadAhead, AHeldFileIsReadFromWhatWasReadAheadAndFromTheSystemAfterAReadAgain) {
    TempFolder dir;
    const std::vector<std::byte> before = patterned(700'000, 1);
    fixture::writeBytes(dir.log(), before);
    readAhead(dir.log());
    std::error_code error;
    ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
    // Written once the file is held: its reads are the bytes read ahead, as a
    // reading at the hold would have given them.
    const std::vector<std::byte> after = patterned(700'000, 2);
    writeOver(dir.log(), after);
    EXPECT_EQ(heldBytes(readAt, 800'000), before);
    EXPECT_EQ(heldBytes(readUnbuffered, 800'000), before);
    EXPECT_EQ(heldBytes(readAgain, 800'000), after) << "a read again is the file as it is now";

    // After a read again, the same number reads from the system too.
    const auto f = openFile(u"c:Registro.dat", false);
    ASSERT_TRUE(f);
    std::array<std::byte, 340> slot{};
    ASSERT_TRUE(readAgain(*f, 0, slot).ok);
    ASSERT_TRUE(readAt(*f, 400'000, slot).ok);
    EXPECT_TRUE(std::equal(slot.begin(), slot.end(), after.begin() + 400'000));
    closeAllFiles();
    releaseHeldFile();
}

TEST(ReadAhead, ALogWrittenAfterItWasReadAheadIsReadAsItIsWhenHeld) {
    struct Case {
        const char* name;
        std::size_t size;  // of what is written
        bool inPlace;      // over the file's first bytes, or appended
    };
    const Case cases[] = {
        {"its count rewritten", 340, true},
        {"every byte rewritten", 680'000, true},
        {"a slot added", 340, false},
        {"a slot begun", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::vector<std::byte> now = patterned(680'000, 3);
        fixture::writeBytes(dir.log(), now);
        readAhead(dir.log());
        const std::vector<std::byte> written = patterned(c.size, 4);
        if (c.inPlace) {
            writeOver(dir.log(), written);
            std::copy(written.begin(), written.end(), now.begin());
        } else {
            std::ofstream(dir.log(), std::ios::binary | std::ios::app)
                .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(written.size()));
            now.insert(now.end(), written.begin(), written.end());
        }
        std::error_code error;
        ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
        EXPECT_EQ(heldBytes(readAt, 800'000), now);
        releaseHeldFile();
    }
}

TEST(ReadAhead, WhatIsNotTakenUpLeavesHoldFileToReadTheFileItself) {
    TempFolder dir;
    const std::vector<std::byte> first = patterned(5'000, 3);
    fixture::writeBytes(dir.log(), first);
    fs::create_directory("other");
    fixture::writeBytes(fs::path("other") / "Registro.dat", patterned(5'000, 4));
    std::error_code error;

    // Another file read ahead: this one is read from the system.
    readAhead(fs::path("other") / "Registro.dat");
    ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
    EXPECT_EQ(heldBytes(readAt, 6'000), first);
    releaseHeldFile();

    // Read ahead, then dropped.
    readAhead(dir.log());
    dropReadAhead();
    ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
    EXPECT_EQ(heldBytes(readAt, 6'000), first);
    releaseHeldFile();

    // A file that is not there when read ahead: held once it is.
    fs::remove(dir.log());
    readAhead(dir.log());
    fixture::writeBytes(dir.log(), first);
    ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
    EXPECT_EQ(heldBytes(readAt, 6'000), first);
    releaseHeldFile();

    // A file larger than what is read ahead is read from the system: written
    // once held, it reads as it is then.
    const std::vector<std::byte> large = patterned(4'300'000, 7);
    fixture::writeBytes(dir.log(), large);
    readAhead(dir.log());
    ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
    const std::vector<std::byte> rewritten = patterned(4'300'000, 8);
    writeOver(dir.log(), rewritten);
    EXPECT_EQ(heldBytes(readAt, 4'400'000), rewritten);
    releaseHeldFile();
    fixture::writeBytes(dir.log(), first);

    // With read faults installed every read is asked of them as it happens.
    readAhead(dir.log());
    {
        callog::testing::FailingReads reads;
        ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
        reads.failFrom(1);
        EXPECT_TRUE(heldBytes(readAt, 6'000).empty());
        EXPECT_EQ(reads.failed, 1);
    }
    releaseHeldFile();
}

#ifndef _WIN32
TEST(ReadAhead, AFileReplacedAtItsPathSinceItWasReadAheadIsReadAnew) {
    TempFolder dir;
    fixture::writeBytes(dir.log(), patterned(5'000, 5));
    readAhead(dir.log());
    const std::vector<std::byte> replacing = patterned(3'000, 6);
    fixture::writeBytes("replacing", replacing);
    fs::rename("replacing", dir.log());
    std::error_code error;
    ASSERT_TRUE(holdFile(u"c:Registro.dat", error));
    EXPECT_EQ(heldBytes(readAt, 6'000), replacing);
    releaseHeldFile();
}
#endif

TEST(ViewAt, FailsOnAClosedNumber) {
    TempFolder dir;
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    EXPECT_TRUE(closeFile(*f));
    EXPECT_FALSE(viewAt(*f, 0, 340).ok);
}

TEST(CloseAllFiles, ClosesEveryOpenFileOnce) {
    TempFolder dir;
    const auto a = openFile(u"c:Registro.dat");
    const auto b = openFile(u"c:Altro.dat");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(openFileCount(), 2u);
    closeAllFiles();
    EXPECT_EQ(openFileCount(), 0u);
    EXPECT_FALSE(closeFile(*a));  // already closed: not closed twice
    closeAllFiles();
}

TEST(RemoveFile, RemovesAFileButNotAFolder) {
    TempFolder dir;
    touch("Registro.dat");
    EXPECT_TRUE(removeFile(u"c:Registro.dat"));
    EXPECT_FALSE(fs::exists(dir.log()));
    EXPECT_FALSE(removeFile(u"c:Registro.dat"));
    fs::create_directory("Registro.dat");
    EXPECT_FALSE(removeFile(u"c:Registro.dat"));
}

// The state of the file at the path as a reader gets it: asked of the open file.
FileState stateAsRead(std::u16string_view path) {
    const auto f = openFile(path, false);
    EXPECT_TRUE(f);
    if (!f) return {};
    const auto state = stateOf(*f);
    EXPECT_TRUE(state);
    closeFile(*f);
    return state.value_or(FileState{});
}

std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileIdentity, TellsFilesApartByWhatTheyAreNotByTheirNames) {
    TempFolder dir;
    touch("Registro.dat", "abc");
    touch("copia.dat", "abc");
    const FileState log = stateAsRead(u"c:Registro.dat");
    EXPECT_EQ(log.size, 3u);
    EXPECT_EQ(stateAt("Registro.dat"), log);
    EXPECT_EQ(stateAt(fs::absolute("Registro.dat")), log);
    EXPECT_NE(stateAt("copia.dat")->identity, log.identity);
    EXPECT_FALSE(stateAt("manca.dat"));
    EXPECT_FALSE(stateOf(12345));

    // The open file keeps its identity when another one takes its name.
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    callog::testing::replaceByRename("copia.dat", "Registro.dat");
    EXPECT_EQ(stateOf(*f), log);
    EXPECT_NE(stateAt("Registro.dat")->identity, log.identity);
    closeFile(*f);
}

TEST(SameFile, IsTheSameFileUnderAnyName) {
    TempFolder dir;
    touch("Registro.dat", "abc");
    touch("copia.dat", "abc");
    fs::create_directory("sub");
    std::error_code linked;
    fs::create_hard_link("Registro.dat", "sub/collegato.dat", linked);
    EXPECT_TRUE(sameFile("Registro.dat", "Registro.dat"));
    EXPECT_TRUE(sameFile("Registro.dat", "sub/../Registro.dat"));
    EXPECT_TRUE(sameFile("Registro.dat", fs::absolute("Registro.dat")));
    EXPECT_FALSE(sameFile("Registro.dat", "copia.dat"));
    // A path that names nothing is the same file as itself only.
    EXPECT_TRUE(sameFile("nuovo.csv", "./nuovo.csv"));
    EXPECT_FALSE(sameFile("nuovo.csv", "Registro.dat"));
    if (!linked) {
        EXPECT_TRUE(sameFile("sub/collegato.dat", "Registro.dat"));
    }
#ifndef _WIN32
    fs::create_symlink("Registro.dat", "link.dat");
    EXPECT_TRUE(sameFile("link.dat", "Registro.dat"));
#endif
}

// The ways a file is set aside: one step, and (where the system offers a
// rename that never replaces) the two steps of a system without it.
struct Method {
    const char* name;
    bool oneStep;
};

class SetAsideDamaged : public ::testing::TestWithParam<Method> {
protected:
    void SetUp() override {
#ifdef _WIN32
        if (!GetParam().oneStep) GTEST_SKIP() << "Windows moves a file in one step";
#else
        native::renameWithoutReplacingOffered = GetParam().oneStep;
#endif
    }
    void TearDown() override {
#ifndef _WIN32
        native::renameWithoutReplacingOffered = true;
#endif
    }
};

TEST_P(SetAsideDamaged, MovesTheBytesAsideWithoutReplacingAnEarlierOne) {
    TempFolder dir;
    touch("Registro.dat", "first");
    const auto first = setAsideDamaged(u"c:Registro.dat", stateAsRead(u"c:Registro.dat"));
    ASSERT_EQ(first.outcome, SetAside::moved);
    EXPECT_FALSE(fs::exists(dir.log()));
    EXPECT_EQ(first.target.filename(), "Registro.dat.danneggiato");

    touch("Registro.dat", "second");
    const auto second = setAsideDamaged(u"c:Registro.dat", stateAsRead(u"c:Registro.dat"));
    ASSERT_EQ(second.outcome, SetAside::moved);
    EXPECT_EQ(second.target.filename(), "Registro.dat.danneggiato.2");

    EXPECT_EQ(contentOf(first.target), "first");
    EXPECT_EQ(contentOf(second.target), "second");
    EXPECT_EQ(entries(), (std::vector<std::string>{"Registro.dat.danneggiato", "Registro.dat.danneggiato.2"}));
}

// Between the read and the recovery, the path may come to name another file,
// or the file read may change: each time nothing is moved and nothing lost.
TEST_P(SetAsideDamaged, MovesNothingWhenThePathNoLongerNamesTheFileRead) {
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        std::string log;  // what the path holds afterwards
    } cases[] = {
        {"replaced by rename",
         [] {
             touch("nuovo.tmp", "good log");
             callog::testing::replaceByRename("nuovo.tmp", "Registro.dat");
         },
         "good log"},
        {"moved away and made anew of the same size",
         [] {
             fs::rename("Registro.dat", "altrove.dat");
             touch("Registro.dat", "damaged");
         },
         "damaged"},
        {"grown", [] { std::ofstream("Registro.dat", std::ios::binary | std::ios::app) << " and more"; },
         "damaged and more"},
        {"cut", [] { fs::resize_file("Registro.dat", 3); }, "dam"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        touch("Registro.dat", "damaged");
        // Held open, as the cost total holds the log while the recovery's
        // message is on screen, so that its identity cannot pass to a file
        // made meanwhile.
        const auto f = openFile(u"c:Registro.dat", false);
        ASSERT_TRUE(f);
        const auto read = stateOf(*f);
        ASSERT_TRUE(read);
        c.meanwhile();
        const auto result = setAsideDamaged(u"c:Registro.dat", *read);
        closeFile(*f);
        EXPECT_EQ(result.outcome, SetAside::notTheSame);
        EXPECT_EQ(contentOf(dir.log()), c.log);
        for (const std::string& name : entries()) EXPECT_EQ(name.find("danneggiato"), std::string::npos) << name;
    }
}

TEST_P(SetAsideDamaged, MovesAHardLinkOfTheFileRead) {
    TempFolder dir;
    touch("Registro.dat", "damaged");
    std::error_code linked;
    fs::create_hard_link("Registro.dat", "altro.dat", linked);
    if (linked) GTEST_SKIP() << "no hard links here";
    const FileState read = stateAsRead(u"c:altro.dat");
    EXPECT_EQ(setAsideDamaged(u"c:Registro.dat", read).outcome, SetAside::moved);
    EXPECT_EQ(contentOf("Registro.dat.danneggiato"), "damaged");
    EXPECT_EQ(contentOf("altro.dat"), "damaged");
}

TEST_P(SetAsideDamaged, FailsWhenTheFileIsGone) {
    TempFolder dir;
    touch("Registro.dat", "damaged");
    const FileState read = stateAsRead(u"c:Registro.dat");
    fs::remove("Registro.dat");
    EXPECT_EQ(setAsideDamaged(u"c:Registro.dat", read).outcome, SetAside::failed);
    fs::create_directory("Registro.dat");
    EXPECT_EQ(setAsideDamaged(u"c:Registro.dat", read).outcome, SetAside::failed);
    EXPECT_EQ(entries(), std::vector<std::string>{"Registro.dat"});
}

#ifndef _WIN32
// Another process replaces the log by rename, again and again, while it is
// read and set aside as the recovery does: what is moved is always the very
// file that was read, never the one put in its place.
TEST_P(SetAsideDamaged, AnotherProcessReplacingTheLogNeverHasItsFileMovedInstead) {
    TempFolder dir;
    constexpr int replacements = 1000;
    constexpr std::size_t length = 9;  // "log 00000": every file of the same size
    touch("Registro.dat", "log 00000");
    const pid_t writer = ::fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
        char content[length + 1];
        for (int i = 1; i <= replacements; ++i) {
            std::snprintf(content, sizeof content, "log %05d", i);
            const int fd = ::open("nuovo.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, content, length) != static_cast<ssize_t>(length) || ::close(fd) != 0 ||
                ::rename("nuovo.tmp", "Registro.dat") != 0)
                ::_exit(1);
        }
        ::_exit(0);
    }
    int moved = 0;
    int status = 0;
    for (bool done = false; !done;) {
        done = ::waitpid(writer, &status, WNOHANG) == writer;
        const auto f = openFile(u"c:Registro.dat", false);
        if (!f) continue;  // set aside, and not yet replaced
        std::array<std::byte, length> bytes{};
        const bool read = readAt(*f, 0, bytes).filled == length;
        const auto state = stateOf(*f);
        ASSERT_TRUE(state);
        const auto result = setAsideDamaged(u"c:Registro.dat", *state);
        closeFile(*f);
        if (result.outcome != SetAside::moved) continue;
        ++moved;
        const std::string content(reinterpret_cast<const char*>(bytes.data()), length);
        EXPECT_TRUE(read);
        ASSERT_EQ(contentOf(result.target), content) << "a file put in place of the one read was moved";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(moved, 0);
}
#endif

INSTANTIATE_TEST_SUITE_P(Files, SetAsideDamaged, ::testing::Values(Method{"OneStep", true}, Method{"TwoSteps", false}),
                         [](const ::testing::TestParamInfo<Method>& m) { return std::string(m.param.name); });

}  // namespace
}  // namespace callog::platform
