#include "report/summarycsv.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/numbers.h"
#include "totals/duration.h"

namespace callog::report {
namespace {

void appendUtf8(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

void appendField(std::string& out, std::u16string_view field, char16_t separator) {
    const bool quoted = field.find_first_of(std::u16string{separator, u'"', u'\r', u'\n'}) != std::u16string_view::npos;
    if (!quoted) {
        appendUtf8(out, field);
        return;
    }
    out += '"';
    for (const char16_t c : field) {
        if (c == u'"') out += '"';
        appendUtf8(out, std::u16string_view(&c, 1));
    }
    out += '"';
}

void appendLine(std::string& out, std::initializer_list<std::u16string_view> fields, char16_t separator) {
    bool first = true;
    for (const auto field : fields) {
        if (!first) appendUtf8(out, std::u16string_view(&separator, 1));
        first = false;
        appendField(out, field, separator);
    }
    out += "\r\n";
}

std::u16string isoDate(platform::CivilDate d, bool withDay) {
    char text[16];
    const int n = withDay ? std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year, d.month, d.day)
                          : std::snprintf(text, sizeof text, "%04d-%02u", d.year, d.month);
    return std::u16string(text, text + n);
}

}  // namespace

RowTexts rowTexts(const SummaryRow& row, platform::NumberFormat format) {
    RowTexts texts;
    texts.count = platform::formatInteger(row.count);
    texts.duration = detail::durationText(row.durationUnits, format.decimal);
    texts.cost = platform::formatGeneral(row.cost, format);
    if (const auto average = row.averageCost()) {
        const double rounded = std::round(*average * 10000) / 10000;
        texts.average = platform::formatGeneral(std::isfinite(rounded) ? rounded : *average, format);
    }
    texts.unread = platform::formatInteger(row.unreadCosts);
    return texts;
}

std::u16string rowName(const SummaryRow& row) {
    switch (row.kind) {
        case SummaryRow::Kind::month:
            if (row.first.day == 1) return isoDate(row.first, false);
            return isoDate(row.first, true) + u" – " + isoDate(row.last, true);
        case SummaryRow::Kind::undated: return u"senza data";
        case SummaryRow::Kind::user: return row.user;
        case SummaryRow::Kind::total: return u"Totale";
    }
    return {};
}

std::u16string groupHeader(Grouping grouping) { return grouping == Grouping::month ? u"Mese" : u"Utente"; }

char16_t summarySeparator(platform::NumberFormat format) { return format.decimal == u',' ? u';' : u','; }

std::string summaryCsv(std::span<const SummaryRow> rows, const SummaryRow& total, Grouping grouping,
                       platform::NumberFormat format, char16_t separator) {
    std::string out = "\xEF\xBB\xBF";
    const std::u16string group = groupHeader(grouping);
    appendLine(out, {group, columnHeaders[0], columnHeaders[1], columnHeaders[2], columnHeaders[3], columnHeaders[4]},
               separator);
    auto write = [&](const SummaryRow& row) {
        const RowTexts t = rowTexts(row, format);
        appendLine(out, {rowName(row), t.count, t.duration, t.cost, t.average, t.unread}, separator);
    };
    for (const SummaryRow& row : rows) write(row);
    write(total);
    return out;
}

}  // namespace callog::report
