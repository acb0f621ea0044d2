// The command line's CSV of a period: the load, the rows, and what the cost total would make of them.

#include "report/entriesreport.h"

#include <cmath>
#include <cstdint>
#include <span>

#include "logfile/logfile.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/oledate.h"
#include "platform/trim.h"
#include "report/entriesjson.h"
#include "report/shownrows.h"
#include "state/shared.h"
#include "table/leggicollegamenti.h"
#include "totals/conversion.h"
#include "totals/totalswalk.h"

namespace callog::report {
namespace {

// Makes the log in use never created while the object lives.
class NoCreation {
public:
    NoCreation() : previous_(platform::logCreatedWhenMissing()) { platform::setLogCreatedWhenMissing(false); }
    ~NoCreation() { platform::setLogCreatedWhenMissing(previous_); }
    NoCreation(const NoCreation&) = delete;
    NoCreation& operator=(const NoCreation&) = delete;

private:
    bool previous_;
};

}  // namespace

std::optional<DamagedCost> findDamagedCost(std::int16_t mode, bool& opened) {
    NoCreation noCreation;
    const auto file = openLog(logPath());
    opened = file.has_value();
    if (!file) return std::nullopt;

    std::optional<DamagedCost> damaged;
    double total = 0;
    std::u16string cost;
    std::optional<platform::NumberFormat> format;
    detail::UnfinishedSlots unfinished(*file, mode);
    // As the cost total walks and converts.
    detail::forEachEntry(*file, mode, [&](const SlotFields& read) {
        const SlotFields* settled = &read;
        if (const auto plain = detail::plainCostField(read.costo)) {
            codiceerrore = 0;
            total += *plain;
        } else {
            settled = unfinished.settle(read);
            if (settled == nullptr) return true;
            platform::decodeCp1252Into(settled->costo, cost);
            total += detail::convertinumero(cost, format);
        }
        const SlotFields& entry = *settled;
        if (codiceerrore != 0 || !std::isfinite(total)) {
            std::u16string text = platform::decodeCp1252(entry.costo);
            platform::trimSpaces(text);
            damaged = DamagedCost{entry.number - 1, text, codiceerrore == 0};
        }
        return !damaged;
    });
    closeLog(*file);
    codiceerrore = 0;
    return damaged;
}

PeriodReport writePeriodCsv(Period period, const CsvOptions& options, const ByteSink& sink, EntriesForm form) {
    NoCreation noCreation;
    PeriodReport report;
    // As the start window reads it; a log that does not open ends the program there.
    numcollegamenti = contacollegamenti(logPath());
    if (numcollegamenti < 0) numcollegamenti = 0;

    tipofiltro = period.mode;
    mesiindietro = period.monthsBack;
    // The loader sets the row count only when it opened the log.
    numrighe = -1;
    leggicollegamenti(period.mode);
    if (numrighe < 0) {
        numrighe = 0;
        return report;
    }
    ShownRows& shown = shownView();
    if (form == EntriesForm::jsonLines)
        report.written = shown.plain() ? writeTableJsonLines(tabella, numrighe, options, sink)
                                       : writeTableJsonLines(tabella, shown.rows(), options, sink);
    else
        report.written = shown.plain() ? writeTableCsv(tabella, numrighe, options, sink)
                                       : writeTableCsv(tabella, shown.rows(), options, sink);

    report.opened = true;
    report.damaged = findDamagedCost(period.mode, report.checked);
    return report;
}

}  // namespace callog::report
