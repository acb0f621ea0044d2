#pragma once
// A thread of the program's own that does a share of a piece of work while
// the thread that asked for it does the rest: one piece at a time, started
// and waited for by one thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace callog::platform {

// Starts `work` on the thread beside: the ticket of that work, or 0 (nothing
// started) when that thread cannot be had, is not allowed (allowBeside) or
// has work that was started before and has not ended. `work` must not throw.
std::uint64_t startBeside(std::function<void()> work);

// Waits for the work of `ticket` to end: true when it ran. Work that the
// thread beside has not begun yet is not begun at all, and false is given.
// Work of an older ticket has ended, having run.
bool waitBeside(std::uint64_t ticket);

// Whether work may be started beside (for tests: false makes every walk
// that could share its work do all of it on the calling thread).
void allowBeside(bool allowed);

namespace detail {
// For tests: whether a walk that shares its parts lets the thread beside
// work its first part out before it takes any of its own, so that the
// thread beside always does some of the work.
inline bool besideBeginsFirst = false;
}  // namespace detail

// Waits for the work of a ticket at the end of a scope, however the scope ends.
class BesideWaiter {
public:
    explicit BesideWaiter(std::uint64_t ticket) : ticket_(ticket) {}
    ~BesideWaiter() { wait(); }
    BesideWaiter(const BesideWaiter&) = delete;
    BesideWaiter& operator=(const BesideWaiter&) = delete;
    bool started() const { return ticket_ != 0; }
    // waitBeside, once; false when nothing was started or it did not run.
    bool wait() {
        if (ticket_ == 0) return ran_;
        ran_ = waitBeside(std::exchange(ticket_, 0));
        return ran_;
    }

private:
    std::uint64_t ticket_;
    bool ran_ = false;
};

// The `count` parts of a walk that two threads share (numbered from 0): the caller takes
// them from the front, the thread beside from the back, until they meet.
class PartClaims {
public:
    explicit PartClaims(long count) : claims_(pack(0, count)) {}

    std::optional<long> fromFront() {
        std::uint64_t now = claims_.load(std::memory_order_relaxed);
        for (;;) {
            const auto [front, back] = unpack(now);
            if (front >= back) return std::nullopt;
            if (claims_.compare_exchange_weak(now, pack(front + 1, back), std::memory_order_acq_rel)) return front;
        }
    }

    std::optional<long> fromBack() {
        std::uint64_t now = claims_.load(std::memory_order_relaxed);
        for (;;) {
            const auto [front, back] = unpack(now);
            if (front >= back) return std::nullopt;
            if (claims_.compare_exchange_weak(now, pack(front, back - 1), std::memory_order_acq_rel)) return back - 1;
        }
    }

    // The first part the front did not take: once both have stopped, where
    // the back's parts begin.
    long front() const { return unpack(claims_.load(std::memory_order_acquire)).first; }

private:
    static std::uint64_t pack(long front, long back) {
        return static_cast<std::uint64_t>(front) << 32 | static_cast<std::uint32_t>(back);
    }
    static std::pair<long, long> unpack(std::uint64_t claims) {
        return {static_cast<long>(claims >> 32), static_cast<long>(claims & 0xFFFFFFFFu)};
    }
    std::atomic<std::uint64_t> claims_;
};

// Does the `count` parts (numbered from 0) of a piece of work whose parts do not depend on each
// other, sharing them with the thread beside: this thread does each part it
// takes with work(p), the thread beside with besideWork(p), which may give
// false for a part it leaves undone (this thread then does it with work). In
// no order; returns once every part is done. besideWork must not throw, and
// reads only what nothing writes meanwhile.
template <typename Work, typename BesideWork>
void shareParts(long count, Work&& work, BesideWork&& besideWork) {
    PartClaims claims(count);
    std::vector<char> done(static_cast<std::size_t>(count > 0 ? count : 0), 0);
    std::atomic<bool> began{false};
    BesideWaiter waiter(count < 2 ? 0 : startBeside([&] {
        while (const std::optional<long> p = claims.fromBack()) {
            done[static_cast<std::size_t>(*p)] = besideWork(*p) ? 1 : 0;
            began.store(true, std::memory_order_release);
        }
        began.store(true, std::memory_order_release);
    }));
    if (detail::besideBeginsFirst && waiter.started())
        while (!began.load(std::memory_order_acquire)) std::this_thread::yield();
    while (const std::optional<long> p = claims.fromFront()) {
        work(*p);
        done[static_cast<std::size_t>(*p)] = 1;
    }
    waiter.wait();
    for (long p = 0; p < count; ++p)
        if (!done[static_cast<std::size_t>(p)]) work(p);
}

}  // namespace callog::platform
