// Today's local date, and on Linux the day watched by a timer of the system.

#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <utility>

#ifdef CALLOG_DAY_WATCH
#include <pthread.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <thread>
#endif

#include "platform/threads.h"

namespace callog::platform {
namespace detail {

LocalDay lastDay;
TimeSource timeSource = nullptr;

std::time_t sourceTime() { return std::chrono::system_clock::to_time_t(timeSource()); }

// Kept out of systemToday, so that the common case is a read of the clock and
// two tests.
CivilDate dateOf(std::time_t now) {
#ifdef CALLOG_DAY_WATCH
    dayWatched.store(false);  // lastDay changes below
#endif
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

#ifdef CALLOG_DAY_WATCH

std::atomic<bool> dayWatched{false};

namespace {

// A timer on the system clock that runs out at an instant or when the clock
// is set, and a thread that waits for it and then clears dayWatched. The
// thread touches nothing but dayWatched and the timer's own flag.
class DayTimer {
public:
    // Nothing when the system gives no such timer or thread.
    static DayTimer* get() {
        if (current == nullptr && !failed) {
            current = make();
            failed = current == nullptr;
        }
        return current;
    }

    // Sets the timer to run out at `end` (and on any setting of the clock from
    // now on); false when it cannot be set.
    bool setTo(std::time_t end, long nanoseconds = 0) {
        itimerspec at{};
        at.it_value.tv_sec = end;
        at.it_value.tv_nsec = nanoseconds;
        return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0;
    }

    bool watching() const { return watching_.load(); }
    // For good: a timer that cannot be set, or that the thread can no longer read.
    void stopWatching() {
        watching_.store(false);
        dayWatched.store(false);
    }

private:
    explicit DayTimer(int fd) : fd_(fd) {}

    static DayTimer* make() {
        // A child process must not go on with its parent's timer and flag.
        static const bool forkHandled = pthread_atfork(nullptr, nullptr, &DayTimer::inChild) == 0;
        if (!forkHandled) return nullptr;
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
        if (fd < 0) return nullptr;
        auto* timer = new DayTimer(fd);
        // The thread takes no signal: a signal meant to interrupt a wait of
        // the program's own thread must reach that thread.
        bool started = true;
        try {
            quietThread([timer] { timer->wait(); }).detach();
        } catch (...) {
            started = false;
        }
        if (!started) {
            ::close(fd);
            delete timer;
            return nullptr;
        }
        return timer;
    }

    void wait() {
        for (;;) {
            std::uint64_t runs = 0;
            const ssize_t got = ::read(fd_, &runs, sizeof runs);
            if (got == static_cast<ssize_t>(sizeof runs) || (got < 0 && errno == ECANCELED)) {
                dayWatched.store(false);
            } else if (!(got < 0 && errno == EINTR)) {
                stopWatching();
                return;
            }
        }
    }

    // A child process has no waiting thread, and shares the timer with its
    // parent: it makes a timer of its own when it needs one.
    static void inChild() {
        dayWatched.store(false, std::memory_order_relaxed);
        if (current != nullptr) ::close(current->fd_);
        current = nullptr;  // the parent's still runs; the child's copy is dropped unfreed
        failed = false;
    }

    int fd_;
    std::atomic<bool> watching_{true};
    static inline DayTimer* current = nullptr;
    static inline bool failed = false;
};

bool watchAllowed = true;

}  // namespace

const CivilDate& watchToday() {
    DayTimer* timer = watchAllowed ? DayTimer::get() : nullptr;
    if (timer == nullptr || !timer->watching()) return todayByTime();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const CivilDate& date = keptDateOf(now.tv_sec);
    if (lastDay.end <= lastDay.start) return date;
    // Watched from before the timer is set, so that its running out at once is
    // not missed; then the clock is read again, since a setting of the clock
    // before the timer was set is not reported by it.
    dayWatched.store(true);
    if (!timer->setTo(lastDay.end)) {
        timer->stopWatching();
        return date;
    }
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec < lastDay.start || now.tv_sec >= lastDay.end || !timer->watching()) dayWatched.store(false);
    return date;
}

bool dayWatchRunning() {
    const DayTimer* timer = watchAllowed ? DayTimer::get() : nullptr;
    return timer != nullptr && timer->watching();
}

void allowDayWatch(bool allowed) {
    watchAllowed = allowed;
    dayWatched.store(false);
}

bool endWatchAt(std::chrono::system_clock::time_point at) {
    DayTimer* timer = DayTimer::get();
    if (timer == nullptr) return false;
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    return timer->setTo(static_cast<std::time_t>(since / 1000000000), static_cast<long>(since % 1000000000));
}

#endif

}  // namespace detail

TimeSource installTimeSource(TimeSource source) {
#ifdef CALLOG_DAY_WATCH
    detail::dayWatched.store(false);
#endif
    detail::lastDay = {};
    detail::todayFromSystemClock = detail::servicesTodayIsSystemToday && source == nullptr;
    return std::exchange(detail::timeSource, source);
}

}  // namespace callog::platform
