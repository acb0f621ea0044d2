// Writes the seed corpora of the fuzzers, built with the fixture log writer:
//
//   fuzz_seeds OUT-DIR
//
// fills OUT-DIR/fuzz_slot, OUT-DIR/fuzz_log and OUT-DIR/fuzz_convert.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "support/fixture_log.h"

namespace {

namespace fs = std::filesystem;
using namespace callog;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;

// An open that fails leaves the stream in a failed state and the write then does nothing, so the
// one test after the write covers both. The first failure ends the whole program with status 1; a
// seed of the same name from an earlier run is replaced.
void writeFile(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The first group varies only the type of ora. Its payload has no fixed size, so the fields after
// it move: by the layout fuzz_slot checks, the date starts at byte 6 after an int16 and at byte 14
// after the text "12.30.00" (4, then 2 for the length, then 8). Files are numbered by position, so
// a value inserted midway renames the later seeds.
void slotSeeds(const fs::path& dir) {
    const Value oras[] = {
        Empty{}, Null{},           std::int16_t{-7}, std::int32_t{123456},        1.5f,
        0.75,    Currency{15000},  Date{0.5},        std::u16string(u"12.30.00"), std::u16string(u"123456789012"),
        true,    std::uint8_t{200}};
    int n = 0;
    for (const Value& ora : oras) {
        const SlotBytes s = fixture::encodeSlot(entry(oleDate(2000, 3, 1, 10, 30), 61.5, u"1,25", u"Mario", ora));
        writeFile(dir / ("ora-" + std::to_string(n++)), s.data(), s.size());
    }
    // The string lengths are given explicitly because a length prefix may hold a zero byte, where
    // a plain literal would end.
    const SlotBytes raws[] = {
        fixture::rawSlot(1, tags::text, std::string("\x0d\x00", 2)),  // one byte too long
        fixture::rawSlot(1, tags::text, std::string("\xff\xff", 2)),  // length 65535
        fixture::rawSlot(1, 9),                                       // unknown tag
        fixture::rawSlot(1, 0x2008),                                  // an array: unknown
        SlotBytes{},
    };
    n = 0;
    for (const SlotBytes& s : raws) writeFile(dir / ("raw-" + std::to_string(n++)), s.data(), s.size());
}

// The values must lie in the ranges decodeLogCase can produce, or the harness runs with others:
// year 2000 is stored as 1900 and comes back whole, but day 31 is stored as 30 and comes back as
// 3.
void logSeed(const fs::path& dir, const std::string& name, const LogBuilder& log, std::uint8_t flags = 0,
             platform::CivilDate today = {2000, 3, 15}, int mesiindietro = 2) {
    const std::vector<std::byte> bytes = log.bytes();
    const auto input = fuzz::encodeLogCase(flags, today, mesiindietro, bytes);
    writeFile(dir / name, input.data(), input.size());
}

void logSeeds(const fs::path& dir) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    logSeed(dir, "empty", LogBuilder().truncateTo(0));
    logSeed(dir, "header-only", LogBuilder().header(3));
    logSeed(dir, "three-oras",
            LogBuilder()
                .add(entry(oleDate(2000, 3, 1, 9), 60, u"1.5", u"a", Date{0.375}))
                .add(entry(oleDate(2000, 2, 2, 10), 125.25, u"2,25", u"b", std::u16string(u"10.00.00")))
                .add(entry(oleDate(1999, 12, 31, 23, 59), 3600, u"3", u"c")));
    // One month back from January 2000 crosses into the year before. The dates try December of
    // that year, the same month of a much earlier year, the day before that December, and a day
    // after today.
    logSeed(dir, "earlier-years",
            LogBuilder()
                .add(entry(oleDate(1999, 12, 5), 10, u"1"))
                .add(entry(oleDate(1990, 12, 5), 20, u"2"))
                .add(entry(oleDate(1999, 11, 30), 30, u"3"))
                .add(entry(oleDate(2001, 1, 1), 40, u"4")),
            0, {2000, 1, 10}, 1);
    logSeed(dir, "spaces-cost",
            LogBuilder().add(entry(oleDate(2000, 3, 1), 1, u"")).add(entry(oleDate(2000, 3, 2), 2, u"1")));
    logSeed(dir, "comma-cost", LogBuilder().add(entry(oleDate(2000, 3, 1), 1, u",5")));
    logSeed(dir, "point-cost",
            LogBuilder().add(entry(oleDate(2000, 3, 1), 1, u".5")).add(entry(oleDate(2000, 3, 2), 1, u"1.2.3")));
    logSeed(dir, "english",
            LogBuilder().add(entry(oleDate(2000, 3, 1), 1, u"1,000.5")).add(entry(oleDate(2000, 3, 1), 1, u"2e3")),
            fuzz::logflags::english);
    // The last cost equals 1.7976931348623157e308, the largest finite double, and fuzz_log
    // requires a finite total. The duration 1.23456 has more decimals than the four checkDuration
    // allows in the text.
    logSeed(dir, "odd-numbers",
            LogBuilder()
                .add(entry(nan, nan, u"1"))
                .add(entry(inf, -inf, u"2"))
                .add(entry(1e308, 1e308, u"3"))
                .add(entry(-1e308, 9.2e14, u"4"))
                .add(entry(oleDate(2000, 3, 1), 1.23456, u"17976931348623157e292")));
    // fuzzedCount leaves 32767 as it is; checkTable then expects a table of two rows with none
    // filled.
    logSeed(dir, "largest-count", LogBuilder().header(32767).add(entry(oleDate(2000, 3, 1), 1, u"1")));
    // The harness raises -3 to 0 before loading. The loader's range, slots 2 to n + 2, still takes
    // in slot 2, while the totals' range, 2 to n + 1, is empty.
    logSeed(dir, "negative-count", LogBuilder().header(-3).add(entry(oleDate(2000, 3, 1), 1, u"1")));
    // With a count of 1 the table covers slots 2 and 3 but the totals only slot 2, so the third
    // entry is in neither and the mode 1 duration is "0:0:1".
    logSeed(dir, "extra-slot",
            LogBuilder()
                .header(1)
                .add(entry(oleDate(2000, 3, 1), 1, u"1"))
                .add(entry(oleDate(2000, 3, 2), 2, u"2"))
                .add(entry(oleDate(2000, 3, 3), 3, u"3")));
    // The cut leaves 830 bytes: two whole slots and 150 bytes of a third, which the harness's
    // Slots pads with zeros. The count of 4 also reaches slots past the end.
    logSeed(dir, "cut-short",
            LogBuilder()
                .header(4)
                .add(entry(oleDate(2000, 3, 1), 1, u"1"))
                .add(entry(oleDate(2000, 3, 2), 2, u"2"))
                .truncateTo(340 * 2 + 150));
    // checkTable leaves out an entry dated 0, but the checks of the mode 1 totals make no such
    // exception for its duration and cost.
    logSeed(dir, "zero-date", LogBuilder().add(entry(0, 5, u"5")).add(entry(oleDate(2000, 3, 1), 1, u"1")));
    // Readable entries stand on both sides of the unreadable slots, to show that reading goes on
    // past them. Once a slot fails, checkTable bounds only the number of rows and does not compare
    // their contents.
    logSeed(dir, "bad-tags",
            LogBuilder()
                .add(entry(oleDate(2000, 3, 1), 1, u"1"))
                .addSlot(fixture::rawSlot(0, 9))
                .addSlot(fixture::rawSlot(0, tags::text, std::string("\xff\xff", 2)))
                .add(entry(oleDate(2000, 3, 2), 2, u"2")));
    logSeed(dir, "lower-case", LogBuilder().add(entry(oleDate(2000, 3, 1), 1, u"1")), fuzz::logflags::lowerCase);
    // The harness makes a directory in place of the log, so no log bytes are written to disk.
    logSeed(dir, "folder", LogBuilder(), fuzz::logflags::folder);
}

// The euro sign, for example, becomes the bytes AC 20 in UTF-16, low byte first, and the single
// byte 80 in Windows-1252.
void convertSeed(const fs::path& dir, int n, std::uint8_t flags, const std::u16string& text) {
    std::string bytes(1, static_cast<char>(flags));
    if (flags & fuzz::convertflags::utf16) {
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    } else {
        bytes += fixture::encodeCp1252(text);
    }
    writeFile(dir / ("text-" + std::to_string(n)), bytes.data(), bytes.size());
}

void convertSeeds(const fs::path& dir) {
    const std::u16string texts[] = {u"12.5",
                                    u"12,5",
                                    u"12",
                                    u"1.05",
                                    u"  7,25  ",
                                    u"3.",
                                    u"3,",
                                    u".5",
                                    u",5",
                                    u"1.2.3",
                                    u"1,2,3",
                                    u"",
                                    u"   ",
                                    u"abc",
                                    u"1.000,5",
                                    u"1,000.5",
                                    u"-1,5",
                                    u"+2.5",
                                    u"1e308",
                                    u"17976931348623157e292.9e307",
                                    u"1,5e3",
                                    u"\t1",
                                    std::u16string(50, u'\0'),
                                    std::u16string(50, u'9'),
                                    u"1,50\u20ac"};
    int n = 0;
    for (const std::u16string& t : texts) {
        // The four values are all the combinations of the two flags, so text i with flags f lands
        // in text-(4i + f): "12,5", at index 1, fills text-4 to text-7.
        for (std::uint8_t flags = 0; flags < 4; ++flags) convertSeed(dir, n++, flags, t);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT-DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    // The folders must exist before the seeds are written, since opening a file does not create
    // them. Folders already there are kept, along with any files the seeds do not overwrite.
    for (const char* name : {"fuzz_slot", "fuzz_log", "fuzz_convert"}) fs::create_directories(out / name);
    slotSeeds(out / "fuzz_slot");
    logSeeds(out / "fuzz_log");
    convertSeeds(out / "fuzz_convert");
    return 0;
}
