#include "report/summary.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <span>
#include <system_error>
#include <utility>

#include "logfile/logfile.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/oledate.h"
#include "state/shared.h"
#include "table/periodo.h"
#include "totals/conversion.h"
#include "totals/duration.h"

namespace callog::report {
namespace {

double dateOf(const cella& cell) {
    if (const auto* date = std::get_if<Date>(&cell)) return date->value;
    if (const auto* number = std::get_if<double>(&cell)) return *number;
    return std::numeric_limits<double>::quiet_NaN();  // no calendar date
}

double numberOf(const cella& cell) {
    if (const auto* number = std::get_if<double>(&cell)) return *number;
    return std::numeric_limits<double>::quiet_NaN();
}

std::u16string textOf(const cella& cell) {
    if (const auto* text = std::get_if<std::u16string>(&cell)) return *text;
    return {};
}

// As the loader judges an entry of period `mode`: a date without a calendar
// date is let in.
bool loaderAccepts(std::int16_t mode, double data, platform::CivilDays& days) {
    if (mode != 3) return true;
    platform::CivilDate entry;
    if (!days.of(data, entry)) return true;
    return inCurrentYearWindow(entry) || inEarlierYearWindow(entry);
}

// Adds one entry to a row; a duration that does not fit adds nothing, as in
// the duration total.
void addTo(SummaryRow& row, std::optional<std::int64_t> units, std::optional<double> cost) {
    ++row.count;
    if (units) detail::addDurationUnits(row.durationUnits, *units);
    if (cost) {
        row.cost += *cost;
    } else {
        ++row.unreadCosts;
    }
}

}  // namespace

std::vector<SummaryEntry> shownEntries() {
    std::vector<SummaryEntry> entries;
    if (!tabella.allocated()) return entries;
    const int rows = std::min<int>(numrighe, tabella.rowCount());
    entries.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
        entries.push_back(
            {dateOf(tabella.at(0, r)), numberOf(tabella.at(2, r)), textOf(tabella.at(3, r)), textOf(tabella.at(4, r))});
    }
    return entries;
}

std::optional<std::vector<SummaryEntry>> periodEntries(std::u16string_view path, std::int16_t mode) {
    // A report creates no file: a missing log is not opened (which would create it).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(platform::resolvePath(path), ec)) return std::nullopt;
    const auto file = openLog(path);
    if (!file) return std::nullopt;
    // One slot more than the header announces, none when that does not fit 16 bits.
    const long n = numcollegamenti < std::numeric_limits<std::int16_t>::max() ? long{numcollegamenti} + 1 : 0;
    std::vector<SummaryEntry> entries;
    SlotWalk walk(*file, 2);
    platform::CivilDays days;
    const std::byte* slot = nullptr;
    SlotFields fields;
    for (long k = 1; k <= n; ++k) {
        if (walk.next(slot) == SlotRead::failed ||
            !decodeSlotFields(std::span<const std::byte, slotSize>(slot, slotSize), fields))
            continue;
        if (fields.data == 0 || !loaderAccepts(mode, fields.data, days)) continue;
        SummaryEntry& entry = entries.emplace_back();
        entry.data = fields.data;
        entry.durata = fields.durata;
        platform::decodeCp1252Into(fields.costo, entry.costo);
        platform::decodeCp1252Into(fields.utente, entry.utente);
    }
    closeLog(*file);
    return entries;
}

std::optional<double> SummaryRow::averageCost() const {
    const std::int64_t read = count - unreadCosts;
    if (read <= 0) return std::nullopt;
    return cost / static_cast<double>(read);
}

platform::CivilDate billingMonthStart(platform::CivilDate date, int billingDay) {
    const auto day = static_cast<unsigned>(std::clamp(billingDay, firstBillingDay, lastBillingDay));
    platform::CivilDate start{date.year, date.month, day};
    if (date.day < day) {
        if (start.month == 1) {
            start.month = 12;
            --start.year;
        } else {
            --start.month;
        }
    }
    return start;
}

platform::CivilDate billingMonthEnd(platform::CivilDate start) {
    using namespace std::chrono;
    const year_month_day first{year{start.year}, month{start.month}, day{start.day}};
    const year_month_day last{sys_days{first + months{1}} - days{1}};
    return {static_cast<int>(last.year()), static_cast<unsigned>(last.month()), static_cast<unsigned>(last.day())};
}

std::u16string trimmedUser(std::u16string_view utente) {
    constexpr std::u16string_view padding{u" \0", 2};
    const auto first = utente.find_first_not_of(padding);
    if (first == std::u16string_view::npos) return {};
    return std::u16string(utente.substr(first, utente.find_last_not_of(padding) - first + 1));
}

Summary summarise(std::span<const SummaryEntry> entries, Grouping grouping, int billingDay,
                  platform::NumberFormat format) {
    Summary summary;
    std::map<std::pair<int, unsigned>, SummaryRow> months;
    std::map<std::u16string, SummaryRow> users;
    SummaryRow undated;
    undated.kind = SummaryRow::Kind::undated;
    platform::CivilDays days;

    for (const SummaryEntry& entry : entries) {
        const auto units = detail::durationUnits(entry.durata);
        const auto cost = detail::convertQuietly(entry.costo, format);
        SummaryRow* row = nullptr;
        if (grouping == Grouping::user) {
            std::u16string user = trimmedUser(entry.utente);
            auto [at, added] = users.try_emplace(user);
            if (added) {
                at->second.kind = SummaryRow::Kind::user;
                at->second.user = std::move(user);
            }
            row = &at->second;
        } else {
            platform::CivilDate date;
            if (days.of(entry.data, date)) {
                const platform::CivilDate start = billingMonthStart(date, billingDay);
                auto [at, added] = months.try_emplace(std::pair{start.year, start.month});
                if (added) {
                    at->second.kind = SummaryRow::Kind::month;
                    at->second.first = start;
                    at->second.last = billingMonthEnd(start);
                }
                row = &at->second;
            } else {
                row = &undated;
            }
        }
        // A cost that would take its row or the total beyond a double's range is not read.
        const bool fits = cost && std::isfinite(row->cost + *cost) && std::isfinite(summary.total.cost + *cost);
        const std::optional<double> counted = fits ? cost : std::nullopt;
        addTo(*row, units, counted);
        addTo(summary.total, units, counted);
    }

    for (auto& [key, row] : months) summary.rows.push_back(std::move(row));
    if (undated.count > 0) summary.rows.push_back(std::move(undated));
    for (auto& [key, row] : users) summary.rows.push_back(std::move(row));
    return summary;
}

}  // namespace callog::report
