/*
 * Checks when the program counts as ended and what keeps it running. The tests drive the start
 * window and the viewer through the shared fixture, counting the program's finished signal after
 * each close: it must come once, when the last of the two windows goes. A further test runs the
 * real event loop with a real message box, to show that closing the box while just the viewer is
 * left does not end the program. The last one runs in a child process, where a missing folder must
 * end it before a window appears.
 */
#include <cstdio>
#include <cstdlib>

#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include "platform/qtservices.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

TEST_F(WindowsTest, ClosingTheStartWindowFirstEndsTheProgramWhenTheViewerCloses) {
    start(threeEntries());
    QSignalSpy finished(program.get(), &Program::finished);
    clickMostra();
    form().close();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->isVisible());
    viewer()->close();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(WindowsTest, ClosingTheViewerFirstLeavesTheStartWindow) {
    start(threeEntries());
    QSignalSpy finished(program.get(), &Program::finished);
    clickMostra();
    viewer()->close();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(form().isVisible());
    form().close();
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(WindowsTest, AStartWindowAloneEndsTheProgramWhenClosed) {
    start(threeEntries());
    QSignalSpy finished(program.get(), &Program::finished);
    form().close();
    EXPECT_EQ(finished.count(), 1);
}

// Closes the modal message box as soon as it is up.
void closeMessageBoxSoon(int* closed) {
    // Zero timers fire while the message box runs its own event loop, so the callback can reach
    // the box from inside. If no box is up yet, the timer is set again on the next turn.
    QTimer::singleShot(0, [closed] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            ++*closed;
            box->accept();
        } else {
            closeMessageBoxSoon(closed);
        }
    });
}

TEST_F(WindowsTest, TheProgramGoesOnAfterARealMessageBoxIsClosed) {
    start(threeEntries());
    platform::QtServices real;
    platform::Services* recording = platform::installServices(&real);
    clickMostra();
    form().close();  // only the viewer is left: a tool window, like the message box's parent

    int closedBoxes = 0;
    bool wentOn = false;
    // Queued, so quit runs from the event loop and not inside the close() that emits the signal.
    QObject::connect(program.get(), &Program::finished, qApp, &QApplication::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, [&] {
        closeMessageBoxSoon(&closedBoxes);
        viewer()->txtmesi->setText("0");  // a wrong entry: the message box comes up
        // This timer is made after setText has returned, so its callback shows that the loop still
        // turns afterwards.
        QTimer::singleShot(0, [&] {
            wentOn = true;
            EXPECT_NE(viewer(), nullptr);
            viewer()->close();  // the last window: now the program ends
        });
    });
    // Turns a program that never ends into a failure after 20 seconds instead of a hanging test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] {
        ADD_FAILURE() << "the program did not end";
        qApp->quit();
    });
    watchdog.start(20000);
    QApplication::exec();
    platform::installServices(recording);
    EXPECT_EQ(closedBoxes, 1);
    EXPECT_TRUE(wentOn);
}

// The real end: the process ends inside the start window's load, having shown
// the message once and no window.
class EndingServices final : public RecordingServices {
public:
    void messageBox(std::u16string_view text, std::u16string_view) override {
        std::fprintf(stderr, "message: %s\n", callog::testing::narrow(text).c_str());
    }
    // Code 3 tells this end apart from the exit(0) reached when start() returns.
    void endProgram() override { std::exit(3); }
};

class ShowReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Installed on the application, the filter sees the events of its objects; returning false
        // lets them go on.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            std::fprintf(stderr, "shown: %s\n", watched->metaObject()->className());
        }
        return false;
    }
};

TEST(ProgramDeathTest, NoWindowIsShownWhenTheLogsFolderIsGone) {
    CALLOG_SKIP_IF_THE_CURRENT_FOLDER_CANNOT_BE_REMOVED();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder dir;
    const auto gone = dir.path() / "gone";
    // The folder is removed while it is the current one, so the process stands in a folder that no
    // longer exists.
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    EXPECT_EXIT(
        {
            EndingServices services;
            ShowReporter reporter;
            qApp->installEventFilter(&reporter);
            Program program;
            program.start();
            std::fprintf(stderr, "started\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        // Qt may note its runtime folder first; nothing may follow the one message.
        "^(QStandardPaths:[^\n]*\n)?message: Copiare il file Registro.dat, nella radice del disco C:\n$");
    // Back to a folder that exists, so that later tests have a valid current folder.
    std::filesystem::current_path(dir.path());
}

}  // namespace
}  // namespace callog::ui::testing
