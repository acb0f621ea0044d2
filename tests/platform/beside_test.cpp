// The thread beside: work started there runs once and is waited for; one piece at a time.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/beside.h"

namespace callog::platform {
namespace {

TEST(Beside, WorkStartedRunsOnAnotherThreadAndIsWaitedFor) {
    std::atomic<int> runs{0};
    std::thread::id where;
    const std::uint64_t ticket = startBeside([&] {
        where = std::this_thread::get_id();
        ++runs;
    });
    ASSERT_NE(ticket, 0u);
    const bool ran = waitBeside(ticket);
    // The work ran, on the thread beside, or was never begun (and never will be).
    EXPECT_EQ(runs.load(), ran ? 1 : 0);
    if (ran) {
        EXPECT_NE(where, std::this_thread::get_id());
    }
}

TEST(Beside, WorkAskedForWhileAnotherIsUnderWayIsTheCallersOwn) {
    std::atomic<bool> release{false};
    std::atomic<bool> begun{false};
    const std::uint64_t first = startBeside([&] {
        begun = true;
        while (!release) std::this_thread::yield();
    });
    ASSERT_NE(first, 0u);
    while (!begun) std::this_thread::yield();
    bool second = false;
    EXPECT_EQ(startBeside([&] { second = true; }), 0u);
    release = true;
    EXPECT_TRUE(waitBeside(first));
    EXPECT_FALSE(second);
    // Free again once waited for; waiting again for the first work, ended, waits for nothing.
    const std::uint64_t third = startBeside([&] {
        while (!release) std::this_thread::yield();
    });
    EXPECT_GT(third, first);
    EXPECT_TRUE(waitBeside(first));
    waitBeside(third);
}

TEST(Beside, NothingStartsWhileNotAllowed) {
    allowBeside(false);
    bool ran = false;
    EXPECT_EQ(startBeside([&] { ran = true; }), 0u);
    allowBeside(true);
    EXPECT_FALSE(ran);
    BesideWaiter waiter(0);
    EXPECT_FALSE(waiter.wait());
}

}  // namespace
}  // namespace callog::platform
