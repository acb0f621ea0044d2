/*
 * Builds a made-up call log in memory and writes it out in one go at the end. One lambda draws
 * each entry's time, length, cost and user, and two loops choose the days it is called for. The
 * lambda and the loops share one fixed-seed generator, so adding or reordering a draw changes
 * everything after it.
 */
#include "demolog.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "platform/oledate.h"
#include "support/fixture_log.h"

namespace callog::demo {

long writeDemoLog(const std::filesystem::path& path, platform::CivilDate today, long entries) {
    const double last = platform::civilToOle(today);
    const double first = last - 14 * 30.4;  // about 14 months back
    std::mt19937 random(20261222);
    const std::u16string users[] = {u"Mario Rossi", u"Giulia Bianchi", u"Luca Esposito", u"Francesca Romano",
                                    u"Nicolò Ferri"};

    fixture::LogBuilder log;
    long count = 0;
    auto addEntry = [&](double day) {
        // A fraction of a day between 07:00 (about 0.29) and 23:00 (about 0.96), added to the
        // whole day.
        const double time = std::uniform_int_distribution<int>(7 * 3600, 23 * 3600)(random) / 86400.0;
        const int seconds = std::uniform_int_distribution<int>(20, 5400)(random);
        // About 0.12 a minute plus a connection fee, written as the logger does:
        // mostly with a comma, sometimes with a point.
        const double cost = 0.05 + seconds / 60.0 * 0.12;
        char text[32];
        // The longest call, 5400 seconds, gives 10.85.
        std::snprintf(text, sizeof text, "%.2f", cost);
        std::u16string costo(text, text + std::char_traits<char>::length(text));
        if (std::uniform_int_distribution<int>(0, 9)(random) != 0) costo[costo.find(u'.')] = u',';
        const auto& user = users[std::uniform_int_distribution<std::size_t>(0, std::size(users) - 1)(random)];
        log.add(fixture::entry(day + time, seconds, costo, user, Date{time}));
        ++count;
    };

    if (entries >= 0) {
        for (long i = 0; i < entries; ++i) {
            // The ratio stays below 1, so `last` itself isn't reached; zero entries skip the
            // division.
            addEntry(std::floor(first + (last - first) * static_cast<double>(i) / static_cast<double>(entries)));
        }
    } else {
        for (double day = std::floor(first); day <= last; day += 1) {
            const int n = std::uniform_int_distribution<int>(0, 3)(random);
            for (int k = 0; k < n; ++k) addEntry(day);
        }
    }
    log.write(path);
    return count;
}

}  // namespace callog::demo
