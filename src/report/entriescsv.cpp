// The entries' CSV: the row writer over `tabella` and the whole report's rows.

#include "report/entriescsv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "logfile/format.h"
#include "logfile/textfields.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/oledate.h"
#include "report/csv.h"
#include "report/entryrows.h"
#include "state/shared.h"
#include "totals/conversion.h"
#include "totals/totals.h"

namespace callog::report {

namespace entryrows {

std::string generalOra(const Value& value, platform::NumberFormat format) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Empty> || std::is_same_v<T, Null>) {
                return {};
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "Vero" : "Falso";
            } else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                                 std::is_same_v<T, std::uint8_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return formatNumber(static_cast<double>(v), format);
            } else if constexpr (std::is_same_v<T, Currency>) {
                return formatNumber(static_cast<double>(v.tenThousandths) / 10000.0, format);
            } else if constexpr (std::is_same_v<T, Date>) {
                return dateText(v.value);
            } else {
                std::string out;
                appendUtf8(out, v);
                return out;
            }
        },
        value);
}

void growBuffer(std::string& buffer, char*& p, std::size_t n) {
    const auto used = static_cast<std::size_t>(p - buffer.data());
    buffer.resize(std::max(2 * buffer.size(), used + n));
    p = buffer.data() + used;
}

const std::array<Utf8Bytes, 256>& utf8OfCp1252() {
    static const auto table = [] {
        std::array<Utf8Bytes, 256> t{};
        for (std::size_t b = 0; b < t.size(); ++b) {
            std::string utf8;
            const char16_t c = platform::cp1252ToUnicode[b];
            appendUtf8(utf8, std::u16string_view(&c, 1));
            t[b].size = static_cast<std::uint8_t>(utf8.size());
            std::copy(utf8.begin(), utf8.end(), t[b].bytes);
        }
        return t;
    }();
    return table;
}

}  // namespace entryrows

namespace {

using namespace entryrows;

// Whether `c` makes a field quoted.
bool quotes(char c, char separator) { return c == '"' || c == '\r' || c == '\n' || c == separator; }

// The CSV of table rows, one line at a time, written in place into a buffer
// that the caller hands on a chunk at a time.
class RowWriter {
public:
    RowWriter(const CsvOptions& options, std::string_view header)
        : options_(options), separator_(options.separator), buffer_(64 * 1024 + 4096, '\0'), costs_(options.numbers) {
        if (options.registro) {
            CsvWriter first(registro_, separator_);
            first.field(*options.registro);
            registro_ += separator_;
        }
        // Numbers are digits, signs, the exponent's letter and the decimal separator.
        NumberBuffer number;
        numbersPlain_ = !quoted(formatNumber(-1.5e300, options.numbers, number)) && !quoted("0123456789");
        if (options.oraText && options.oraDates) {
            dates_ = options.oraDates.get();
            datesPlain_ = !dates_->mayWrite('"') && !dates_->mayWrite('\r') && !dates_->mayWrite('\n') &&
                          !dates_->mayWrite(separator_);
        }
        for (std::size_t b = 0; b < quotedBytes_.size(); ++b)
            quotedBytes_[b] = quoted(std::string_view(utf8_[b].bytes, utf8_[b].size));
        // The fields of a row after `ora`, each at its longest (a number quoted
        // with every byte doubled, three UTF-8 bytes for each byte of a text),
        // and the separators and the line's end.
        constexpr std::size_t numberRoom = 2 * sizeof(NumberBuffer) + 2;
        afterOraRoom_ = 4 + 2 * numberRoom + 2 * (3 * costoLength + 2) + 3 * utenteLength + options.lineEnd.size();
        p_ = buffer_.data();
        room(header.size());
        p_ = copyBytes(p_, header.data(), header.size());
    }

    // (Registro,) Data, Ora, Durata, Costo, Testo costo, Utente.
    void line(const Tabella& table, int row) {
        Tabella::RowFields& fields = fields_;
        if (!table.rowFields(row, fields)) {
            if (!registro_.empty()) {
                room(registro_.size());
                p_ = copyBytes(p_, registro_.data(), registro_.size());
            }
            cellsLine(table, row);
            room(options_.lineEnd.size());
            p_ = copyBytes(p_, options_.lineEnd.data(), options_.lineEnd.size());
            return;
        }
        // Room for the fields up to `ora` made at once, then for those after
        // it; the line written through a local pointer, which the bytes
        // written cannot change as they could change a member.
        room(registro_.size() + dateTimeLength + 1 + (dates_ != nullptr ? dates_->maxLength() : 0));
        char* p = copyBytes(p_, registro_.data(), registro_.size());
        p = dataAt(p, fields.data);
        *p++ = separator_;
        char* const oraEnd = fields.oraDate && datesPlain_ ? dates_->write(*fields.oraDate, p) : nullptr;
        if (oraEnd != nullptr) {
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
        makeRoom(buffer_, p, afterOraRoom_);
        *p++ = separator_;
        if (numbersPlain_) {
            p = formatNumberAt(fields.durata, options_.numbers, p);
            *p++ = separator_;
            if (char* end = costNumberAt(costs_, fields.costo, options_.numbers, p)) p = end;
        } else {
            p = fieldAt(p, formatNumber(fields.durata, options_.numbers, number_));
            *p++ = separator_;
            if (const char* end = costNumberAt(costs_, fields.costo, options_.numbers, number_.data()))
                p = fieldAt(p, std::string_view(number_.data(), static_cast<std::size_t>(end - number_.data())));
        }
        *p++ = separator_;
        p = textAt(p, fields.costo);
        *p++ = separator_;
        p = textAt(p, fields.utente);
        p_ = copyBytes(p, options_.lineEnd.data(), options_.lineEnd.size());
    }

    std::string_view bytes() const { return {buffer_.data(), static_cast<std::size_t>(p_ - buffer_.data())}; }
    void clear() { p_ = buffer_.data(); }

private:
    // The line of a row read through its cells.
    void cellsLine(const Tabella& table, int row) {
        const cella date = table.at(columns::data, row);
        if (const auto* d = std::get_if<Date>(&date)) data(d->value);
        next();
        ora(table.at(columns::ora, row));
        next();
        const cella durata = table.at(columns::durata, row);
        if (const auto* seconds = std::get_if<double>(&durata)) number(*seconds);
        next();
        const std::u16string costo = textOf(table.at(columns::costo, row));
        if (const auto value = costs_.value(costo)) number(*value);
        next();
        field(costoText(costo));
        next();
        field(utenteText(textOf(table.at(columns::utente, row))));
    }

    bool quoting(char c) const { return quotes(c, separator_); }
    bool quoted(std::string_view text) const {
        return std::any_of(text.begin(), text.end(), [this](char c) { return quoting(c); });
    }

    // Makes room for n more bytes.
    void room(std::size_t n) { makeRoom(buffer_, p_, n); }

    void next() {
        room(1);
        *p_++ = separator_;
    }

    // A field of UTF-8 bytes, quoted when it holds a quote, CR, LF or the
    // separator, its quotes doubled.
    void field(std::string_view text) {
        room(2 * text.size() + 2);
        p_ = fieldAt(p_, text);
    }
    // The same at `p`, with room for 2 x text.size() + 2 bytes; returns the end.
    char* fieldAt(char* p, std::string_view text) const {
        if (!quoted(text)) return copyBytes(p, text.data(), text.size());
        *p++ = '"';
        for (const char c : text) {
            if (c == '"') *p++ = '"';
            *p++ = c;
        }
        *p++ = '"';
        return p;
    }
    void field(std::u16string_view text) {
        scratch_.clear();
        appendUtf8(scratch_, text);
        field(std::string_view(scratch_));
    }

    // Digits, "-", " " and ":" only: never quoted.
    void data(double ole) {
        room(dateTimeLength);
        p_ = dataAt(p_, ole);
    }
    // The same at `p`, with room for dateTimeLength bytes; returns the end.
    char* dataAt(char* p, double ole) {
        platform::CivilDate date;
        if (!days_.of(ole, date)) return p;
        return writeDateTime(date, platform::oleTimeOfDay(ole), p);
    }

    void number(double value) {
        const std::string_view text = formatNumber(value, options_.numbers, number_);
        room(2 * text.size() + 2);
        p_ = numberAt(p_, text);
    }
    // A number as formatNumber wrote it, at `p` with room for it quoted.
    char* numberAt(char* p, std::string_view text) const {
        return numbersPlain_ ? copyBytes(p, text.data(), text.size()) : fieldAt(p, text);
    }

    void ora(const Value& value) {
        if (options_.oraText) {
            text_.clear();
            options_.oraText(value, text_);
            field(std::string_view(text_));
        } else {
            field(std::string_view(generalOra(value, options_.numbers)));
        }
    }

    // A text without its padding, from its stored bytes, at `p` with room
    // for 3 x its size + 2 bytes (three UTF-8 bytes at most for each byte;
    // only a quote, of one, is doubled); returns the end.
    char* textAt(char* p, const Tabella::TextBytes& text) {
        char* const start = p;
        if (writeText<false>(text.text, p)) return p;
        p = start;
        *p++ = '"';
        writeText<true>(text.text, p);
        *p++ = '"';
        return p;
    }

    // Writes the UTF-8 of `bytes` at `at`, moved past them. Unquoted, it
    // stops (false, `at` left as it was) at a byte that needs the field
    // quoted; quoted, it doubles the quotes.
    template <bool inQuotes>
    bool writeText(std::span<const std::byte> bytes, char*& at) {
        // Locals, which the bytes written through `p` cannot change.
        const auto& utf8 = utf8_;
        const auto& quotedBytes = quotedBytes_;
        const char separator = separator_;
        char* p = at;
        std::size_t i = 0;
        if (!inQuotes) {
            // Eight ASCII bytes at a time, while none of them needs the field quoted.
            for (; i + 8 <= bytes.size(); i += 8) {
                std::uint64_t word;
                std::memcpy(&word, bytes.data() + i, sizeof word);
                if ((word & (ones * 0x80)) != 0) break;
                if (holds(word, '"') || holds(word, '\r') || holds(word, '\n') || holds(word, separator)) return false;
                std::memcpy(p, &word, sizeof word);
                p += sizeof word;
            }
        }
        auto put = [&](unsigned char b) {
            if (!inQuotes && quotedBytes[b]) return false;
            if (b < 0x80) {
                if (inQuotes && b == '"') *p++ = '"';
                *p++ = static_cast<char>(b);
            } else {
                const Utf8Bytes& c = utf8[b];
                std::memcpy(p, c.bytes, sizeof c.bytes);  // within the room made for three
                p += c.size;
            }
            return true;
        };
        for (; i < bytes.size(); ++i)
            if (!put(std::to_integer<unsigned char>(bytes[i]))) return false;
        at = p;
        return true;
    }

    const CsvOptions& options_;
    const char separator_;
    std::string buffer_;
    char* p_ = nullptr;
    bool numbersPlain_ = false;  // no number needs quoting under the separator
    const GridDates* dates_ = nullptr;
    bool datesPlain_ = false;       // nor any date dates_ writes
    std::size_t afterOraRoom_ = 0;  // the room the fields after `ora` may take
    const std::array<Utf8Bytes, 256>& utf8_ = utf8OfCp1252();
    std::array<bool, 256> quotedBytes_{};  // the bytes of a text that make it quoted
    Tabella::RowFields fields_;            // of the row being written
    detail::QuietCostReader costs_;
    platform::CivilDays days_;
    std::string registro_;  // the first field and its separator, in a run over several logs
    std::string text_, scratch_;
    NumberBuffer number_;
};

// The fields of the header line, without its end.
void headerFields(std::string& out, char separator) {
    CsvWriter writer(out, separator);
    for (const std::string_view name : {"Data", "Ora", "Durata", "Costo", "Testo costo", "Utente"}) writer.field(name);
}

}  // namespace

std::string csvHeader(const CsvOptions& options) {
    std::string out(utf8ByteOrderMark);
    if (options.registro) {
        CsvWriter(out, options.separator).field(std::string_view("Registro"));
        out += options.separator;
    }
    headerFields(out, options.separator);
    out += "\r\n";
    return out;
}

std::string_view dateText(double ole, NumberBuffer& buffer) {
    platform::CivilDate date;
    if (!platform::toCivil(ole, date)) return {};
    const char* end = writeDateTime(date, platform::oleTimeOfDay(ole), buffer.data());
    return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

std::string dateText(double ole) {
    NumberBuffer buffer;
    return std::string(dateText(ole, buffer));
}

std::optional<double> costValue(const std::u16string& text, platform::NumberFormat format) {
    return detail::QuietCostReader(format).value(text);
}

namespace {

// Writes the header (unless the options leave it out), then the line of each
// row `next` gives (false: no more).
template <typename NextRow>
bool writeRows(const Tabella& table, const CsvOptions& options, const ByteSink& sink, NextRow&& next) {
    constexpr std::size_t chunk = 64 * 1024;
    RowWriter lines(options, options.header ? csvHeader(options) : std::string());
    int row = 0;
    while (next(row)) {
        lines.line(table, row);
        if (lines.bytes().size() >= chunk) {
            if (!sink(lines.bytes())) return false;
            lines.clear();
        }
    }
    return sink(lines.bytes());
}

}  // namespace

bool writeTableCsv(const Tabella& table, int rows, const CsvOptions& options, const ByteSink& sink) {
    int at = 0;
    return writeRows(table, options, sink, [&](int& row) {
        row = at++;
        return row < rows && table.contains(0, row);
    });
}

bool writeTableCsv(const Tabella& table, std::span<const int> rows, const CsvOptions& options, const ByteSink& sink) {
    std::size_t at = 0;
    return writeRows(table, options, sink, [&](int& row) {
        while (at < rows.size()) {
            row = rows[at++];
            if (table.contains(0, row)) return true;
        }
        return false;
    });
}

std::string tableCsv(const Tabella& table, int rows, const CsvOptions& options) {
    std::string out;
    writeTableCsv(table, rows, options, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return out;
}

std::string rowsText(const Tabella& table, std::span<const int> rows, const CsvOptions& options) {
    std::string header;
    headerFields(header, options.separator);
    header += options.lineEnd;
    RowWriter lines(options, header);
    for (const int row : rows)
        if (row >= 0 && table.contains(0, row)) lines.line(table, row);
    return std::string(lines.bytes());
}

}  // namespace callog::report
