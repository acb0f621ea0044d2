#pragma once
// The duration arithmetic of duratatotale, for other sums of durations that
// must agree with it.

#include <cstdint>
#include <optional>
#include <string>

namespace callog::detail {

// A duration in seconds as ten-thousandths, rounded to the nearest one, a half
// to the even one; nothing for NaN and for values outside the 64-bit range.
std::optional<std::int64_t> durationUnits(double seconds);

// Adds `units` to `total`; false, and `total` unchanged, when the sum would overflow.
bool addDurationUnits(std::int64_t& total, std::int64_t units);

// A total in ten-thousandths as duratatotale writes it: "H:M:S".
std::u16string durationText(std::int64_t total, char16_t decimal);

}  // namespace callog::detail
