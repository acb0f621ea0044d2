// The rows shown through a filter and a sort: the rule of the days and users, the orders, the totals of the rows kept.

#include "report/shownrows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>
#include <variant>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "logfile/format.h"
#include "logfile/textfields.h"
#include "platform/beside.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/oledate.h"
#include "state/shared.h"
#include "totals/conversion.h"
#include "totals/duration.h"

namespace callog::report {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\0'; }

// A user without the spaces and NULs around it.
std::string_view trimmedUser(std::string_view user) {
    std::size_t first = 0, end = user.size();
    while (end > first && isBlank(user[end - 1])) --end;
    while (first < end && isBlank(user[first])) ++first;
    return user.substr(first, end - first);
}

std::string_view asChars(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The Windows-1252 bytes of `text`; false where the code page lacks a character.
bool encodeCp1252(std::u16string_view text, std::string& out) {
    static const auto byteOf = [] {
        std::array<std::int16_t, 0x10000> table;
        table.fill(-1);
        for (std::size_t b = 256; b-- > 0;) table[platform::cp1252ToUnicode[b]] = static_cast<std::int16_t>(b);
        return table;
    }();
    out.clear();
    for (const char16_t c : text) {
        if (byteOf[c] < 0) return false;
        out += static_cast<char>(byteOf[c]);
    }
    return true;
}

// A user's text as its entry holds it, without its padding.
std::string_view userOf(const Tabella::TextBytes& text) { return trimmedUser(asChars(text.text)); }
std::string_view userOf(std::span<const std::byte> field) { return trimmedUser(asChars(utenteText(field))); }

// The user of `row` without its padding, its bytes in `scratch` when the row
// holds its text as a cell.
std::string_view userOf(const Tabella& table, int row, std::string& scratch) {
    Tabella::TextBytes text;
    if (table.textBytes(columns::utente, row, text)) return userOf(text);
    const cella cell = table.at(columns::utente, row);
    const auto* user = std::get_if<std::u16string>(&cell);
    if (!user || !encodeCp1252(*user, scratch)) scratch.assign(1, '?');
    return trimmedUser(scratch);
}

// The date value of a cell, NaN where it holds no date.
double dateValue(const cella& cell) {
    if (const auto* date = std::get_if<Date>(&cell)) return date->value;
    return std::numeric_limits<double>::quiet_NaN();
}

// The number an `ora` value stands for: a date's value or a number; NaN for texts and empty values.
double oraValue(const Value& value) {
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Date>) {
                return v.value;
            } else if constexpr (std::is_same_v<T, Currency>) {
                return static_cast<double>(v.tenThousandths) / 10000.0;
            } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
                return static_cast<double>(v);
            } else {
                return std::numeric_limits<double>::quiet_NaN();
            }
        },
        value);
}

// The cost of `row`, as the cost total reads it, without a message; nothing
// where it cannot be read.
std::optional<double> costOf(const Tabella& table, int row, detail::QuietCostReader& costs) {
    Tabella::TextBytes text;
    if (table.textBytes(columns::costo, row, text)) return costs.value(text.field);
    const cella cell = table.at(columns::costo, row);
    const auto* cost = std::get_if<std::u16string>(&cell);
    return costs.value(cost ? std::u16string_view(*cost) : std::u16string_view());
}

// A key whose unsigned order is the order of the doubles; NaN has none.
constexpr std::uint64_t noKey = std::numeric_limits<std::uint64_t>::max();
std::uint64_t keyOf(double value) {
    if (std::isnan(value)) return noKey;
    if (value == 0) value = 0;  // -0 and +0 alike
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The key of a date; none where it has no calendar date.
std::uint64_t dateKey(double ole) {
    return ole > platform::firstOleDay - 1 && ole < platform::lastOleDay + 1 ? keyOf(ole) : noKey;
}

// Sorts `rows` by `keys` (one a row, in the same order), stably, a byte at a
// time from the lowest; the counts of every byte are made in one walk, and
// bytes that all keys share take no pass.
void radixSort(std::vector<int>& rows, std::vector<std::uint64_t>& keys) {
    const std::size_t n = rows.size();
    // Kept from sort to sort (one at a time), as the table keeps its storage.
    static std::vector<int> rowsOut;
    static std::vector<std::uint64_t> keysOut;
    rowsOut.resize(n);
    keysOut.resize(n);
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const std::uint64_t k : keys)
        for (std::size_t b = 0; b < 8; ++b) ++counts[b][(k >> (8 * b)) & 0xFF];
    for (std::size_t b = 0; b < 8; ++b) {
        std::array<std::size_t, 256>& at = counts[b];
        if (std::find(at.begin(), at.end(), n) != at.end()) continue;
        std::size_t first = 0;
        for (std::size_t& c : at) first += std::exchange(c, first);
        const unsigned shift = static_cast<unsigned>(8 * b);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t to = at[(keys[i] >> shift) & 0xFF]++;
            rowsOut[to] = rows[i];
            keysOut[to] = keys[i];
        }
        rows.swap(rowsOut);
        keys.swap(keysOut);
    }
}

}  // namespace

std::optional<platform::CivilDate> isoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&text](std::size_t at, std::size_t length, int& out) {
        const char* first = text.data() + at;
        const char* last = first + length;
        if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return false;
        return std::from_chars(first, last, out).ptr == last;
    };
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok() || year < 100) return std::nullopt;
    return platform::CivilDate{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

FilterRule::FilterRule(const RowFilter& filter) {
    if (filter.from) from_ = static_cast<std::int64_t>(platform::civilToOle(*filter.from));
    if (filter.to) to_ = static_cast<std::int64_t>(platform::civilToOle(*filter.to));
    anyUser_ = filter.users.empty();
    for (const std::u16string& user : filter.users) {
        if (encodeCp1252(user, scratch_)) users_.emplace_back(trimmedUser(scratch_));
    }
}

bool FilterRule::keeps(const Tabella& table, int row, const Tabella::EntryFields* fields) {
    if (from_ || to_) {
        const double data = fields ? fields->data : dateValue(table.at(columns::data, row));
        // The day of a date that has a calendar date, as toCivil takes it.
        if (!(data > platform::firstOleDay - 1 && data < platform::lastOleDay + 1)) return false;
        const auto day = static_cast<std::int64_t>(data);
        if ((from_ && day < *from_) || (to_ && day > *to_)) return false;
    }
    if (anyUser_) return true;
    if (fields && !fields->utente.empty() && !isBlank(static_cast<char>(fields->utente[0]))) {
        // A field without padding in front holds a user where it starts with
        // the user and has only padding after it: a field of another user is
        // told at its first bytes, without a look at its padding.
        const std::span<const std::byte> field = fields->utente;
        return std::any_of(users_.begin(), users_.end(), [field](const std::string& user) {
            return user.size() <= field.size() && std::memcmp(field.data(), user.data(), user.size()) == 0 &&
                   detail::unpaddedLength(field.data() + user.size(), field.size() - user.size()) == 0;
        });
    }
    const std::string_view user = fields ? userOf(fields->utente) : userOf(table, row, scratch_);
    return std::find(users_.begin(), users_.end(), user) != users_.end();
}

namespace {

// Whether the user fields at `a` and `b` hold the same bytes.
bool sameUserField(const std::byte* a, const std::byte* b) {
    static_assert(utenteLength % 16 == 0);
#if defined(__SSE2__)
    __m128i differ = _mm_setzero_si128();
    for (std::size_t at = 0; at < utenteLength; at += 16)
        differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(a, b, utenteLength) == 0;
#endif
}

// The users of rows, each numbered in the order first met. A user's field of
// the log's length that is met again byte for byte is known by its bytes
// alone: up to 64 fields are kept, found by their first sixteen bytes. Any
// other is trimmed and found by its text.
class UsersMet {
public:
    UsersMet() { slots_.fill(-1); }

    std::uint64_t ofRow(const Tabella& table, int row) {
        if (table.wholeEntryFields(row, entry_) && entry_.utente.size() == utenteLength)
            return ofField(entry_.utente.data());
        return ofText(userOf(table, row, scratch_));
    }

    // The users, by their numbers.
    const std::vector<std::string>& users() const { return met_; }

private:
    std::uint64_t ofField(const std::byte* field) {
        std::uint64_t front[2];
        std::memcpy(front, field, sizeof front);
        auto slot = static_cast<std::size_t>(((front[0] * 0x9E3779B97F4A7C15u) ^ (front[1] * 0xC2B2AE3D27D4EB4Fu)) >>
                                             (64 - slotBits));
        for (; slots_[slot] >= 0; slot = (slot + 1) % slots_.size()) {
            const Field& known = fields_[static_cast<std::size_t>(slots_[slot])];
            if (sameUserField(known.bytes.data(), field)) return known.user;
        }
        const std::uint64_t user = ofText(userOf(std::span<const std::byte>(field, utenteLength)));
        // At most half the slots taken, so that a look ends at a free one.
        if (fields_.size() < slots_.size() / 2) {
            slots_[slot] = static_cast<std::int8_t>(fields_.size());
            fields_.push_back({{}, user});
            std::memcpy(fields_.back().bytes.data(), field, utenteLength);
        }
        return user;
    }

    // By its text: found among a few by a look at each, among many through a map.
    std::uint64_t ofText(std::string_view user) {
        constexpr std::size_t fewUsers = 16;
        if (met_.size() <= fewUsers) {
            for (std::size_t u = 0; u < met_.size(); ++u)
                if (met_[u] == user) return u;
        } else if (const auto at = index_.find(user); at != index_.end()) {
            return at->second;
        }
        const std::uint64_t k = met_.size();
        met_.emplace_back(user);
        index_.emplace(met_.back(), k);
        return k;
    }

    struct Field {
        std::array<std::byte, utenteLength> bytes;
        std::uint64_t user;
    };
    static constexpr unsigned slotBits = 7;
    std::array<std::int8_t, std::size_t{1} << slotBits> slots_;  // indices in fields_; -1: free
    std::vector<Field> fields_;
    std::vector<std::string> met_;
    std::map<std::string, std::uint64_t, std::less<>> index_;
    Tabella::EntryFields entry_;
    std::string scratch_;
};

// The keys of rows sorted by Utente: each row keyed first by its user's
// number among the users met, then by the rank of that user in `users`, each
// user ranked once.
void userKeys(const Tabella& table, const std::vector<int>& rows, const UserOrder& users,
              std::vector<std::uint64_t>& keys) {
    UsersMet usersMet;
    for (std::size_t i = 0; i < rows.size(); ++i) keys[i] = usersMet.ofRow(table, rows[i]);
    const std::vector<std::string>& met = usersMet.users();
    std::vector<std::pair<std::u16string, std::uint64_t>> names;
    for (std::size_t u = 0; u < met.size(); ++u)
        names.emplace_back(platform::decodeCp1252(std::as_bytes(std::span(met[u]))), u);
    std::stable_sort(names.begin(), names.end(), [&users](const auto& a, const auto& b) {
        return users ? users(a.first, b.first) : a.first < b.first;
    });
    std::vector<std::uint64_t> rank(met.size());
    std::uint64_t next = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Users the comparison takes for equal share their rank.
        if (k > 0 && (users ? users(names[k - 1].first, names[k].first) : names[k - 1].first != names[k].first)) ++next;
        rank[names[k].second] = next;
    }
    for (std::uint64_t& k : keys) k = rank[k];
}

// The keys of rows sorted by Costo, their parts shared with the thread
// beside, which reads the plain costs of the entries as they lie and leaves
// a part with any other cost to this thread.
void costKeys(const Tabella& table, const std::vector<int>& rows, platform::NumberFormat format,
              std::vector<std::uint64_t>& keys) {
    constexpr std::size_t partRows = 2048;
    detail::QuietCostReader costs(format);
    auto part = [&rows](long p) {
        const std::size_t from = static_cast<std::size_t>(p) * partRows;
        return std::pair{from, std::min(rows.size(), from + partRows)};
    };
    platform::shareParts(
        static_cast<long>((rows.size() + partRows - 1) / partRows),
        [&](long p) {
            Tabella::EntryFields entry;
            for (auto [i, end] = part(p); i < end; ++i) {
                const int r = rows[i];
                const auto cost = table.wholeEntryFields(r, entry) ? costs.value(entry.costo) : costOf(table, r, costs);
                keys[i] = cost ? keyOf(*cost) : noKey;
            }
        },
        [&](long p) {
            Tabella::EntryFields entry;
            for (auto [i, end] = part(p); i < end; ++i) {
                double cost = 0;
                if (!table.wholeEntryFields(rows[i], entry) || entry.costo.size() != costoLength ||
                    !detail::plainCostValue(entry.costo.first<costoLength>(), cost))
                    return false;
                keys[i] = keyOf(cost);
            }
            return true;
        });
}

}  // namespace

void sortRows(const Tabella& table, std::vector<int>& rows, const RowOrder& order, const UserOrder& users,
              platform::NumberFormat format) {
    if (!order.column || rows.size() < 2) return;
    static std::vector<std::uint64_t> keys;
    keys.resize(rows.size());
    Tabella::RowNumbers fields;
    switch (*order.column) {
        case SortColumn::data:
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const int r = rows[i];
                keys[i] = dateKey(table.rowNumbers(r, fields) ? fields.data : dateValue(table.at(columns::data, r)));
            }
            break;
        case SortColumn::ora:
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const int r = rows[i];
                keys[i] = keyOf(table.rowNumbers(r, fields) && fields.oraDate ? *fields.oraDate
                                                                              : oraValue(table.at(columns::ora, r)));
            }
            break;
        case SortColumn::durata:
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const int r = rows[i];
                double seconds = std::numeric_limits<double>::quiet_NaN();
                if (table.rowNumbers(r, fields)) {
                    seconds = fields.durata;
                } else if (const cella cell = table.at(columns::durata, r);
                           const auto* d = std::get_if<double>(&cell)) {
                    seconds = *d;
                }
                keys[i] = keyOf(seconds);
            }
            break;
        case SortColumn::costo: costKeys(table, rows, format, keys); break;
        case SortColumn::utente: userKeys(table, rows, users, keys); break;
    }
    if (order.descending)
        for (std::uint64_t& k : keys)
            if (k != noKey) k = noKey - 1 - k;
    radixSort(rows, keys);
}

namespace {

// Adds `row` to `totals`; `fields` are the row's when Tabella::wholeEntryFields gave them.
void addRow(RowTotals& totals, const Tabella& table, int row, const Tabella::EntryFields* fields,
            detail::QuietCostReader& costs) {
    ++totals.count;
    double seconds = std::numeric_limits<double>::quiet_NaN();
    std::optional<double> cost;
    if (fields) {
        seconds = fields->durata;
        cost = costs.value(fields->costo);
    } else {
        if (const cella cell = table.at(columns::durata, row); const auto* d = std::get_if<double>(&cell)) seconds = *d;
        cost = costOf(table, row, costs);
    }
    if (const auto units = detail::durationUnits(seconds)) detail::addDurationUnits(totals.durationUnits, *units);
    // A cost that would take the sum beyond a double's range is not read, as in the summary.
    if (cost && std::isfinite(totals.cost + *cost)) totals.cost += *cost;
}

}  // namespace

RowTotals totalsOf(const Tabella& table, std::span<const int> rows, platform::NumberFormat format) {
    RowTotals totals;
    Tabella::EntryFields fields;
    detail::QuietCostReader costs(format);
    for (const int r : rows) addRow(totals, table, r, table.wholeEntryFields(r, fields) ? &fields : nullptr, costs);
    return totals;
}

void keepRows(const Tabella& table, int rows, const RowFilter& filter, platform::NumberFormat format,
              std::vector<int>& kept, RowTotals& totals) {
    kept.clear();
    totals = {};
    rows = std::clamp(rows, 0, table.rowCount());
    if (!filter.active()) {
        kept.resize(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) kept[static_cast<std::size_t>(r)] = r;
        return;
    }
    FilterRule rule(filter);
    // Each row's fields read once, for the rule and the totals; a text's
    // padding is looked at only where it is needed.
    Tabella::EntryFields fields;
    detail::QuietCostReader costs(format);
    for (int r = 0; r < rows; ++r) {
        const Tabella::EntryFields* entry = table.wholeEntryFields(r, fields) ? &fields : nullptr;
        if (rule.keeps(table, r, entry)) {
            kept.push_back(r);
            addRow(totals, table, r, entry, costs);
        }
    }
}

std::u16string statusLine(const RowTotals& totals, platform::NumberFormat format) {
    return u"collegamenti: " + platform::formatInteger(totals.count) + u". Durata totale: " +
           detail::durationText(totals.durationUnits, format.decimal) + u". Costo totale: " +
           platform::formatGeneral(totals.cost, format);
}

void ShownRows::setFilter(RowFilter filter) {
    filter_ = std::move(filter);
    ++changes_;
}

void ShownRows::setOrder(RowOrder order, UserOrder users) {
    order_ = order;
    users_ = std::move(users);
    ++changes_;
}

void ShownRows::clear() {
    filter_ = {};
    order_ = {};
    users_ = {};
    ++changes_;
}

void ShownRows::update() {
    // What the lists depend on: the load (the table's allocate and numrighe) and the settings.
    const int rows = tabella.allocated() ? std::clamp<int>(numrighe, 0, tabella.rowCount()) : 0;
    if (tabella.allocation() == madeFor_ && rows == madeRows_ && changes_ == madeAt_) return;
    madeFor_ = tabella.allocation();
    madeRows_ = rows;
    madeAt_ = changes_;
    // The lists keep their storage from one update to the next, whose pages
    // would otherwise be faulted in anew.
    kept_.clear();
    ordered_.clear();
    totals_ = {};
    if (plain()) return;
    const platform::NumberFormat format = platform::services().numberFormat();
    keepRows(tabella, rows, filter_, format, kept_, totals_);
    ordered_ = kept_;
    sortRows(tabella, ordered_, order_, users_, format);
}

int ShownRows::count() {
    if (plain()) return tabella.allocated() ? std::clamp<int>(numrighe, 0, tabella.rowCount()) : 0;
    update();
    return static_cast<int>(ordered_.size());
}

int ShownRows::row(int position) {
    if (plain()) return position;
    update();
    return ordered_[static_cast<std::size_t>(position)];
}

std::span<const int> ShownRows::rows() {
    update();
    if (plain()) {
        // The table's own rows, as a list.
        const int n = count();
        if (ordered_.size() != static_cast<std::size_t>(n)) {
            ordered_.resize(static_cast<std::size_t>(n));
            for (int r = 0; r < n; ++r) ordered_[static_cast<std::size_t>(r)] = r;
        }
        return ordered_;
    }
    return ordered_;
}

std::span<const int> ShownRows::keptInLogOrder() {
    if (plain()) return rows();
    update();
    return kept_;
}

RowTotals ShownRows::keptTotals() {
    update();
    if (!filter_.active()) return totalsOf(tabella, keptInLogOrder(), platform::services().numberFormat());
    return totals_;
}

ShownRows& shownView() {
    static ShownRows view;
    return view;
}

}  // namespace callog::report
