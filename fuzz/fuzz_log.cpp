// The whole reading path on an arbitrary log: the entry count, then for both
// period modes the loader, the duration total and the cost total, with the
// date, the months back and the separators taken from the input's first bytes
// (fuzz_input.h). After every routine no file is open; the table keeps within
// its rows; the log's bytes are those it started with, or, after a recovery,
// they lie intact under the name the log was set aside to.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"
#include "table/periodo.h"
#include "totals/totals.h"

namespace {

namespace fs = std::filesystem;
using namespace callog;

const std::u16string path(logPath());

void check(bool condition) {
    if (!condition) std::abort();
}

template <typename T>
bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Equal values, a NaN being equal to the same NaN.
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<double>(&a)) return sameBits(*x, std::get<double>(b));
    if (const auto* x = std::get_if<float>(&a)) return sameBits(*x, std::get<float>(b));
    if (const auto* x = std::get_if<Date>(&a)) return sameBits(x->value, std::get<Date>(b).value);
    return a == b;
}

struct Slot {
    SlotRead read = SlotRead::pastEnd;
    collegamento record;
};

// The slots of the log decoded here, as the routines must see them.
class Slots {
public:
    explicit Slots(const std::vector<std::byte>& log) {
        for (std::size_t start = 0; start < log.size(); start += slotSize) {
            SlotBytes bytes{};
            std::copy_n(log.begin() + static_cast<std::ptrdiff_t>(start), std::min(slotSize, log.size() - start),
                        bytes.begin());
            Slot& s = inFile_.emplace_back();
            s.read = decodeSlot(bytes, s.record) ? SlotRead::ok : SlotRead::failed;
        }
        pastEnd_.record.costo.assign(costoLength, u'\0');
        pastEnd_.record.utente.assign(utenteLength, u'\0');
    }

    // Slot k, from 1.
    const Slot& operator[](long k) const {
        const auto i = static_cast<std::size_t>(k - 1);
        return i < inFile_.size() ? inFile_[i] : pastEnd_;
    }

private:
    std::vector<Slot> inFile_;
    Slot pastEnd_;
};

void checkTable(std::int16_t mode, const Slots& slots) {
    check(numrighe == righecaricate);
    check(numrighe >= 0 && numrighe <= tabella.rowCount());
    for (int row = 0; row < tabella.rowCount(); ++row) {
        check(isEmpty(tabella.at(Tabella::lastColumn, row)));
        if (row >= numrighe) {
            for (int column = 0; column < Tabella::columnCount; ++column) check(isEmpty(tabella.at(column, row)));
        }
    }
    const int n = numcollegamenti;
    if (n == 32767) {
        check(tabella.rowCount() == 2 && numrighe == 0);
        return;
    }
    if (n == 32766) return;  // the table cannot be sized in 16 bits: only the bounds above hold
    check(tabella.rowCount() == n + 3);

    // Slots 2..n+2 with a date other than 0 that belong to the period, in file order.
    std::vector<const collegamento*> expected;
    int failed = 0;
    for (long k = 2; k <= n + 2; ++k) {
        const Slot& s = slots[k];
        if (s.read == SlotRead::failed) {
            ++failed;
            continue;
        }
        if (s.record.data == 0) continue;
        if (nelperiodo(mode, s.record.data).value_or(true)) expected.push_back(&s.record);
    }
    const int loaded = static_cast<int>(expected.size());
    check(numrighe >= loaded && numrighe <= loaded + failed);
    if (failed != 0) return;  // what an unreadable slot adds is the loader's choice
    for (int row = 0; row < loaded; ++row) {
        const collegamento& r = *expected[static_cast<std::size_t>(row)];
        check(sameValue(tabella.at(0, row), Date{r.data}));
        check(sameValue(tabella.at(1, row), r.ora));
        check(sameValue(tabella.at(2, row), r.durata));
        check(sameValue(tabella.at(3, row), r.costo));
        check(sameValue(tabella.at(4, row), r.utente));
    }
}

bool digits(std::u16string_view s, bool allowSign) {
    if (allowSign && !s.empty() && s.front() == u'-') s.remove_prefix(1);
    if (s.empty()) return false;
    if (s.size() > 1 && s.front() == u'0') return false;  // no padding
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// "H:M:S", H and M integers (or both empty when the hours do not fit), S with
// at most four significant fractional digits after the user's separator.
void checkDuration(const std::u16string& text, char16_t decimal) {
    const auto first = text.find(u':');
    check(first != std::u16string::npos);
    const auto second = text.find(u':', first + 1);
    check(second != std::u16string::npos && text.find(u':', second + 1) == std::u16string::npos);
    const std::u16string_view h = std::u16string_view(text).substr(0, first);
    const std::u16string_view m = std::u16string_view(text).substr(first + 1, second - first - 1);
    std::u16string_view s = std::u16string_view(text).substr(second + 1);
    check((h.empty() && m.empty()) || (digits(h, true) && digits(m, true)));
    const auto point = s.find(decimal);
    if (point != std::u16string_view::npos) {
        const std::u16string_view fraction = s.substr(point + 1);
        check(!fraction.empty() && fraction.size() <= 4 && fraction.back() != u'0');
        check(std::all_of(fraction.begin(), fraction.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
        s = s.substr(0, point);
        check(digits(s, true) || s == u"-0");
    } else {
        check(digits(s, true) && s != u"-0");
    }
}

// Mode 1 over whole seconds well inside every range: the text is the sum split
// into hours, minutes and seconds.
void checkWholeSeconds(const std::u16string& text, const Slots& slots) {
    const int n = numcollegamenti;
    if (n > 32766) return;  // the loop bound does not fit 16 bits: the totals' choice
    long long total = 0;
    for (long k = 2; k <= n + 1; ++k) {
        const Slot& s = slots[k];
        if (s.read == SlotRead::failed) continue;
        const double d = s.record.durata;
        if (!(std::fabs(d) <= 1e6) || d != std::trunc(d)) return;
        total += static_cast<long long>(d);
    }
    const long long h = total / 3600, m = (total - 3600 * h) / 60, sec = total - 3600 * h - 60 * m;
    const std::u16string expected =
        platform::formatInteger(h) + u":" + platform::formatInteger(m) + u":" + platform::formatInteger(sec);
    check(text == expected);
}

// Mode 1 over costs of at most nine plain digits (blanks around them allowed):
// the total is their exact sum, and no message is shown.
void checkPlainCosts(double cost, bool shown, const Slots& slots) {
    const int n = numcollegamenti;
    if (n > 32766) return;
    double sum = 0;
    for (long k = 2; k <= n + 1; ++k) {
        const Slot& s = slots[k];
        if (s.read != SlotRead::ok) continue;
        const std::u16string& text = s.record.costo;
        const auto first = text.find_first_not_of(u' ');
        if (first == std::u16string::npos) return;
        const auto last = text.find_last_not_of(u' ');
        if (last - first >= 9) return;
        double value = 0;
        for (auto i = first; i <= last; ++i) {
            if (text[i] < u'0' || text[i] > u'9') return;
            value = value * 10 + (text[i] - u'0');
        }
        sum += value;
    }
    check(cost == sum && !shown);
}

std::optional<fs::path> onlyEntry() {
    std::optional<fs::path> found;
    for (const auto& e : fs::directory_iterator(".")) {
        if (found) return std::nullopt;
        found = e.path().filename();
    }
    return found;
}

void clearFolder() {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
}

void run(const std::uint8_t* data, std::size_t size, testing::RecordingServices& services,
         testing::RecordingViewer& viewer) {
    const fuzz::LogCase input = fuzz::decodeLogCase({data, size});
    const bool isFolder = input.flags & fuzz::logflags::folder;
    const fs::path name = input.flags & fuzz::logflags::lowerCase ? "registro.dat" : "Registro.dat";
    std::vector<std::byte> log(reinterpret_cast<const std::byte*>(input.log.data()),
                               reinterpret_cast<const std::byte*>(input.log.data() + input.log.size()));
    if (log.size() >= 2) {
        std::int16_t count;
        std::memcpy(&count, log.data(), sizeof count);
        count = fuzz::fuzzedCount(count, log.size());
        std::memcpy(log.data(), &count, sizeof count);
    }

    services.endCalls = 0;
    services.date = input.today;
    services.format = input.flags & fuzz::logflags::english ? platform::englishFormat : platform::italianFormat;
    viewer.captions = {u"", u""};
    viewer.visible = {true, true};
    viewer.closed = false;

    if (isFolder) {
        fs::create_directory(name);
    } else {
        fixture::writeBytes(name, log);
    }

    const Slots slots(log);
    const std::int16_t count = contacollegamenti(path);
    check(platform::openFileCount() == 0);
    if (isFolder) {
        check(services.endCalls == 1 && services.messages.size() == 1);
    } else {
        check(services.endCalls == 0 && services.messages.empty());
        const Slot& header = slots[1];
        check(count == (header.read == SlotRead::failed ? 0 : header.record.numero));
    }
    numcollegamenti = std::max<std::int16_t>(count, 0);
    mesiindietro = input.mesiindietro;

    for (const std::int16_t mode : {std::int16_t{1}, std::int16_t{3}}) {
        tipofiltro = mode;
        std::size_t shown = services.messages.size();
        leggicollegamenti(mode);
        check(platform::openFileCount() == 0);
        if (isFolder) {
            check(services.messages.size() == shown + 1);
            check(!tabella.allocated() && numrighe == 0);
        } else {
            checkTable(mode, slots);
            check(viewer.captions == std::vector<std::u16string>{u"Data", u"Ora", u"Durata", u"Costo", u"Utente"});
            check(viewer.visible == std::vector<bool>(5, true));
        }

        shown = services.messages.size();
        const std::u16string duration = duratatotale(path, mode);
        check(platform::openFileCount() == 0);
        if (isFolder) {
            check(duration == u"0" && services.messages.size() == shown + 1);
        } else {
            checkDuration(duration, services.format.decimal);
            if (mode == 1) checkWholeSeconds(duration, slots);
        }

        shown = services.messages.size();
        const double cost = costototale(path, mode);
        check(platform::openFileCount() == 0);
        check(std::isfinite(cost));
        if (mode == 1 && !isFolder) checkPlainCosts(cost, services.messages.size() != shown, slots);
        for (const auto& m : services.messages) check(m.title == u"Attenzione" || m.title == u"Attenzione!");
        if (isFolder) {
            check(cost == 0 && services.messages.size() == shown + 1 && !viewer.closed);
            continue;
        }
        if (viewer.closed) {
            // Recovered: the log was set aside whole, and its name is free.
            check(cost == 0);
            const auto aside = onlyEntry();
            check(aside && aside->string() == name.string() + ".danneggiato");
            check(fixture::readBytes(*aside) == log);
            clearFolder();
            fixture::writeBytes(name, log);
            viewer.closed = false;
        } else {
            check(onlyEntry() == name);
            check(fixture::readBytes(name) == log);
        }
    }
}

// Leaves nothing allocated behind a run: libFuzzer takes a run that allocates
// more than it frees for a leak and checks it again, slowly.
void release(testing::RecordingServices& services, testing::RecordingViewer& viewer) {
    clearFolder();
    platform::closeAllFiles();
    resetSharedState();
    std::vector<testing::Message>().swap(services.messages);
    std::vector<std::chrono::milliseconds>().swap(services.pauses);
    std::vector<std::string>().swap(viewer.calls);
    std::vector<std::u16string>().swap(viewer.captions);
    std::vector<bool>().swap(viewer.visible);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testing::TempFolder folder;  // current folder of the whole run
    static testing::RecordingServices services;
    static testing::RecordingViewer viewer;
    run(data, size, services, viewer);
    release(services, viewer);
    return 0;
}
