#pragma once
// The duration arithmetic of duratatotale, for other sums of durations that
// must agree with it.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace callog::detail {

// The units of a duration total: ten-thousandths of a second.
inline constexpr std::int64_t durationUnitsPerSecond = 10000;

// A duration in seconds as ten-thousandths, rounded to the nearest one, a half
// to the even one (std::nearbyint in the default rounding); nothing for NaN
// and for values outside the 64-bit range. Inline: a total asks it for every
// entry.
inline std::optional<std::int64_t> durationUnits(double seconds) {
    const double scaled = seconds * static_cast<double>(durationUnitsPerSecond);
    // Below 2^52 in magnitude, adding 2^52 and taking it away again rounds to
    // a whole number as std::nearbyint does, without a call of the library.
    constexpr double big = 0x1p52;
    double rounded;
    if (scaled >= 0 && scaled < big) {
        rounded = (scaled + big) - big;
    } else if (scaled < 0 && scaled > -big) {
        rounded = (scaled - big) + big;
    } else {
        rounded = std::nearbyint(scaled);
    }
    if (!(rounded >= -0x1p63 && rounded < 0x1p63)) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// Adds `units` to `total`; false, and `total` unchanged, when the sum would
// overflow. Inline, as durationUnits.
inline bool addDurationUnits(std::int64_t& total, std::int64_t units) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    if ((units > 0 && total > max - units) || (units < 0 && total < min - units)) return false;
    total += units;
    return true;
}

// A total in ten-thousandths as duratatotale writes it: "H:M:S".
std::u16string durationText(std::int64_t total, char16_t decimal);

}  // namespace callog::detail
