#pragma once
// The walk over the entry slots that both totals share.

#include <cstdint>

#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/oledate.h"
#include "state/shared.h"

namespace callog::detail {

// Whether a total adds an entry dated `data`, whose calendar date `days`
// works out, keeping the day of the entry before. Mode 1: always. Mode 3: the
// current-year window is tested, then the earlier-year window, each with
// today's date read anew; the entry is added when either holds, and once when
// its date has no calendar date. Never more than once.
bool addsEntry(std::int16_t mode, double data, platform::CivilDays& days);

// The last entry slot: numcollegamenti + 1, or 1 (no entry slot at all) when
// that bound does not fit 16 bits.
long lastEntrySlot();

// Calls add(entry) with the SlotFields of every entry slot of `file` that lies
// within the file, decodes and belongs to period `mode`, in slot order, until
// add returns false. A slot that cannot be read or decoded leaves its code in
// `codiceerrore` and is skipped. Returns false when add stopped the walk.
template <typename Add>
bool forEachEntry(platform::FileNumber file, std::int16_t mode, Add&& add) {
    SlotWalk walk(file, 2);
    platform::CivilDays days;
    const std::byte* slot = nullptr;
    SlotFields entry;
    const long last = lastEntrySlot();
    for (long k = 2; k <= last; ++k) {
        const SlotRead read = walk.next(slot);
        if (read == SlotRead::pastEnd) continue;
        if (read == SlotRead::failed ||
            !decodeSlotFields(std::span<const std::byte, slotSize>(slot, slotSize), entry)) {
            codiceerrore = errors::badRecord;
            continue;
        }
        if (!addsEntry(mode, entry.data, days)) continue;
        if (!add(entry)) return false;
    }
    return true;
}

}  // namespace callog::detail
