// The windowed start: the log named for the viewer, the viewer's application,
// and the windows started and run.

#include "app/cliwindows.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

#include <QCoreApplication>
#include <QLocale>

#include "app/cliconsole.h"
#include "app/clioptions.h"
#include "app/clireports.h"
#include "app/clistatus.h"
#include "platform/consoleservices.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "ui/qttranslations.h"
#include "ui/viewer/openlog.h"
#include "ui/viewer/program.h"

namespace callog::app {
namespace {

// Memory ran out under the windows: said on standard error and, where a
// window can be seen, in a message box; then the program ends with its
// status, its files closed, instead of an abort.
[[noreturn]] void viewerOutOfMemory() {
    platform::closeAllFiles();
    try {
        complain(QStringLiteral("memoria esaurita: il programma termina"));
        if (platform::windowsCanBeShown())
            platform::services().messageBox(u"Memoria esaurita: il programma termina.", u"Attenzione");
    } catch (const std::bad_alloc&) {
        // Not even that much memory: the status says it.
    }
    std::fflush(stderr);
    std::_Exit(status::outOfMemory);
}

// false when the user chose none, and nothing was created.
bool useRecentLog() {
    const std::optional<std::filesystem::path> file = ui::recentLogAtStart();
    if (!file) return false;
    platform::useLogFile(*file);
    return true;
}

}  // namespace

int runViewer(int argc, char** argv, WindowedStart how) {
    QtCommandLine qt(argc, argv);
    ViewerApplication application(qt.argc(), qt.argv());

    platform::QtServices services;
    platform::installServices(&services);
    // Qt's dialogs and menus in the user's language; the program's own texts are Italian.
    ui::installQtTranslations(QLocale::system());
    if (how == WindowedStart::recentLog && !useRecentLog()) return status::done;

    ui::Program program;
    // The program decides its end itself: when neither of its windows is open.
    QObject::connect(&program, &ui::Program::finished, &application, &QApplication::quit, Qt::QueuedConnection);
    try {
        program.start();
        if (how != WindowedStart::startWindow) ui::showViewerOnNamedLog(program);
        return QApplication::exec();
    } catch (const std::bad_alloc&) {
        viewerOutOfMemory();
    }
}

bool useViewerLog(const std::filesystem::path& given, ViewerStart start, int argc, char** argv) {
    const platform::FoundLog found = platform::findLogFile(given);
    const auto problem = logProblem(found);
    if (!problem) {
        platform::useLogFile(found.file);
        return true;
    }
    complain(*problem);
    if (start == ViewerStart::console) return false;
    // Started for its windows (from a file manager, say), the user may see no
    // standard error: the reason in a message box too.
    std::optional<QtCommandLine> qt;
    std::optional<QApplication> application;
    platform::QtServices services;
    platform::Services* previous = nullptr;
    if (QCoreApplication::instance() == nullptr) {
        qt.emplace(argc, argv);
        application.emplace(qt->argc(), qt->argv());
        previous = platform::installServices(&services);
    }
    QString text = *problem;
    text[0] = text[0].toUpper();
    platform::services().messageBox(text.toStdU16String(), u"Attenzione");
    if (application) platform::installServices(previous);
    return false;
}

bool ViewerApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        viewerOutOfMemory();
    }
}

}  // namespace callog::app
