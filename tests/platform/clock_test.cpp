// Today's date from the real clock path, on fake instants in real time zones:
// around local midnight, across the changes to and from summer time, at the
// end of a month and of a year, read alone and through the day it keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include "platform/clock.h"
#include "support/doubles.h"

namespace callog::platform {

void PrintTo(const CivilDate& d, std::ostream* os) { *os << d.year << '-' << d.month << '-' << d.day; }

namespace {

using namespace std::chrono;
using callog::testing::FakeInstant;
using callog::testing::LocalTimeZone;

constexpr sys_seconds utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

struct Instant {
    const char* what;
    sys_seconds at;
    CivilDate today;
};

struct Zone {
    const char* name;
    std::vector<Instant> instants;  // in the order of time
};

const Zone zones[] = {
    {"Europe/Rome",
     {
         {"a second before midnight (winter time)", utc(2000, 3, 14, 22, 59, 59), {2000, 3, 14}},
         {"midnight", utc(2000, 3, 14, 23, 0, 0), {2000, 3, 15}},
         {"a second after midnight", utc(2000, 3, 14, 23, 0, 1), {2000, 3, 15}},
         {"a second before midnight (summer time)", utc(2000, 7, 9, 21, 59, 59), {2000, 7, 9}},
         {"a second after midnight (summer time)", utc(2000, 7, 9, 22, 0, 1), {2000, 7, 10}},
         {"the last second of the last day of a year", utc(2000, 12, 31, 22, 59, 59), {2000, 12, 31}},
         {"the new year", utc(2000, 12, 31, 23, 0, 0), {2001, 1, 1}},
         {"the last second of a February", utc(2023, 2, 28, 22, 59, 59), {2023, 2, 28}},
         {"the first of March", utc(2023, 2, 28, 23, 0, 0), {2023, 3, 1}},
         {"the last second of April", utc(2023, 4, 30, 21, 59, 59), {2023, 4, 30}},
         {"the first of May", utc(2023, 4, 30, 22, 0, 0), {2023, 5, 1}},
         {"the last second of a leap day", utc(2024, 2, 29, 22, 59, 59), {2024, 2, 29}},
         {"the day after a leap day", utc(2024, 2, 29, 23, 0, 0), {2024, 3, 1}},
         // Summer time starts: 02:00 is 03:00, the day has 23 hours.
         {"the day before summer time starts", utc(2024, 3, 30, 22, 59, 59), {2024, 3, 30}},
         {"the 23-hour day begins", utc(2024, 3, 30, 23, 0, 0), {2024, 3, 31}},
         {"a second before the clocks go forward", utc(2024, 3, 31, 0, 59, 59), {2024, 3, 31}},
         {"the clocks went forward", utc(2024, 3, 31, 1, 0, 0), {2024, 3, 31}},
         {"the last second of the 23-hour day and of March", utc(2024, 3, 31, 21, 59, 59), {2024, 3, 31}},
         {"the first of April", utc(2024, 3, 31, 22, 0, 0), {2024, 4, 1}},
         // Summer time ends: 03:00 is 02:00 again, the day has 25 hours.
         {"the day before the 25-hour day", utc(2024, 10, 26, 21, 59, 59), {2024, 10, 26}},
         {"the 25-hour day begins", utc(2024, 10, 26, 22, 0, 0), {2024, 10, 27}},
         {"a second before the clocks go back", utc(2024, 10, 27, 0, 59, 59), {2024, 10, 27}},
         {"02:00 for the second time", utc(2024, 10, 27, 1, 0, 0), {2024, 10, 27}},
         {"the last second of the 25-hour day", utc(2024, 10, 27, 22, 59, 59), {2024, 10, 27}},
         {"the day after the 25-hour day", utc(2024, 10, 27, 23, 0, 0), {2024, 10, 28}},
     }},
    // Summer time that starts at midnight, so that the day begins at 01:00,
    // and ends at midnight, so that the last hour of a day comes twice.
    {"America/Sao_Paulo",
     {
         {"a second before the missing midnight", utc(2018, 11, 4, 2, 59, 59), {2018, 11, 3}},
         {"the day begins at 01:00", utc(2018, 11, 4, 3, 0, 0), {2018, 11, 4}},
         {"a second before summer time ends", utc(2019, 2, 17, 1, 59, 59), {2019, 2, 16}},
         {"23:00 for the second time", utc(2019, 2, 17, 2, 0, 0), {2019, 2, 16}},
         {"the last second of the 25-hour day", utc(2019, 2, 17, 2, 59, 59), {2019, 2, 16}},
         {"the day after", utc(2019, 2, 17, 3, 0, 0), {2019, 2, 17}},
     }},
};

void PrintTo(const Zone& z, std::ostream* os) { *os << z.name; }

class SystemToday : public ::testing::TestWithParam<Zone> {};

TEST_P(SystemToday, GivesTheLocalDateOfEachInstantReadAlone) {
    if (!callog::testing::zonesByName) GTEST_SKIP() << "time zones cannot be set by name here";
    const LocalTimeZone zone(GetParam().name);
    for (const Instant& i : GetParam().instants) {
        const FakeInstant now(i.at);
        EXPECT_EQ(systemToday(), i.today) << i.what;
        EXPECT_EQ(systemToday(), i.today) << i.what << ", read again";
    }
}

// The day kept from one reading must not give its date to an instant of
// another day, whichever way the clock moves.
TEST_P(SystemToday, KeepsTheRightDayAsTheClockMovesOnAndBack) {
    if (!callog::testing::zonesByName) GTEST_SKIP() << "time zones cannot be set by name here";
    const LocalTimeZone zone(GetParam().name);
    const std::vector<Instant>& instants = GetParam().instants;
    FakeInstant now(instants.front().at);
    for (const Instant& i : instants) {
        now.set(i.at);
        EXPECT_EQ(systemToday(), i.today) << i.what << ", forward";
    }
    for (auto i = instants.rbegin(); i != instants.rend(); ++i) {
        now.set(i->at);
        EXPECT_EQ(systemToday(), i->today) << i->what << ", back";
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, SystemToday, ::testing::ValuesIn(zones),
                         [](const ::testing::TestParamInfo<Zone>& zone) {
                             std::string name = zone.param.name;
                             for (char& c : name)
                                 if (c == '/') c = '_';
                             return name;
                         });

#ifdef CALLOG_DAY_WATCH

// The period rule's reading of the real clock: today's date, the day then
// watched by a timer of the system until it ends.
bool watchEnds() {
    const auto until = steady_clock::now() + seconds{10};
    while (detail::dayWatched.load() && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds{1});
    return !detail::dayWatched.load();
}

// A system that gives no such timer leaves the rule on the reading without one.
#define SKIP_WITHOUT_WATCH() \
    if (!detail::dayWatchRunning()) GTEST_SKIP() << "no timer of the system watches the day here"

TEST(DayWatch, GivesTheClocksDateAndWatchesTheDay) {
    SKIP_WITHOUT_WATCH();
    EXPECT_EQ(servicesToday(), systemToday());
    EXPECT_TRUE(detail::dayWatched.load());
    EXPECT_EQ(servicesToday(), systemToday()) << "read again, while watched";
}

TEST(DayWatch, EndsWhenItsTimerRunsOutAndIsTakenUpAgain) {
    SKIP_WITHOUT_WATCH();
    const CivilDate today = servicesToday();
    ASSERT_TRUE(detail::dayWatched.load());
    ASSERT_TRUE(detail::endWatchAt(system_clock::now() + milliseconds{30}));
    EXPECT_TRUE(watchEnds()) << "the day's watch outlived its timer";
    EXPECT_EQ(servicesToday(), today);
    EXPECT_TRUE(detail::dayWatched.load()) << "watched again from the next reading";
}

TEST(DayWatch, EndsWhenAnotherTimeSourceIsInstalled) {
    SKIP_WITHOUT_WATCH();
    if (!callog::testing::zonesByName) GTEST_SKIP() << "time zones cannot be set by name here";
    const LocalTimeZone zone("Europe/Rome");
    (void)servicesToday();
    ASSERT_TRUE(detail::dayWatched.load());
    const callog::testing::FakeInstant now(utc(2000, 3, 14, 12, 0, 0));
    EXPECT_FALSE(detail::dayWatched.load());
    EXPECT_EQ(servicesToday(), (CivilDate{2000, 3, 14}));
}

// A child process shares its parent's open files: a timer it set through
// the parent's would end the parent's watch.
TEST(DayWatch, AChildProcessWatchesWithATimerOfItsOwn) {
    SKIP_WITHOUT_WATCH();
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer stops a child that starts a thread";
#endif
#if defined(__SANITIZE_ADDRESS__)
    // Seen in one run of three: the child's timer thread started but never
    // read its timer within ten seconds, while the same test passes without
    // the sanitizer in every run. The program itself never forks.
    GTEST_SKIP() << "under the address sanitizer a thread started in a forked child may never run";
#endif
    const CivilDate today = servicesToday();
    ASSERT_TRUE(detail::dayWatched.load());
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int status = detail::dayWatched.load() ? 10 : 0;  // its parent's waiting thread is not there
        if (!(servicesToday() == today) || !detail::dayWatched.load()) status = 11;
        if (!detail::endWatchAt(system_clock::now() + milliseconds{10}) || !watchEnds()) status = 12;
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::this_thread::sleep_for(milliseconds{50});
    EXPECT_TRUE(detail::dayWatched.load()) << "the child's timer ended the parent's watch";
}

// A signal for the process, blocked by the program's thread, must wait for
// that thread: the watch's thread takes none.
TEST(DayWatch, ItsThreadTakesNoSignal) {
    SKIP_WITHOUT_WATCH();
    (void)servicesToday();
    ASSERT_TRUE(detail::dayWatched.load());
    static std::atomic<bool> handled{false};
    struct sigaction action {};
    struct sigaction before {};
    action.sa_handler = [](int) { handled.store(true); };
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    sigset_t usr1;
    sigset_t mask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &mask), 0);
    ASSERT_EQ(::kill(::getpid(), SIGUSR1), 0);
    std::this_thread::sleep_for(milliseconds{50});
    EXPECT_FALSE(handled.load()) << "another thread took the signal";
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGUSR1), 1);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);  // the pending signal is handled here
    EXPECT_TRUE(handled.load());
    sigaction(SIGUSR1, &before, nullptr);
}

// Without the watch the rule reads the clock at every test: the same date,
// the flag never set.
TEST(DayWatch, WithoutItTheClockIsReadAtEveryTest) {
    detail::allowDayWatch(false);
    EXPECT_FALSE(detail::dayWatchRunning());
    const CivilDate today = systemToday();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(servicesToday(), today);
        EXPECT_FALSE(detail::dayWatched.load()) << "reading " << i;
    }
    detail::allowDayWatch(true);
    if (!detail::dayWatchRunning()) return;
    EXPECT_EQ(servicesToday(), today);
    EXPECT_TRUE(detail::dayWatched.load()) << "watched again once allowed";
}

#endif

}  // namespace
}  // namespace callog::platform
