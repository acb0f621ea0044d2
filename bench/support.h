#pragma once
// What the benchmark and the memory measurement share: the application's
// services with silent message boxes, a scratch folder for the logs, a grid
// read handler that counts the requests, and scrolling the grid to its end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/qtservices.h"
#include "platform/services.h"
#include "ui/grid/datagrid.h"

namespace callog::bench {

// Sets QT_QPA_PLATFORM to "offscreen" unless the caller chose a platform, and
// drops the warning the offscreen platform gives each time a window is raised.
void useOffscreenPlatformUnlessSet();

// The services of the running application, except that a message box is only
// counted (a benchmark must never wait for a click). Today's date comes from
// platform::systemToday(), the path the application takes.
class BenchServices final : public platform::Services {
public:
    BenchServices();
    ~BenchServices() override;

    void messageBox(std::u16string_view text, std::u16string_view title) override;
    platform::CivilDate today() override;
    bool todayIsSystemToday() const override { return true; }
    platform::NumberFormat numberFormat() override;
    std::int32_t openDocument(std::u16string_view address) override;
    void endProgram() override;

    int messages = 0;
    std::u16string lastMessage;

private:
    platform::QtServices qt_;
    platform::Services* previous_;
};

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What the grid asked the row provider for.
struct ReadStats {
    int requests = 0;
    int largestRequest = 0;  // the most rows one request asked for
    void clear() { *this = {}; }
};

// The viewer's row provider, with every request counted into `stats`.
ui::ReadHandler countingProvider(ReadStats& stats);

// Scrolls the grid's view from its first row to the last row of the table, the
// way dragging the scroll bar to the bottom does, letting the grid fetch pages
// as it reaches the end of what it holds and painting after each step. Returns
// the number of rows the grid holds at the end, or nothing when a step fetched
// no rows although the grid said it could fetch more.
std::optional<int> scrollToEnd(ui::DataGrid& grid);

// The row the grid's view shows at its bottom edge (-1 for none).
int lastVisibleRow(const ui::DataGrid& grid);

}  // namespace callog::bench
