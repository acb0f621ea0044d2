// The entries as JSON Lines: the row writer over `tabella`, one object a line.

#include "report/entriesjson.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "logfile/textfields.h"
#include "report/entryrows.h"
#include "totals/conversion.h"

namespace callog::report {
namespace {

using namespace entryrows;

// The JSON form of every Windows-1252 byte inside a string: the UTF-8 of its
// character, a quote and a backslash escaped, a control character below 0x20
// as \u00XX.
struct JsonBytes {
    char bytes[6];
    std::uint8_t size;
};

const std::array<JsonBytes, 256>& jsonOfCp1252() {
    static const auto table = [] {
        std::array<JsonBytes, 256> t{};
        const auto& utf8 = utf8OfCp1252();
        for (std::size_t b = 0; b < t.size(); ++b) {
            std::string form;
            if (b == '"' || b == '\\') {
                form = {'\\', static_cast<char>(b)};
            } else if (b < 0x20) {
                static constexpr char hex[] = "0123456789abcdef";
                form = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 15]};
            } else {
                form.assign(utf8[b].bytes, utf8[b].size);
            }
            t[b].size = static_cast<std::uint8_t>(form.size());
            std::copy(form.begin(), form.end(), t[b].bytes);
        }
        return t;
    }();
    return table;
}

// Whether one of the eight bytes of `word` is below 0x20 (all of them below 0x80).
bool holdsControl(std::uint64_t word) { return ((word - ones * 0x20) & ~word & (ones * 0x80)) != 0; }

// Table rows as JSON Lines, written in place into a buffer that the caller
// hands on a chunk at a time.
class JsonRowWriter {
public:
    explicit JsonRowWriter(const CsvOptions& options) : options_(options), costs_(options.numbers) {
        buffer_.resize(64 * 1024 + 4096);
        p_ = buffer_.data();
        if (options.registro) {
            registro_ = ",\"registro\":";
            appendJsonString(registro_, *options.registro);
        }
        if (options.oraText && options.oraDates) {
            dates_ = options.oraDates.get();
            bool plain = !dates_->mayWrite('"') && !dates_->mayWrite('\\');
            for (char c = 0; c < 0x20; ++c) plain = plain && !dates_->mayWrite(c);
            if (!plain) dates_ = nullptr;
        }
    }

    void line(const Tabella& table, int row) {
        Tabella::RowFields& fields = fields_;
        if (!table.rowFields(row, fields)) {
            room(std::string_view("{\"data\":").size() + 2 + dateTimeLength);
            p_ = put(p_, "{\"data\":");
            cellsLine(table, row);
            literal(registro_);
            literal("}\n");
            return;
        }
        // Room for the members up to `ora` made at once, then for those after
        // it; the line written through a local pointer, which the bytes
        // written cannot change as they could change a member.
        constexpr std::string_view start = "{\"data\":", oraName = ",\"ora\":";
        room(start.size() + 2 + dateTimeLength + oraName.size() + (dates_ != nullptr ? dates_->maxLength() + 2 : 0));
        char* p = put(p_, start);
        p = dataAt(p, fields.data);
        p = put(p, oraName);
        char* oraEnd = nullptr;
        if (fields.oraDate && dates_ != nullptr) {
            *p = '"';
            oraEnd = dates_->write(*fields.oraDate, p + 1);
        }
        if (oraEnd != nullptr) {
            *oraEnd++ = '"';
            p = oraEnd;
        } else {
            p_ = p;
            if (fields.oraDate) {
                ora(Date{*fields.oraDate});
            } else {
                ora(table.at(columns::ora, row));
            }
            p = p_;
        }
        makeRoom(buffer_, p, afterOraRoom_ + registro_.size());
        // Numbers written in place, "null" where none is written.
        p = put(p, ",\"durata\":");
        char* end = formatNumberAt(fields.durata, platform::englishFormat, p);
        p = end == p ? put(p, "null") : end;
        p = put(p, ",\"costo\":");
        end = costNumberAt(costs_, fields.costo, platform::englishFormat, p);
        p = end == nullptr || end == p ? put(p, "null") : end;
        p = put(p, ",\"testo_costo\":");
        p = textAt(p, fields.costo);
        p = put(p, ",\"utente\":");
        p = textAt(p, fields.utente);
        p = put(p, registro_);
        p_ = put(p, "}\n");
    }

    std::string_view bytes() const { return {buffer_.data(), static_cast<std::size_t>(p_ - buffer_.data())}; }
    void clear() { p_ = buffer_.data(); }

private:
    // The line of a row read through its cells.
    void cellsLine(const Tabella& table, int row) {
        const cella date = table.at(columns::data, row);
        const auto* d = std::get_if<Date>(&date);
        data(d != nullptr ? d->value : std::nan(""));
        literal(",\"ora\":");
        ora(table.at(columns::ora, row));
        const cella durata = table.at(columns::durata, row);
        const auto* seconds = std::get_if<double>(&durata);
        number(",\"durata\":", seconds != nullptr ? *seconds : std::nan(""));
        const std::u16string costo = textOf(table.at(columns::costo, row));
        if (const auto value = costs_.value(costo)) {
            number(",\"costo\":", *value);
        } else {
            literal(",\"costo\":null");
        }
        literal(",\"testo_costo\":");
        string(costoText(costo));
        literal(",\"utente\":");
        string(utenteText(textOf(table.at(columns::utente, row))));
    }

    static char* put(char* p, std::string_view text) { return copyBytes(p, text.data(), text.size()); }

    void room(std::size_t n) { makeRoom(buffer_, p_, n); }

    void literal(std::string_view text) {
        room(text.size());
        p_ = put(p_, text);
    }

    // Room made by line().
    void data(double ole) { p_ = dataAt(p_, ole); }
    // The same at `p`, with room for dateTimeLength + 2 bytes; returns the end.
    char* dataAt(char* p, double ole) {
        platform::CivilDate date;
        if (!days_.of(ole, date)) return put(p, "null");
        *p++ = '"';
        char* start = p;
        p = writeDateTime(date, platform::oleTimeOfDay(ole), p);
        start[10] = 'T';
        *p++ = '"';
        return p;
    }

    void number(std::string_view name, double value) {
        const std::string_view text = formatNumber(value, platform::englishFormat, number_);
        room(name.size() + std::max<std::size_t>(text.size(), 4));
        p_ = numberAt(p_, name, text);
    }
    // A member and a number as formatNumber wrote it (null where it wrote
    // none), at `p` with room for them; returns the end.
    static char* numberAt(char* p, std::string_view name, std::string_view text) {
        p = put(p, name);
        return put(p, text.empty() ? std::string_view("null") : text);
    }

    void ora(const Value& value) {
        text_.clear();
        if (options_.oraText) {
            options_.oraText(value, text_);
        } else {
            text_ = generalOra(value, options_.numbers);
        }
        utf8String(text_);
    }

    // A UTF-8 text as a JSON string.
    void utf8String(std::string_view utf8) {
        room(6 * utf8.size() + 2);
        *p_++ = '"';
        for (const char c : utf8) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                const JsonBytes& j = json_[b];
                std::memcpy(p_, j.bytes, sizeof j.bytes);
                p_ += j.size;
            } else {
                *p_++ = c;
            }
        }
        *p_++ = '"';
    }

    void string(std::u16string_view text) {
        scratch_.clear();
        appendUtf8(scratch_, text);
        utf8String(scratch_);
    }

    // A text of the log without its padding, from its stored bytes, at `at`
    // with room for six bytes for each of its bytes and two; returns the end.
    char* textAt(char* at, const Tabella::TextBytes& text) const {
        const std::span<const std::byte> bytes = text.text;
        const auto& json = json_;
        char* p = at;
        *p++ = '"';
        std::size_t i = 0;
        // Eight plain ASCII bytes at a time.
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & (ones * 0x80)) != 0 || holds(word, '"') || holds(word, '\\') || holdsControl(word)) break;
            std::memcpy(p, &word, sizeof word);
            p += sizeof word;
        }
        auto putByte = [&](std::byte b) {
            const JsonBytes& j = json[std::to_integer<unsigned char>(b)];
            std::memcpy(p, j.bytes, sizeof j.bytes);  // within the room made for six
            p += j.size;
        };
        for (; i < bytes.size(); ++i) putByte(bytes[i]);
        *p++ = '"';
        return p;
    }

    const CsvOptions& options_;
    std::string buffer_;
    char* p_ = nullptr;
    const GridDates* dates_ = nullptr;  // set when its texts need no escape
    // The members after `ora` at their longest (six bytes for each byte of a
    // text) and the line's end, without "registro".
    static constexpr std::size_t afterOraRoom_ = 128 + 2 * sizeof(NumberBuffer) + 6 * (costoLength + utenteLength) + 4;
    const std::array<JsonBytes, 256>& json_ = jsonOfCp1252();
    Tabella::RowFields fields_;
    detail::QuietCostReader costs_;
    platform::CivilDays days_;
    std::string registro_;  // ,"registro":"..." in a run over several logs
    std::string text_, scratch_;
    NumberBuffer number_;
};

}  // namespace

void appendJsonString(std::string& out, std::u16string_view text) {
    std::string utf8;
    appendUtf8(utf8, text);
    const auto& json = jsonOfCp1252();
    out += '"';
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.append(json[b].bytes, json[b].size);
        } else {
            out += c;
        }
    }
    out += '"';
}

bool writeTableJsonLines(const Tabella& table, int rows, const CsvOptions& options, const ByteSink& sink) {
    constexpr std::size_t chunk = 64 * 1024;
    JsonRowWriter lines(options);
    for (int row = 0; row < rows && table.contains(0, row); ++row) {
        lines.line(table, row);
        if (lines.bytes().size() >= chunk) {
            if (!sink(lines.bytes())) return false;
            lines.clear();
        }
    }
    return sink(lines.bytes());
}

bool writeTableJsonLines(const Tabella& table, std::span<const int> rows, const CsvOptions& options,
                         const ByteSink& sink) {
    constexpr std::size_t chunk = 64 * 1024;
    JsonRowWriter lines(options);
    for (const int row : rows) {
        if (!table.contains(0, row)) continue;
        lines.line(table, row);
        if (lines.bytes().size() >= chunk) {
            if (!sink(lines.bytes())) return false;
            lines.clear();
        }
    }
    return sink(lines.bytes());
}

}  // namespace callog::report
