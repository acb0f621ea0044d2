#pragma once
// What the benchmark and the memory measurement share: the application's
// services with silent message boxes, a scratch folder for the logs with a
// demo log in it, a grid read handler that counts the requests, and moving
// the grid's view.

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

// Writes a demo log of `entries` entries up to today into `scratch`, makes
// `scratch` the current folder, where the program's settings are kept too,
// and reads the log's entry count as the start window does: a load of the
// viewer then opens the log.
void useDemoLog(const ScratchFolder& scratch, long entries);

// What the grid asked the row provider for.
struct ReadStats {
    int requests = 0;
    int largestRequest = 0;  // the most rows one request asked for
    void clear() { *this = {}; }
};

// The viewer's row provider, with every request counted into `stats`.
ui::ReadHandler countingProvider(ReadStats& stats);

// Drags the thumb of the grid's scroll bar to `fraction` of its track (1 for
// the bottom), as a user does, and paints the view there. Returns whether
// every row in sight is read.
bool dragThumbTo(ui::DataGrid& grid, double fraction);

// Ctrl+End on the grid's view, and the view painted there; whether every row
// in sight is read.
bool pressCtrlEnd(ui::DataGrid& grid);

// The rows the grid's view shows at its top and bottom edges (-1 for none).
int firstVisibleRow(const ui::DataGrid& grid);
int lastVisibleRow(const ui::DataGrid& grid);

}  // namespace callog::bench
