// The totals' walk: the last entry slot it reads.

#include "totals/totalswalk.h"

#include <limits>

#include "state/shared.h"

namespace callog::detail {

long lastEntrySlot() {
    if (numcollegamenti >= std::numeric_limits<std::int16_t>::max()) return 1;
    return numcollegamenti < 0 ? 1 : long{numcollegamenti} + 1;
}

}  // namespace callog::detail
