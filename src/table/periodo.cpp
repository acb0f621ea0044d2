#include "table/periodo.h"

#include "platform/oledate.h"
#include "platform/services.h"
#include "state/shared.h"

namespace callog {

bool inCurrentYearWindow(const platform::CivilDate& entry) {
    const platform::CivilDate today = platform::services().today();
    return entry.year == today.year && static_cast<int>(entry.month) >= static_cast<int>(today.month) - mesiindietro;
}

bool inEarlierYearWindow(const platform::CivilDate& entry) {
    const platform::CivilDate today = platform::services().today();
    return today.year > entry.year &&
           (12 - static_cast<int>(entry.month)) + static_cast<int>(today.month) <= mesiindietro;
}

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
    if (mode != 3) return true;
    const auto current = inCurrentYearWindow(data);
    if (!current) return std::nullopt;
    if (*current) return true;
    return inEarlierYearWindow(data);
}

bool loaderKeeps(std::int16_t mode, double data, platform::CivilDays& days) {
    if (mode != 3) return true;
    platform::CivilDate entry;
    if (!days.of(data, entry)) {
        codiceerrore = errors::overflow;
        return true;
    }
    return inCurrentYearWindow(entry) || inEarlierYearWindow(entry);
}

bool totalAdds(std::int16_t mode, double data, platform::CivilDays& days) {
    if (mode != 3) return true;
    platform::CivilDate entry;
    if (!days.of(data, entry)) return true;
    const bool current = inCurrentYearWindow(entry);
    const bool earlier = inEarlierYearWindow(entry);
    return current || earlier;
}

}  // namespace callog
