// The totals' walk: the last entry slot it reads.

#include "totals/totalswalk.h"

#include <limits>
#include <string>

#include "platform/cp1252.h"
#include "platform/services.h"
#include "state/shared.h"
#include "totals/conversion.h"

namespace callog::detail {

platform::ReadBuffer& beside::partBuffer() {
    // Used by the thread beside alone, one walk at a time; never destroyed, as that thread.
    static platform::ReadBuffer* const buffer = new platform::ReadBuffer;
    return *buffer;
}

// Seven entries give 8, so the walk covers slots 2 to 8. The 1 given for a negative or too large
// count lies below slot 2 and leaves nothing to walk.
long lastEntrySlot() {
    if (numcollegamenti >= std::numeric_limits<std::int16_t>::max()) return 1;
    return numcollegamenti < 0 ? 1 : long{numcollegamenti} + 1;
}

const SlotFields* UnfinishedSlots::settle(const SlotFields& entry) {
    // Slots count from 1, so slot 2 starts slotSize bytes into the file.
    const std::uint64_t start = static_cast<std::uint64_t>(entry.number - 1) * slotSize;
    const std::optional<std::uint64_t> end = platform::endSeen(file_);
    if (!end || *end >= start + slotSize) return &entry;
    platform::Services& services = platform::services();
    if (convertQuietly(platform::decodeCp1252(entry.costo), services.numberFormat())) return &entry;

    const auto deadline = services.steadyNow() + unfinishedSlotPatience;
    for (;;) {
        // Reads before looking at the clock, so the slot gets a fresh read even when the deadline
        // has passed.
        const platform::ReadResult read = platform::readAgain(file_, start, bytes_);
        if (read.ok && read.filled == slotSize) {
            if (!decodeSlotFields(bytes_, again_)) {
                codiceerrore = errors::badRecord;
                return nullptr;
            }
            again_.number = entry.number;
            // The result points into this object, so it holds only until a later settle reads a
            // slot again.
            return totalAdds(mode_, again_.data, days_) ? &again_ : nullptr;
        }
        if (!read.ok || services.steadyNow() >= deadline) return &entry;
        services.pause(unfinishedSlotPause);
    }
}

}  // namespace callog::detail
