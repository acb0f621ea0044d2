// The viewer's title: a single blank for the fixed log, the file's name for a
// log named on the command line.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/logpath.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "ui/frmcool.h"

namespace callog {
namespace {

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
    }
    platform::useFixedLogPath();
    ui::frmcool viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral(" "));
}

}  // namespace
}  // namespace callog
