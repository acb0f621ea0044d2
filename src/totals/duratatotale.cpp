// `duratatotale`: the period's durations summed and written as hours:minutes:seconds.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/numbers.h"
#include "platform/services.h"
#include "totals/duration.h"
#include "totals/totals.h"
#include "totals/totalswalk.h"

namespace callog {
namespace {

// The running total counts ten-thousandths of a second.
constexpr std::int64_t unitsPerSecond = detail::durationUnitsPerSecond;

// Units rounded to whole seconds, a half to the even one.
std::int64_t roundToSeconds(std::int64_t units) {
    std::int64_t q = units / unitsPerSecond;
    const std::int64_t r = units % unitsPerSecond;
    const std::int64_t half = unitsPerSecond / 2;
    if (r > half || (r == half && q % 2 != 0)) {
        ++q;
    } else if (r < -half || (r == -half && q % 2 != 0)) {
        --q;
    }
    return q;
}

// Seconds held in units: an integer when there is no fraction, otherwise the
// decimal separator and the significant fractional digits.
std::u16string formatSeconds(std::int64_t units, char16_t decimal) {
    const std::uint64_t magnitude =
        units < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::u16string out;
    if (units < 0) out += u'-';
    out += platform::formatInteger(static_cast<long long>(magnitude / unitsPerSecond));
    auto fraction = static_cast<unsigned>(magnitude % unitsPerSecond);
    if (fraction != 0) {
        char16_t digits[4];
        for (int i = 3; i >= 0; --i) {
            digits[i] = static_cast<char16_t>(u'0' + fraction % 10);
            fraction /= 10;
        }
        int used = 4;
        while (digits[used - 1] == u'0') --used;
        out += decimal;
        out.append(digits, static_cast<std::size_t>(used));
    }
    return out;
}

// "H:M:S". H is the total rounded to whole seconds divided by 3600, M what
// remains rounded the same way divided by 60, both truncated toward zero; S is
// the exact rest and may be negative. When the seconds do not fit 32 bits, H
// and M stay empty and S carries the whole total.
std::u16string formatDuration(std::int64_t total, char16_t decimal) {
    const std::int64_t seconds = roundToSeconds(total);
    if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max()) {
        return u"::" + formatSeconds(total, decimal);
    }
    const std::int64_t hours = seconds / 3600;
    const std::int64_t afterHours = total - hours * 3600 * unitsPerSecond;
    const std::int64_t minutes = roundToSeconds(afterHours) / 60;
    const std::int64_t rest = afterHours - minutes * 60 * unitsPerSecond;
    return platform::formatInteger(hours) + u":" + platform::formatInteger(minutes) + u":" +
           formatSeconds(rest, decimal);
}

// The durations of a part of the walk: their sum, and the least and the most
// of the running sums from the part's start (0 before its first entry).
struct DurationPart {
    std::int64_t sum = 0;
    std::int64_t least = 0;
    std::int64_t most = 0;
    void clear() { *this = {}; }
};

}  // namespace

namespace detail {

std::u16string durationText(std::int64_t total, char16_t decimal) { return formatDuration(total, decimal); }

}  // namespace detail

std::u16string duratatotale(const std::u16string& path, std::int16_t mode) {
    codiceerrore = 0;
    const auto file = openLog(path);
    if (!file) {
        platform::services().messageBox(u"impossibile aprire il file: " + path, u"Attenzione");
        return u"0";
    }

    std::int64_t total = 0;
    // Of this walk alone: a walk inside a message box of this one has its own.
    detail::SideParts<DurationPart> parts;
    detail::forEachEntryBeside(
        *file, mode, parts,
        [](const SlotFields& entry, DurationPart& part) {
            const auto units = detail::durationUnits(entry.durata);
            if (!units || !detail::addDurationUnits(part.sum, *units)) return false;
            part.least = std::min(part.least, part.sum);
            part.most = std::max(part.most, part.sum);
            return true;
        },
        [&total](const SlotFields& entry) {
            const auto units = detail::durationUnits(entry.durata);
            if (!units || !detail::addDurationUnits(total, *units)) codiceerrore = errors::overflow;
            return true;
        },
        [&total](const DurationPart& part) -> std::optional<bool> {
            // Added one by one, every running total stays within 64 bits.
            constexpr auto max = std::numeric_limits<std::int64_t>::max();
            constexpr auto min = std::numeric_limits<std::int64_t>::min();
            if ((part.least < 0 && total < min - part.least) || (part.most > 0 && total > max - part.most))
                return std::nullopt;
            total += part.sum;
            return true;
        });

    const std::u16string text = formatDuration(total, platform::services().numberFormat().decimal);
    if (!closeLog(*file)) codiceerrore = errors::badFileNumber;
    return text;
}

}  // namespace callog
