// Writes a demo call log: a few connections a day over the last 14 months,
// so that every period of the viewer shows something.
//
//   make-demo-log PATH [--today YYYY-MM-DD] [--entries N]
//
// Without --today the dates run up to the local date of today. --entries writes
// exactly N entries (at most 32766), spread evenly over the same 14 months.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "demolog.h"
#include "platform/oledate.h"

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

    try {
        const long count = callog::demo::writeDemoLog(path, today, entries);
        std::printf("make-demo-log: %ld entries written to %s\n", count, path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-demo-log: %s\n", e.what());
        return 1;
    }
    return 0;
}
