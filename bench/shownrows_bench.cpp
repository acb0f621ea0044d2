// Speed of the viewer's filter and sort on the largest log (32,766 entries over
// 14 months), on the offscreen platform, against a period change in mode 1
// (leggicollegamenti + duratatotale + costototale on the real viewer). Each
// round runs a period change, then applies a filter (the year of the last
// entry and one user; then the year alone, which keeps most rows), removes it,
// and sorts by each column from the log's order, so that a busy phase of a
// shared machine slows them alike. Each figure is the median of the rounds, in
// wall-clock milliseconds per operation, with its spread beside it.
//
// Budget: applying or removing a filter, and sorting by any column, each take
// at most one period change. Exits 0 when a budget is missed; 1 only when it
// could not measure.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QSettings>

#include "demolog.h"
#include "logfile/logfile.h"
#include "platform/clock.h"
#include "platform/oledate.h"
#include "report/shownrows.h"
#include "state/shared.h"
#include "support.h"
#include "table/leggicollegamenti.h"
#include "timing.h"
#include "totals/totals.h"
#include "ui/grid/datagrid.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/shownrowsactions.h"
#include "ui/viewer/viewerhost.h"

using callog::bench::printSpread;
using callog::bench::Samples;

namespace {

constexpr int entries = 32766;
constexpr int rounds = 41;

}  // namespace

int main(int argc, char** argv) {
    using namespace callog;
    bench::useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    bench::BenchServices services;
    const std::filesystem::path start = std::filesystem::current_path();
    int status = 0;
    {
        bench::ScratchFolder scratch("callog-shownrows-bench");
        bench::useDemoLog(scratch, entries);
        const platform::CivilDate today = platform::systemToday();

        ui::ViewerHost host;
        host.load();
        ui::frmcool* viewer = host.window();
        auto* rows = viewer ? viewer->findChild<ui::ShownRowsActions*>() : nullptr;
        if (rows == nullptr || numrighe != entries) {
            std::fprintf(stderr, "shownrows-bench: the viewer did not open\n");
            status = 1;
        } else {
            const report::RowFilter year{
                platform::CivilDate{today.year, 1, 1}, platform::CivilDate{today.year, 12, 31}, {}};
            report::RowFilter yearAndUser = year;
            yearAndUser.users = {u"Mario Rossi"};
            static const std::array<const char*, 5> columns = {"Data", "Ora", "Durata", "Costo", "Utente"};
            Samples applyUser, applyYear, remove, refresh, coreSort;
            std::array<Samples, 5> sort;
            int keptYear = 0, keptUser = 0;
            std::vector<int> all;
            const Samples change = bench::interleavedRounds(rounds, [&](bench::Round& round) {
                round.time(applyUser, [&] { rows->applyFilter(yearAndUser); });
                keptUser = report::shownView().count();
                round.time(applyYear, [&] { rows->applyFilter(year); });
                keptYear = report::shownView().count();
                round.time(remove, [&] { rows->applyFilter({}); });
                // The parts of a sort: the grid's refresh alone, the order in the core alone.
                round.time(refresh, [&] { viewer->DBtab->Refresh(); });
                all.resize(static_cast<std::size_t>(numrighe));
                for (int i = 0; i < numrighe; ++i) all[static_cast<std::size_t>(i)] = i;
                round.time(coreSort, [&] {
                    report::sortRows(tabella, all, {report::SortColumn::costo, false}, {}, platform::italianFormat);
                });
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    round.time(sort[c], [&] { rows->sortByColumn(static_cast<int>(c)); });
                    round.run([&] { rows->logOrder(); });
                }
            });
            std::printf(
                "shownrows-bench: %d entries; a year keeps %d, with one user %d; medians of %d interleaved "
                "rounds\n",
                entries, keptYear, keptUser, rounds);
            printSpread("period change mode 1", change);
            printSpread("apply a year and a user", applyUser);
            printSpread("apply a year", applyYear);
            printSpread("remove the filter", remove);
            for (std::size_t c = 0; c < columns.size(); ++c)
                printSpread((std::string("sort by ") + columns[c]).c_str(), sort[c]);
            printSpread("  of which the grid's refresh", refresh);
            printSpread("  and by Costo in the core", coreSort);
            auto budget = [&](const std::string& what, const Samples& s) {
                bench::printBudget(what, s, change, entries);
            };
            budget("apply a filter (year and user)", applyUser);
            budget("apply a filter (year)", applyYear);
            budget("remove the filter", remove);
            for (std::size_t c = 0; c < columns.size(); ++c) budget(std::string("sort by ") + columns[c], sort[c]);
            if (services.messages != 0 || keptYear == 0 || keptUser == 0) {
                std::fprintf(stderr, "shownrows-bench: a message was shown or a filter kept nothing\n");
                status = 1;
            }
        }
        std::filesystem::current_path(start);
    }
    return status;
}
