#pragma once
// Timing helpers the benchmarks share: one operation's wall-clock time, the
// least of its repetitions, the times of a session's rounds with their
// quantiles, the period change the operations are measured against, and
// interleaved rounds of them.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "platform/logpath.h"
#include "state/shared.h"
#include "table/leggicollegamenti.h"
#include "totals/totals.h"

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

// A period change to mode 1 on the real viewer, as a click on "Tutti" makes
// it before the paint: leggicollegamenti, duratatotale and costototale. False
// where it kept no row or a total gave nothing.
inline bool periodChange() {
    tipofiltro = 1;
    leggicollegamenti(1);
    const std::u16string duration = duratatotale(platform::logPath(), tipofiltro);
    const double cost = costototale(platform::logPath(), tipofiltro);
    return !duration.empty() && cost > 0 && numrighe > 0;
}

// The steps of one interleaved round, each followed by a turn of the event
// loop outside the times, as a click ends with one.
class Round {
public:
    // Times `operation` into `samples`.
    template <typename Operation>
    void time(Samples& samples, Operation&& operation) {
        samples.add(milliseconds(operation));
        QCoreApplication::processEvents();
    }
    // Runs `operation` without timing it (a step that puts things back).
    template <typename Operation>
    void run(Operation&& operation) {
        operation();
        QCoreApplication::processEvents();
    }
};

// Runs `rounds` rounds, each a period change and then `operations(round)`,
// which times the operations measured against it: a busy phase of a shared
// machine slows them alike. Gives the period change's times.
template <typename Operations>
Samples interleavedRounds(int rounds, Operations&& operations) {
    Samples change;
    Round round;
    for (int r = 0; r < rounds; ++r) {
        round.time(change, periodChange);
        operations(round);
    }
    return change;
}

// One line of an operation's figures: the median of the rounds, in wall-clock
// milliseconds, with the spread beside it.
inline void printSpread(const char* what, const Samples& samples) {
    std::printf("  %-32s median %8.3f   least %8.3f  quartiles %8.3f %8.3f  most %8.3f\n", what, samples.median(),
                samples.quantile(0), samples.quantile(0.25), samples.quantile(0.75), samples.quantile(1));
}

// The line of a budget of at most one period change (of `entries` entries) for `what`.
inline void printBudget(const std::string& what, const Samples& samples, const Samples& change, int entries) {
    const double ratio = samples.median() / change.median();
    std::printf("budget: %s / period change mode 1 (%d entries) = %.2f (<= 1): %s\n", what.c_str(), entries, ratio,
                ratio <= 1 ? "met" : "MISSED");
}

}  // namespace callog::bench
