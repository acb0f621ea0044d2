// Speed of the viewer on generated logs of 100, 5,000 and 32,766 entries (the
// largest log that can be read in full), on the offscreen platform:
//
//   baseline       the log's bytes read three times with plain sequential reads,
//                  the least a period change must do (the loader and both totals
//                  read the log);
//   period change  leggicollegamenti + duratatotale + costototale on the real
//                  viewer, the grid's refresh up to its first page included, in
//                  mode 1 and in mode 3;
//   parts          the loader and each total alone, in each mode, to show where
//                  a period change spends its time;
//   open viewer    "Mostra" clicked until the status line is written, each
//                  followed by a period change in mode 1 on the viewer it
//                  opened, against which it is judged;
//   jumps          from the grid's first row to its last by Ctrl+End and by the
//                  thumb of the scroll bar dragged to the bottom, and to the
//                  middle by the thumb, the requests to the row provider counted.
//
// The baseline, the period changes, their parts and opening the viewer are
// measured in rounds: each round runs a baseline, then each operation of its
// session once, so that a busy phase of a shared machine slows the baseline
// and the operations it is compared with alike. Each figure is the median of
// its rounds; the spread (least, quartiles, most) is printed beside it.
// The jumps run under Google Benchmark (least of its repetitions).
//
// After the runs it prints the figures, the ratios measured in this run and
// whether each budget is met. It exits 0 when a budget is missed; it exits 1
// only when it could not measure.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include <QScrollBar>
#include <QTableView>

#include "demolog.h"
#include "logfile/logfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/readbuffer.h"
#include "state/shared.h"
#include "support.h"
#include "table/leggicollegamenti.h"
#include "timing.h"
#include "totals/totals.h"
#include "ui/grid/datagrid.h"
#include "ui/viewer/form1.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/program.h"
#include "ui/viewer/viewerhost.h"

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
// Rounds of the interleaved sessions: enough for steady medians, few enough
// for a run of a few seconds.
constexpr int rounds = 61;

// Budgets.
constexpr double periodChangeBudget = 2.0;  // x baseline
constexpr double openViewerBudget = 1.5;    // x period change in mode 1
constexpr int jumpToEndBudget = 1;          // requests: the last rows, read backward from the end
// Requests of a jump to the middle: a walk of the largest pages from the nearer
// end, then the rows in sight.
constexpr int jumpToMiddleBudget = largest / 2 / ui::GridModel::largestPage + 2;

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

std::string name(const char* operation, int entries) { return std::string(operation) + "/" + std::to_string(entries); }

// ---- baseline

constexpr std::size_t readBufferSize = 256 * 1024;  // as the platform's file buffer

// Reads the log's bytes three times; the bytes read, or nothing when the log
// cannot be opened.
std::optional<std::size_t> readThreeTimes(const fs::path& log, platform::ReadBuffer& buffer) {
    std::size_t total = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0) break;
            total += static_cast<std::size_t>(got);
        }
        ::close(fd);
    }
    return total;
}

// ---- interleaved sessions

struct Session {
    std::string error;  // empty when every round measured
    Samples baseline;
    std::map<std::string, Samples> operations;
};

std::map<std::string, Session> sessions;  // by name: "mode 1/32766", ...

// Runs `rounds` rounds of: the baseline, then each of `operations` once, in
// order. `between` runs after every operation, outside the times (the event
// loop's turn that a user's click would end with).
template <typename Between>
void runRounds(Session& session, int entries,
               const std::vector<std::pair<std::string, std::function<void()>>>& operations, Between&& between) {
    const fs::path log = folderFor(entries) / "Registro.dat";
    platform::ReadBuffer buffer;  // aligned as the file layer's buffers
    buffer.resize(readBufferSize);
    for (int r = 0; r < rounds && session.error.empty(); ++r) {
        std::optional<std::size_t> bytes;
        session.baseline.add(milliseconds([&] { bytes = readThreeTimes(log, buffer); }));
        if (!bytes) session.error = "cannot open the log";
        for (const auto& [key, operation] : operations) {
            session.operations[key].add(milliseconds(operation));
            between();
        }
    }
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

// ---- period changes and their parts

// A session of period changes in `mode` on the real viewer, opened first in
// mode 1 as "Mostra" does; its rounds also run the loader and each total alone.
void periodChanges(int entries, std::int16_t mode) {
    Session& session = sessions[name(mode == 1 ? "mode 1" : "mode 3", entries)];
    enter(entries);
    const int messagesBefore = services->messages;
    ui::ViewerHost host;
    ReadStats reads;
    host.load();
    ui::frmcool* window = host.window();
    if (window == nullptr) {
        session.error = "the viewer did not open";
        return;
    }
    window->DBtab->setUnboundReadData(countingProvider(reads));
    mesiindietro = mode == 3 ? recentMonths : 0;
    tipofiltro = mode;

    auto change = [mode] {
        leggicollegamenti(mode);
        benchmark::DoNotOptimize(duratatotale(registro, mode));
        benchmark::DoNotOptimize(costototale(registro, mode));
    };
    std::vector<std::pair<std::string, std::function<void()>>> operations{{"period change", change}};
    operations.emplace_back("leggicollegamenti", [mode] { leggicollegamenti(mode); });
    operations.emplace_back("duratatotale", [mode] { benchmark::DoNotOptimize(duratatotale(registro, mode)); });
    operations.emplace_back("costototale", [mode] { benchmark::DoNotOptimize(costototale(registro, mode)); });
    change();  // the first change in this mode, not timed
    QCoreApplication::processEvents();
    reads.clear();

    ReadStats most;  // the most requests, and the most rows, of one operation
    runRounds(session, entries, operations, [&] {
        most.requests = std::max(most.requests, reads.requests);
        most.largestRequest = std::max(most.largestRequest, reads.largestRequest);
        QCoreApplication::processEvents();
        reads.clear();
    });

    if (!session.error.empty()) return;
    if (services->messages != messagesBefore) {
        session.error = "a message box was shown";
    } else if (!host.isOpen()) {
        session.error = "the viewer was closed";
    } else if (numrighe <= 0 || numrighe > entries || (mode == 1 && numrighe != entries)) {
        session.error = "the table does not hold the period's entries";
    } else if (window->DBtab->model()->heldRows() != std::min(numrighe, ui::GridModel::firstPage)) {
        session.error = "the grid does not hold exactly its first page";
    }
    if (entries == largest)
        largestLogReads[name(mode == 1 ? "period change mode 1" : "period change mode 3", entries)] = {most, numrighe};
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

// Rounds of: the baseline, "Mostra", then a period change in mode 1 on the
// viewer just opened, then the viewer closed; the opening is judged against
// the period change of the same rounds.
void openViewer(int entries) {
    Session& session = sessions[name("open viewer", entries)];
    enter(entries);
    const int messagesBefore = services->messages;
    ui::Program program;
    ReadStats reads;
    CountingViewer counting(program.viewer(), reads);
    program.start();
    QPushButton* mostra = program.startWindow().Command1;
    ReadStats largestOpen;
    auto open = [&] {
        mostra->click();
        // "Mostra" writes the status line before it returns; wait for it all the same.
        ui::frmcool* window = program.viewer().window();
        while (window != nullptr && !statusWritten(*window)) {
            QCoreApplication::processEvents();
            window = program.viewer().window();
        }
    };
    auto change = [] {
        tipofiltro = 1;
        leggicollegamenti(1);
        benchmark::DoNotOptimize(duratatotale(registro, 1));
        benchmark::DoNotOptimize(costototale(registro, 1));
    };
    auto opened = [&] {
        ui::frmcool* window = program.viewer().window();
        if (window == nullptr) {
            session.error = "the viewer did not open";
            return;
        }
        if (window->DBtab->model()->heldRows() != std::min(entries, ui::GridModel::firstPage)) {
            session.error = "the opened grid does not hold exactly its first page";
            return;
        }
        largestOpen.requests = std::max(largestOpen.requests, reads.requests);
        largestOpen.largestRequest = std::max(largestOpen.largestRequest, reads.largestRequest);
        QCoreApplication::processEvents();
        reads.clear();
    };
    auto close = [&] {
        ui::frmcool* window = program.viewer().window();
        if (window == nullptr) {
            session.error = "the viewer closed during the period change";
            return;
        }
        reads.clear();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    open();  // the first opening, not timed
    opened();
    close();
    int operation = 0;
    runRounds(session, entries, {{"open viewer", open}, {"period change", change}}, [&] {
        if (operation++ % 2 == 0) {
            opened();
        } else {
            close();
        }
    });
    if (session.error.empty() && services->messages != messagesBefore) session.error = "a message box was shown";
    if (entries == largest) largestLogReads[name("open viewer", entries)] = {largestOpen, numrighe};
}

// ---- jumps

struct Jump {
    const char* name;  // of the benchmark
    const char* what;  // of its requests
    std::function<bool(ui::DataGrid&)> move;
    double thumb;  // where it leaves the thumb, -1 where it leaves the last row at the bottom
};

const std::array<Jump, 3> jumps{
    Jump{"ctrl_end", "Ctrl+End", pressCtrlEnd, -1},
    Jump{"thumb_to_end", "thumb to the end", [](ui::DataGrid& grid) { return dragThumbTo(grid, 1.0); }, -1},
    Jump{"thumb_to_middle", "thumb to the middle", [](ui::DataGrid& grid) { return dragThumbTo(grid, 0.5); }, 0.5},
};

void jumpGrid(benchmark::State& state, int entries, const Jump& jump) {
    enter(entries);
    ui::ViewerHost host;
    ReadStats reads;
    ui::frmcool* window = openCounted(state, host, reads);
    if (window == nullptr) return;
    ui::DataGrid& grid = *window->DBtab;
    ReadStats last;
    bool read = true;
    bool inPlace = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the first page, seen from the top.
        grid.Refresh();
        grid.view()->setCurrentIndex(grid.model()->index(0, 0));
        QCoreApplication::processEvents();
        reads.clear();
        state.ResumeTiming();

        read = jump.move(grid) && read;

        state.PauseTiming();
        last = reads;
        const QScrollBar* bar = grid.view()->verticalScrollBar();
        inPlace = inPlace && (jump.thumb < 0 ? lastVisibleRow(grid) == numrighe - 1
                                             : bar->value() == static_cast<int>(bar->maximum() * jump.thumb));
        state.ResumeTiming();
    }
    if (!read)
        state.SkipWithError("rows in sight were not read");
    else if (!inPlace)
        state.SkipWithError("the view is not where the jump leads");
    state.counters["requests"] = last.requests;
    state.counters["largest_request"] = last.largestRequest;
    if (entries == largest) largestLogReads[jump.what] = {last, numrighe};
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

// The median of an operation of a session (the baseline for "baseline");
// nothing when the session failed or did not run it.
std::optional<double> median(const std::string& session, const std::string& operation) {
    const auto it = sessions.find(session);
    if (it == sessions.end() || !it->second.error.empty()) return std::nullopt;
    if (operation == "baseline")
        return it->second.baseline.empty() ? std::nullopt : std::optional(it->second.baseline.median());
    const auto op = it->second.operations.find(operation);
    if (op == it->second.operations.end() || op->second.empty()) return std::nullopt;
    return op->second.median();
}

void printSpread(const std::string& what, const Samples& samples) {
    std::printf("  %-34s median %8.3f   least %8.3f  quartiles %8.3f %8.3f  most %8.3f\n", what.c_str(),
                samples.median(), samples.quantile(0), samples.quantile(0.25), samples.quantile(0.75),
                samples.quantile(1));
}

// Prints the figures and the budgets; false when a benchmark failed to measure.
bool summarise(const Reporter& reporter) {
    std::printf("\nmachine: %u processors, %s\n", std::thread::hardware_concurrency(), cpuModel().c_str());
    std::printf(
        "figures: wall-clock milliseconds per operation; the median of %d interleaved rounds, each baseline "
        "measured in the rounds of the operations it is compared with (jumps: least of %d repetitions)\n\n",
        rounds, repetitions);
    std::printf("%8s %10s %12s %7s %10s %12s %7s %12s %10s %10s %10s\n", "entries", "baseline", "mode 1", "ratio",
                "baseline", "mode 3", "ratio", "open viewer", "ctrl+end", "thumb end", "thumb mid");
    for (const int n : sizes) {
        const auto base1 = median(name("mode 1", n), "baseline");
        const auto mode1 = median(name("mode 1", n), "period change");
        const auto base3 = median(name("mode 3", n), "baseline");
        const auto mode3 = median(name("mode 3", n), "period change");
        std::printf("%8d %10s %12s %7s %10s %12s %7s %12s %10s %10s %10s\n", n, cell(base1, "%.3f").c_str(),
                    cell(mode1, "%.3f").c_str(), cell(ratio(mode1, base1), "%.2f").c_str(), cell(base3, "%.3f").c_str(),
                    cell(mode3, "%.3f").c_str(), cell(ratio(mode3, base3), "%.2f").c_str(),
                    cell(median(name("open viewer", n), "open viewer"), "%.3f").c_str(),
                    cell(figure(reporter, name(jumps[0].name, n)), "%.3f").c_str(),
                    cell(figure(reporter, name(jumps[1].name, n)), "%.3f").c_str(),
                    cell(figure(reporter, name(jumps[2].name, n)), "%.3f").c_str());
    }
    const std::string largestMode1 = name("mode 1", largest);
    std::printf("\n");
    for (const char* mode : {"mode 1", "mode 3"}) {
        const std::string session = name(mode, largest);
        std::printf(
            "parts of a period change in %s, %d entries: leggicollegamenti %s, duratatotale %s, costototale %s ms\n",
            mode, largest, cell(median(session, "leggicollegamenti"), "%.3f").c_str(),
            cell(median(session, "duratatotale"), "%.3f").c_str(),
            cell(median(session, "costototale"), "%.3f").c_str());
    }

    std::printf("\nspread of the rounds, %d entries:\n", largest);
    for (const char* session : {"mode 1", "mode 3", "open viewer"}) {
        const auto it = sessions.find(name(session, largest));
        if (it == sessions.end() || !it->second.error.empty()) continue;
        printSpread(std::string(session) + ": baseline", it->second.baseline);
        for (const auto& [operation, samples] : it->second.operations)
            printSpread(std::string(session) + ": " + operation, samples);
    }

    bool measured = true;
    for (const auto& [key, f] : reporter.figures) {
        if (!f.failed) continue;
        std::printf("error: %s: %s\n", key.c_str(), f.error.c_str());
        measured = false;
    }
    for (const auto& [key, session] : sessions) {
        if (session.error.empty()) continue;
        std::printf("error: %s: %s\n", key.c_str(), session.error.c_str());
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
    const auto mode1 = median(largestMode1, "period change");
    judge("period change mode 1 / baseline (32766 entries)", ratio(mode1, median(largestMode1, "baseline")),
          periodChangeBudget);
    const std::string largestMode3 = name("mode 3", largest);
    judge("period change mode 3 / baseline (32766 entries)",
          ratio(median(largestMode3, "period change"), median(largestMode3, "baseline")), periodChangeBudget);
    const std::string largestOpen = name("open viewer", largest);
    judge("open viewer / period change mode 1 of the same rounds (32766 entries)",
          ratio(median(largestOpen, "open viewer"), median(largestOpen, "period change")), openViewerBudget);

    // On demand: no request asks for all the rows, and a jump takes a few.
    bool onDemand = !largestLogReads.empty();
    for (const auto& [operation, op] : largestLogReads) {
        std::printf("reads: %s: %d requests, at most %d of %d rows in one\n", operation.c_str(), op.reads.requests,
                    op.reads.largestRequest, op.rows);
        onDemand = onDemand && op.reads.largestRequest < op.rows;
    }
    if (largestLogReads.size() < 3 + jumps.size()) {
        std::printf("budget: grid rows fetched on demand (32766 entries): not measured\n");
    } else {
        std::printf("budget: grid rows fetched on demand, no request for all the rows (32766 entries): %s\n",
                    onDemand ? "met" : "MISSED");
    }
    for (const Jump& jump : jumps) {
        const int budget = jump.thumb < 0 ? jumpToEndBudget : jumpToMiddleBudget;
        const auto it = largestLogReads.find(jump.what);
        if (it == largestLogReads.end()) {
            std::printf("budget: requests of a jump, %s (32766 entries): not measured\n", jump.what);
            continue;
        }
        const int requests = it->second.reads.requests;
        std::printf("budget: requests of a jump, %s (32766 entries) = %d (<= %d): %s\n", jump.what, requests, budget,
                    requests <= budget ? "met" : "MISSED");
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
    for (const Jump& jump : jumps)
        for (const int n : sizes)
            tune(benchmark::RegisterBenchmark(name(jump.name, n).c_str(),
                                              [n, &jump](benchmark::State& state) { jumpGrid(state, n, jump); }));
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

        for (const int n : sizes) {
            periodChanges(n, 1);
            periodChanges(n, 3);
            openViewer(n);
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
