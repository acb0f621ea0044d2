// The viewer's context-menu actions on the largest log, against a period
// change in mode 1 in the same run: "Seleziona tutto" with "Copia" of every
// row (the text built and put on the clipboard), "Esporta in CSV…" into a
// file, and "Ricarica". Each figure is the least of its repetitions, in
// milliseconds per operation. No budget: the figures are printed.
//
//   callog-actions-bench [ENTRIES]   (default 32766)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QSettings>

#include "demolog.h"
#include "logfile/logfile.h"
#include "platform/clock.h"
#include "state/shared.h"
#include "support.h"
#include "table/leggicollegamenti.h"
#include "timing.h"
#include "totals/totals.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/vieweractions.h"
#include "ui/viewer/viewerhost.h"

namespace fs = std::filesystem;
using namespace callog;

namespace {

constexpr int repetitions = 20;

}  // namespace

// Returns 1 when the viewer does not open, when an operation reports failure or when a message box
// was shown. In the last two cases the figures are still printed, so the exit status tells whether
// they count.
int main(int argc, char** argv) {
    // Only a missing argument gives 32766; text that does not start with a number makes strtol
    // return 0.
    const long entries = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 32766;
    bench::useOffscreenPlatformUnlessSet();
    QApplication application(argc, argv);
    bench::BenchServices services;
    bench::ScratchFolder scratch("callog-actions-bench");
    bench::useDemoLog(scratch, entries);
    const QString target = QString::fromStdString((scratch.path() / "export.csv").string());
    // Answers the save dialog with a fixed path, so the export runs unattended. The lambda holds
    // `target` by reference, so `target` must outlive its installation.
    ui::installSaveFileChooser([&target](QWidget*, const QString&) { return target; });

    // Declared after the scratch folder and the services, so it is destroyed before them.
    ui::ViewerHost host;
    host.load();
    if (host.window() == nullptr || host.actions() == nullptr) {
        std::fprintf(stderr, "actions-bench: the viewer did not open\n");
        return 1;
    }
    ui::ViewerActions& actions = *host.actions();

    bool ok = true;
    // The divisor of the three ratios printed at the end. The event loop's turn is part of the
    // operation, so work the change leaves queued is counted too.
    const double periodChange = bench::leastMilliseconds(
        repetitions,
        [] {
            const bool changed = bench::periodChange();
            QCoreApplication::processEvents();
            return changed;
        },
        ok);

    qsizetype copied = 0;
    const double copyAll = bench::leastMilliseconds(
        repetitions,
        [&] {
            // Selecting again in each repetition keeps its cost in the figure.
            actions.selectAll();
            actions.copy();
            // Reading the clipboard back proves that text arrived, and is itself part of the
            // operation. The size counts UTF-16 units, not bytes.
            copied = QGuiApplication::clipboard()->text().size();
            return copied > 0 && actions.allRowsSelected();
        },
        ok);

    const double exportAll = bench::leastMilliseconds(
        repetitions,
        [&] {
            actions.exportCsv();
            return fs::file_size(scratch.path() / "export.csv") > 0;
        },
        ok);

    const double reload = bench::leastMilliseconds(
        repetitions,
        [&] {
            actions.reload();
            QCoreApplication::processEvents();
            return host.window() != nullptr && numrighe > 0;
        },
        ok);

    // Checked once after all the operations, so a box from any of them fails the run.
    if (services.messages != 0) {
        std::fprintf(stderr, "actions-bench: a message box was shown\n");
        ok = false;
    }
    // Drops the lambda before the `target` it refers to goes out of scope.
    ui::installSaveFileChooser({});
    std::printf("actions-bench: %ld entries, least of %d runs\n", entries, repetitions);
    std::printf("actions-bench: period change, mode 1:               %8.3f ms\n", periodChange);
    // The ratio is operation over period change: 12 ms against 8 ms prints 1.50 x.
    std::printf("actions-bench: Seleziona tutto + Copia (%lld chars): %8.3f ms = %.2f x\n",
                static_cast<long long>(copied), copyAll, copyAll / periodChange);
    // The size is read from the file itself, so this must run while the scratch folder exists.
    std::printf("actions-bench: Esporta in CSV (%ju bytes):          %8.3f ms = %.2f x\n",
                static_cast<std::uintmax_t>(fs::file_size(scratch.path() / "export.csv")), exportAll,
                exportAll / periodChange);
    std::printf("actions-bench: Ricarica:                             %8.3f ms = %.2f x\n", reload,
                reload / periodChange);
    return ok ? 0 : 1;
}
