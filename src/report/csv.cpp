// The CSV writer: quoting, separators, numbers and dates as bytes.

#include "report/csv.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace callog::report {

char defaultSeparator(platform::NumberFormat format) { return format.decimal == u',' ? ';' : ','; }

std::optional<char> separatorNamed(std::string_view name) {
    if (name == "semicolon") return ';';
    if (name == "comma") return ',';
    if (name == "tab") return '\t';
    return std::nullopt;
}

void appendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// The UTF-8 of a character other than a surrogate, at `out` (room for 3 bytes); its length.
std::size_t utf8Of(char16_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;  // a lone surrogate, as appendUtf8 writes it
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

// What printf's "%.15g" writes, from the shortest digits that give `value`
// back when there are at most 15 of them (the 15-digit rounding then gives the
// same digits); nothing otherwise. The shortest digits are much quicker to find.
char* shortGeneral(double value, char* out, char* last) {
    char scientific[32];
    const auto [end, ec] =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    if (ec != std::errc()) return nullptr;
    // [-]d[.ddd]e(+|-)xx
    const char* p = scientific;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[20];
    int count = 0;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') continue;
        if (count == 15) return nullptr;
        digits[count++] = *p;
    }
    if (p == end) return nullptr;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    if (last - out < 32) return nullptr;
    if (negative) *out++ = '-';
    if (exponent < -4 || exponent >= 15) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) *out++ = '0';
        return std::to_chars(out, last, magnitude).ptr;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int z = -1; z > exponent; --z) *out++ = '0';
        return std::copy(digits, digits + count, out);
    }
    // exponent + 1 digits before the point, zeros where the digits run out.
    for (int i = 0; i <= exponent; ++i) *out++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *out++ = '.';
        out = std::copy(digits + exponent + 1, digits + count, out);
    }
    return out;
}

// Whether `b` is the double next to `a` (std::nextafter(a, b) == b, for finite
// values other than zero): the bits of doubles of one sign count them in order.
bool nextTo(double a, double b) {
    const auto x = std::bit_cast<std::uint64_t>(a);
    const auto y = std::bit_cast<std::uint64_t>(b);
    return (x >> 63) == (y >> 63) && (x - y == 1 || y - x == 1);
}

// The 15-digit general form of a value of a few decimals, such as a cost of
// cents, from the fewest decimals k whose decimal r x 10^-k gives `value`
// back; nothing when more than 15 digits would be needed. Such a decimal lies
// within half a unit in the last place of `value`, so the 15-digit rounding
// of `value` gives it too; so does a decimal whose nearest double is next to
// `value`, since two units in the last place are still less than half a unit
// of the 15th digit.
char* fewDecimals(double value, char* out, char* last) {
    static constexpr double powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double magnitude = std::abs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e14)) return nullptr;
    for (int k = 1; k <= 6; ++k) {
        const double r = std::nearbyint(value * powers[k]);
        if (std::abs(r) >= 1e15) return nullptr;
        // The decimal's nearest double, or the one next to it: a value
        // summed from a text's parts may be a unit in the last place off.
        const double q = r / powers[k];
        if (q != value && !nextTo(q, value)) continue;
        // A value next to a whole number of fewer decimals writes those.
        long long whole = static_cast<long long>(std::abs(r));
        int decimals = k;
        while (decimals > 0 && whole % 10 == 0) {
            whole /= 10;
            --decimals;
        }
        char digits[24];
        const bool negative = r < 0;
        const auto written = std::to_chars(digits, digits + sizeof digits, whole);
        const int count = static_cast<int>(written.ptr - digits);
        if (count > 15 || last - out < 32) return nullptr;
        if (negative) *out++ = '-';
        if (decimals == 0) return std::copy(digits, written.ptr, out);
        if (count <= decimals) {
            *out++ = '0';
            *out++ = '.';
            for (int z = count; z < decimals; ++z) *out++ = '0';
            return std::copy(digits, written.ptr, out);
        }
        out = std::copy(digits, digits + (count - decimals), out);
        *out++ = '.';
        return std::copy(digits + (count - decimals), written.ptr, out);
    }
    return nullptr;
}

}  // namespace

std::string_view formatNumber(double value, platform::NumberFormat format, NumberBuffer& buffer) {
    if (!std::isfinite(value)) return {};
    if (value == 0) return "0";
    // Room at the front for a decimal separator of up to three UTF-8 bytes.
    char* const digits = buffer.data() + 8;
    char* const last = buffer.data() + buffer.size();
    char* end = nullptr;
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        // A whole number has nothing to replace: written in place.
        return std::string_view(buffer.data(),
                                std::to_chars(buffer.data(), last, static_cast<long long>(value)).ptr - buffer.data());
    } else if (std::abs(value) >= std::numeric_limits<double>::min()) {
        // Not for subnormal values, whose shortest digits may be far fewer
        // than the 15-digit rounding keeps.
        end = fewDecimals(value, digits, last);
        if (end == nullptr) end = shortGeneral(value, digits, last);
    }
    if (end == nullptr) {
        const auto written = std::to_chars(digits, last, value, std::chars_format::general, 15);
        if (written.ec != std::errc()) return {};
        end = written.ptr;
    }
    // The digits move to the front, the decimal separator and the exponent's
    // letter in their final form.
    char separator[4];
    const std::size_t separatorSize = utf8Of(format.decimal, separator);
    char* out = buffer.data();
    for (const char* p = digits; p != end; ++p) {
        if (*p == '.') {
            out = std::copy_n(separator, separatorSize, out);
        } else {
            *out++ = *p == 'e' ? 'E' : *p;
        }
    }
    return std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
}

std::string_view formatPlainDecimal(std::span<const std::byte> text, platform::NumberFormat format,
                                    NumberBuffer& buffer) {
    const char* end = formatPlainDecimalAt(text, format, buffer.data());
    if (end == nullptr) return {};
    return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

char* formatPlainDecimalAt(std::span<const std::byte> text, platform::NumberFormat format, char* out) {
    constexpr std::size_t mostDigits = 15;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto digit = [b](std::size_t at) { return static_cast<unsigned>(b[at] - '0') <= 9; };
    std::size_t integerEnd = 0;
    while (integerEnd < n && digit(integerEnd)) ++integerEnd;
    if (integerEnd == 0 || integerEnd > mostDigits) return nullptr;
    std::size_t fractionStart = n;
    if (integerEnd < n) {
        if (b[integerEnd] != '.' && b[integerEnd] != ',') return nullptr;
        fractionStart = integerEnd + 1;
        for (std::size_t at = fractionStart; at < n; ++at)
            if (!digit(at)) return nullptr;
        if (n - fractionStart > mostDigits) return nullptr;
    }
    // The integer without its leading zeros (one digit kept), the fraction
    // without its trailing ones.
    std::size_t integerStart = 0;
    while (integerStart + 1 < integerEnd && b[integerStart] == '0') ++integerStart;
    std::size_t fractionEnd = n;
    while (fractionEnd > fractionStart && b[fractionEnd - 1] == '0') --fractionEnd;
    std::size_t significant = integerEnd - integerStart + (fractionEnd - fractionStart);
    if (b[integerStart] == '0') {
        if (fractionEnd == fractionStart) {
            *out = '0';
            return out + 1;
        }
        std::size_t first = fractionStart;  // the first digit that is not 0
        while (b[first] == '0') ++first;
        if (first - fractionStart > 3) return nullptr;  // below 0.0001: written with an exponent
        significant = fractionEnd - first;
    }
    if (significant > mostDigits) return nullptr;
    out = std::copy(b + integerStart, b + integerEnd, out);
    if (fractionEnd > fractionStart) {
        out += utf8Of(format.decimal, out);
        out = std::copy(b + fractionStart, b + fractionEnd, out);
    }
    return out;
}

std::string formatNumber(double value, platform::NumberFormat format) {
    NumberBuffer buffer;
    return std::string(formatNumber(value, format, buffer));
}

void CsvWriter::beginField() {
    if (lineStarted_) out_ += separator_;
    lineStarted_ = true;
}

void CsvWriter::field(std::string_view utf8) {
    beginField();
    bool quoted = false;
    for (const char c : utf8) {
        if (c == '"' || c == '\r' || c == '\n' || c == separator_) {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        out_ += utf8;
        return;
    }
    out_ += '"';
    std::size_t from = 0;
    for (std::size_t at = utf8.find('"'); at != std::string_view::npos; at = utf8.find('"', at + 1)) {
        out_.append(utf8.data() + from, at + 1 - from);
        out_ += '"';
        from = at + 1;
    }
    out_.append(utf8.data() + from, utf8.size() - from);
    out_ += '"';
}

void CsvWriter::field(std::u16string_view text) {
    scratch_.clear();
    appendUtf8(scratch_, text);
    field(std::string_view(scratch_));
}

void CsvWriter::plainField(std::string_view text) {
    beginField();
    out_ += text;
}

void CsvWriter::endLine() {
    out_ += "\r\n";
    lineStarted_ = false;
}

}  // namespace callog::report
