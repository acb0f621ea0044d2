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
        room(std::string_view("{\"data\":").size() + 2 + dateTimeLength);
        p_ = put(p_, "{\"data\":");
        if (table.rowFields(row, fields)) {
            data(fields.data);
            literal(",\"ora\":");
            if (fields.oraDate) {
                oraDate(*fields.oraDate);
            } else {
                ora(table.at(columns::ora, row));
            }
            number(",\"durata\":", fields.durata);
            std::string_view written;
            if (costNumber(costs_, fields.costo, platform::englishFormat, number_, written)) {
                numberText(",\"costo\":", written);
            } else {
                literal(",\"costo\":null");
            }
            literal(",\"testo_costo\":");
            text(fields.costo);
            literal(",\"utente\":");
            text(fields.utente);
        } else {
            cellsLine(table, row);
        }
        literal(registro_);
        literal("}\n");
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
    void data(double ole) {
        platform::CivilDate date;
        if (!days_.of(ole, date)) {
            p_ = put(p_, "null");
            return;
        }
        *p_++ = '"';
        char* start = p_;
        p_ = writeDateTime(date, platform::oleTimeOfDay(ole), p_);
        start[10] = 'T';
        *p_++ = '"';
    }

    void number(std::string_view name, double value) {
        numberText(name, formatNumber(value, platform::englishFormat, number_));
    }

    // A member and a number as formatNumber wrote it: null where it wrote none.
    void numberText(std::string_view name, std::string_view text) {
        room(name.size() + std::max<std::size_t>(text.size(), 4));
        p_ = put(p_, name);
        p_ = put(p_, text.empty() ? std::string_view("null") : text);
    }

    void oraDate(double ole) {
        if (dates_ != nullptr) {
            room(dates_->maxLength() + 2);
            char* const start = p_;
            *p_++ = '"';
            if (char* end = dates_->write(ole, p_)) {
                p_ = end;
                *p_++ = '"';
                return;
            }
            p_ = start;
        }
        ora(Date{ole});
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

    // A text of the log without its padding, from its stored bytes.
    void text(const Tabella::TextBytes& text) {
        const std::span<const std::byte> bytes = text.text;
        // Six bytes at most for each byte of the log.
        room(6 * bytes.size() + 2);
        const auto& json = json_;
        char* p = p_;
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
        p_ = p;
    }

    const CsvOptions& options_;
    std::string buffer_;
    char* p_ = nullptr;
    const GridDates* dates_ = nullptr;  // set when its texts need no escape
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
