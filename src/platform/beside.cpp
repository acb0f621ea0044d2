// The thread beside: it takes one piece of work at a time, and looks for the
// next one for a while before it sleeps.

#include "platform/beside.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace callog::platform {

namespace {

// How long either side looks again before it sleeps. Waking a sleeping thread
// costs the waker a system call and the sleeper's processor an interrupt;
// the work shared (a walk over a log) comes in runs: the totals one after the
// other.
constexpr auto patience = std::chrono::microseconds(300);

class Beside {
public:
    bool start(std::function<void()> work) {
        {
            const std::lock_guard lock(mutex_);
            // One piece at a time: work asked for while another one is under
            // way (a walk inside a message box of another walk) is its caller's.
            if (!allowed_ || state_ != State::idle) return false;
            if (!thread_.joinable()) {
                try {
                    thread_ = std::thread([this] { run(); });
                } catch (const std::system_error&) {
                    allowed_ = false;  // no thread: every piece of work is done by its caller
                    return false;
                }
            }
            work_ = std::move(work);
            state_ = State::posted;
        }
        wake();
        return true;
    }

    bool wait() {
        std::unique_lock lock(mutex_);
        if (state_ == State::posted) {
            // Not begun: it never will be.
            state_ = State::idle;
            work_ = nullptr;
            return false;
        }
        waitFor(lock, [this] { return state_ == State::idle; });
        return true;
    }

    void allow(bool allowed) {
        const std::lock_guard lock(mutex_);
        allowed_ = allowed;
    }

private:
    enum class State { idle, posted, running };

    // Waits, the mutex held by `lock`, until `ready`: looking again for a
    // while, then asleep until woken.
    template <typename Ready>
    void waitFor(std::unique_lock<std::mutex>& lock, Ready ready) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!ready() && std::chrono::steady_clock::now() < until) {
            const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
            lock.unlock();
            while (changes_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
        }
        ++sleepers_;
        changed_.wait(lock, ready);
        --sleepers_;
    }

    // Wakes the other side if it sleeps (called without the mutex).
    void wake() {
        changes_.fetch_add(1, std::memory_order_release);
        if (sleepers_.load() > 0) changed_.notify_all();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            waitFor(lock, [this] { return state_ == State::posted; });
            std::function<void()> work = std::move(work_);
            work_ = nullptr;
            state_ = State::running;
            lock.unlock();
            try {
                work();
            } catch (...) {
                // The work's results say what it did: what it left undone its caller does.
            }
            lock.lock();
            state_ = State::idle;
            lock.unlock();
            wake();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<int> sleepers_{0};           // changed with the mutex held
    std::atomic<std::uint64_t> changes_{0};  // counts every change of state_ a side may wait for
    State state_ = State::idle;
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

bool startBeside(std::function<void()> work) { return beside().start(std::move(work)); }

bool waitBeside() { return beside().wait(); }

void allowBeside(bool allowed) { beside().allow(allowed); }

}  // namespace callog::platform
