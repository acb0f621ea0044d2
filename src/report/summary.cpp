#include "report/summary.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <span>
#include <string>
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

// The Windows-1252 bytes of a text cell, into `out`; a character the code
// page lacks becomes '?'.
void bytesOf(const cella& cell, std::string& out) {
    static const auto byteOf = [] {
        std::array<char, 0x10000> table;
        table.fill('?');
        for (std::size_t b = 256; b-- > 0;) table[platform::cp1252ToUnicode[b]] = static_cast<char>(b);
        return table;
    }();
    out.clear();
    const auto* text = std::get_if<std::u16string>(&cell);
    if (!text) return;
    out.reserve(text->size());
    for (const char16_t c : *text) out += byteOf[c];
}

std::string_view asChars(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A text of the log as shownEntries() gives it: without the run of spaces
// (or, with `nul`, of NULs) that pads it, otherwise whole.
std::string_view withoutPadding(std::span<const std::byte> text, bool nul) {
    const std::byte pad = text.empty() ? std::byte{' '} : text.back();
    std::size_t n = text.size();
    if (pad == std::byte{' '} || (nul && pad == std::byte{0}))
        while (n > 0 && text[n - 1] == pad) --n;
    return asChars(text.first(n));
}

// Adds one entry to a row: its duration unless it does not fit (as in the
// duration total), its cost when it was read, otherwise one more unread cost.
void addTo(SummaryRow& row, std::optional<std::int64_t> units, bool costRead, double cost, int decimals) {
    ++row.count;
    if (units) detail::addDurationUnits(row.durationUnits, *units);
    if (costRead) {
        row.cost += cost;
        row.costDecimals = row.costDecimals < 0 || decimals < 0 ? -1 : std::max(row.costDecimals, decimals);
    } else {
        ++row.unreadCosts;
    }
}

}  // namespace

namespace {

// The bytes of a text of a row, without the run of spaces (or, with `nul`, of
// NULs) that pads it, otherwise whole.
std::string_view withoutPadding(const Tabella::TextBytes& text, bool nul) {
    if (text.pad == std::byte{' '} || (nul && text.pad == std::byte{0})) return asChars(text.kept);
    return asChars(std::span(text.kept.data(), text.length));
}

// Calls, for rows 0..numrighe-1 of `tabella` in order, visitFields(fields)
// with a row's fields as its entry holds them, or visitTexts(data, durata,
// costo, utente) for a row with a cell stored over its entry, the texts as
// shownEntries() gives them: views of a text re-encoded for the call, valid
// during it.
template <typename VisitFields, typename VisitTexts>
void forEachShownEntry(VisitFields&& visitFields, VisitTexts&& visitTexts) {
    if (!tabella.allocated()) return;
    const int rows = std::min<int>(numrighe, tabella.rowCount());
    std::string costo, utente;  // a text the table holds as a decoded cell, re-encoded
    Tabella::RowFields fields;
    for (int r = 0; r < rows; ++r) {
        if (tabella.rowFields(r, fields)) {
            visitFields(static_cast<const Tabella::RowFields&>(fields));
            continue;
        }
        // The texts without the padding the summary drops anyway (spaces after a
        // cost, spaces or NULs after a user), read from the bytes the table keeps.
        Tabella::TextBytes text;
        std::string_view costoBytes, utenteBytes;
        if (tabella.textBytes(3, r, text) && text.pad == std::byte{' '}) {
            costoBytes = asChars(text.kept);
        } else {
            bytesOf(tabella.at(3, r), costo);
            costoBytes = costo;
        }
        if (tabella.textBytes(4, r, text) && (text.pad == std::byte{' '} || text.pad == std::byte{0})) {
            utenteBytes = asChars(text.kept);
        } else {
            bytesOf(tabella.at(4, r), utente);
            utenteBytes = utente;
        }
        visitTexts(dateOf(tabella.at(0, r)), numberOf(tabella.at(2, r)), costoBytes, utenteBytes);
    }
}

}  // namespace

std::vector<SummaryEntry> shownEntries() {
    std::vector<SummaryEntry> entries;
    if (tabella.allocated()) entries.reserve(static_cast<std::size_t>(std::max(numrighe, 0)));
    forEachShownEntry(
        [&entries](const Tabella::RowFields& fields) {
            entries.push_back({fields.data, fields.durata, std::string(withoutPadding(fields.costo, false)),
                               std::string(withoutPadding(fields.utente, true))});
        },
        [&entries](double data, double durata, std::string_view costo, std::string_view utente) {
            entries.push_back({data, durata, std::string(costo), std::string(utente)});
        });
    return entries;
}

std::optional<std::vector<SummaryEntry>> periodEntries(std::u16string_view path, std::int16_t mode) {
    // A report creates no file: a missing log is not opened (which would create it).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(platform::resolvePath(path), ec)) return std::nullopt;
    const auto file = openLog(path);
    if (!file) return std::nullopt;
    // The loader's walk and period rule, the error state left as it was.
    const int saved = codiceerrore;
    // One slot more than the header announces, none when that does not fit 16 bits.
    const long n = numcollegamenti < std::numeric_limits<std::int16_t>::max() ? long{numcollegamenti} + 1 : 0;
    std::vector<SummaryEntry> entries;
    platform::CivilDays days;
    forEachSlot(*file, 2, n + 1, [&](const SlotFields& fields) {
        if (fields.data == 0 || !loaderKeeps(mode, fields.data, days)) return true;
        SummaryEntry& entry = entries.emplace_back();
        entry.data = fields.data;
        entry.durata = fields.durata;
        entry.costo = withoutPadding(fields.costo, false);
        entry.utente = withoutPadding(fields.utente, true);
        return true;
    });
    closeLog(*file);
    codiceerrore = saved;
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

namespace {

// The cost of an entry as the cost total reads it: digits with one separator
// through the shortcut the total takes, anything else decoded and converted.
// `decimals`: the digits after the separator of a plain cost, -1 for another.
std::optional<double> costOf(std::string_view text, platform::NumberFormat format, int& decimals) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    const auto bytes = std::as_bytes(std::span(text.data(), n));
    if (const auto value = detail::plainCost(bytes)) {
        const auto separator = text.substr(0, n).find_first_of(".,");
        decimals = separator == std::string_view::npos ? 0 : static_cast<int>(n - separator - 1);
        return value;
    }
    decimals = -1;
    return detail::convertQuietly(platform::decodeCp1252(std::as_bytes(std::span(text))), format);
}

// The digits after the separator of a plain cost field: spaces, digits, a
// point or a comma and digits, then spaces.
int decimalsOf(std::span<const std::byte, costoLength> field) {
    auto digit = [](std::byte b) { return b >= std::byte{'0'} && b <= std::byte{'9'}; };
    std::size_t at = 0;
    while (at < field.size() && field[at] == std::byte{' '}) ++at;
    while (at < field.size() && digit(field[at])) ++at;
    if (at == field.size() || (field[at] != std::byte{'.'} && field[at] != std::byte{','})) return 0;
    const std::size_t first = ++at;
    while (at < field.size() && digit(field[at])) ++at;
    return static_cast<int>(at - first);
}

// costOf for a whole cost field, plain ones through the cost total's own shortcut.
std::optional<double> costOfField(std::span<const std::byte, costoLength> field, platform::NumberFormat format,
                                  int& decimals) {
    if (const auto value = detail::plainCostField(field)) {
        decimals = decimalsOf(field);
        return value;
    }
    decimals = -1;
    return detail::convertQuietly(platform::decodeCp1252(field), format);
}

// Both summaries in one walk over the entries; `wanted` says which to fill.
struct Builder {
    Builder(int day, bool byMonths, bool byUsers) : billingDay(day), months(byMonths), users(byUsers) {
        undated.kind = SummaryRow::Kind::undated;
    }

    int billingDay;
    bool months, users;

    Summary byMonth, byUser;
    std::map<std::pair<int, unsigned>, SummaryRow> monthRows;
    // The users' rows with the user's bytes, in the order met, found through
    // a hash table of their places in userRows (0: a free place, else the
    // row's index + 1), kept at most half full.
    std::deque<std::pair<std::string, SummaryRow>> userRows;
    std::vector<std::uint32_t> userPlaces = std::vector<std::uint32_t>(64, 0);
    SummaryRow undated;
    platform::CivilDays days;
    // The month of the entry before, which the next one often shares.
    std::pair<int, unsigned> lastMonth{0, 0};
    SummaryRow* lastMonthRow = nullptr;

    SummaryRow& monthRow(double data) {
        platform::CivilDate date;
        if (!days.of(data, date)) return undated;
        const platform::CivilDate start = billingMonthStart(date, billingDay);
        const std::pair key{start.year, start.month};
        if (lastMonthRow && key == lastMonth) return *lastMonthRow;
        auto [at, added] = monthRows.try_emplace(key);
        if (added) {
            at->second.kind = SummaryRow::Kind::month;
            at->second.first = start;
            at->second.last = billingMonthEnd(start);
        }
        lastMonth = key;
        lastMonthRow = &at->second;
        return at->second;
    }

    // A hash of a user's bytes from its length and its first and last eight.
    static std::size_t userHash(std::string_view user) {
        constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
        std::uint64_t h = (user.size() + 1) * k;
        if (user.size() >= 8) {
            std::uint64_t front, back;
            std::memcpy(&front, user.data(), 8);
            std::memcpy(&back, user.data() + user.size() - 8, 8);
            h = ((h ^ front) * k ^ back) * k;
        } else {
            for (const char c : user) h = (h ^ static_cast<unsigned char>(c)) * k;
        }
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    SummaryRow& userRow(std::string_view utente) {
        const std::string_view user = trimmed(utente);
        const std::size_t mask = userPlaces.size() - 1;
        std::size_t at = userHash(user) & mask;
        for (; userPlaces[at] != 0; at = (at + 1) & mask) {
            auto& [key, row] = userRows[userPlaces[at] - 1];
            if (key == user) return row;
        }
        auto& [key, row] = userRows.emplace_back(std::string(user), SummaryRow{});
        row.kind = SummaryRow::Kind::user;
        userPlaces[at] = static_cast<std::uint32_t>(userRows.size());
        if (userRows.size() * 2 > userPlaces.size()) {
            // Twice the places, every user placed again.
            userPlaces.assign(userPlaces.size() * 2, 0);
            const std::size_t wider = userPlaces.size() - 1;
            for (std::size_t i = 0; i < userRows.size(); ++i) {
                std::size_t place = userHash(userRows[i].first) & wider;
                while (userPlaces[place] != 0) place = (place + 1) & wider;
                userPlaces[place] = static_cast<std::uint32_t>(i + 1);
            }
        }
        return row;
    }

    // A user without the spaces and NULs around it. The padding at the end,
    // most of a user's field, is passed over 64 bytes at a time, then eight:
    // bytes that are all spaces or NULs have no bit but 0x20.
    static std::string_view trimmed(std::string_view utente) {
        constexpr std::uint64_t notPadding = 0xDFDFDFDFDFDFDFDFULL;
        auto word = [&utente](std::size_t at) {
            std::uint64_t w;
            std::memcpy(&w, utente.data() + at, sizeof w);
            return w;
        };
        std::size_t end = utente.size();
        while (end >= 64) {
            std::uint64_t any = 0;
            for (std::size_t k = end - 64; k < end; k += 8) any |= word(k);
            if ((any & notPadding) != 0) break;
            end -= 64;
        }
        while (end >= 8 && (word(end - 8) & notPadding) == 0) end -= 8;
        auto pad = [](char c) { return c == ' ' || c == '\0'; };
        while (end > 0 && pad(utente[end - 1])) --end;
        std::size_t first = 0;
        while (first < end && pad(utente[first])) ++first;
        return utente.substr(first, end - first);
    }

    void add(double data, double durata, std::string_view costo, std::string_view utente,
             platform::NumberFormat format) {
        int decimals = 0;
        const auto cost = costOf(costo, format, decimals);
        add(data, durata, cost, decimals, utente);
    }

    void add(const Tabella::RowFields& fields, platform::NumberFormat format) {
        int decimals = 0;
        // A cost field of the log's length through the cost total's shortcut for fields.
        const std::optional<double> cost =
            fields.costo.length == costoLength
                ? costOfField(std::span<const std::byte, costoLength>(fields.costo.kept.data(), costoLength), format,
                              decimals)
                : costOf(withoutPadding(fields.costo, false), format, decimals);
        add(fields.data, fields.durata, cost, decimals, withoutPadding(fields.utente, true));
    }

    void add(double data, double durata, std::optional<double> cost, int decimals, std::string_view utente) {
        const auto units = detail::durationUnits(durata);
        SummaryRow* month = months ? &monthRow(data) : nullptr;
        SummaryRow* user = users ? &userRow(utente) : nullptr;
        SummaryRow& total = months ? byMonth.total : byUser.total;
        // A cost that would take its rows or the total beyond a double's range is not read.
        auto fits = [&cost](const SummaryRow* row) { return !row || std::isfinite(row->cost + *cost); };
        const bool read = cost && fits(month) && fits(user) && fits(&total);
        const double value = read ? *cost : 0;
        if (month) addTo(*month, units, read, value, decimals);
        if (user) addTo(*user, units, read, value, decimals);
        addTo(total, units, read, value, decimals);
    }

    void finish() {
        if (months && users) byUser.total = byMonth.total;
        for (auto& [key, row] : monthRows) byMonth.rows.push_back(std::move(row));
        if (undated.count > 0) byMonth.rows.push_back(std::move(undated));
        // Users decoded once each, in the order of their texts.
        for (auto& [bytes, row] : userRows) {
            row.user = platform::decodeCp1252(std::as_bytes(std::span(bytes)));
            byUser.rows.push_back(std::move(row));
        }
        std::sort(byUser.rows.begin(), byUser.rows.end(),
                  [](const SummaryRow& a, const SummaryRow& b) { return a.user < b.user; });
    }
};

}  // namespace

Summary summarise(std::span<const SummaryEntry> entries, Grouping grouping, int billingDay,
                  platform::NumberFormat format) {
    Builder b(billingDay, grouping == Grouping::month, grouping == Grouping::user);
    for (const SummaryEntry& entry : entries) b.add(entry.data, entry.durata, entry.costo, entry.utente, format);
    b.finish();
    return grouping == Grouping::month ? std::move(b.byMonth) : std::move(b.byUser);
}

Summaries summariseBoth(std::span<const SummaryEntry> entries, int billingDay, platform::NumberFormat format) {
    Builder b(billingDay, true, true);
    for (const SummaryEntry& entry : entries) b.add(entry.data, entry.durata, entry.costo, entry.utente, format);
    b.finish();
    return {std::move(b.byMonth), std::move(b.byUser)};
}

Summaries summariseShown(int billingDay, platform::NumberFormat format) {
    Builder b(billingDay, true, true);
    forEachShownEntry([&](const Tabella::RowFields& fields) { b.add(fields, format); },
                      [&](double data, double durata, std::string_view costo, std::string_view utente) {
                          b.add(data, durata, costo, utente, format);
                      });
    b.finish();
    return {std::move(b.byMonth), std::move(b.byUser)};
}

}  // namespace callog::report
