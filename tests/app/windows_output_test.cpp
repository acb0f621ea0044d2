// The Windows program run from a command line: what it writes reaches the
// stream unchanged, and a log named with any character is found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog::testing {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;

// Starts out as a failed run: status stays -1 until the program has ended, so a run that timed out
// cannot pass for exit status 0.
struct Finished {
    int status = -1;
    QByteArray out;
};

// Waits at most 60 seconds, then gives back the untouched -1 and no output; the QProcess going out
// of scope kills a program that still runs.
Finished runProgram(const QStringList& arguments) {
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/" REGISTRO_VIEWER_FROM_TEST), arguments);
    Finished run;
    if (!program.waitForFinished(60000)) return run;
    run.status = program.exitCode();
    run.out = program.readAllStandardOutput();
    return run;
}

TEST(WindowsCommandLine, TheCsvKeepsItsLineEndsAndAnyNameIsFound) {
    TempFolder dir;
    const LogBuilder log = LogBuilder()
                               .add(entry(oleDate(2024, 5, 1, 10, 0, 0), 60, u"1,5", u"anna"))
                               .add(entry(oleDate(2024, 5, 2, 11, 0, 0), 120, u"2,5", u"bruno"));
    const struct {
        const char* name;
        std::u16string file;
    } cases[] = {
        {"plain name", u"Registro.dat"},
        {"a name the ANSI code page cannot spell", u"Registro \u0142\u4e2d.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / fs::path(c.file);
        log.write(file);
        // The path goes from wide characters to a QString and never through the ANSI code page,
        // which would lose the second name's characters.
        const Finished run = runProgram({QStringLiteral("--csv"), QString::fromStdWString(file.wstring())});
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out.count("\r\n"), 3);  // the header and two entries
        // A second line-end translation would turn \r\n into \r\r\n, which still holds one \r\n,
        // so the count above would not notice it.
        EXPECT_FALSE(run.out.contains("\r\r"));
        EXPECT_TRUE(run.out.endsWith("\r\n"));
        EXPECT_TRUE(run.out.contains("anna"));
    }
}

}  // namespace
}  // namespace callog::testing
