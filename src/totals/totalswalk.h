#pragma once
// The walk over the entry slots that both totals share.

#include <cstdint>

#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/oledate.h"
#include "table/periodo.h"

namespace callog::detail {

// The last entry slot: numcollegamenti + 1, or 1 (no entry slot at all) when
// that bound does not fit 16 bits.
long lastEntrySlot();

// Calls add(entry) with the SlotFields of every entry slot of `file` that the
// walk over the log gives and that belongs to period `mode` in the totals'
// form of the rule, in slot order, until add returns false. Returns false
// when add stopped the walk.
template <typename Add>
bool forEachEntry(platform::FileNumber file, std::int16_t mode, Add&& add) {
    platform::CivilDays days;
    const bool everyEntry = mode != modes::recenti;  // as totalAdds has it, without a call for every entry
    return forEachSlot(file, 2, lastEntrySlot(), [&](const SlotFields& entry) {
        return !(everyEntry || totalAdds(mode, entry.data, days)) || add(entry);
    });
}

}  // namespace callog::detail
