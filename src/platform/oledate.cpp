#include "platform/oledate.h"

#include <chrono>
#include <cmath>

namespace callog::platform {
TimeOfDay oleTimeOfDay(double ole) {
    if (!std::isfinite(ole)) return {};
    const double fraction = std::fabs(ole - std::trunc(ole));
    long seconds = std::lround(fraction * 86400.0);
    if (seconds >= 86400) seconds = 86399;
    return {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)};
}

double civilToOle(CivilDate date) {
    const std::chrono::sys_days d{std::chrono::year{date.year} / std::chrono::month{date.month} /
                                  std::chrono::day{date.day}};
    return static_cast<double>((d - oleDayZero).count());
}

}  // namespace callog::platform
