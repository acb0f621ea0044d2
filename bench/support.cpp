#include "support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <QCoreApplication>
#include <QLatin1String>
#include <QScrollBar>
#include <QTableView>
#include <QtGlobal>

#include "platform/clock.h"
#include "ui/grid/rowprovider.h"

namespace callog::bench {

namespace {

QtMessageHandler previousHandler = nullptr;

void dropRaiseWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()")) return;
    if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

void useOffscreenPlatformUnlessSet() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    previousHandler = qInstallMessageHandler(dropRaiseWarning);
}

// ---- BenchServices

BenchServices::BenchServices() : previous_(platform::installServices(this)) {}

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
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder");
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// ---- The grid

ui::ReadHandler countingProvider(ReadStats& stats) {
    return [&stats](ui::RowBuffer& buffer, const std::optional<std::u16string>& start, bool prior) {
        ++stats.requests;
        stats.largestRequest = std::max(stats.largestRequest, buffer.RowCount());
        ui::dbtab_UnboundReadData(buffer, start, prior);
    };
}

std::optional<int> scrollToEnd(ui::DataGrid& grid) {
    QTableView* view = grid.view();
    ui::GridModel* model = grid.model();
    view->scrollToTop();
    QCoreApplication::processEvents();
    for (;;) {
        const int before = model->rowCount();
        // Lays out what the grid holds, then moves the scroll bar to its bottom;
        // reaching the bottom makes the view fetch the next page.
        view->scrollToBottom();
        QCoreApplication::processEvents();
        if (!model->canFetchMore(QModelIndex())) break;
        if (model->rowCount() == before) return std::nullopt;
    }
    view->scrollToBottom();
    QCoreApplication::processEvents();
    return model->rowCount();
}

int lastVisibleRow(const ui::DataGrid& grid) {
    const QTableView* view = grid.view();
    const int bottom = view->viewport()->height() - 1;
    const int row = view->rowAt(bottom);
    if (row >= 0) return row;
    // The rows end above the bottom edge: the last one, if it is in sight.
    const int last = grid.model()->rowCount() - 1;
    if (last < 0) return -1;
    const int top = view->rowViewportPosition(last);
    return top >= 0 && top <= bottom ? last : -1;
}

}  // namespace callog::bench
