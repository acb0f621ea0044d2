#pragma once
// Two threads that hand work to each other under one mutex: each waits for
// the other by looking again for a while before it sleeps, since waking a
// sleeping thread costs the waker a system call and the sleeper's processor
// an interrupt, more than the short waits between pieces of work.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace callog::platform::detail {

class PatientWait {
public:
    explicit PatientWait(std::chrono::microseconds patience) : patience_(patience) {}

    // Waits, the mutex held by `lock`, until `ready` (read with the mutex
    // held): looking again for `patience`, then asleep until woken.
    template <typename Ready>
    void wait(std::unique_lock<std::mutex>& lock, Ready ready) {
        const auto until = std::chrono::steady_clock::now() + patience_;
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

    // Tells the other side that what it waits for may have changed (called
    // without the mutex, after the change was made with it held).
    void wake() {
        changes_.fetch_add(1, std::memory_order_release);
        if (sleepers_.load() > 0) changed_.notify_all();
    }

private:
    std::chrono::microseconds patience_;
    std::condition_variable changed_;
    std::atomic<int> sleepers_{0};           // changed with the mutex held
    std::atomic<std::uint64_t> changes_{0};  // counts the changes a side may wait for
};

}  // namespace callog::platform::detail
