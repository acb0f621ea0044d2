#include "report/csv.h"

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

std::string formatNumber(double value, platform::NumberFormat format) {
    if (!std::isfinite(value)) return {};
    if (value == 0) return "0";
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc()) return {};
    std::string out;
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.') {
            appendUtf8(out, std::u16string_view(&format.decimal, 1));
        } else if (*p == 'e') {
            out += 'E';
        } else {
            out += *p;
        }
    }
    return out;
}

void CsvWriter::beginField() {
    if (lineStarted_) out_ += separator_;
    lineStarted_ = true;
}

void CsvWriter::field(std::string_view utf8) {
    beginField();
    const bool quoted = utf8.find_first_of(std::string_view("\"\r\n", 3)) != std::string_view::npos ||
                        utf8.find(separator_) != std::string_view::npos;
    if (!quoted) {
        out_ += utf8;
        return;
    }
    out_ += '"';
    for (const char c : utf8) {
        if (c == '"') out_ += '"';
        out_ += c;
    }
    out_ += '"';
}

void CsvWriter::field(std::u16string_view text) {
    scratch_.clear();
    appendUtf8(scratch_, text);
    field(std::string_view(scratch_));
}

void CsvWriter::endLine() {
    out_ += "\r\n";
    lineStarted_ = false;
}

}  // namespace callog::report
