// Speed of the summary on the largest log (32,766 entries over 14 months), on
// the offscreen platform: the summary window made ready (both summaries, their
// tables and charts) for the period the viewer shows, against a period change
// in mode 1 (leggicollegamenti + duratatotale + costototale on the real
// viewer). They are measured in interleaved rounds, as the main benchmark
// measures a period change against its baseline: each round runs a period
// change, then the summary, then its parts, so that a busy phase of a shared
// machine slows them alike. Each figure is the median of the rounds, in
// wall-clock milliseconds per operation, with its spread beside it.
//
// Budget: the summary is ready within one period change. Exits 0 when the
// budget is missed; 1 only when it could not measure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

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
#include "timing.h"
#include "totals/totals.h"
#include "ui/summary/summarywindow.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/viewerhost.h"

using callog::bench::printSpread;
using callog::bench::Samples;

namespace {

constexpr int entries = 32766;
constexpr int rounds = 61;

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
        bench::useDemoLog(scratch, entries);

        ui::ViewerHost host;
        host.load();
        ui::frmcool* viewer = host.window();
        ui::SummaryWindow* summary = viewer ? ui::SummaryWindow::showFor(viewer) : nullptr;
        if (summary == nullptr || numrighe != entries) {
            std::fprintf(stderr, "summary-bench: the viewer or the summary did not open\n");
            status = 1;
        } else {
            // The summary follows the viewer; here the two are timed apart.
            QObject::disconnect(viewer, &ui::frmcool::periodShown, summary, nullptr);
            Samples ready, core;
            const Samples change = bench::interleavedRounds(rounds, [&](bench::Round& round) {
                round.time(ready, [&] { summary->refresh(); });
                round.time(core, [&] { (void)report::summariseShown(1, platform::italianFormat); });
            });
            const auto& months = summary->summary(report::Grouping::month);
            std::printf("summary-bench: %d entries, %zu months, %zu users; medians of %d interleaved rounds\n", entries,
                        months.rows.size(), summary->summary(report::Grouping::user).rows.size(), rounds);
            printSpread("period change mode 1", change);
            printSpread("summary ready", ready);
            printSpread("both summaries in the core", core);
            bench::printBudget("summary ready", ready, change, entries);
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
