#include "table/leggicollegamenti.h"

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/oledate.h"
#include "platform/services.h"
#include "state/shared.h"
#include "state/viewer.h"
#include "table/periodo.h"

namespace callog {
namespace {

// Stores `code` in `codiceerrore` when a step failed; returns whether it worked.
bool step(bool worked, int code) {
    if (!worked) codiceerrore = code;
    return worked;
}

// The outcome of one period test; a test that cannot be evaluated fails and
// lets the step it guards run.
bool holdsOrFails(std::optional<bool> test) {
    if (!test) {
        codiceerrore = errors::overflow;
        return true;
    }
    return *test;
}

// Mode 3: the first window, then the second; a date with no calendar date
// fails the first test, which lets the entry in. The date is worked out once.
bool accepted(std::int16_t mode, double data, platform::CivilDays& days) {
    if (mode != 3) return true;
    platform::CivilDate entry;
    if (!days.of(data, entry)) return holdsOrFails(std::nullopt);
    return inCurrentYearWindow(entry) || inEarlierYearWindow(entry);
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

}  // namespace

void leggicollegamenti(std::int16_t mode) {
    Viewer& v = viewer();
    v.ensureCreated();
    v.clearGridSelection();

    codiceerrore = 0;
    const std::optional<platform::FileNumber> file = openLog(logPath());
    if (!step(file.has_value(), errors::pathNotFound)) {
        codiceerrore = 0;
        platform::services().messageBox(u"impossibile aprire il file: " + logPath(), u"Attenzione");
        return;
    }

    // Slots to read: one more than the header announces. A count of 32767 leaves
    // no room for that in 16 bits, so the step fails and nothing is read.
    std::int16_t n = 0;
    if (step(numcollegamenti < std::numeric_limits<std::int16_t>::max(), errors::overflow))
        n = static_cast<std::int16_t>(numcollegamenti + 1);

    // Rows 0..n+1, worked out wider than 16 bits so that the largest log (n =
    // 32767, last row 32768) still gets a table that holds every slot read.
    tabella.allocate(static_cast<int>(n) + 1);

    std::int16_t i = 0;
    SlotWalk walk(*file, 2);
    platform::CivilDays days;
    const std::byte* slot = nullptr;
    SlotFields fields;
    for (long k = 1; k <= n; ++k) {
        // A slot that cannot be read or decoded contributes nothing. One past
        // the end of the file reads as zeros, so its date is 0.
        const bool read = walk.next(slot) != SlotRead::failed &&
                          decodeSlotFields(std::span<const std::byte, slotSize>(slot, slotSize), fields);
        if (!step(read, errors::badRecord)) continue;
        if (fields.data == 0) continue;
        if (!accepted(mode, fields.data, days)) continue;
        // Columns 0..4: Data, Ora, Durata, Costo, Utente.
        step(tabella.storeEntry(i, fields.data, decodeOra(fields), fields.durata, fields.costo, fields.utente),
             errors::subscriptOutOfRange);
        ++i;
    }

    righecaricate = i;
    platform::closeAllFiles();
    numrighe = i;

    v.show();
    rebuildColumns(v);
    v.repaint();
    v.refreshGrid();
    platform::closeAllFiles();
}

}  // namespace callog
