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

namespace {

// The cost total's sum over the entries of a walk, up to the first entry it
// would take for damaged.
class CostCheck {
public:
    // Adds `read`, settled by `unfinished` where its cost is not a plain one
    // (nullptr: its slot was read whole); false once an entry is damaged.
    bool add(const SlotFields& read, detail::UnfinishedSlots* unfinished) {
        const SlotFields* settled = &read;
        if (const auto plain = detail::plainCostField(read.costo)) {
            codiceerrore = 0;
            total_ += *plain;
        } else {
            if (unfinished != nullptr) settled = unfinished->settle(read);
            if (settled == nullptr) return true;
            platform::decodeCp1252Into(settled->costo, cost_);
            total_ += detail::convertinumero(cost_, format_);
        }
        const SlotFields& entry = *settled;
        if (codiceerrore != 0 || !std::isfinite(total_)) {
            std::u16string text = platform::decodeCp1252(entry.costo);
            platform::trimSpaces(text);
            damaged_ = DamagedCost{entry.number - 1, text, codiceerrore == 0};
        }
        return !damaged_;
    }

    std::optional<DamagedCost> damaged() const { return damaged_; }

private:
    double total_ = 0;
    std::u16string cost_;
    std::optional<platform::NumberFormat> format_;
    std::optional<DamagedCost> damaged_;
};

// The cost walk over the slots the load read, from slot 2 on (`loaded`, every
// one of the walk's slots whole in it), as forEachEntry walks the file.
std::optional<DamagedCost> damagedCostIn(std::span<const std::byte> loaded, std::int16_t mode) {
    CostCheck check;
    platform::CivilDays days;
    const bool everyEntry = mode != modes::recenti;
    SlotFields fields;
    for (long k = 2; k <= detail::lastEntrySlot(); ++k) {
        const auto slot = loaded.subspan(static_cast<std::size_t>(k - 2) * slotSize).first<slotSize>();
        if (!decodeSlotFields(slot, fields)) {
            codiceerrore = errors::badRecord;
            continue;
        }
        fields.number = k;
        if ((everyEntry || totalAdds(mode, fields.data, days)) && !check.add(fields, nullptr)) break;
    }
    return check.damaged();
}

}  // namespace

std::optional<DamagedCost> findDamagedCost(std::int16_t mode, bool& opened) {
    NoCreation noCreation;
    const auto file = openLog(logPath());
    opened = file.has_value();
    if (!file) return std::nullopt;

    CostCheck check;
    detail::UnfinishedSlots unfinished(*file, mode);
    // As the cost total walks and converts.
    detail::forEachEntry(*file, mode, [&](const SlotFields& read) { return check.add(read, &unfinished); });
    closeLog(*file);
    codiceerrore = 0;
    return check.damaged();
}

std::optional<DamagedCost> findLoadedDamagedCost(std::int16_t mode, bool& checked) {
    const std::size_t walked = static_cast<std::size_t>(detail::lastEntrySlot() - 1) * slotSize;
    if (loadedSlotBytes() < walked) return findDamagedCost(mode, checked);
    checked = true;
    std::optional<DamagedCost> damaged = damagedCostIn(tabella.keptBytes().first(walked), mode);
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
    report.damaged = findLoadedDamagedCost(period.mode, report.checked);
    return report;
}

}  // namespace callog::report
