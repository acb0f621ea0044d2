#include "report/period.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "logfile/logfile.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/oledate.h"
#include "state/shared.h"
#include "table/leggicollegamenti.h"
#include "totals/conversion.h"
#include "totals/entries.h"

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
    SlotWalk walk(*file, 2);
    platform::CivilDays days;
    const std::byte* slot = nullptr;
    SlotFields entry;
    const long last = detail::lastEntrySlot();
    for (long k = 2; k <= last && !damaged; ++k) {
        const SlotRead read = walk.next(slot);
        // As the cost total walks: slots past the end of the file and slots
        // that cannot be read or decoded add nothing.
        if (read == SlotRead::pastEnd) continue;
        if (read == SlotRead::failed ||
            !decodeSlotFields(std::span<const std::byte, slotSize>(slot, slotSize), entry)) {
            continue;
        }
        if (!detail::addsEntry(mode, entry.data, days)) continue;
        // As the cost total converts: digits with one separator directly,
        // anything else through convertinumero.
        std::size_t first = 0;
        std::size_t end = entry.costo.size();
        while (first < end && entry.costo[first] == std::byte{' '}) ++first;
        // The padding after the text, eight bytes at a time while they are all blanks.
        constexpr std::uint64_t eightBlanks = 0x2020202020202020ULL;
        while (end - first >= 8) {
            std::uint64_t word;
            std::memcpy(&word, entry.costo.data() + end - 8, sizeof word);
            if (word != eightBlanks) break;
            end -= 8;
        }
        while (end > first && entry.costo[end - 1] == std::byte{' '}) --end;
        const std::span<const std::byte> text = entry.costo.subspan(first, end - first);
        if (const auto plain = detail::plainCost(text)) {
            codiceerrore = 0;
            total += *plain;
        } else {
            platform::decodeCp1252Into(entry.costo, cost);
            total += detail::convertinumero(cost, format);
        }
        if (codiceerrore != 0 || !std::isfinite(total)) {
            damaged = DamagedCost{k - 1, platform::decodeCp1252(text), codiceerrore == 0};
        }
    }
    closeLog(*file);
    codiceerrore = 0;
    return damaged;
}

PeriodReport writePeriodCsv(Period period, const CsvOptions& options, const ByteSink& sink) {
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
    report.written = writeTableCsv(tabella, numrighe, options, sink);

    bool opened = false;
    report.damaged = findDamagedCost(period.mode, opened);
    report.opened = opened;
    return report;
}

}  // namespace callog::report
