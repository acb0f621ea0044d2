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
    ASSERT_TRUE(startBeside([&] {
        where = std::this_thread::get_id();
        ++runs;
    }));
    const bool ran = waitBeside();
    // The work ran, on the thread beside, or was never begun (and never will be).
    EXPECT_EQ(runs.load(), ran ? 1 : 0);
    if (ran) {
        EXPECT_NE(where, std::this_thread::get_id());
    }
}

TEST(Beside, WorkAskedForWhileAnotherIsUnderWayIsTheCallersOwn) {
    std::atomic<bool> release{false};
    std::atomic<bool> begun{false};
    ASSERT_TRUE(startBeside([&] {
        begun = true;
        while (!release) std::this_thread::yield();
    }));
    while (!begun) std::this_thread::yield();
    bool second = false;
    EXPECT_FALSE(startBeside([&] { second = true; }));
    release = true;
    EXPECT_TRUE(waitBeside());
    EXPECT_FALSE(second);
    // Free again once waited for.
    EXPECT_TRUE(startBeside([] {}));
    waitBeside();
}

TEST(Beside, NothingStartsWhileNotAllowed) {
    allowBeside(false);
    bool ran = false;
    EXPECT_FALSE(startBeside([&] { ran = true; }));
    allowBeside(true);
    EXPECT_FALSE(ran);
    BesideWaiter waiter(false);
    EXPECT_FALSE(waiter.wait());
}

}  // namespace
}  // namespace callog::platform
