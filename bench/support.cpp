/*
 * Sets up and drives a benchmark run: it installs replacement application services, puts a demo
 * log in a temporary folder, and moves the grid's view as a user would. The services object and
 * the scratch folder undo their setup on destruction, while the current folder, the settings path
 * and the Qt message handler stay changed. Both ways of moving the grid end in the same check,
 * which paints the view and then asks the model whether it holds the rows between the first and
 * last in sight.
 */
#include "support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLatin1String>
#include <QScrollBar>
#include <QSettings>
#include <QString>
#include <QTableView>
#include <QtGlobal>

#include "demolog.h"
#include "logfile/logfile.h"
#include "platform/clock.h"
#include "platform/logpath.h"
#include "state/shared.h"
#include "ui/grid/rowprovider.h"

namespace callog::bench {

namespace {

QtMessageHandler previousHandler = nullptr;

void dropRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()")) return;
    if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

// Call this once, before the QApplication is built, since Qt reads the variable then; the final 0
// keeps a value already in the environment. A second call would store dropRaiseWarning as its own
// predecessor.
void useOffscreenPlatformUnlessSet() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    previousHandler = qInstallMessageHandler(dropRaiseWarning);
}

// ---- BenchServices

BenchServices::BenchServices() : previous_(platform::installServices(this)) {}

// Objects of this class must be destroyed in reverse order of creation, or an outdated pointer is
// put back.
BenchServices::~BenchServices() { platform::installServices(previous_); }

void BenchServices::messageBox(std::u16string_view text, std::u16string_view) {
    ++messages;
    lastMessage = text;
}

platform::CivilDate BenchServices::today() { return platform::systemToday(); }

platform::NumberFormat BenchServices::numberFormat() { return qt_.numberFormat(); }

std::int32_t BenchServices::openDocument(std::u16string_view) { return 42; }

void BenchServices::endProgram() {
    std::fprintf(stderr, "bench: the program asked to end (the log could not be opened)\n");
    std::exit(EXIT_FAILURE);
}

// ---- ScratchFolder

ScratchFolder::ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder");
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void useDemoLog(const ScratchFolder& scratch, long entries) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(scratch.path().string()));
    demo::writeDemoLog(scratch.path() / "Registro.dat", platform::systemToday(), entries);
    std::filesystem::current_path(scratch.path());
    numcollegamenti = contacollegamenti(platform::logPath());
}

// ---- The grid

ui::ReadHandler countingProvider(ReadStats& stats) {
    // The handler keeps a reference, so `stats` must outlive it.
    return [&stats](ui::RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        ++stats.requests;
        stats.largestRequest = std::max(stats.largestRequest, buffer.RowCount());
        ui::dbtab_UnboundReadData(buffer, start, prior);
    };
}

namespace {

// Paints the view, as the window system has it do after a move.
bool paintedRowsRead(ui::DataGrid& grid) {
    // repaint() paints at once, whereas update() would only queue it.
    grid.view()->viewport()->repaint();
    QCoreApplication::processEvents();
    const int first = firstVisibleRow(grid);
    const int last = lastVisibleRow(grid);
    if (first < 0 || last < first) return false;
    for (int r = first; r <= last; ++r)
        if (!grid.model()->isHeld(r)) return false;
    return true;
}

}  // namespace

bool dragThumbTo(ui::DataGrid& grid, double fraction) {
    QScrollBar* bar = grid.view()->verticalScrollBar();
    bar->setSliderDown(true);
    // The cast truncates: a maximum of 205 and a fraction of 0.5 give position 102.
    bar->setSliderPosition(static_cast<int>(bar->maximum() * fraction));
    bar->setSliderDown(false);
    return paintedRowsRead(grid);
}

bool pressCtrlEnd(ui::DataGrid& grid) {
    QTableView* view = grid.view();
    // Ctrl+End moves from the current cell; without one the view would only pick a starting cell.
    if (!view->currentIndex().isValid()) view->setCurrentIndex(grid.model()->index(0, 0));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(view, &release);
    return paintedRowsRead(grid);
}

int firstVisibleRow(const ui::DataGrid& grid) { return grid.view()->rowAt(0); }

int lastVisibleRow(const ui::DataGrid& grid) {
    const QTableView* view = grid.view();
    const int bottom = view->viewport()->height() - 1;
    const int row = view->rowAt(bottom);
    if (row >= 0) return row;
    // The rows end above the bottom edge: the last one, if it is in sight.
    const int last = grid.model()->rowCount() - 1;
    if (last < 0) return -1;
    // Three 20-pixel rows in a 100-pixel viewport: nothing lies at pixel 99, row 2 starts at 40,
    // so the answer is 2.
    const int top = view->rowViewportPosition(last);
    return top >= 0 && top <= bottom ? last : -1;
}

}  // namespace callog::bench
