// OLE Automation dates to calendar dates and times of day, and back.

#include "platform/oledate.h"

#include <chrono>
#include <cmath>

namespace callog::platform {
double civilToOle(CivilDate date) {
    const std::chrono::sys_days d{std::chrono::year{date.year} / std::chrono::month{date.month} /
                                  std::chrono::day{date.day}};
    return static_cast<double>((d - oleDayZero).count());
}

}  // namespace callog::platform
