// A log named for the viewer that cannot be read: one line on standard error
// and, when the program starts for its windows, the same reason in a message
// box; no window of the program opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>

#include "app/cli.h"
#include "platform/logpath.h"
#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog {
namespace {

namespace fs = std::filesystem;
using app::ViewerStart;
using testing::Message;

class ViewerStartTest : public ::testing::Test {
protected:
    ~ViewerStartTest() override { platform::useFixedLogPath(); }

    // Whether the log was taken; what standard error got.
    bool use(const fs::path& log, ViewerStart start, std::string& err) {
        char name[] = "registro-viewer";
        char* argv[] = {name, nullptr};
        ::testing::internal::CaptureStderr();
        const bool used = app::useViewerLog(log, start, 1, argv);
        err = ::testing::internal::GetCapturedStderr();
        return used;
    }

    testing::TempFolder folder;
    testing::RecordingServices services;
};

TEST_F(ViewerStartTest, AWrongLogIsSaidInAMessageBoxAtAWindowedStart) {
    fs::create_directory(folder.path() / "vuota");
    const struct {
        fs::path log;
        std::string line;
        std::u16string box;
    } cases[] = {
        {"manca.dat", "registro-viewer: il registro non esiste: manca.dat\n", u"Il registro non esiste: manca.dat"},
        {"vuota", "registro-viewer: il registro non esiste: vuota/Registro.dat\n",
         u"Il registro non esiste: vuota/Registro.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.string());
        services.messages.clear();
        std::string err;
        EXPECT_FALSE(use(c.log, ViewerStart::windowed, err));
        std::string line = c.line;
#ifdef _WIN32
        std::replace(line.begin(), line.end(), '/', '\\');
#endif
        EXPECT_EQ(err, line);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].title, u"Attenzione");
        std::u16string box = c.box;
#ifdef _WIN32
        std::replace(box.begin(), box.end(), u'/', u'\\');
#endif
        EXPECT_EQ(services.messages[0].text, box);

        // Where no window can be seen, the line alone.
        services.messages.clear();
        EXPECT_FALSE(use(c.log, ViewerStart::console, err));
        EXPECT_EQ(err, line);
        EXPECT_TRUE(services.messages.empty());
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(ViewerStartTest, ALogThatCanBeReadIsTakenWithoutAWord) {
    fixture::LogBuilder().write(folder.path() / "chiamate.dat");
    std::string err;
    EXPECT_TRUE(use("chiamate.dat", ViewerStart::windowed, err));
    EXPECT_EQ(err, "");
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(platform::logFileGiven());
}

}  // namespace
}  // namespace callog
