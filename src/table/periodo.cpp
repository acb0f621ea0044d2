// `nelperiodo` and the windows of the recent-months period.

#include "table/periodo.h"

#include "platform/oledate.h"
#include "platform/services.h"
#include "state/shared.h"

namespace callog {

// Turns a raw date into a calendar date for the header's inline window tests, and passes a failed
// conversion on as an empty optional.
std::optional<bool> inCurrentYearWindow(double data) {
    const auto entry = platform::oleToCivil(data);
    if (!entry) return std::nullopt;
    return inCurrentYearWindow(*entry);
}

std::optional<bool> inEarlierYearWindow(double data) {
    const auto entry = platform::oleToCivil(data);
    if (!entry) return std::nullopt;
    return inEarlierYearWindow(*entry);
}

std::optional<bool> nelperiodo(std::int16_t mode, double data) {
    if (mode != modes::recenti) return true;
    const auto current = inCurrentYearWindow(data);
    if (!current) return std::nullopt;
    if (*current) return true;
    // With today in February and `mesiindietro` 3, last November gives (12 - 11) + 2 = 3 and is
    // kept; October gives 4 and is not.
    return inEarlierYearWindow(data);
}

}  // namespace callog
