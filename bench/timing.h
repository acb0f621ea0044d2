#pragma once
// Timing helpers the benchmarks share: one operation's wall-clock time, the
// least of its repetitions, and the times of a session's rounds with their
// quantiles.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace callog::bench {

using Clock = std::chrono::steady_clock;

// The wall-clock time of one run of `operation`, in milliseconds.
template <typename Operation>
double milliseconds(Operation&& operation) {
    const auto start = Clock::now();
    operation();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The least time of `repetitions` runs of `operation`, in milliseconds; `ok`
// turns false when a run fails.
inline double leastMilliseconds(int repetitions, const std::function<bool()>& operation, bool& ok) {
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < repetitions; ++i) {
        least = std::min(least, milliseconds([&] { ok = operation() && ok; }));
    }
    return least;
}

// The times of one operation over the rounds of a session.
class Samples {
public:
    void add(double ms) { ms_.push_back(ms); }
    bool empty() const { return ms_.empty(); }
    // The value below which a fraction q of the samples lie (the nearest rank).
    double quantile(double q) const {
        std::vector<double> sorted = ms_;
        std::sort(sorted.begin(), sorted.end());
        const auto rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[rank];
    }
    double median() const { return quantile(0.5); }

private:
    std::vector<double> ms_;
};

}  // namespace callog::bench
