#include "platform/oledate.h"

#include <chrono>
#include <cmath>

namespace callog::platform {
namespace {

constexpr std::chrono::sys_days epoch = std::chrono::sys_days{std::chrono::year{1899} / 12 / 30};

}  // namespace

std::optional<CivilDate> oleToCivil(double ole) {
    // The day is the whole part, truncated toward zero; NaN fails both tests.
    if (!(ole > firstOleDay - 1 && ole < lastOleDay + 1)) return std::nullopt;
    const long day = static_cast<long>(ole);
    const std::chrono::year_month_day ymd{epoch + std::chrono::days{day}};
    return CivilDate{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day())};
}

TimeOfDay oleTimeOfDay(double ole) {
    if (!std::isfinite(ole)) return {};
    const double fraction = std::fabs(ole - std::trunc(ole));
    long seconds = std::lround(fraction * 86400.0);
    if (seconds >= 86400) seconds = 86399;
    return {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)};
}

double civilToOle(CivilDate date) {
    const std::chrono::sys_days d{std::chrono::year{date.year} / std::chrono::month{date.month} /
                                  std::chrono::day{date.day}};
    return static_cast<double>((d - epoch).count());
}

}  // namespace callog::platform
