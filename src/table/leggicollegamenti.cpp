// `leggicollegamenti`: the load of the period's entries into `tabella` and the grid's columns.

#include "table/leggicollegamenti.h"

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logfile/logfile.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/readbuffer.h"
#include "platform/services.h"
#include "state/shared.h"
#include "state/viewer.h"
#include "table/periodo.h"

namespace callog {
namespace {

std::size_t loaded = 0;  // loadedSlotBytes()

// Stores `code` in `codiceerrore` when a step failed; returns whether it worked.
bool step(bool worked, int code) {
    if (!worked) codiceerrore = code;
    return worked;
}

void rebuildColumns(Viewer& v) {
    const int count = v.columnCount();
    for (int c = count - 1; c >= 0; --c) step(v.removeColumn(c), errors::subscriptOutOfRange);
    constexpr std::array<std::u16string_view, 5> captions{u"Utente", u"Costo", u"Durata", u"Ora", u"Data"};
    for (const auto caption : captions) {
        step(v.addColumn(0), errors::subscriptOutOfRange);
        step(v.setColumnCaption(0, caption), errors::subscriptOutOfRange);
    }
    for (int c = 0; c < static_cast<int>(captions.size()); ++c)
        step(v.setColumnVisible(c, true), errors::subscriptOutOfRange);
}

// The table of the rows a load of slots 2..n+1 makes: rows 0..n+1, worked out
// wider than 16 bits so that the largest log (n = 32767, last row 32768)
// still gets a table that holds every slot read. The slots are read into the
// table, which keeps the rows as places of slots and decodes their cells when
// the grid asks for them.
void allocateFor(std::int16_t n, platform::ReadBuffer* adopt = nullptr) {
    tabella.allocate(static_cast<int>(n) + 1, static_cast<std::size_t>(n) * slotSize, Tabella::EntryReader{}, adopt);
}

// The storage the log is read ahead into (startLoadAhead), which the next
// load's table takes as its own, giving its storage before in exchange: kept
// for the next reading ahead, whose pages would otherwise be made anew (11 MB
// of them for the largest log). Never destroyed: the thread beside may read
// into it as the program ends.
platform::ReadBuffer& aheadStorage() {
    static platform::ReadBuffer* const storage = new platform::ReadBuffer;
    return *storage;
}
bool readingAhead = false;  // startLoadAhead started a reading the next load has not taken

// The slots a load reads: one more than the header announces. A count of 32767
// leaves no room for that in 16 bits: nothing (the load's step then fails).
std::optional<std::int16_t> slotsToRead() {
    if (numcollegamenti >= std::numeric_limits<std::int16_t>::max()) return std::nullopt;
    return static_cast<std::int16_t>(numcollegamenti + 1);
}

// Fills `tabella` with the entries of period `mode` among slots 2..n+1 of
// `file`; the number of entries kept.
std::int16_t keepEntries(platform::FileNumber file, std::int16_t n, std::int16_t mode) {
    // The storage read ahead, of the size this load reads, becomes the
    // table's: the walk takes its bytes where they are still the log's.
    platform::waitReadInto();
    platform::ReadBuffer& ahead = aheadStorage();
    const bool readAhead = readingAhead && n > 0 && ahead.size() == static_cast<std::size_t>(n) * slotSize;
    readingAhead = false;
    allocateFor(n, readAhead ? &ahead : nullptr);
    const std::byte* kept = tabella.keptBytes().data();

    std::int16_t i = 0;
    platform::CivilDays days;
    auto keepDated = [&](const std::byte* slot, double data) {
        // A slot the file ends inside reads as zeros after its end; date 0 is no entry.
        if (data == 0 || !loaderKeeps(mode, data, days)) return true;
        step(tabella.storeKept(i, static_cast<std::size_t>(slot - kept)), errors::subscriptOutOfRange);
        ++i;
        return true;
    };
    auto keep = [&](const SlotFields& fields) { return keepDated(fields.slot, fields.data); };
    forEachSlotDated(file, 2, long{n} + 1, keep, tabella.keptBytes(), &loaded, keepDated);
    return i;
}

}  // namespace

void leggicollegamenti(std::int16_t mode) {
    Viewer& v = viewer();
    v.ensureCreated();
    v.clearGridSelection();

    codiceerrore = 0;
    loaded = 0;
    const std::optional<platform::FileNumber> file = openLog(logPath());
    if (!step(file.has_value(), errors::pathNotFound)) {
        codiceerrore = 0;
        platform::services().messageBox(u"impossibile aprire il file: " + logPath(), u"Attenzione");
        return;
    }

    const std::optional<std::int16_t> slots = slotsToRead();
    const std::int16_t n = step(slots.has_value(), errors::overflow) ? *slots : std::int16_t{0};

    const std::int16_t i = keepEntries(*file, n, mode);
    righecaricate = i;
    platform::closeAllFiles();
    numrighe = i;

    v.show();
    rebuildColumns(v);
    v.repaint();
    v.refreshGrid();
    platform::closeAllFiles();
}

void startLoadAhead() {
    const std::optional<std::int16_t> n = slotsToRead();
    if (!n || static_cast<std::size_t>(*n) * slotSize < 2 * platform::fileBufferSize) return;
    // Into storage of its own, so that the table stays as it is until a load takes it.
    platform::waitReadInto();
    platform::ReadBuffer& ahead = aheadStorage();
    ahead.resize(static_cast<std::size_t>(*n) * slotSize);
    detail::KeptReadsBeside::startAhead(logPath(), 2, ahead.span(), detail::keptPart);
    readingAhead = true;
}

std::size_t loadedSlotBytes() { return loaded; }

}  // namespace callog
