// Summing the entries by billing month and by user, from the table or from a walk over the log.

#include "report/summary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "logfile/logfile.h"
#include "logfile/textfields.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/oledate.h"
#include "platform/threads.h"
#include "report/shownrows.h"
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

// The rows the viewer shows, in the log's order: the table row of each of
// positions 0..count-1, nullptr when it is the position itself (no filter).
struct Shown {
    const int* list = nullptr;
    int count = 0;
    int row(int position) const { return list ? list[position] : position; }
};
Shown shownRows() {
    ShownRows& view = shownView();
    if (view.plain()) return {nullptr, view.count()};
    const std::span<const int> kept = view.keptInLogOrder();
    return {kept.data(), static_cast<int>(kept.size())};
}

// Calls visitFields(fields) with row `r`'s fields as its entry holds them, or
// visitTexts(data, durata, costo, utente) for a row with a cell stored over
// its entry, the texts as shownEntries() gives them: views of the table's
// bytes or of a text re-encoded into `costo` or `utente` for the call.
template <typename VisitFields, typename VisitTexts>
void readRow(int r, VisitFields&& visitFields, VisitTexts&& visitTexts, std::string& costo, std::string& utente) {
    Tabella::RowFields fields;
    if (tabella.rowFields(r, fields)) {
        visitFields(static_cast<const Tabella::RowFields&>(fields));
        return;
    }
    // The cost's whole field and the user without its padding, from the
    // bytes the table keeps.
    Tabella::TextBytes text;
    std::string_view costoBytes, utenteBytes;
    if (tabella.textBytes(columns::costo, r, text)) {
        costoBytes = asChars(text.field);
    } else {
        bytesOf(tabella.at(columns::costo, r), costo);
        costoBytes = costo;
    }
    if (tabella.textBytes(columns::utente, r, text)) {
        utenteBytes = asChars(text.text);
    } else {
        bytesOf(tabella.at(columns::utente, r), utente);
        utenteBytes = utenteText(std::string_view(utente));
    }
    visitTexts(dateOf(tabella.at(columns::data, r)), numberOf(tabella.at(columns::durata, r)), costoBytes, utenteBytes);
}

}  // namespace

std::vector<SummaryEntry> shownEntries() {
    std::vector<SummaryEntry> entries;
    const Shown shown = shownRows();
    entries.reserve(static_cast<std::size_t>(shown.count));
    std::string costo, utente;
    for (int i = 0; i < shown.count; ++i) {
        readRow(
            shown.row(i),
            [&entries](const Tabella::RowFields& fields) {
                entries.push_back({fields.data, fields.durata, std::string(asChars(fields.costo.field)),
                                   std::string(asChars(fields.utente.text))});
            },
            [&entries](double data, double durata, std::string_view costoBytes, std::string_view utenteBytes) {
                entries.push_back({data, durata, std::string(costoBytes), std::string(utenteBytes)});
            },
            costo, utente);
    }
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
        entry.costo = asChars(fields.costo);
        entry.utente = asChars(utenteText(fields.utente));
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

DaySpan daysInPeriod(const SummaryRow& month, std::int16_t mode) {
    const DaySpan whole{month.first, month.last};
    if (mode != 3 || month.first.day == 1) return whole;
    auto inPeriod = [](platform::CivilDate day) {
        day.day = 1;
        return inCurrentYearWindow(day) || inEarlierYearWindow(day);
    };
    const bool startIn = inPeriod(month.first), endIn = inPeriod(month.last);
    if (startIn == endIn) return whole;
    // To the end of the calendar month it starts in, or from the start of the one it ends in.
    if (startIn) return {month.first, billingMonthEnd({month.first.year, month.first.month, 1})};
    return {{month.last.year, month.last.month, 1}, month.last};
}

namespace {

// Users by their bytes without padding: the index of each, in the order they
// are first met, found through a hash table of their places (0: a free place,
// else the index + 1), kept at most half full.
class UserIndex {
public:
    // A hash of a user's bytes from its length and its first and last eight.
    static std::size_t hash(std::string_view user) {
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

    // The index of `user`, whose hash is `h`; a new user gets the next one.
    std::uint32_t find(std::string_view user, std::size_t h) {
        const std::size_t mask = places_.size() - 1;
        std::size_t at = h & mask;
        for (; places_[at] != 0; at = (at + 1) & mask)
            if (names_[places_[at] - 1] == user) return places_[at] - 1;
        names_.emplace_back(user);
        places_[at] = static_cast<std::uint32_t>(names_.size());
        if (names_.size() * 2 > places_.size()) {
            // Twice the places, every user placed again.
            places_.assign(places_.size() * 2, 0);
            const std::size_t wider = places_.size() - 1;
            for (std::size_t i = 0; i < names_.size(); ++i) {
                std::size_t place = hash(names_[i]) & wider;
                while (places_[place] != 0) place = (place + 1) & wider;
                places_[place] = static_cast<std::uint32_t>(i + 1);
            }
        }
        return static_cast<std::uint32_t>(names_.size() - 1);
    }

    std::size_t size() const { return names_.size(); }
    const std::string& name(std::size_t i) const { return names_[i]; }

private:
    std::vector<std::string> names_;
    std::vector<std::uint32_t> places_ = std::vector<std::uint32_t>(64, 0);
};

// Both summaries in one walk over the entries; `months` and `users` say which to fill.
struct Builder {
    Builder(int day, bool byMonths, bool byUsers, platform::NumberFormat format)
        : billingDay(day), months(byMonths), users(byUsers), costs(format) {
        undated.kind = SummaryRow::Kind::undated;
    }

    int billingDay;
    bool months, users;
    detail::QuietCostReader costs;

    Summary byMonth, byUser;
    std::map<std::pair<int, unsigned>, SummaryRow> monthRows;
    // The users' rows, by their index in `userIndex`.
    UserIndex userIndex;
    std::deque<SummaryRow> userRows;
    SummaryRow undated;
    platform::CivilDate firstDay, lastDay;
    platform::CivilDays days;
    // The month of the entry before, which the next one often shares.
    std::pair<int, unsigned> lastMonth{0, 0};
    SummaryRow* lastMonthRow = nullptr;

    // The row of the billing month of an entry dated `data`, noting its day.
    SummaryRow& monthRow(double data) {
        platform::CivilDate date;
        if (!days.of(data, date)) return undated;
        noteDay(date);
        return monthRowOf(billingMonthStart(date, billingDay));
    }

    // Widens the span of the entries' days to `date`.
    void noteDay(const platform::CivilDate& date) {
        auto key = [](const platform::CivilDate& d) { return std::tuple(d.year, d.month, d.day); };
        if (firstDay.year == 0 || key(date) < key(firstDay)) firstDay = date;
        if (lastDay.year == 0 || key(date) > key(lastDay)) lastDay = date;
    }

    // The row of the billing month that starts on `start`.
    SummaryRow& monthRowOf(const platform::CivilDate& start) {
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

    SummaryRow& userRow(std::string_view utente) {
        const std::string_view user = trimmed(utente);
        return userRowOf(user, UserIndex::hash(user));
    }

    // The row of `user`, without its padding, whose UserIndex::hash is `hash`.
    SummaryRow& userRowOf(std::string_view user, std::size_t hash) {
        const std::uint32_t i = userIndex.find(user, hash);
        if (i == userRows.size()) userRows.emplace_back().kind = SummaryRow::Kind::user;
        return userRows[i];
    }

    // A user without the spaces and NULs around it, as the users are grouped
    // (format.h says why the start goes too). The padding at the end,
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

    void add(double data, double durata, std::string_view costo, std::string_view utente) {
        int decimals = 0;
        const auto bytes = std::as_bytes(std::span(costo));
        const auto cost = costs.value(bytes, bytes, decimals);
        add(data, durata, cost, decimals, utente);
    }

    void add(const Tabella::RowFields& fields) {
        int decimals = 0;
        const auto cost = costs.value(fields.costo.field, fields.costo.text, decimals);
        add(fields.data, fields.durata, cost, decimals, asChars(fields.utente.text));
    }

    void add(double data, double durata, std::optional<double> cost, int decimals, std::string_view utente) {
        if (!months) {
            platform::CivilDate date;
            if (days.of(data, date)) noteDay(date);
        }
        add(months ? &monthRow(data) : nullptr, users ? &userRow(utente) : nullptr, detail::durationUnits(durata), cost,
            decimals);
    }

    // Adds an entry to its month, its user and the total.
    void add(SummaryRow* month, SummaryRow* user, std::optional<std::int64_t> units, std::optional<double> cost,
             int decimals) {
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
        for (Summary* s : {&byMonth, &byUser}) {
            s->firstDay = firstDay;
            s->lastDay = lastDay;
        }
        for (auto& [key, row] : monthRows) byMonth.rows.push_back(std::move(row));
        if (undated.count > 0) byMonth.rows.push_back(std::move(undated));
        // Users decoded once each, in the order of their texts.
        for (std::size_t i = 0; i < userRows.size(); ++i) {
            SummaryRow& row = userRows[i];
            row.user = platform::decodeCp1252(std::as_bytes(std::span(userIndex.name(i))));
            byUser.rows.push_back(std::move(row));
        }
        std::sort(byUser.rows.begin(), byUser.rows.end(),
                  [](const SummaryRow& a, const SummaryRow& b) { return a.user < b.user; });
    }
};

}  // namespace

Summary summarise(std::span<const SummaryEntry> entries, Grouping grouping, int billingDay,
                  platform::NumberFormat format) {
    Builder b(billingDay, grouping == Grouping::month, grouping == Grouping::user, format);
    for (const SummaryEntry& entry : entries) b.add(entry.data, entry.durata, entry.costo, entry.utente);
    b.finish();
    return grouping == Grouping::month ? std::move(b.byMonth) : std::move(b.byUser);
}

Summaries summariseBoth(std::span<const SummaryEntry> entries, int billingDay, platform::NumberFormat format) {
    Builder b(billingDay, true, true, format);
    for (const SummaryEntry& entry : entries) b.add(entry.data, entry.durata, entry.costo, entry.utente);
    b.finish();
    return {std::move(b.byMonth), std::move(b.byUser)};
}

namespace {

// What the summary needs of a row with a plain cost, found without the
// summary's rows, so that many rows can be read side by side before they are
// added in their order.
struct RowFacts {
    bool plain;  // false: the row is read again when it is added
    bool dated;
    bool hasUnits;
    int decimals;
    double cost;
    std::int64_t units;
    std::uint32_t user;              // the index in the UserIndex of the part the row is in
    platform::CivilDate monthStart;  // of the billing month, when dated
};

// What a part of the rows found besides their facts: their users, and the
// least and the greatest date among its plain rows with a calendar date
// (whose days are the least and the greatest day: a date's day never falls
// as its value grows).
struct PartFacts {
    UserIndex users;
    double firstDate = std::numeric_limits<double>::infinity();
    double lastDate = -std::numeric_limits<double>::infinity();
};

// Reads the rows shown at positions from..to-1 into `facts`, what the part
// found into `part`. Reads the table and nothing else shared, so that parts of
// the rows can be read at once.
void readFacts(Shown shown, int from, int to, int billingDay, RowFacts* facts, PartFacts* part) {
    UserIndex* users = &part->users;
    platform::CivilDays days;
    Tabella::RowFields fields;
    for (int i = from; i < to; ++i) {
        RowFacts& f = facts[i];
        f.plain = false;
        if (!tabella.rowFields(shown.row(i), fields) || fields.costo.field.size() != costoLength) continue;
        const Tabella::TextBytes& costo = fields.costo;
        // The reader's plain step alone: converting touches `codiceerrore`.
        const auto cost = detail::plainCostBytes(costo.field);
        if (!cost) continue;  // converted, with the number format, when the row is added
        f.plain = true;
        f.cost = *cost;
        f.decimals = detail::plainCostDecimals(costo.text);
        const auto units = detail::durationUnits(fields.durata);
        f.hasUnits = units.has_value();
        f.units = units.value_or(0);
        platform::CivilDate date;
        f.dated = days.of(fields.data, date);
        if (f.dated) {
            f.monthStart = billingMonthStart(date, billingDay);
            part->firstDate = std::min(part->firstDate, fields.data);
            part->lastDate = std::max(part->lastDate, fields.data);
        }
        const std::string_view user = Builder::trimmed(asChars(fields.utente.text));
        f.user = users->find(user, UserIndex::hash(user));
    }
}

// Rows from which the reading is shared among threads, the rows of a part
// (each thread takes the next part not yet taken), and the most threads.
constexpr int parallelRows = 4096;
constexpr int partRows = 1024;
constexpr int mostWorkers = 8;

// The threads that read parts of the rows, kept from one summary to the next:
// waking a thread costs less than starting one. Never destroyed: as the
// program ends they are waiting for the next summary.
class PartReaders {
public:
    // Reads the `parts` parts (numbered from 0) with read(p) on up to `threads` threads, this one
    // and those kept or started, each taking the next part not yet taken; and
    // calls use(p) on this thread for each part in order as soon as it is
    // read. What read or use throws is thrown here, once no part is read.
    void run(int parts, int threads, const std::function<void(int)>& read, const std::function<void(int)>& use) {
        if (parts <= 0) return;
        std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[static_cast<std::size_t>(parts)]);
        for (int p = 0; p < parts; ++p) done[static_cast<std::size_t>(p)].store(false, std::memory_order_relaxed);
        std::unique_lock lock(mutex_);
        const int wanted = std::min({threads, parts, mostWorkers}) - 1;
        while (static_cast<int>(threads_.size()) < wanted) {
            try {
                const int index = static_cast<int>(threads_.size());
                threads_.push_back(platform::quietThread([this, index] { work(index); }));
            } catch (const std::system_error&) {
                break;
            }
        }
        const int helpers = std::min(wanted, static_cast<int>(threads_.size()));
        job_ = Job{&read, done.get(), parts, helpers};
        next_.store(0, std::memory_order_relaxed);
        failed_ = nullptr;
        failing_.store(false, std::memory_order_relaxed);
        left_ = helpers;
        ++round_;
        lock.unlock();
        if (helpers > 0) wake_.notify_all();

        std::exception_ptr failed;
        try {
            for (int used = 0; used < parts && !failing_.load(std::memory_order_acquire);) {
                if (done[static_cast<std::size_t>(used)].load(std::memory_order_acquire)) {
                    use(used++);
                } else if (!readNext(job_)) {
                    std::this_thread::yield();  // the part to use next is being read
                }
            }
        } catch (...) {
            failed = std::current_exception();
            failing_.store(true, std::memory_order_release);
        }
        lock.lock();
        done_.wait(lock, [this] { return left_ == 0; });
        if (!failed) failed = failed_;
        failed_ = nullptr;
        if (failed) std::rethrow_exception(failed);
    }

private:
    struct Job {
        const std::function<void(int)>* read = nullptr;
        std::atomic<bool>* done = nullptr;
        int parts = 0, helpers = 0;
    };

    // Reads the next part not yet taken, if any is left (none once one failed).
    bool readNext(const Job& job) {
        if (failing_.load(std::memory_order_acquire)) return false;
        const int p = next_.fetch_add(1, std::memory_order_relaxed);
        if (p >= job.parts) return false;
        (*job.read)(p);
        job.done[static_cast<std::size_t>(p)].store(true, std::memory_order_release);
        return true;
    }

    // Helps to read the parts of every summary that wants thread `index`.
    void work(int index) {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return round_ != seen; });
            seen = round_;
            if (index >= job_.helpers) continue;
            const Job job = job_;
            lock.unlock();
            std::exception_ptr failed;
            try {
                while (readNext(job)) {
                }
            } catch (...) {
                failed = std::current_exception();
                failing_.store(true, std::memory_order_release);
            }
            lock.lock();
            if (failed && !failed_) failed_ = failed;
            if (--left_ == 0) done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    // The summary being read: its number, its parts, the next part to take,
    // the helpers still reading, and the first failure among them.
    std::uint64_t round_ = 0;
    Job job_;
    std::atomic<int> next_{0};
    int left_ = 0;
    std::exception_ptr failed_;
    std::atomic<bool> failing_{false};
};

PartReaders& partReaders() {
    static PartReaders* const readers = new PartReaders;
    return *readers;
}

}  // namespace

Summaries summariseShown(int billingDay, platform::NumberFormat format, int workers) {
    Builder b(billingDay, true, true, format);
    const Shown shown = shownRows();
    const int rows = shown.count;
    // The processors, once: asking costs a reading of the system's files.
    static const int processors = static_cast<int>(std::thread::hardware_concurrency());
    if (workers <= 0)
        workers = rows < parallelRows ? 1 : std::clamp(std::min(processors, rows / partRows), 1, mostWorkers);
    // Kept from one summary to the next (summaries are made one at a time), as
    // the table keeps its storage: made anew, its pages would be faulted in by
    // every summary.
    static std::vector<RowFacts> kept;
    if (kept.size() < static_cast<std::size_t>(rows) || kept.size() / 2 > static_cast<std::size_t>(rows))
        std::vector<RowFacts>(static_cast<std::size_t>(rows)).swap(kept);
    RowFacts* const facts = kept.data();
    // The rows read in parts side by side, each part finding its own users;
    // each part, once read, added here in the order of the parts: its users
    // as the summary's rows and its days in the span, then its rows in their
    // order, as the totals add them.
    const int wantedParts = workers == 1 ? 1 : std::max(workers, rows / partRows);
    const int part = std::max((rows + wantedParts - 1) / wantedParts, 1);
    const int parts = (rows + part - 1) / part;
    std::vector<PartFacts> found(static_cast<std::size_t>(parts));
    std::vector<SummaryRow*> userRows;
    platform::CivilDate day;
    std::string costo, utente;
    const auto read = [&](int p) {
        readFacts(shown, p * part, std::min(rows, (p + 1) * part), billingDay, facts,
                  &found[static_cast<std::size_t>(p)]);
    };
    const auto add = [&](int p) {
        const PartFacts& partFacts = found[static_cast<std::size_t>(p)];
        userRows.clear();
        for (std::size_t i = 0; i < partFacts.users.size(); ++i) {
            const std::string& user = partFacts.users.name(i);
            userRows.push_back(&b.userRowOf(user, UserIndex::hash(user)));
        }
        for (const double date : {partFacts.firstDate, partFacts.lastDate})
            if (b.days.of(date, day)) b.noteDay(day);
        for (int r = p * part; r < std::min(rows, (p + 1) * part); ++r) {
            const RowFacts& f = facts[static_cast<std::size_t>(r)];
            if (f.plain) {
                b.add(f.dated ? &b.monthRowOf(f.monthStart) : &b.undated, userRows[f.user],
                      f.hasUnits ? std::optional(f.units) : std::nullopt, f.cost, f.decimals);
                continue;
            }
            readRow(
                shown.row(r), [&](const Tabella::RowFields& fields) { b.add(fields); },
                [&](double data, double durata, std::string_view costoBytes, std::string_view utenteBytes) {
                    b.add(data, durata, costoBytes, utenteBytes);
                },
                costo, utente);
        }
    };
    partReaders().run(parts, workers, read, add);
    b.finish();
    return {std::move(b.byMonth), std::move(b.byUser)};
}

void sortUsers(Summary& byUser, const UserOrder& before) {
    std::stable_sort(byUser.rows.begin(), byUser.rows.end(),
                     [&before](const SummaryRow& a, const SummaryRow& b) { return before(a.user, b.user); });
}

}  // namespace callog::report
