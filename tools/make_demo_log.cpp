// Writes a demo call log: a few connections a day over the last 14 months,
// so that every period of the viewer shows something.
//
//   make-demo-log PATH [--today YYYY-MM-DD] [--entries N]
//
// Without --today the dates run up to the local date of today. --entries writes
// exactly N entries (at most 32766), spread evenly over the same 14 months.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <string_view>

#include "platform/oledate.h"
#include "support/fixture_log.h"

namespace {

using callog::platform::CivilDate;

CivilDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)};
}

bool parseDate(std::string_view text, CivilDate& out) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(std::string(text).c_str(), "%d-%u-%u", &y, &m, &d) != 3) return false;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!ymd.ok()) return false;
    out = {y, m, d};
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: make-demo-log PATH [--today YYYY-MM-DD] [--entries N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string path = argv[1];
    CivilDate today = localToday();
    long entries = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--today" && i + 1 < argc) {
            if (!parseDate(argv[++i], today)) return usage();
        } else if (arg == "--entries" && i + 1 < argc) {
            entries = std::strtol(argv[++i], nullptr, 10);
            if (entries < 0 || entries > 32766) return usage();
        } else {
            return usage();
        }
    }

    const double last = callog::platform::civilToOle(today);
    const double first = last - 14 * 30.4;  // about 14 months back
    std::mt19937 random(20261222);
    const std::u16string users[] = {u"Mario Rossi", u"Giulia Bianchi", u"Luca Esposito", u"Francesca Romano",
                                    u"Nicolò Ferri"};

    callog::fixture::LogBuilder log;
    long count = 0;
    auto addEntry = [&](double day) {
        const double time = std::uniform_int_distribution<int>(7 * 3600, 23 * 3600)(random) / 86400.0;
        const int seconds = std::uniform_int_distribution<int>(20, 5400)(random);
        // About 0.12 a minute plus a connection fee, written as the logger does:
        // mostly with a comma, sometimes with a point.
        const double cost = 0.05 + seconds / 60.0 * 0.12;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", cost);
        std::u16string costo(text, text + std::char_traits<char>::length(text));
        if (std::uniform_int_distribution<int>(0, 9)(random) != 0) costo[costo.find(u'.')] = u',';
        const auto& user = users[std::uniform_int_distribution<std::size_t>(0, std::size(users) - 1)(random)];
        log.add(callog::fixture::entry(day + time, seconds, costo, user, callog::Date{time}));
        ++count;
    };

    if (entries >= 0) {
        for (long i = 0; i < entries; ++i) {
            addEntry(std::floor(first + (last - first) * static_cast<double>(i) / static_cast<double>(entries)));
        }
    } else {
        for (double day = std::floor(first); day <= last; day += 1) {
            const int n = std::uniform_int_distribution<int>(0, 3)(random);
            for (int k = 0; k < n; ++k) addEntry(day);
        }
    }
    try {
        log.write(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-demo-log: %s\n", e.what());
        return 1;
    }
    std::printf("make-demo-log: %ld entries written to %s\n", count, path.c_str());
    return 0;
}
