// Memory that runs out while the windows handle an event: the program says so
// and ends with its status, instead of an abort. Its own application, so no
// test main of Qt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "app/cli.h"
#include "platform/files.h"
#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog {
namespace {

// Runs out of memory when it receives an event.
class Greedy final : public QObject {
public:
    bool event(QEvent*) override { throw std::bad_alloc(); }
};

// The windows' application, on a log held open, handling an event that runs
// out of memory.
void runOutOfMemory() {
    // No window can be seen here: the message goes to standard error alone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::TempFolder folder;
    fixture::LogBuilder().write(folder.log());
    static_cast<void>(platform::openFile(u"Registro.dat"));
    char name[] = "registro-viewer";
    char* argv[] = {name, nullptr};
    int argc = 1;
    app::ViewerApplication application(argc, argv);
    Greedy greedy;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&greedy, &event);
    std::exit(0);
}

TEST(ViewerMemoryDeathTest, AnEventThatRunsOutOfMemoryEndsWithStatusFive) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runOutOfMemory(), ::testing::ExitedWithCode(app::status::outOfMemory),
                "registro-viewer: memoria esaurita: il programma termina\n$");
}

}  // namespace
}  // namespace callog
