// The viewer's title: a single blank for the fixed log, the file's name for a
// log named on the command line, shown as it is spelt.
#include <gtest/gtest.h>

#include <filesystem>

#include <QWindow>

#include "platform/logpath.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "ui/viewer/frmcool.h"

namespace callog {
namespace {

// The title the window system is given.
QString shownTitle(ui::frmcool& viewer) {
    viewer.winId();
    return viewer.windowHandle()->title();
}

TEST(ViewerTitle, NamesTheLogGivenAndStaysBlankOtherwise) {
    testing::TempFolder folder;
    {
        ui::frmcool viewer;
        EXPECT_EQ(viewer.windowTitle(), QStringLiteral(" "));
    }
    const std::filesystem::path file = folder.path() / "chiamate 2026.dat";
    fixture::LogBuilder().write(file);
    platform::useLogFile(file);
    {
        ui::frmcool viewer;
        EXPECT_EQ(viewer.windowTitle(), QStringLiteral("chiamate 2026.dat"));
        EXPECT_EQ(shownTitle(viewer).toStdString(), "chiamate 2026.dat");
    }
    platform::useFixedLogPath();
    ui::frmcool viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral(" "));
}

// Qt reads "[*]" in a title as the place of the modified mark.
TEST(ViewerTitle, ANameHoldingTheModifiedMarkIsShownAsItIs) {
    testing::TempFolder folder;
    for (const char* name : {"a[*]b.dat", "[*]", "[*][*]", "[*]x[*][*][*]", "[*.dat"}) {
        const std::filesystem::path file = folder.path() / name;
#ifndef _WIN32  // Windows allows no '*' in a file's name: the title is made of the name alone there
        fixture::LogBuilder().write(file);
#endif
        platform::useLogFile(file);
        ui::frmcool viewer;
        EXPECT_EQ(shownTitle(viewer).toStdString(), name);
        viewer.setWindowModified(true);
        EXPECT_EQ(viewer.windowHandle()->title().toStdString(), name);
    }
    platform::useFixedLogPath();
}

}  // namespace
}  // namespace callog
