#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace callog::platform {
namespace detail {

LocalDay lastDay;
TimeSource timeSource = nullptr;

std::time_t sourceTime() { return std::chrono::system_clock::to_time_t(timeSource()); }

// Kept out of systemToday, so that the common case is a read of the clock and
// two tests.
CivilDate dateOf(std::time_t now) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    CivilDate date{local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)};

    // Bounds of this local day; a day may be 23 or 25 hours long, so ask mktime.
    std::tm midnight = local;
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    midnight.tm_isdst = -1;
    std::tm next = midnight;
    next.tm_mday += 1;
    const std::time_t start = std::mktime(&midnight);
    const std::time_t end = std::mktime(&next);
    if (start != -1 && end != -1 && start <= now && now < end) {
        lastDay = {start, end, date};
    } else {
        lastDay = {};
    }
    return date;
}

namespace {
CivilDate kept;
}  // namespace

const CivilDate& keptDateOf(std::time_t now) {
    kept = dateOf(now);
    return kept;
}

const CivilDate& servicesTodayOtherwise() {
    kept = servicesTodayIsSystemToday ? systemToday() : services().today();
    return kept;
}

}  // namespace detail

TimeSource installTimeSource(TimeSource source) {
    detail::lastDay = {};
    detail::todayFromSystemClock = detail::servicesTodayIsSystemToday && source == nullptr;
    return std::exchange(detail::timeSource, source);
}

}  // namespace callog::platform
