// Paths made absolute: the forms of a Windows path, and on Windows the paths the
// system takes as they stand (verbatim, device) kept so, a network path kept on
// its server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/fullpath.h"
#include "platform/wine.h"
#include "support/doubles.h"

namespace callog::platform {
namespace {

namespace fs = std::filesystem;

// Each row checks two functions: the form windowsPathForm reads from the text, and that
// keptAsGiven holds for the verbatim and device forms alone. The test stands outside the _WIN32
// block, so the same forms are expected on any system the tests are built for. One character can
// decide: "c:/x" is absolute on its drive while "c:Registro.dat" is relative to it, and "1:x" is
// plain relative because a digit is no drive letter.
TEST(FullPath, TheFormsOfAWindowsPath) {
    const struct {
        const wchar_t* path;
        WindowsPathForm form;
    } cases[] = {
        {L"\\\\?\\C:\\Registro.dat", WindowsPathForm::verbatim},
        {L"\\\\?\\UNC\\ufficio\\dati\\Registro.dat", WindowsPathForm::verbatim},
        {L"//?/C:/x", WindowsPathForm::verbatim},
        {L"\\\\.\\C:\\Registro.dat", WindowsPathForm::device},
        {L"\\\\.\\pipe\\registro", WindowsPathForm::device},
        {L"\\\\ufficio\\dati\\Registro.dat", WindowsPathForm::unc},
        {L"//ufficio/dati", WindowsPathForm::unc},
        {L"\\\\?", WindowsPathForm::unc},  // no separator after the mark: a server's name
        {L"\\\\.x\\dati", WindowsPathForm::unc},
        {L"C:\\Registro.dat", WindowsPathForm::driveAbsolute},
        {L"c:/x", WindowsPathForm::driveAbsolute},
        {L"c:Registro.dat", WindowsPathForm::driveRelative},
        {L"Z:", WindowsPathForm::driveRelative},
        {L"\\Registro.dat", WindowsPathForm::rooted},
        {L"/x", WindowsPathForm::rooted},
        {L"Registro.dat", WindowsPathForm::relative},
        {L"1:x", WindowsPathForm::relative},
        {L"", WindowsPathForm::relative},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowsPathForm(c.path), c.form) << fs::path(c.path).string();
        // The expected answer comes from the form column, so a form added to the table counts as
        // not kept unless this condition names it too.
        EXPECT_EQ(keptAsGiven(windowsPathForm(c.path)),
                  c.form == WindowsPathForm::verbatim || c.form == WindowsPathForm::device)
            << fs::path(c.path).string();
    }
}

#ifdef _WIN32
// The verbatim row keeps its "a\..", while the same steps in a network or drive path are resolved
// and forward slashes become backslashes.
TEST(FullPath, OnWindowsAsTheSystemMakesThem) {
    testing::TempFolder here;  // the current folder
    // Read after TempFolder is made, as the rows for relative paths are built from it. Its first
    // two characters are used as the drive, such as "C:", so the folder must lie under a drive
    // letter and not on a network share.
    const std::wstring folder = fs::current_path().wstring();
    const struct {
        std::wstring given;
        std::wstring absolute;
    } cases[] = {
        {L"\\\\?\\C:\\a\\..\\Registro.dat", L"\\\\?\\C:\\a\\..\\Registro.dat"},
        {L"\\\\?\\UNC\\ufficio\\dati\\Registro.dat", L"\\\\?\\UNC\\ufficio\\dati\\Registro.dat"},
        {L"\\\\.\\C:\\Registro.dat", L"\\\\.\\C:\\Registro.dat"},
        {L"\\\\ufficio\\dati\\a\\..\\Registro.dat", L"\\\\ufficio\\dati\\Registro.dat"},
        {L"//ufficio/dati/Registro.dat", L"\\\\ufficio\\dati\\Registro.dat"},
        {L"C:\\a\\.\\b\\..\\Registro.dat", L"C:\\a\\Registro.dat"},
        {L"Registro.dat", folder + L"\\Registro.dat"},
        {L"log\\..\\Registro.dat", folder + L"\\Registro.dat"},
        {folder.substr(0, 2) + L"Registro.dat", folder + L"\\Registro.dat"},
        {L"\\Registro.dat", folder.substr(0, 2) + L"\\Registro.dat"},
    };
    for (const auto& c : cases) {
        // A new error for each row, so a failure reported for one path cannot show up under the
        // next.
        std::error_code error;
        EXPECT_EQ(absolutePath(fs::path(c.given), error).wstring(), c.absolute) << fs::path(c.given).string();
        EXPECT_FALSE(error) << fs::path(c.given).string();
    }
}
#else
// Nothing in this test creates "log" or "/a/b", yet the ".." after them must still be resolved and
// no error reported.
TEST(FullPath, ElsewhereAgainstTheCurrentFolder) {
    testing::TempFolder here;
    const fs::path folder = fs::current_path();
    std::error_code error;
    EXPECT_EQ(absolutePath("Registro.dat", error), folder / "Registro.dat");
    EXPECT_EQ(absolutePath("log/../Registro.dat", error), folder / "Registro.dat");
    EXPECT_EQ(absolutePath("/a/./b/../Registro.dat", error), fs::path("/a/Registro.dat"));
    EXPECT_FALSE(error);
}
#endif

// An empty result is expected outside Wine, for another platform, for a name that merely starts
// with "windows", and where a fontengine is already chosen. Otherwise the option is appended and
// those given are kept: "windows" gains it after a colon, "windows:darkmode=1" after a comma.
TEST(Wine, ThePlatformAskedForUnderWine) {
    const struct {
        bool wine;
        const char* asked;
        const char* platform;
    } cases[] = {
        {true, "", "windows:fontengine=freetype"},
        {true, "windows", "windows:fontengine=freetype"},
        {true, "windows:darkmode=1", "windows:darkmode=1,fontengine=freetype"},
        {true, "windows:fontengine=directwrite", ""},
        {true, "offscreen", ""},
        {true, "minimal", ""},
        {true, "windowsx", ""},
        {false, "", ""},
        {false, "windows", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platformUnderWine(c.wine, c.asked), c.platform) << c.wine << c.asked;
#ifndef _WIN32
    // Checked only where the answer is fixed: a build for Windows may run under Wine or not,
    // depending on the machine.
    EXPECT_FALSE(runsUnderWine());
#endif
}

}  // namespace
}  // namespace callog::platform
