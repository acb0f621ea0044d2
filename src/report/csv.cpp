#include "report/csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

std::string_view formatNumber(double value, platform::NumberFormat format, NumberBuffer& buffer) {
    if (!std::isfinite(value)) return {};
    if (value == 0) return "0";
    // Room at the front for a decimal separator of up to three UTF-8 bytes.
    char* const digits = buffer.data() + 8;
    const auto [end, ec] = std::to_chars(digits, buffer.data() + buffer.size(), value, std::chars_format::general, 15);
    if (ec != std::errc()) return {};
    std::string separator;
    appendUtf8(separator, std::u16string_view(&format.decimal, 1));
    char* out = buffer.data();
    for (const char* p = digits; p != end; ++p) {
        if (*p == '.') {
            out = std::copy(separator.begin(), separator.end(), out);
        } else {
            *out++ = *p == 'e' ? 'E' : *p;
        }
    }
    return std::string_view(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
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
