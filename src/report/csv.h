#pragma once
// CSV as spreadsheets open it without an import dialog: UTF-8 with a
// byte-order mark, CRLF line ends, fields quoted as RFC 4180 says.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "platform/streamtext.h"

namespace callog::report {

using platform::utf8ByteOrderMark;

// The field separator a spreadsheet of the user's locale expects: ";" where
// the decimal separator is a comma, "," otherwise.
char defaultSeparator(platform::NumberFormat format);

// "semicolon", "comma" or "tab"; nothing for any other name.
std::optional<char> separatorNamed(std::string_view name);

// Appends UTF-8 of `text`; a lone surrogate becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);

// A number in the general form: at most 15 significant digits, the given
// decimal separator, no grouping, no trailing zeros, an exponent only where
// the digits would not fit. Empty for NaN and infinities.
std::string formatNumber(double value, platform::NumberFormat format);

// Room for a number or a date written by the forms below.
using NumberBuffer = std::array<char, 64>;

// Writes the two digits of 0..99 at `out`; returns the end of them.
inline char* twoDigits(unsigned value, char* out) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    out[0] = pairs[2 * value];
    out[1] = pairs[2 * value + 1];
    return out + 2;
}

// formatNumber into `buffer`; the view points into it. Gives the same text
// as the 15-digit general form of std::to_chars (printf's "%.15g").
std::string_view formatNumber(double value, platform::NumberFormat format, NumberBuffer& buffer);

// formatNumber written at `out`, which has room for a NumberBuffer's bytes;
// returns the end. A whole number, the most common, is written there at once,
// not copied from another buffer just written (whose bytes the processor
// would wait for).
inline char* formatNumberAt(double value, platform::NumberFormat format, char* out) {
    if (value != 0 && std::abs(value) < 1e15 && value == std::trunc(value))
        return std::to_chars(out, out + sizeof(NumberBuffer), static_cast<long long>(value)).ptr;
    NumberBuffer buffer;
    const std::string_view text = formatNumber(value, format, buffer);
    return std::copy(text.begin(), text.end(), out);
}

// formatNumber of the value of a plain decimal text as the cost total's
// shortcut reads it (1 to 15 digits, then optionally a point or a comma and up
// to 15 more: detail::plainCost), written from its digits without converting
// it: the same text, since a value of at most 15 significant digits that lies
// within two units in the last place of its decimal rounds back to it. Empty
// where `text` is no such decimal, or where its general form would take more
// than 15 significant digits or an exponent (below 0.0001).
std::string_view formatPlainDecimal(std::span<const std::byte> text, platform::NumberFormat format,
                                    NumberBuffer& buffer);
// The same written at `out` (room for a NumberBuffer's bytes): the end, or
// nullptr where formatPlainDecimal gives nothing.
char* formatPlainDecimalAt(std::span<const std::byte> text, platform::NumberFormat format, char* out);

// Writes lines of fields into a string.
class CsvWriter {
public:
    CsvWriter(std::string& out, char separator) : out_(out), separator_(separator) {}

    // A field of UTF-8 bytes, quoted when it holds the separator, a quote, CR
    // or LF, with its quotes doubled.
    void field(std::string_view utf8);
    void field(std::u16string_view text);
    // A field the caller knows needs no quoting (no separator, quote, CR or LF).
    void plainField(std::string_view text);
    // Ends the line with CRLF.
    void endLine();

    char separator() const { return separator_; }

private:
    void beginField();

    std::string& out_;
    std::string scratch_;
    char separator_;
    bool lineStarted_ = false;
};

}  // namespace callog::report
