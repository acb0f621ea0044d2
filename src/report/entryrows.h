#pragma once
// What the writers of the entries' rows (CSV, JSON Lines) share: the bytes of
// a text of the log in UTF-8, the date's form, the buffer they write into.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "logfile/format.h"
#include "logfile/value.h"
#include "platform/cp1252.h"
#include "platform/oledate.h"
#include "platform/services.h"
#include "report/csv.h"
#include "state/tabella.h"
#include "totals/conversion.h"

namespace callog::report::entryrows {

// The general form of a non-date `ora`, as the "Durata" and "Costo" columns write numbers.
std::string generalOra(const Value& value, platform::NumberFormat format);

inline std::u16string textOf(const cella& cell) {
    if (const auto* text = std::get_if<std::u16string>(&cell)) return *text;
    return {};
}

// The UTF-8 form of every Windows-1252 byte.
struct Utf8Bytes {
    char bytes[3];
    std::uint8_t size;
};

const std::array<Utf8Bytes, 256>& utf8OfCp1252();

// A writer's buffer filled in place up to `p`: grows it to hold n more bytes
// (at least doubling it), `p` kept at the same offset. Out of line, so that
// the test of room is inlined where a writer asks for it.
[[gnu::noinline]] void growBuffer(std::string& buffer, char*& p, std::size_t n);

// Makes room for n more bytes after `p` in `buffer`.
inline void makeRoom(std::string& buffer, char*& p, std::size_t n) {
    if (static_cast<std::size_t>(buffer.data() + buffer.size() - p) < n) growBuffer(buffer, p, n);
}

// Copies the n bytes at `from` to `to` and returns the end of the copy;
// fields are mostly a few bytes long, which a call of memmove does not pay for.
inline char* copyBytes(char* to, const char* from, std::size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
        }
        return to + n;
    }
    std::memcpy(to, from, n);
    return to + n;
}

// "YYYY-MM-DD HH:MM:SS" of a date toCivil gave (years 100 to 9999).
inline char* writeDateTime(const platform::CivilDate& date, const platform::TimeOfDay& t, char* p) {
    const auto year = static_cast<unsigned>(date.year);
    p = twoDigits(year / 100, p);
    p = twoDigits(year % 100, p);
    *p++ = '-';
    p = twoDigits(date.month, p);
    *p++ = '-';
    p = twoDigits(date.day, p);
    *p++ = ' ';
    p = twoDigits(static_cast<unsigned>(t.hour), p);
    *p++ = ':';
    p = twoDigits(static_cast<unsigned>(t.minute), p);
    *p++ = ':';
    return twoDigits(static_cast<unsigned>(t.second), p);
}
inline constexpr std::size_t dateTimeLength = 19;

inline constexpr std::uint64_t ones = 0x0101010101010101ULL;

// Whether one of the eight bytes of `word` is `c`: a byte of word ^ c...c is
// zero, which borrows from its top bit when one is subtracted.
inline bool holds(std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(c));
    return ((x - ones) & ~x & (ones * 0x80)) != 0;
}

// The cost `costs` reads from a cost's stored bytes, its value written at
// `out` (room for a NumberBuffer's bytes) as formatNumber writes it in
// `numbers`: the end, or nullptr where the cost does not convert. A plain cost
// field is written from its digits (formatPlainDecimal), any other from its
// value.
inline char* costNumberAt(detail::QuietCostReader& costs, const Tabella::TextBytes& text,
                          platform::NumberFormat numbers, char* out) {
    const std::span<const std::byte> bytes = text.field;
    // A plain field holds its number between spaces alone, which are its
    // text's padding: that text is the number.
    double value = 0;
    if (bytes.size() == costoLength && detail::plainCostValue(bytes.first<costoLength>(), value)) {
        if (char* end = formatPlainDecimalAt(text.text, numbers, out)) return end;
        return formatNumberAt(value, numbers, out);
    }
    if (!costs.read(bytes, value)) return nullptr;
    return formatNumberAt(value, numbers, out);
}

}  // namespace callog::report::entryrows
