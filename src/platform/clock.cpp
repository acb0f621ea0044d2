#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace callog::platform {
namespace {

struct DayCache {
    std::time_t start = 1;  // [start, end) is the local day of `date`; empty at first
    std::time_t end = 0;
    CivilDate date;
};

DayCache cache;

TimeSource timeSource = nullptr;

std::time_t now() {
    return timeSource != nullptr ? std::chrono::system_clock::to_time_t(timeSource()) : std::time(nullptr);
}

// Works out the date of `now` and the bounds of its local day. Kept out of
// systemToday, so that the common case is a read of the clock and two tests.
[[gnu::noinline]] CivilDate dateOf(std::time_t now) {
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
        cache = {start, end, date};
    } else {
        cache = {};
    }
    return date;
}

}  // namespace

CivilDate systemToday() {
    const std::time_t at = now();
    if (at >= cache.start && at < cache.end) return cache.date;
    return dateOf(at);
}

TimeSource installTimeSource(TimeSource source) {
    cache = {};
    return std::exchange(timeSource, source);
}

}  // namespace callog::platform
