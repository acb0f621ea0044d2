#include "totals/entries.h"

#include <limits>

#include "table/periodo.h"

namespace callog::detail {

bool addsEntry(std::int16_t mode, double data) {
    if (mode != 3) return true;
    const auto current = inCurrentYearWindow(data);
    const auto earlier = inEarlierYearWindow(data);
    if (!current || !earlier) return true;  // no calendar date
    return *current || *earlier;
}

long lastEntrySlot() {
    if (numcollegamenti >= std::numeric_limits<std::int16_t>::max()) return 1;
    return numcollegamenti < 0 ? 1 : long{numcollegamenti} + 1;
}

}  // namespace callog::detail
