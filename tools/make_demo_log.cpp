// Writes a demo call log: a few connections a day over the last 14 months,
// so that every period of the viewer shows something.
//
//   make-demo-log [--today YYYY-MM-DD] [--entries N] [--] PATH
//
// Without --today the dates run up to the local date of today. --entries writes
// exactly N entries (at most 32766), spread evenly over the same 14 months.
// --help (-h) shows the usage; an unknown option is an error (status 2).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "demolog.h"
#include "platform/oledate.h"

namespace {

using callog::platform::CivilDate;

CivilDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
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

constexpr const char* usageLine = "usage: make-demo-log [--today YYYY-MM-DD] [--entries N] [--] PATH\n";

int usage() {
    std::fputs(usageLine, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> path;
    CivilDate today = localToday();
    long entries = -1;
    bool options = true;  // until "--"
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && (arg == "--help" || arg == "-h")) {
            std::fputs(usageLine, stdout);
            return 0;
        }
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--today" || arg == "--entries") && i + 1 == argc) {
            return usage();  // no value
        } else if (options && arg == "--today") {
            if (!parseDate(argv[++i], today)) return usage();
        } else if (options && arg == "--entries") {
            entries = std::strtol(argv[++i], nullptr, 10);
            if (entries < 0 || entries > 32766) return usage();
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            std::fprintf(stderr, "make-demo-log: unknown option: %s\n", argv[i]);
            return usage();
        } else if (path) {
            return usage();
        } else {
            path = std::string(arg);
        }
    }
    if (!path) return usage();

    try {
        const long count = callog::demo::writeDemoLog(*path, today, entries);
        std::printf("make-demo-log: %ld entries written to %s\n", count, path->c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-demo-log: %s\n", e.what());
        return 1;
    }
    return 0;
}
