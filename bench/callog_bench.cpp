// Speed of the viewer on generated logs of 100, 5,000 and 32,766 entries (the
// largest log that can be read in full), on the offscreen platform:
//
//   baseline       the log's bytes read three times with plain sequential reads,
//                  the least a period change must do (the loader and both totals
//                  read the log);
//   period change  leggicollegamenti + duratatotale + costototale on the real
//                  viewer, the grid's refresh up to its first page included, in
//                  mode 1 and in mode 3;
//   open viewer    "Mostra" clicked until the status line is written;
//   scroll to end  the grid scrolled from its first row to the last one;
//   parts          the loader and each total alone, in mode 1, on the largest
//                  log, to show where a period change spends its time.
//
// After the runs it prints the figures, the ratios measured in this run and
// whether each budget is met. It exits 0 when a budget is missed; it exits 1
// only when it could not measure.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "demolog.h"
#include "logfile/logfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "state/shared.h"
#include "support.h"
#include "table/leggicollegamenti.h"
#include "totals/totals.h"
#include "ui/datagrid.h"
#include "ui/form1.h"
#include "ui/frmcool.h"
#include "ui/program.h"
#include "ui/viewerhost.h"

namespace callog::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::array<int, 3> sizes{100, 5000, 32766};
constexpr int largest = 32766;
// Mode 3 takes the last 14 months ("Ultimi 14 mesi"): the demo log spans a
// little more than that, so both windows of the period rule accept entries and
// some entries fall outside.
constexpr std::int16_t recentMonths = 13;
constexpr int repetitions = 10;
constexpr double minSeconds = 0.2;

// Budgets.
constexpr double periodChangeBudget = 4.0;  // x baseline
constexpr double openViewerBudget = 3.0;    // x period change in mode 1

const std::u16string registro(logPath());

fs::path logsRoot;

fs::path folderFor(int entries) { return logsRoot / std::to_string(entries); }

// Makes the log of `entries` the one "c:Registro.dat" names and starts from
// the shared state of a fresh program, the entry count read.
void enter(int entries) {
    fs::current_path(folderFor(entries));
    platform::closeAllFiles();
    resetSharedState();
    numcollegamenti = contacollegamenti(registro);
}

BenchServices* services = nullptr;

// What the grid asked the row provider for in one operation on the largest
// log, and how many rows the table offered it then.
struct OperationReads {
    ReadStats reads;
    int rows = 0;
};
std::map<std::string, OperationReads> largestLogReads;
std::optional<int> largestLogScrollRows;

std::string name(const char* operation, int entries) { return std::string(operation) + "/" + std::to_string(entries); }

// ---- baseline

constexpr std::size_t readBufferSize = 256 * 1024;  // as the platform's file buffer

void baseline(benchmark::State& state, int entries) {
    const fs::path log = folderFor(entries) / "Registro.dat";
    std::vector<std::byte> buffer(readBufferSize);
    for (auto _ : state) {
        std::size_t total = 0;
        for (int pass = 0; pass < 3; ++pass) {
            const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                state.SkipWithError("cannot open the log");
                return;
            }
            for (;;) {
                const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                if (got <= 0) break;
                total += static_cast<std::size_t>(got);
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 3 *
                            static_cast<std::int64_t>(fs::file_size(log)));
}

// Loads the viewer on the current log with its grid's requests counted in
// `reads`; null, and the benchmark skipped, when the viewer did not open.
ui::frmcool* openCounted(benchmark::State& state, ui::ViewerHost& host, ReadStats& reads) {
    host.load();
    ui::frmcool* window = host.window();
    if (window == nullptr) {
        state.SkipWithError("the viewer did not open");
        return nullptr;
    }
    window->DBtab->setUnboundReadData(countingProvider(reads));
    return window;
}

// ---- one period change

void periodChange(benchmark::State& state, int entries, std::int16_t mode) {
    enter(entries);
    const int messagesBefore = services->messages;
    ui::ViewerHost host;
    ReadStats reads;
    ui::frmcool* window = openCounted(state, host, reads);  // the viewer's own first load, in mode 1
    if (window == nullptr) return;
    mesiindietro = mode == 3 ? recentMonths : 0;

    ReadStats most;  // the most requests, and the most rows, of one period change
    for (auto _ : state) {
        tipofiltro = mode;
        leggicollegamenti(mode);
        benchmark::DoNotOptimize(duratatotale(registro, tipofiltro));
        benchmark::DoNotOptimize(costototale(registro, tipofiltro));

        state.PauseTiming();
        most.requests = std::max(most.requests, reads.requests);
        most.largestRequest = std::max(most.largestRequest, reads.largestRequest);
        QCoreApplication::processEvents();
        reads.clear();
        state.ResumeTiming();
    }

    if (services->messages != messagesBefore) {
        state.SkipWithError("a message box was shown");
    } else if (!host.isOpen()) {
        state.SkipWithError("the viewer was closed");
    } else if (numrighe <= 0 || numrighe > entries || (mode == 1 && numrighe != entries)) {
        state.SkipWithError("the table does not hold the period's entries");
    } else if (window->DBtab->model()->rowCount() != std::min(numrighe, ui::GridModel::firstPage)) {
        state.SkipWithError("the grid does not hold exactly its first page");
    }
    state.counters["rows"] = numrighe;
    if (entries == largest)
        largestLogReads[name(mode == 1 ? "period change mode 1" : "period change mode 3", entries)] = {most, numrighe};
}

// ---- the parts of a period change in mode 1, on their own

enum class Part { loader, duration, cost };

void periodChangePart(benchmark::State& state, int entries, Part part) {
    enter(entries);
    const int messagesBefore = services->messages;
    ui::ViewerHost host;
    host.load();
    tipofiltro = 1;
    for (auto _ : state) {
        switch (part) {
            case Part::loader: leggicollegamenti(1); break;
            case Part::duration: benchmark::DoNotOptimize(duratatotale(registro, tipofiltro)); break;
            case Part::cost: benchmark::DoNotOptimize(costototale(registro, tipofiltro)); break;
        }
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (services->messages != messagesBefore || !host.isOpen()) state.SkipWithError("a message box was shown");
}

// ---- opening the viewer

bool statusWritten(const ui::frmcool& window) {
    return window.txtbarra->text().contains(QStringLiteral("Costo totale: "));
}

// Passes every call of the core on to the program's viewer; before the grid's
// refresh it connects the counting provider, so that every request of the
// freshly opened grid is counted (a grid asks for rows only from its refresh on).
class CountingViewer final : public Viewer {
public:
    CountingViewer(ui::ViewerHost& host, ReadStats& reads)
        : host_(host), reads_(reads), previous_(installViewer(this)) {}
    ~CountingViewer() override { installViewer(previous_); }

    void ensureCreated() override { host_.ensureCreated(); }
    void clearGridSelection() override { host_.clearGridSelection(); }
    void show() override { host_.show(); }
    void repaint() override { host_.repaint(); }
    void close() override { host_.close(); }
    int columnCount() override { return host_.columnCount(); }
    bool removeColumn(int index) override { return host_.removeColumn(index); }
    bool addColumn(int index) override { return host_.addColumn(index); }
    bool setColumnCaption(int index, std::u16string_view caption) override {
        return host_.setColumnCaption(index, caption);
    }
    bool setColumnVisible(int index, bool visible) override { return host_.setColumnVisible(index, visible); }
    void refreshGrid() override {
        if (ui::frmcool* window = host_.window()) window->DBtab->setUnboundReadData(countingProvider(reads_));
        host_.refreshGrid();
    }

private:
    ui::ViewerHost& host_;
    ReadStats& reads_;
    Viewer* previous_;
};

void openViewer(benchmark::State& state, int entries) {
    enter(entries);
    const int messagesBefore = services->messages;
    ui::Program program;
    ReadStats reads;
    CountingViewer counting(program.viewer(), reads);
    program.start();
    QPushButton* mostra = program.startWindow().Command1;
    ReadStats largestOpen;
    for (auto _ : state) {
        mostra->click();
        ui::frmcool* window = program.viewer().window();
        // "Mostra" writes the status line before it returns; wait for it all the same.
        while (window != nullptr && !statusWritten(*window)) {
            QCoreApplication::processEvents();
            window = program.viewer().window();
        }

        state.PauseTiming();
        if (window == nullptr) {
            state.SkipWithError("the viewer did not open");
            break;
        }
        if (window->DBtab->model()->rowCount() != std::min(entries, ui::GridModel::firstPage)) {
            state.SkipWithError("the opened grid does not hold exactly its first page");
            break;
        }
        largestOpen.requests = std::max(largestOpen.requests, reads.requests);
        largestOpen.largestRequest = std::max(largestOpen.largestRequest, reads.largestRequest);
        reads.clear();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (services->messages != messagesBefore) state.SkipWithError("a message box was shown");
    if (entries == largest) largestLogReads[name("open viewer", entries)] = {largestOpen, numrighe};
}

// ---- scrolling

void scrollGrid(benchmark::State& state, int entries) {
    enter(entries);
    ui::ViewerHost host;
    ReadStats reads;
    ui::frmcool* window = openCounted(state, host, reads);
    if (window == nullptr) return;
    ReadStats lastScroll;
    std::optional<int> rows;
    bool lastRowShown = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the first page, seen from the top (a grid refreshed while its
        // view shows the end fetches on by itself).
        window->DBtab->view()->scrollToTop();
        window->DBtab->Refresh();
        QCoreApplication::processEvents();
        reads.clear();
        state.ResumeTiming();

        rows = scrollToEnd(*window->DBtab);

        state.PauseTiming();
        lastScroll = reads;
        lastRowShown = lastRowShown && lastVisibleRow(*window->DBtab) == numrighe - 1;
        state.ResumeTiming();
        if (rows != numrighe) break;
    }
    if (rows != numrighe)
        state.SkipWithError("scrolling did not reach the last row");
    else if (!lastRowShown)
        state.SkipWithError("the last row is not in sight after scrolling");
    state.counters["requests"] = lastScroll.requests;
    state.counters["largest_request"] = lastScroll.largestRequest;
    if (entries == largest) {
        largestLogReads[name("scroll to end", entries)] = {lastScroll, numrighe};
        largestLogScrollRows = rows;
    }
}

// ---- results

struct Figure {
    double milliseconds = 0;
    bool failed = false;
    std::string error;
};

// Keeps the least time of the repetitions of every benchmark, by name: on a
// machine shared with other work, what the code itself needs.
class Reporter final : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string key = run.run_name.function_name;
            if (run.error_occurred) {
                figures[key] = {0, true, run.error_message};
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                figures[key] = {run.GetAdjustedRealTime() / unitsPerMillisecond(run.time_unit), false, {}};
            }
        }
    }

    std::map<std::string, Figure> figures;

private:
    static double unitsPerMillisecond(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            case benchmark::kMillisecond: return 1;
            case benchmark::kSecond: return 1e-3;
        }
        return 1;
    }
};

std::string cpuModel() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "unknown";
}

std::optional<double> figure(const Reporter& reporter, const std::string& key) {
    const auto it = reporter.figures.find(key);
    if (it == reporter.figures.end() || it->second.failed) return std::nullopt;
    return it->second.milliseconds;
}

std::string cell(std::optional<double> value, const char* format) {
    if (!value) return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
}

// Prints the figures and the budgets; false when a benchmark failed to measure.
bool summarise(const Reporter& reporter) {
    std::printf("\nmachine: %u processors, %s\n", std::thread::hardware_concurrency(), cpuModel().c_str());
    std::printf("figures: least of %d repetitions, wall-clock milliseconds per operation\n\n", repetitions);
    std::printf("%8s %10s %12s %7s %12s %7s %12s %12s\n", "entries", "baseline", "mode 1", "ratio", "mode 3", "ratio",
                "open viewer", "scroll");
    for (const int n : sizes) {
        const auto base = figure(reporter, name("baseline", n));
        const auto mode1 = figure(reporter, name("period_change_mode1", n));
        const auto mode3 = figure(reporter, name("period_change_mode3", n));
        std::printf("%8d %10s %12s %7s %12s %7s %12s %12s\n", n, cell(base, "%.3f").c_str(),
                    cell(mode1, "%.3f").c_str(), cell(ratio(mode1, base), "%.2f").c_str(), cell(mode3, "%.3f").c_str(),
                    cell(ratio(mode3, base), "%.2f").c_str(),
                    cell(figure(reporter, name("open_viewer", n)), "%.3f").c_str(),
                    cell(figure(reporter, name("scroll_to_end", n)), "%.3f").c_str());
    }
    std::printf(
        "\nparts of a period change in mode 1, %d entries: leggicollegamenti %s, duratatotale %s, costototale %s ms\n",
        largest, cell(figure(reporter, name("part_leggicollegamenti", largest)), "%.3f").c_str(),
        cell(figure(reporter, name("part_duratatotale", largest)), "%.3f").c_str(),
        cell(figure(reporter, name("part_costototale", largest)), "%.3f").c_str());
    bool measured = true;
    for (const auto& [key, f] : reporter.figures) {
        if (!f.failed) continue;
        std::printf("error: %s: %s\n", key.c_str(), f.error.c_str());
        measured = false;
    }

    std::printf("\n");
    auto judge = [&](const char* what, std::optional<double> value, double limit) {
        if (!value) {
            std::printf("budget: %s: not measured\n", what);
            return;
        }
        std::printf("budget: %s = %.2f (<= %g): %s\n", what, *value, limit, *value <= limit ? "met" : "MISSED");
    };
    const auto base = figure(reporter, name("baseline", largest));
    const auto mode1 = figure(reporter, name("period_change_mode1", largest));
    const auto mode3 = figure(reporter, name("period_change_mode3", largest));
    judge("period change mode 1 / baseline (32766 entries)", ratio(mode1, base), periodChangeBudget);
    judge("period change mode 3 / baseline (32766 entries)", ratio(mode3, base), periodChangeBudget);
    judge("open viewer / period change mode 1 (32766 entries)",
          ratio(figure(reporter, name("open_viewer", largest)), mode1), openViewerBudget);

    // On demand: no request asks for all the rows, and scrolling to the end takes
    // several requests.
    bool onDemand = largestLogScrollRows == largest && !largestLogReads.empty();
    for (const auto& [operation, op] : largestLogReads) {
        std::printf("reads: %s: %d requests, at most %d of %d rows in one\n", operation.c_str(), op.reads.requests,
                    op.reads.largestRequest, op.rows);
        onDemand = onDemand && op.reads.largestRequest < op.rows;
    }
    const auto scroll = largestLogReads.find(name("scroll to end", largest));
    onDemand = onDemand && scroll != largestLogReads.end() && scroll->second.reads.requests > 1;
    if (largestLogReads.size() < 4) {
        std::printf("budget: grid rows fetched on demand (32766 entries): not measured\n");
    } else {
        std::printf("budget: grid rows fetched on demand, no request for all the rows (32766 entries): %s\n",
                    onDemand ? "met" : "MISSED");
    }
    return measured;
}

void registerBenchmarks() {
    auto tune = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(minSeconds)
            ->Repetitions(repetitions)
            ->ComputeStatistics("min",
                                [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true);
    };
    // A baseline and the period changes it is compared with run one after the other.
    for (const int n : sizes) {
        tune(benchmark::RegisterBenchmark(name("baseline", n).c_str(), baseline, n));
        tune(benchmark::RegisterBenchmark(name("period_change_mode1", n).c_str(), periodChange, n, std::int16_t{1}));
        tune(benchmark::RegisterBenchmark(name("period_change_mode3", n).c_str(), periodChange, n, std::int16_t{3}));
    }
    tune(benchmark::RegisterBenchmark(name("part_leggicollegamenti", largest).c_str(), periodChangePart, largest,
                                      Part::loader));
    tune(benchmark::RegisterBenchmark(name("part_duratatotale", largest).c_str(), periodChangePart, largest,
                                      Part::duration));
    tune(
        benchmark::RegisterBenchmark(name("part_costototale", largest).c_str(), periodChangePart, largest, Part::cost));
    for (const int n : sizes) tune(benchmark::RegisterBenchmark(name("open_viewer", n).c_str(), openViewer, n));
    for (const int n : sizes) tune(benchmark::RegisterBenchmark(name("scroll_to_end", n).c_str(), scrollGrid, n));
}

}  // namespace
}  // namespace callog::bench

int main(int argc, char** argv) {
    using namespace callog::bench;
    useOffscreenPlatformUnlessSet();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    QApplication app(argc, argv);
    BenchServices benchServices;
    services = &benchServices;

    const fs::path start = fs::current_path();
    bool measured = false;
    {
        ScratchFolder scratch("callog-bench");
        logsRoot = scratch.path();
        const callog::platform::CivilDate today = callog::platform::systemToday();
        for (const int n : sizes) {
            fs::create_directories(folderFor(n));
            callog::demo::writeDemoLog(folderFor(n) / "Registro.dat", today, n);
        }

        registerBenchmarks();
        Reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        fs::current_path(start);
        measured = summarise(reporter);
    }
    benchmark::Shutdown();
    return measured ? 0 : 1;
}
