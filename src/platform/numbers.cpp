// Parsing and writing numbers in a given number format, with from_chars and to_chars.

#include "platform/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace callog::platform {

namespace {

// Up to 15 decimal digits and nothing else.
std::optional<double> digitsOnly(std::u16string_view text) {
    const LeadingDigits digits = leadingDigits(text.data(), text.size());
    if (digits.count == 0 || digits.count > maxExactDigits || digits.count != text.size()) return std::nullopt;
    return static_cast<double>(digits.value);
}

// Whether the number written in `ascii` ("[-]digits[.digits][e[+-]digits]")
// lies below 1 in magnitude, worked out from where its first significant digit
// stands, so that it holds for numbers of any length or exponent.
bool belowOne(std::string_view ascii) {
    const std::size_t e = std::min(ascii.find('e'), ascii.size());
    long long integerDigits = 0;  // before the point
    long long leadingZeros = 0;   // digits before the first significant one
    bool significant = false;
    bool point = false;
    for (const char c : ascii.substr(0, e)) {
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!point) ++integerDigits;
            if (c != '0') significant = true;
            if (!significant) ++leadingZeros;
        }
    }
    if (!significant) return true;
    // The exponent, held within a bound beyond the length of any text.
    constexpr long long bound = 1'000'000'000'000'000;
    long long exponent = 0;
    bool negativeExponent = false;
    for (const char c : ascii.substr(std::min(e + 1, ascii.size()))) {
        if (c == '-') {
            negativeExponent = true;
        } else if (c >= '0' && c <= '9') {
            exponent = std::min(bound, exponent * 10 + (c - '0'));
        }
    }
    // The first significant digit stands for 10^(order - 1).
    const long long order = integerDigits - leadingZeros + (negativeExponent ? -exponent : exponent);
    return order < 1;
}

}  // namespace

std::optional<double> parseNumber(std::u16string_view text, NumberFormat format) {
    if (const auto value = digitsOnly(text)) return value;

    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);

    std::string ascii;  // the number rewritten in the form from_chars reads
    ascii.reserve(text.size());
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') ascii += '-';
        ++i;
    }
    bool digits = false;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            ascii += static_cast<char>(c);
            digits = true;
        } else if (c == format.decimal && !fraction) {
            ascii += '.';
            fraction = true;
        } else if (c == format.group && !fraction && digits && format.group != format.decimal) {
            // grouping inside the integer part is allowed and means nothing
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            exponent += static_cast<char>(text[j]);
            ++j;
        }
        const std::size_t first = j;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') exponent += static_cast<char>(text[j++]);
        if (j == first) return std::nullopt;
        ascii += exponent;
        i = j;
    }
    if (i != text.size()) return std::nullopt;

    // Digits alone, at most 15 of them: the value is an integer below 10^15, so
    // a double holds it exactly and from_chars would give just this.
    const bool negative = !ascii.empty() && ascii.front() == '-';
    const std::size_t sign = negative ? 1 : 0;
    if (!fraction && ascii.size() - sign <= maxExactDigits && ascii.find('e') == std::string::npos) {
        const double value = static_cast<double>(leadingDigits(ascii.data() + sign, ascii.size() - sign).value);
        return negative ? -value : value;
    }

    double value = 0;
    const char* begin = ascii.data();
    const char* end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is a failure.
        if (!belowOne(ascii)) return std::nullopt;
        return ascii.front() == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int16_t> roundToInt16(double value) {
    if (std::isnan(value)) return std::nullopt;
    const double r = std::nearbyint(value);  // default rounding: to nearest, ties to even
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::u16string formatGeneral(double value, NumberFormat format) {
    if (std::isnan(value)) return u"NaN";
    if (std::isinf(value)) return value < 0 ? u"-Inf" : u"Inf";
    if (value == 0) return u"0";
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::u16string out;
    if (ec != std::errc()) return out;
    for (const char* p = buffer; p != ptr; ++p) {
        if (*p == '.') {
            out += format.decimal;
        } else if (*p == 'e') {
            out += u'E';
        } else {
            out += static_cast<char16_t>(*p);
        }
    }
    return out;
}

std::u16string formatInteger(long long value) {
    char buffer[32];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, ptr);
}

}  // namespace callog::platform
