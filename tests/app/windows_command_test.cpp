// The Windows program from a Command Prompt: registro-viewer.com, which the prompt runs for
// "registro-viewer", passes the streams and the exit status of the program through; and a log
// named by a path of each form Windows knows (verbatim, device, network, relative) is read.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/doubles.h"
#include "support/fixture_log.h"
#include "support/process.h"

namespace callog {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;

using testing::Outcome;
using testing::slurp;

// The folder of the program, beside this test in the build tree.
fs::path programFolder() { return testing::besideThisTest(REGISTRO_VIEWER_FROM_TEST).parent_path(); }

// Runs `commandLine` in `folder`, its standard output and error each into a file.
Outcome run(std::wstring commandLine, const fs::path& folder) {
    const testing::TempFolder outputs;
    const HANDLE out = testing::inheritedStream(outputs.path() / "out");
    const HANDLE err = testing::inheritedStream(outputs.path() / "err");
    Outcome outcome;
    const auto status = testing::runProcess(std::move(commandLine), folder, out, err, nullptr, 30000);
    if (!status) return outcome;
    outcome.status = *status;
    outcome.out = slurp(outputs.path() / "out");
    outcome.err = slurp(outputs.path() / "err");
    return outcome;
}

// A line typed at the prompt in the program's folder, as cmd.exe runs it.
Outcome typed(const std::wstring& line) { return run(L"cmd.exe /d /c \"" + line + L"\"", programFolder()); }

// registro-viewer.exe itself, started with `arguments` (already quoted).
Outcome direct(const std::wstring& arguments) {
    return run(L"\"" + (programFolder() / "registro-viewer.exe").wstring() + L"\" " + arguments, programFolder());
}

std::wstring inQuotes(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

class ConsoleCommand : public ::testing::Test {
protected:
    void SetUp() override {
        LogBuilder()
            .add(entry(oleDate(2000, 3, 1, 10, 30, 0), 125.5, u"1,5", u"Mario Rossi"))
            .add(entry(oleDate(1990, 6, 1, 8, 0, 0), 60, u"2.25", u"Nicolò"))
            .write(folder.log());
        LogBuilder().add(entry(oleDate(2000, 3, 1), 60, u"12abc", u"Anna")).write(folder.path() / "rotto.dat");
    }

    testing::TempFolder folder;
};

TEST_F(ConsoleCommand, ThePromptGetsTheProgramsStreamsAndStatus) {
    const Outcome expected = direct(L"--csv " + inQuotes(folder.log()));
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_NE(expected.out.find("Mario Rossi"), std::string::npos);

    // Redirected to a file, as the README writes it.
    const fs::path csv = folder.path() / "voci.csv";
    const Outcome redirected = typed(L"registro-viewer --csv " + inQuotes(folder.log()) + L" > " + inQuotes(csv));
    EXPECT_EQ(redirected.status, 0) << redirected.err;
    EXPECT_EQ(slurp(csv), expected.out);

    const struct {
        std::wstring line;
        int status;  // -1: the prompt's own
        std::string out;
        std::string err;
    } cases[] = {
        {L"registro-viewer --csv " + inQuotes(folder.log()), 0, expected.out, ""},
        {L"registro-viewer --version", 0, "registro-viewer " CALLOG_VERSION "\r\n", ""},
        {L"registro-viewer --csv --nope", 2, "", "registro-viewer: opzione sconosciuta: --nope\n"},
        {L"registro-viewer --csv " + inQuotes(folder.path() / "rotto.dat"), 3, "",
         "\nregistro-viewer: registro danneggiato"},
        // No option: the windows would open; the program ends at start instead, and is waited for.
        {L"registro-viewer " + inQuotes(folder.path() / "manca.dat"), 2, "", "registro-viewer: il registro non esiste"},
        // The status of a batch's command in %ERRORLEVEL%.
        {L"registro-viewer --csv --nope 2> nul & call echo %ERRORLEVEL%", -1, "2\r\n", ""},
    };
    for (const auto& c : cases) {
        const Outcome got = typed(c.line);
        const std::string shown = fs::path(c.line).string();
        if (c.status >= 0) {
            EXPECT_EQ(got.status, c.status) << shown;
        }
        if (c.status != 3) {
            EXPECT_EQ(got.out, c.out) << shown;
        }
        EXPECT_NE(got.err.find(c.err), std::string::npos) << shown << ": " << got.err;
    }
}

TEST_F(ConsoleCommand, ALogIsReadByAPathOfEveryForm) {
    const Outcome expected = direct(L"--csv " + inQuotes(folder.log()));
    ASSERT_EQ(expected.status, 0) << expected.err;
    const std::wstring log = folder.log().wstring();
    std::vector<std::wstring> paths = {
        L"\\\\?\\" + log,
        L"\\\\.\\" + log,
        L"\\\\?\\" + folder.path().wstring(),
        folder.path().wstring() + L"\\.\\sub\\..\\Registro.dat",
    };
    // A share of drive C's root, where the suite has one (Wine: a name in dosdevices\unc).
    if (const char* share = std::getenv("CALLOG_TEST_SHARE_OF_C"); share != nullptr && log.substr(1, 2) == L":\\") {
        const std::wstring server = fs::path(share).wstring();
        paths.push_back(server + log.substr(2));
        paths.push_back(server + folder.path().wstring().substr(2));
        paths.push_back(L"\\\\?\\UNC\\" + server.substr(2) + log.substr(2));
    }
    for (const std::wstring& path : paths) {
        const Outcome got = direct(L"--csv " + inQuotes(path));
        EXPECT_EQ(got.status, 0) << fs::path(path).string() << ": " << got.err;
        EXPECT_EQ(got.out, expected.out) << fs::path(path).string();
    }
    if (std::getenv("CALLOG_TEST_SHARE_OF_C") == nullptr)
        GTEST_SKIP() << "no share of drive C named in CALLOG_TEST_SHARE_OF_C; the other forms ran";
}

}  // namespace
}  // namespace callog
