#pragma once
// The walk over the entry slots that both totals share.

#include <chrono>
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

// How long a cost walk waits for the file to hold a slot whole.
inline constexpr std::chrono::milliseconds unfinishedSlotPatience{500};
// How long it pauses between two reads of such a slot.
inline constexpr std::chrono::milliseconds unfinishedSlotPause{20};

// For the cost walks, before the damaged-log rule acts on an entry: the slot
// of an entry that the end of the file cut short when the walk read it (the
// logger may still be writing it), read again until the file holds it whole.
class UnfinishedSlots {
public:
    UnfinishedSlots(platform::FileNumber file, std::int16_t mode) : file_(file), mode_(mode) {}

    // The fields to take for `entry`, an entry of the period whose cost is
    // not a plain one: `entry` itself when its slot was read whole or its cost
    // converts without a message. Otherwise the slot is read again, pausing
    // between two reads, for up to unfinishedSlotPatience: as soon as the file
    // holds it whole, its fields as read then, or nothing when it is then no
    // entry of the period (or cannot be decoded); `entry` when the file never
    // held it whole, so that a file at rest is judged as it was read.
    const SlotFields* settle(const SlotFields& entry);

private:
    platform::FileNumber file_;
    std::int16_t mode_;
    SlotBytes bytes_{};
    SlotFields again_;
    platform::CivilDays days_;
};

}  // namespace callog::detail
