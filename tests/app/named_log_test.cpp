// A log named by path instead of the fixed "c:Registro.dat": how the named
// path is checked, and that the count, the loader, the totals and the
// recovery all read and set aside that file, never creating one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"
#include "totals/totals.h"

namespace callog {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;
using testing::Message;

// Shared state for these tests: a temporary folder that is also the current one, so relative paths
// such as "calls.bin" land in it, and recorders for the messages shown and the viewer being
// closed.
class NamedLog : public ::testing::Test {
protected:
    // The choice of log is global to the process, so a named log left set would carry over into
    // the next test. GoogleTest runs this even after a failed ASSERT, and while the folder still
    // exists.
    void TearDown() override { platform::useFixedLogPath(); }

    testing::TempFolder folder;
    testing::RecordingServices services;
    testing::RecordingViewer viewer;
};

// One byte is no valid log, so an "ok" from findLogFile for such a file speaks of its name, kind
// and access, not of its contents.
void touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

TEST_F(NamedLog, FindLogFileChecksAFileOrTheRegistroDatOfAFolder) {
    fs::create_directories(folder.path() / "exact");
    touch(folder.path() / "exact" / "Registro.dat");
    // The exact spelling sits beside a variant in lower case and must win without being called
    // ambiguous. Where names ignore case this line just writes the same file again.
    touch(folder.path() / "exact" / "registro.dat");
    fs::create_directories(folder.path() / "lower");
    touch(folder.path() / "lower" / "REGISTRO.DAT");
    fs::create_directories(folder.path() / "two");
    // Neither of these two has the exact spelling, so nothing decides between them and the result
    // is ambiguous.
    touch(folder.path() / "two" / "registro.dat");
    touch(folder.path() / "two" / "REGISTRO.dat");
    fs::create_directories(folder.path() / "empty");
    // A folder bearing the log's name: it exists, so the answer is notRegular and not missing.
    fs::create_directories(folder.path() / "nested" / "Registro.dat");
    touch(folder.path() / "calls.bin");

    const struct {
        fs::path given;
        platform::LogCheck check;
        fs::path file;
    } cases[] = {
        {"calls.bin", platform::LogCheck::ok, "calls.bin"},
        {"exact", platform::LogCheck::ok, "exact/Registro.dat"},
#ifdef _WIN32  // the system finds names ignoring case itself, and two such names are one
        {"lower", platform::LogCheck::ok, "lower/Registro.dat"},
#else
        {"lower", platform::LogCheck::ok, "lower/REGISTRO.DAT"},
        {"two", platform::LogCheck::ambiguous, "two/Registro.dat"},
#endif
        {"empty", platform::LogCheck::missing, "empty/Registro.dat"},
        {"nested", platform::LogCheck::notRegular, "nested/Registro.dat"},
        {"nothing.dat", platform::LogCheck::missing, "nothing.dat"},
#ifndef _WIN32
        {"/dev/null", platform::LogCheck::notRegular, "/dev/null"},
#endif
    };
    // The paths are given relative and must come back relative, with the file's name added only
    // when a folder was given: "exact" becomes "exact/Registro.dat", while "calls.bin" stays as it
    // is.
    for (const auto& c : cases) {
        const platform::FoundLog found = platform::findLogFile(c.given);
        EXPECT_EQ(found.check, c.check) << c.given;
        EXPECT_EQ(found.file, c.file) << c.given;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "empty" / "Registro.dat"));
#ifndef _WIN32
    // The candidates are expected in a fixed order, upper case before lower, although they were
    // made the other way round and a folder listing promises no order.
    EXPECT_EQ(platform::findLogFile("two").alike, (std::vector<fs::path>{"two/REGISTRO.dat", "two/registro.dat"}));
#endif
}

#ifndef _WIN32
// Folders and files the user may not read: said so, never taken for missing.
TEST_F(NamedLog, FindLogFileTellsWhatCannotBeReadFromWhatIsMissing) {
    // Everything is made before any permission is taken away, since nothing could be added to
    // "locked" afterwards.
    fs::create_directories(folder.path() / "locked" / "sub");
    touch(folder.path() / "locked" / "Registro.dat");
    fs::create_directories(folder.path() / "searchable");
    touch(folder.path() / "searchable" / "Registro.dat");
    fs::create_directories(folder.path() / "unlisted");
    touch(folder.path() / "unlisted" / "registro.dat");
    touch(folder.path() / "secret.dat");
    const struct {
        fs::path path;
        fs::perms perms;
    } modes[] = {
        {"locked", fs::perms::none},
        {"searchable", fs::perms::owner_exec},  // entries reached by name, never listed
        {"unlisted", fs::perms::owner_exec},
        {"secret.dat", fs::perms::none},
    };
    for (const auto& m : modes) fs::permissions(folder.path() / m.path, m.perms);
    // Permission bits do not bind root. The file with no permissions at all is the probe: if it
    // can still be read, the cases below would prove nothing.
    const bool enforced = ::access((folder.path() / "secret.dat").c_str(), R_OK) != 0;
    const struct {
        fs::path given;
        platform::LogCheck check;
        fs::path file;
    } cases[] = {
        {"locked", platform::LogCheck::unreadable, "locked/Registro.dat"},
        {"locked/Registro.dat", platform::LogCheck::unreadable, "locked/Registro.dat"},
        {"locked/sub", platform::LogCheck::unreadable, "locked/sub"},
        {"searchable", platform::LogCheck::ok, "searchable/Registro.dat"},
        {"unlisted", platform::LogCheck::unreadable, "unlisted/Registro.dat"},
        {"secret.dat", platform::LogCheck::unreadable, "secret.dat"},
    };
    if (enforced) {
        // "searchable" and "unlisted" have the same permissions but differ in spelling.
        // Registro.dat opens directly by its exact name, while registro.dat could be found only by
        // listing the folder, so that one is unreadable, not missing.
        for (const auto& c : cases) {
            const platform::FoundLog found = platform::findLogFile(c.given);
            EXPECT_EQ(found.check, c.check) << c.given;
            EXPECT_EQ(found.file, c.file) << c.given;
        }
    }
    // Permissions come back before the test ends, whatever the checks above found, because the
    // contents of "locked" could not be deleted otherwise. The skip follows, as it returns at
    // once.
    for (const auto& m : modes) fs::permissions(folder.path() / m.path, fs::perms::owner_all);
    if (!enforced) GTEST_SKIP() << "file permissions do not bind this user";
}
#endif

TEST_F(NamedLog, ThePathTextIsAbsoluteAndNamesTheFile) {
    EXPECT_EQ(logPath(), u"c:Registro.dat");
    EXPECT_FALSE(platform::logFileGiven());
    EXPECT_TRUE(platform::logCreatedWhenMissing());
    EXPECT_EQ(platform::logNameText(), u"c:Registro.dat");

    fs::create_directories("sub");
    platform::useLogFile("sub/./calls.dat");
    // The "." of "sub/./calls.dat" has to be gone: paths compare element by element, so one left
    // in would make them differ.
    const fs::path expected = folder.path() / "sub" / "calls.dat";
    EXPECT_EQ(fs::path(logPath()), expected);
    EXPECT_TRUE(platform::logFileGiven());
    EXPECT_FALSE(platform::logCreatedWhenMissing());
    // Asking for creation has no effect while a log is named.
    platform::setLogCreatedWhenMissing(true);
    EXPECT_FALSE(platform::logCreatedWhenMissing());  // a named log is never created
    EXPECT_EQ(platform::logNameText(), u"calls.dat");
    EXPECT_EQ(fs::path(platform::logFolderText()), expected.parent_path());
    EXPECT_EQ(platform::resolvePath(logPath()), expected);

    platform::useFixedLogPath();
    EXPECT_EQ(logPath(), u"c:Registro.dat");
    EXPECT_TRUE(platform::logCreatedWhenMissing());
}

#ifndef _WIN32
// A name that is no UTF-8 stays the same bytes from the command line to every open.
TEST_F(NamedLog, ANameThatIsNoUtf8KeepsItsBytes) {
    // The byte FF never occurs in UTF-8, so an ordinary conversion to UTF-16 would fail or lose
    // it.
    const fs::path file = folder.path() / "chiamate\xFF.dat";
    LogBuilder().add(entry(oleDate(2000, 3, 1), 10, u"1")).write(file);
    ASSERT_EQ(platform::findLogFile(file).check, platform::LogCheck::ok);
    platform::useLogFile(file);
    EXPECT_EQ(platform::resolvePath(logPath()), file);
    // The byte is carried as a lone surrogate, DC00 + FF = DCFF, which valid text never holds, so
    // it can be turned back into the same byte.
    EXPECT_EQ(platform::logNameText(), u"chiamate\xDCFF.dat");
    EXPECT_EQ(platform::resolvePath(platform::logFolderText()), folder.path());
    const auto opened = platform::openFile(logPath(), false);
    ASSERT_TRUE(opened);
    platform::closeFile(*opened);
    EXPECT_EQ(contacollegamenti(logPath()), 1);
    EXPECT_TRUE(services.messages.empty());
}
#endif

TEST_F(NamedLog, OpeningWithoutCreationLeavesAMissingFileMissing) {
    EXPECT_FALSE(platform::openFile(u"c:Registro.dat", false));
    EXPECT_FALSE(fs::exists(folder.log()));
    // Without the second argument the same call creates the file.
    const auto created = platform::openFile(u"c:Registro.dat");
    ASSERT_TRUE(created);
    platform::closeFile(*created);
    EXPECT_TRUE(fs::exists(folder.log()));
    const auto existing = platform::openFile(u"c:Registro.dat", false);
    ASSERT_TRUE(existing);
    platform::closeFile(*existing);
}

TEST_F(NamedLog, EveryRoutineReadsTheNamedFileAndTheRecoverySetsItAside) {
    const fs::path named = folder.path() / "altrove" / "chiamate.dat";
    fs::create_directories(named.parent_path());
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 3725, u"1,5", u"a"))
        .add(entry(oleDate(2000, 3, 2), 10, u"2.5", u"b"))
        .write(named);
    const auto bytes = fixture::readBytes(named);
    platform::useLogFile(named);

    numcollegamenti = contacollegamenti(logPath());
    EXPECT_EQ(numcollegamenti, 2);
    leggicollegamenti(1);
    EXPECT_EQ(numrighe, 2);
    // 3725 + 10 = 3735 seconds, which is 1 hour, 2 minutes and 15 seconds, written without leading
    // zeros.
    EXPECT_EQ(duratatotale(logPath(), 1), u"1:2:15");
    // Comma and point both serve as the decimal mark: 1,5 + 2.5 = 4. These values are exact in
    // binary, so plain equality holds.
    EXPECT_EQ(costototale(logPath(), 1), 4.0);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(fs::exists(folder.log()));

    // A damaged named log is set aside beside itself, its bytes kept.
    LogBuilder().add(entry(oleDate(2000, 3, 1), 1, u"x", u"a")).write(named);
    // Taken before the total is asked for, since that call moves the file away.
    const auto damagedBytes = fixture::readBytes(named);
    numcollegamenti = 1;
    // The cost "x" is no number: the total comes back as 0, the viewer is closed and the file gets
    // ".danneggiato" added after its full name.
    EXPECT_EQ(costototale(logPath(), 1), 0.0);
    EXPECT_TRUE(viewer.closed);
    EXPECT_FALSE(fs::exists(named));
    EXPECT_EQ(fixture::readBytes(named.string() + ".danneggiato"), damagedBytes);
    // Makes sure the comparison above could not have passed with the first log's contents.
    EXPECT_NE(bytes, damagedBytes);

    // The next load finds no log and does not create one.
    services.messages.clear();
    // The messages of the recovery were cleared, so the one expected here, with the full path,
    // comes from this load alone.
    leggicollegamenti(1);
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"impossibile aprire il file: " + named.u16string(), u"Attenzione"}}));
    EXPECT_FALSE(fs::exists(named));
    EXPECT_FALSE(fs::exists(folder.log()));
}

TEST_F(NamedLog, TheDeletionFailureMessageNamesTheFolderAndTheFile) {
    const fs::path named = folder.path() / "chiamate.dat";
    LogBuilder().add(entry(oleDate(2000, 3, 1), 1, u"x", u"a")).write(named);
    platform::useLogFile(named);
    numcollegamenti = 1;
    // The file goes while the damage message is on screen.
    services.onMessage = [&](const Message&) { fs::remove(named); };
    costototale(logPath(), 1);
#ifdef _WIN32
    if (services.messages.size() == 2u) {
        // Wine, unlike Windows, lets a file removed while it is open be moved
        // under a new name, and keeps it there: it lies aside whole.
        EXPECT_TRUE(fs::exists(folder.path() / "chiamate.dat.danneggiato"));
        return;
    }
#endif
    // An ASSERT, because the next check indexes the third message.
    ASSERT_EQ(services.messages.size(), 3u);
    EXPECT_EQ(services.messages[2].text, u"Ipossibile rimuovere il file di registro delle chiamate: " +
                                             folder.path().u16string() +
                                             u"/chiamate.dat. Controllare il percorso e rimuovere manualmente il file");
}

}  // namespace
}  // namespace callog
