#include "totals/entries.h"

#include <limits>

#include "platform/oledate.h"
#include "table/periodo.h"

namespace callog::detail {

bool addsEntry(std::int16_t mode, double data, platform::CivilDays& days) {
    if (mode != 3) return true;
    // The date is worked out once; each window still reads today's date.
    platform::CivilDate entry;
    if (!days.of(data, entry)) return true;  // no calendar date
    const bool current = inCurrentYearWindow(entry);
    const bool earlier = inEarlierYearWindow(entry);
    return current || earlier;
}

long lastEntrySlot() {
    if (numcollegamenti >= std::numeric_limits<std::int16_t>::max()) return 1;
    return numcollegamenti < 0 ? 1 : long{numcollegamenti} + 1;
}

}  // namespace callog::detail
