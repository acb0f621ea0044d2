#pragma once
// Today's local date, read from the system clock (or a test's time source) each time the
// period rule asks for it.

#include <atomic>
#include <chrono>
#include <ctime>

#include "platform/services.h"

namespace callog::platform {

// Where systemToday reads the time: the system clock, unless a test installs
// a source of its own instants (the local time zone still applies).
using TimeSource = std::chrono::system_clock::time_point (*)();

namespace detail {

// The local day systemToday worked out last: [start, end) in seconds; empty
// at first and after a new time source.
struct LocalDay {
    std::time_t start = 1;
    std::time_t end = 0;
    CivilDate date;
};
extern LocalDay lastDay;
extern TimeSource timeSource;

std::time_t sourceTime();
// Works out the date of `now` and keeps its local day in lastDay.
CivilDate dateOf(std::time_t now);
// dateOf, its date kept where the reference shows until the next call.
const CivilDate& keptDateOf(std::time_t now);

// Whether the installed services take today's date from systemToday().
extern bool servicesTodayIsSystemToday;
// Whether they do and no time source is installed: servicesToday() then reads
// the system clock itself. Kept up to date by installServices and
// installTimeSource.
extern bool todayFromSystemClock;

// servicesToday() where todayFromSystemClock does not hold, its date kept
// where the reference shows until the next call.
const CivilDate& servicesTodayOtherwise();

// servicesTodayKept() without a watch of the day: reads time(), and works the
// day out again only once the time has left the one worked out last.
inline const CivilDate& todayByTime() {
    const std::time_t at = std::time(nullptr);
    if (at >= lastDay.start && at < lastDay.end) return lastDay.date;
    return keptDateOf(at);
}

#if defined(__linux__)
#define CALLOG_DAY_WATCH 1
// True while lastDay is the local day the system clock is in, as a timer of
// the system watches: set when the timer is set to run out at lastDay.end,
// cleared when it runs out or the clock is set, and whenever lastDay is worked
// out anew. Reading it is reading the clock to the day, at the cost of a load.
extern std::atomic<bool> dayWatched;
// servicesTodayKept() where dayWatched does not hold: reads the clock, works
// out its day and sets the timer to its end.
const CivilDate& watchToday();
// For tests: whether a timer watches the day (made, and usable); whether the
// watch may be used (false: the reading there is without a timer); the timer
// set to run out at `at` instead of the day's end, as if the day ended then
// (false when there is no watch).
bool dayWatchRunning();
void allowDayWatch(bool allowed);
bool endWatchAt(std::chrono::system_clock::time_point at);
#endif

// servicesToday() as a reference to where the date was kept, valid until the
// next read: the period rule's tests take its year and month from there
// without a copy of the date.
inline const CivilDate& servicesTodayKept() {
    if (!todayFromSystemClock) return servicesTodayOtherwise();
#ifdef CALLOG_DAY_WATCH
    if (dayWatched.load(std::memory_order_acquire)) return lastDay.date;
    return watchToday();
#else
    return todayByTime();
#endif
}

}  // namespace detail

// Today's local calendar date. Reads the time source on every call; the calendar
// conversion is redone only once the time has left the day it last worked out.
// The system clock is read with time(): the seconds the system keeps at every
// tick (up to a tick behind the clock itself), the cheapest call that reads
// the clock (cheaper than clock_gettime with CLOCK_REALTIME_COARSE).
inline CivilDate systemToday() {
    const std::time_t at = detail::timeSource != nullptr ? detail::sourceTime() : std::time(nullptr);
    if (at >= detail::lastDay.start && at < detail::lastDay.end) return detail::lastDay.date;
    return detail::dateOf(at);
}

// Today's date as the installed services give it, for the period rule: read
// straight from the system clock when the services take it from there (the
// same date, without a call through them for every test), otherwise asked of
// them. Where the system has timers that report the clock being set (Linux),
// the common case is a test of two flags: the day worked out last is watched
// by a timer set to its end (see dayWatched). Elsewhere it is a test of a
// flag, time() and a test of the day worked out last.
inline CivilDate servicesToday() { return detail::servicesTodayKept(); }

// Installs `source` (nullptr: the system clock) and returns the one it
// replaces. The day worked out last is forgotten.
TimeSource installTimeSource(TimeSource source);

}  // namespace callog::platform
