// The thread beside: it takes one piece of work at a time, and looks for the
// next one for a while before it sleeps.

#include "platform/beside.h"

#include "platform/patientwait.h"
#include "platform/threads.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace callog::platform {

namespace {

// How long either side looks again before it sleeps: the work shared (a
// walk over a log) comes in runs, the totals one after the other.
constexpr auto patience = std::chrono::microseconds(300);

class Beside {
public:
    std::uint64_t start(std::function<void()> work) {
        std::uint64_t ticket = 0;
        {
            const std::lock_guard lock(mutex_);
            // One piece at a time: work asked for while another one is under
            // way (a walk inside a message box of another walk) is its caller's.
            if (!allowed_ || state_ != State::idle) return 0;
            if (!thread_.joinable()) {
                try {
                    thread_ = quietThread([this] { run(); });
                } catch (...) {
                    allowed_ = false;  // no thread: every piece of work is done by its caller
                    return 0;
                }
            }
            work_ = std::move(work);
            state_ = State::posted;
            ticket = ++posted_;
        }
        waiting_.wake();
        return ticket;
    }

    bool wait(std::uint64_t ticket) {
        std::unique_lock lock(mutex_);
        if (ticket != posted_) return true;  // ended before work was started after it
        if (state_ == State::posted) {
            // Not begun: it never will be.
            state_ = State::idle;
            work_ = nullptr;
            return false;
        }
        waiting_.wait(lock, [this] { return state_ == State::idle; });
        return true;
    }

    void allow(bool allowed) {
        const std::lock_guard lock(mutex_);
        allowed_ = allowed;
    }

private:
    enum class State { idle, posted, running };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            waiting_.wait(lock, [this] { return state_ == State::posted; });
            std::function<void()> work = std::move(work_);
            work_ = nullptr;
            state_ = State::running;
            lock.unlock();
            try {
                work();
            } catch (...) {
                // The work's results say what it did: what it left undone its caller does.
            }
            work = nullptr;  // what it holds goes before its caller is told it ended
            lock.lock();
            state_ = State::idle;
            lock.unlock();
            waiting_.wake();
            lock.lock();
        }
    }

    std::mutex mutex_;
    detail::PatientWait waiting_{patience};
    State state_ = State::idle;
    std::uint64_t posted_ = 0;  // the ticket of the work posted last
    std::function<void()> work_;
    bool allowed_ = true;
    std::thread thread_;
};

// Never destroyed: the program may end while the thread waits for work.
Beside& beside() {
    static Beside* const b = new Beside;
    return *b;
}

}  // namespace

std::uint64_t startBeside(std::function<void()> work) { return beside().start(std::move(work)); }

bool waitBeside(std::uint64_t ticket) { return beside().wait(ticket); }

void allowBeside(bool allowed) { beside().allow(allowed); }

}  // namespace callog::platform
