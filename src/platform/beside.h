#pragma once
// A thread of the program's own that does a share of a piece of work while
// the thread that asked for it does the rest: one piece at a time, started
// and waited for by one thread.

#include <functional>

namespace callog::platform {

// Starts `work` on the thread beside. False, and nothing started, when that
// thread cannot be had or is not allowed (allowBeside). `work` must not throw.
bool startBeside(std::function<void()> work);

// Waits for the work started last to end. Work that the thread beside has not
// begun yet is not begun at all: the caller then knows that none of it ran.
// True when it ran.
bool waitBeside();

// Whether work may be started beside (for tests: false makes every walk
// that could share its work do all of it on the calling thread).
void allowBeside(bool allowed);

// Waits for the work started last at the end of a scope, however the scope ends.
class BesideWaiter {
public:
    explicit BesideWaiter(bool started) : started_(started) {}
    ~BesideWaiter() { wait(); }
    BesideWaiter(const BesideWaiter&) = delete;
    BesideWaiter& operator=(const BesideWaiter&) = delete;
    bool started() const { return started_; }
    // waitBeside, once; false when nothing was started or it did not run.
    bool wait() {
        if (!started_) return ran_;
        started_ = false;
        ran_ = waitBeside();
        return ran_;
    }

private:
    bool started_;
    bool ran_ = false;
};

}  // namespace callog::platform
