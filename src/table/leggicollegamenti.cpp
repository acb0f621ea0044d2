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

// The loader's rule as the thread beside applies it to the slots it reads:
// today's date read once, as it starts; an entry whose date has no
// calendar date is left to the load, which leaves its error state.
struct KeptByRule {
    std::int16_t mode;
    platform::CivilDate today;
    platform::CivilDays days;

    static int picks(const SlotFields& fields, void* context) {
        auto& rule = *static_cast<KeptByRule*>(context);
        if (fields.data == 0) return 0;
        if (rule.mode != modes::recenti) return 1;
        platform::CivilDate entry;
        if (!rule.days.of(fields.data, entry)) return -1;
        return inCurrentYearWindow(entry, rule.today) || inEarlierYearWindow(entry, rule.today) ? 1 : 0;
    }

    static void begin(void* context) {
        auto& rule = *static_cast<KeptByRule*>(context);
        if (rule.mode == modes::recenti) rule.today = platform::detail::servicesTodayKept();
    }

    static bool holds(const void* context) {
        const auto& rule = *static_cast<const KeptByRule*>(context);
        return rule.mode != modes::recenti || platform::detail::servicesTodayKept() == rule.today;
    }
};

// Fills `tabella` with the entries of period `mode` among slots 2..n+1 of
// `file`; the number of entries kept.
std::int16_t keepEntries(platform::FileNumber file, std::int16_t n, std::int16_t mode) {
    // Rows 0..n+1, worked out wider than 16 bits so that the largest log (n =
    // 32767, last row 32768) still gets a table that holds every slot read.
    // The slots are read into the table, which keeps the rows as places of
    // slots and decodes their cells when the grid asks for them.
    tabella.allocate(static_cast<int>(n) + 1, static_cast<std::size_t>(n) * slotSize);
    const std::byte* kept = tabella.keptBytes().data();

    std::int16_t i = 0;
    platform::CivilDays days;
    auto store = [&](const std::byte* slot) {
        step(tabella.storeKept(i, static_cast<std::size_t>(slot - kept)), errors::subscriptOutOfRange);
        ++i;
        return true;
    };
    auto keep = [&](const SlotFields& fields) {
        // A slot the file ends inside reads as zeros after its end; date 0 is no entry.
        if (fields.data == 0 || !loaderKeeps(mode, fields.data, days)) return true;
        return store(fields.slot);
    };
    KeptByRule rule{mode, {}, {}};
    forEachSlotPicking(file, 2, long{n} + 1, keep, tabella.keptBytes(), &loaded,
                       {&KeptByRule::picks, &rule, &KeptByRule::begin, &KeptByRule::holds}, store);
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

    // Slots to read: one more than the header announces. A count of 32767 leaves
    // no room for that in 16 bits, so the step fails and nothing is read.
    std::int16_t n = 0;
    if (step(numcollegamenti < std::numeric_limits<std::int16_t>::max(), errors::overflow))
        n = static_cast<std::int16_t>(numcollegamenti + 1);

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

std::size_t loadedSlotBytes() { return loaded; }

}  // namespace callog
