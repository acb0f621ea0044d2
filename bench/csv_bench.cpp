// Exporting the largest log as CSV against a period change in mode 1, in the
// same run: the period change as the viewer makes it (loader on the real
// viewer, then both totals), the command line's export (the walk that loads
// the period, its CSV, the walk over the costs) and the viewer's export of the
// table already loaded. Each figure is the least of its repetitions, in
// milliseconds per operation.
//
//   callog-csv-bench [ENTRIES]   (default 32766)
//
// Prints every figure and whether the budget is met; exits 0 either way and 1
// when something failed to measure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include <QApplication>
#include <QLocale>

#include "demolog.h"
#include "localetext/csvoptions.h"
#include "logfile/logfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "report/csv.h"
#include "report/entriescsv.h"
#include "report/entriesreport.h"
#include "state/shared.h"
#include "support.h"
#include "table/leggicollegamenti.h"
#include "timing.h"
#include "totals/totals.h"
#include "ui/viewer/viewerhost.h"

namespace fs = std::filesystem;
using namespace callog;

namespace {

constexpr int repetitions = 40;
constexpr double exportBudget = 2.0;  // x period change in mode 1

}  // namespace

int main(int argc, char** argv) {
    const long entries = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 32766;
    bench::useOffscreenPlatformUnlessSet();
    QApplication application(argc, argv);
    bench::BenchServices services;
    bench::ScratchFolder scratch("callog-csv-bench");
    bench::useDemoLog(scratch, entries);

    ui::ViewerHost host;
    host.load();
    if (host.window() == nullptr) {
        std::fprintf(stderr, "csv-bench: the viewer did not open\n");
        return 1;
    }

    bool ok = true;
    const double periodChange = bench::leastMilliseconds(
        repetitions,
        [] {
            const bool changed = bench::periodChange();
            QCoreApplication::processEvents();
            return changed;
        },
        ok);

    const report::CsvOptions options = localetext::csvOptions(QLocale::system(), services.numberFormat());

    std::size_t bytes = 0;
    auto countingSink = [&bytes](std::string_view part) {
        bytes += part.size();
        return true;
    };
    // The command line's export runs without the viewer.
    Viewer* viewerBefore = installViewer(nullptr);
    const double commandLineExport = bench::leastMilliseconds(
        repetitions,
        [&] {
            bytes = 0;
            const report::PeriodReport r = report::writePeriodCsv(report::Period{1, 0}, options, countingSink);
            return r.opened && r.written && !r.damaged;
        },
        ok);
    const std::size_t exportedBytes = bytes;
    installViewer(viewerBefore);

    tipofiltro = 1;
    leggicollegamenti(1);
    const double viewerExport = bench::leastMilliseconds(
        repetitions,
        [&] {
            bytes = 0;
            return report::writeTableCsv(tabella, numrighe, options, countingSink);
        },
        ok);

    if (services.messages != 0) {
        std::fprintf(stderr, "csv-bench: a message box was shown\n");
        ok = false;
    }
    std::printf("csv-bench: %ld entries, %zu bytes of CSV, least of %d runs\n", entries, exportedBytes, repetitions);
    std::printf("csv-bench: period change, mode 1:           %8.3f ms\n", periodChange);
    std::printf("csv-bench: export from the command line:    %8.3f ms\n", commandLineExport);
    std::printf("csv-bench: export of the viewer's table:    %8.3f ms\n", viewerExport);
    const double ratio = commandLineExport / periodChange;
    std::printf("budget: exporting the log (%ld entries) <= %g x a period change in mode 1 = %.2f: %s\n", entries,
                exportBudget, ratio, ratio <= exportBudget ? "met" : "MISSED");
    return ok ? 0 : 1;
}
