#pragma once
// The windowed start: the log named for the viewer, the application the
// windows run on, and the start of the windows themselves.

#include <filesystem>

#include <QApplication>

namespace callog::app {

// How the program was started for its windows: where a window can be seen,
// or where none can (no display, an offscreen platform).
enum class ViewerStart { windowed, console };

// Makes the log named for the viewer the log in use. When it cannot be read,
// says why in one line on standard error and, at a windowed start, in a
// message box too (through the installed services where an application
// exists already, else on an application of its own); then returns false and
// the program ends with status 2, without opening a window.
bool useViewerLog(const std::filesystem::path& given, ViewerStart start, int argc, char** argv);

// The application the windows run on: memory that runs out while an event is
// handled is said on standard error and, where a window can be seen, in a
// message box; then the program ends with status::outOfMemory, its files
// closed, instead of an abort.
class ViewerApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// How the windows start.
enum class WindowedStart {
    startWindow,  // the start window alone, as without arguments
    namedLog,     // the viewer at once on the log named
    recentLog,    // the viewer at once on the last log opened, or on the one the user chooses
};

// Starts the windows as `how` says, with Qt's services installed, and runs
// them until the program ends; returns its exit status.
int runViewer(int argc, char** argv, WindowedStart how = WindowedStart::startWindow);

}  // namespace callog::app
