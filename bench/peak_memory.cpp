// The whole program's peak resident memory with the largest log open in the
// viewer, on the offscreen platform:
//
//   callog-peak-memory LOG
//
// Copies LOG into a scratch folder as its Registro.dat, starts the real program
// there, clicks "Mostra", waits for the status line, drags the grid's thumb to
// its last row, has the grid read every row (the most it can hold) and prints the process's peak resident set size
// (getrusage ru_maxrss) against the budget. Exits 0 when the budget is missed; 1 only when it could not measure.

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "state/shared.h"
#include "support.h"
#include "ui/grid/datagrid.h"
#include "ui/viewer/form1.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/program.h"
#include "ui/viewer/viewerhost.h"

namespace {

namespace fs = std::filesystem;

constexpr double budgetMegabytes = 100.0;  // 10^6 bytes each

int fail(const char* what) {
    std::fprintf(stderr, "peak-memory: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace callog;
    if (argc != 2) {
        std::fprintf(stderr, "usage: callog-peak-memory LOG\n");
        return 2;
    }
    bench::useOffscreenPlatformUnlessSet();
    const fs::path source = fs::absolute(argv[1]);
    const fs::path start = fs::current_path();
    bench::ScratchFolder scratch("callog-peak-memory");
    std::error_code ec;
    fs::copy_file(source, scratch.path() / "Registro.dat", ec);
    if (ec) return fail("cannot copy the log into the scratch folder");
    fs::current_path(scratch.path());

    int status = 0;
    {
        QApplication app(argc, argv);
        bench::BenchServices services;
        ui::Program program;
        program.start();
        program.startWindow().Command1->click();
        ui::frmcool* window = program.viewer().window();
        while (window != nullptr && !window->txtbarra->text().contains(QStringLiteral("Costo totale: "))) {
            QCoreApplication::processEvents();
            window = program.viewer().window();
        }
        if (window == nullptr) {
            status = fail("the viewer did not open");
        } else {
            QCoreApplication::processEvents();
            // The thumb dragged to the bottom, then every row read: the most the grid holds.
            const bool read = bench::dragThumbTo(*window->DBtab, 1.0);
            ui::GridModel& model = *window->DBtab->model();
            model.readRows(0, model.rowCount() - 1);
            const int rows = model.heldRows();
            if (services.messages != 0) {
                status = fail("a message box was shown");
            } else if (!read || rows != numrighe || bench::lastVisibleRow(*window->DBtab) != numrighe - 1) {
                status = fail("the grid did not reach and read its last row");
            } else {
                struct rusage usage {};
                ::getrusage(RUSAGE_SELF, &usage);
                const double megabytes = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
                std::printf("peak-memory: %d entries in the log, %d rows held by the grid, its view at the end\n",
                            static_cast<int>(numcollegamenti), rows);
                std::printf("peak-memory: status line: %s\n", window->txtbarra->text().toStdString().c_str());
                std::printf("peak-memory: peak resident memory (ru_maxrss, whole process) = %ld KiB = %.1f MB\n",
                            static_cast<long>(usage.ru_maxrss), megabytes);
                std::printf("budget: peak resident memory with the largest log open = %.1f MB (< %g MB): %s\n",
                            megabytes, budgetMegabytes, megabytes < budgetMegabytes ? "met" : "MISSED");
            }
        }
    }
    fs::current_path(start);
    return status;
}
