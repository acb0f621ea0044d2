// Speed of the summary on the largest log (32,766 entries over 14 months), on
// the offscreen platform: the summary window made ready (both summaries, their
// tables and charts) for the period the viewer shows, against a period change
// in mode 1 (leggicollegamenti + duratatotale + costototale on the real
// viewer) measured in the same run. Each figure is the least of 10
// repetitions, in wall-clock milliseconds per operation.
//
// Budget: the summary is ready within one period change. Exits 0 when the
// budget is missed; 1 only when it could not measure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>

#include <QApplication>
#include <QSettings>

#include "demolog.h"
#include "logfile/logfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "report/summary.h"
#include "state/shared.h"
#include "support.h"
#include "table/leggicollegamenti.h"
#include "totals/totals.h"
#include "ui/frmcool.h"
#include "ui/summarywindow.h"
#include "ui/viewerhost.h"

namespace {

constexpr int entries = 32766;
constexpr int repetitions = 10;
constexpr double minSeconds = 0.2;

// The least time of one call of `op` over the repetitions, in milliseconds;
// each repetition runs it for at least minSeconds and takes the mean.
double leastMilliseconds(const std::function<void()>& op) {
    using clock = std::chrono::steady_clock;
    double least = std::numeric_limits<double>::infinity();
    for (int r = 0; r < repetitions; ++r) {
        int calls = 0;
        const auto start = clock::now();
        std::chrono::duration<double> spent{};
        do {
            op();
            ++calls;
            spent = clock::now() - start;
        } while (spent.count() < minSeconds);
        least = std::min(least, spent.count() * 1000 / calls);
    }
    return least;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace callog;
    bench::useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    bench::BenchServices services;
    const std::filesystem::path start = std::filesystem::current_path();
    int status = 0;
    {
        bench::ScratchFolder scratch("callog-summary-bench");
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(scratch.path().string()));
        demo::writeDemoLog(scratch.path() / "Registro.dat", platform::systemToday(), entries);
        std::filesystem::current_path(scratch.path());
        numcollegamenti = contacollegamenti(logPath());

        ui::ViewerHost host;
        host.load();
        ui::frmcool* viewer = host.window();
        ui::SummaryWindow* summary = viewer ? ui::SummaryWindow::showFor(viewer) : nullptr;
        if (summary == nullptr || numrighe != entries) {
            std::fprintf(stderr, "summary-bench: the viewer or the summary did not open\n");
            status = 1;
        } else {
            const std::u16string registro(logPath());
            // The summary follows the viewer; here the two are timed apart.
            QObject::disconnect(viewer, &ui::frmcool::periodShown, summary, nullptr);
            const double change = leastMilliseconds([&] {
                tipofiltro = 1;
                leggicollegamenti(1);
                (void)duratatotale(registro, tipofiltro);
                (void)costototale(registro, tipofiltro);
                QCoreApplication::processEvents();
            });
            const double ready = leastMilliseconds([&] { summary->refresh(); });
            const double core = leastMilliseconds([&] {
                const auto shown = report::shownEntries();
                (void)report::summariseBoth(shown, 1, platform::italianFormat);
            });
            const double entriesOnly = leastMilliseconds([&] { (void)report::shownEntries(); });
            std::printf("summary-bench: the shown entries alone %.3f ms\n", entriesOnly);
            const auto& months = summary->summary(report::Grouping::month);
            std::printf("summary-bench: %d entries, %zu months, %zu users\n", entries, months.rows.size(),
                        summary->summary(report::Grouping::user).rows.size());
            std::printf(
                "summary-bench: period change mode 1 %.3f ms; summary ready %.3f ms "
                "(of which the two summaries in the core %.3f ms)\n",
                change, ready, core);
            std::printf("budget: summary ready / period change mode 1 (%d entries) = %.2f (<= 1): %s\n", entries,
                        ready / change, ready <= change ? "met" : "MISSED");
            if (services.messages != 0 || months.total.count != entries) {
                std::fprintf(stderr, "summary-bench: a message was shown or the summary lost entries\n");
                status = 1;
            }
            summary->close();
        }
        std::filesystem::current_path(start);
    }
    return status;
}
