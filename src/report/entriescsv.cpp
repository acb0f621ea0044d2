// The entries' CSV: the row writer over `tabella` and the whole report's rows.

#include "report/entriescsv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "logfile/format.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/oledate.h"
#include "report/csv.h"
#include "state/shared.h"
#include "totals/conversion.h"
#include "totals/totals.h"

namespace callog::report {
namespace {

// The general form of a non-date `ora`, as the "Durata" and "Costo" columns write numbers.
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

std::u16string textOf(const cella& cell) {
    if (const auto* text = std::get_if<std::u16string>(&cell)) return *text;
    return {};
}

// The UTF-8 form of every Windows-1252 byte.
struct Utf8Bytes {
    char bytes[3];
    std::uint8_t size;
};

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

bool isPadding(std::byte b) { return b == std::byte{' '} || b == std::byte{0}; }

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
char* writeDateTime(const platform::CivilDate& date, const platform::TimeOfDay& t, char* p) {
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
constexpr std::size_t dateTimeLength = 19;

constexpr std::uint64_t ones = 0x0101010101010101ULL;

// Whether one of the eight bytes of `word` is `c`: a byte of word ^ c...c is
// zero, which borrows from its top bit when one is subtracted.
bool holds(std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(c));
    return ((x - ones) & ~x & (ones * 0x80)) != 0;
}

// Whether `c` makes a field quoted.
bool quotes(char c, char separator) { return c == '"' || c == '\r' || c == '\n' || c == separator; }

// Reads cost texts as the cost total converts them, without its messages.
class CostReader {
public:
    explicit CostReader(platform::NumberFormat format) : format_(format) {}

    // The value of a cost text as the cost total converts it; false where it does not convert.
    bool value(const Tabella::TextBytes& text, double& value) {
        const std::span<const std::byte> bytes(text.kept.data(), text.length);
        // A whole cost field of the usual shape, as the cost total reads it.
        if (bytes.size() == costoLength) {
            if (const auto plain = detail::plainCostField(bytes.first<costoLength>())) {
                value = *plain;
                return true;
            }
        }
        // convertinumero trims U+0020, the one character byte 0x20 stands for.
        std::size_t first = 0;
        std::size_t last = bytes.size();
        while (first < last && bytes[first] == std::byte{' '}) ++first;
        while (last > first && bytes[last - 1] == std::byte{' '}) --last;
        const std::span<const std::byte> trimmed = bytes.subspan(first, last - first);
        std::optional<double> converted = detail::plainCost(trimmed);
        if (!converted) {
            platform::decodeCp1252Into(trimmed, cost_);
            converted = convert(cost_);
        }
        value = converted.value_or(0);
        return converted.has_value();
    }

    std::optional<double> convert(std::u16string_view text) const { return detail::convertQuietly(text, format_); }

private:
    platform::NumberFormat format_;
    std::u16string cost_;
};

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
        p_ = buffer_.data();
        room(header.size());
        p_ = copyBytes(p_, header.data(), header.size());
    }

    // (Registro,) Data, Ora, Durata, Costo, Testo costo, Utente.
    void line(const Tabella& table, int row) {
        if (!registro_.empty()) {
            room(registro_.size());
            p_ = copyBytes(p_, registro_.data(), registro_.size());
        }
        Tabella::RowFields& fields = fields_;
        if (table.rowFields(row, fields)) {
            data(fields.data);
            next();
            if (fields.oraDate) {
                oraDate(*fields.oraDate);
            } else {
                ora(table.at(columns::ora, row));
            }
            next();
            number(fields.durata);
            next();
            cost(fields.costo);
            next();
            text(fields.utente);
        } else {
            cellsLine(table, row);
        }
        room(options_.lineEnd.size());
        p_ = copyBytes(p_, options_.lineEnd.data(), options_.lineEnd.size());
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
        if (const auto value = costs_.convert(costo)) number(*value);
        next();
        field(withoutPadding(costo));
        next();
        field(withoutPadding(textOf(table.at(columns::utente, row))));
    }

    bool quoting(char c) const { return quotes(c, separator_); }
    bool quoted(std::string_view text) const {
        return std::any_of(text.begin(), text.end(), [this](char c) { return quoting(c); });
    }

    // Makes room for n more bytes.
    void room(std::size_t n) {
        if (static_cast<std::size_t>(buffer_.data() + buffer_.size() - p_) < n) grow(n);
    }
    // Out of line, so that the test above is inlined where room is asked.
    [[gnu::noinline]] void grow(std::size_t n) {
        const auto used = static_cast<std::size_t>(p_ - buffer_.data());
        buffer_.resize(std::max(2 * buffer_.size(), used + n));
        p_ = buffer_.data() + used;
    }

    void next() {
        room(1);
        *p_++ = separator_;
    }

    // A field of UTF-8 bytes, quoted when it holds a quote, CR, LF or the
    // separator, its quotes doubled.
    void field(std::string_view text) {
        room(2 * text.size() + 2);
        if (!quoted(text)) {
            p_ = copyBytes(p_, text.data(), text.size());
            return;
        }
        *p_++ = '"';
        for (const char c : text) {
            if (c == '"') *p_++ = '"';
            *p_++ = c;
        }
        *p_++ = '"';
    }
    void field(std::u16string_view text) {
        scratch_.clear();
        appendUtf8(scratch_, text);
        field(std::string_view(scratch_));
    }

    // Digits, "-", " " and ":" only: never quoted.
    void data(double ole) {
        platform::CivilDate date;
        if (!days_.of(ole, date)) return;
        room(dateTimeLength);
        p_ = writeDateTime(date, platform::oleTimeOfDay(ole), p_);
    }

    void number(double value) {
        const std::string_view text = formatNumber(value, options_.numbers, number_);
        if (numbersPlain_) {
            room(text.size());
            p_ = copyBytes(p_, text.data(), text.size());
        } else {
            field(text);
        }
    }

    void oraDate(double ole) {
        if (dates_ != nullptr && datesPlain_) {
            room(dates_->maxLength());
            if (char* end = dates_->write(ole, p_)) {
                p_ = end;
                return;
            }
        }
        ora(Date{ole});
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

    // The cost, as the cost total converts it, then its text.
    void cost(const Tabella::TextBytes& text) {
        double value = 0;
        if (costs_.value(text, value)) number(value);
        next();
        this->text(text);
    }

    // A text without its padding, from its stored bytes.
    void text(const Tabella::TextBytes& text) {
        std::size_t kept = text.kept.size();
        std::size_t padding = text.length - kept;
        if (isPadding(text.pad)) {
            while (kept > 0 && isPadding(text.kept[kept - 1])) --kept;
            padding = 0;
        }
        // Three UTF-8 bytes at most for each byte; only a quote, of one, is doubled.
        room(3 * (kept + padding) + 2);
        char* const start = p_;
        if (!writeText<false>(text.kept.first(kept), text.pad, padding)) {
            p_ = start;
            *p_++ = '"';
            writeText<true>(text.kept.first(kept), text.pad, padding);
            *p_++ = '"';
        }
    }

    // Writes the UTF-8 of `bytes`, then `padding` times that of `pad`.
    // Unquoted, it stops (false) at a byte that needs the field quoted;
    // quoted, it doubles the quotes.
    template <bool inQuotes>
    bool writeText(std::span<const std::byte> bytes, std::byte pad, std::size_t padding) {
        // Locals, which the bytes written through `p` cannot change.
        const auto& utf8 = utf8_;
        const auto& quotedBytes = quotedBytes_;
        const char separator = separator_;
        char* p = p_;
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
        for (std::size_t n = 0; n < padding; ++n)
            if (!put(std::to_integer<unsigned char>(pad))) return false;
        p_ = p;
        return true;
    }

    const CsvOptions& options_;
    const char separator_;
    std::string buffer_;
    char* p_ = nullptr;
    bool numbersPlain_ = false;  // no number needs quoting under the separator
    const GridDates* dates_ = nullptr;
    bool datesPlain_ = false;  // nor any date dates_ writes
    const std::array<Utf8Bytes, 256>& utf8_ = utf8OfCp1252();
    std::array<bool, 256> quotedBytes_{};  // the bytes of a text that make it quoted
    Tabella::RowFields fields_;            // of the row being written
    CostReader costs_;
    platform::CivilDays days_;
    std::string registro_;  // the first field and its separator, in a run over several logs
    std::string text_, scratch_;
    NumberBuffer number_;
};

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
            double value = 0;
            if (costs_.value(fields.costo, value)) {
                number(",\"costo\":", value);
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
        std::u16string converted = costo;
        if (const auto value = costs_.convert(converted)) {
            number(",\"costo\":", *value);
        } else {
            literal(",\"costo\":null");
        }
        literal(",\"testo_costo\":");
        string(withoutPadding(costo));
        literal(",\"utente\":");
        string(withoutPadding(textOf(table.at(columns::utente, row))));
    }

    static char* put(char* p, std::string_view text) { return copyBytes(p, text.data(), text.size()); }

    void room(std::size_t n) {
        if (static_cast<std::size_t>(buffer_.data() + buffer_.size() - p_) < n) grow(n);
    }
    // Out of line, so that the test above is inlined where room is asked.
    [[gnu::noinline]] void grow(std::size_t n) {
        const auto used = static_cast<std::size_t>(p_ - buffer_.data());
        buffer_.resize(std::max(2 * buffer_.size(), used + n));
        p_ = buffer_.data() + used;
    }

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
        const std::string_view text = formatNumber(value, platform::englishFormat, number_);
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
        std::size_t kept = text.kept.size();
        std::size_t padding = text.length - kept;
        if (isPadding(text.pad)) {
            while (kept > 0 && isPadding(text.kept[kept - 1])) --kept;
            padding = 0;
        }
        // Six bytes at most for each byte of the log.
        room(6 * (kept + padding) + 2);
        const auto& json = json_;
        char* p = p_;
        *p++ = '"';
        const std::span<const std::byte> bytes = text.kept.first(kept);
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
        for (std::size_t n = 0; n < padding; ++n) putByte(text.pad);
        *p++ = '"';
        p_ = p;
    }

    const CsvOptions& options_;
    std::string buffer_;
    char* p_ = nullptr;
    const GridDates* dates_ = nullptr;  // set when its texts need no escape
    const std::array<JsonBytes, 256>& json_ = jsonOfCp1252();
    Tabella::RowFields fields_;
    CostReader costs_;
    platform::CivilDays days_;
    std::string registro_;  // ,"registro":"..." in a run over several logs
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
    return detail::convertQuietly(text, format);
}

std::u16string_view withoutPadding(std::u16string_view text) {
    const auto last = text.find_last_not_of(std::u16string_view(u" \0", 2));
    return last == std::u16string_view::npos ? std::u16string_view() : text.substr(0, last + 1);
}

bool writeTableCsv(const Tabella& table, int rows, const CsvOptions& options, const ByteSink& sink) {
    constexpr std::size_t chunk = 64 * 1024;
    RowWriter lines(options, options.header ? csvHeader(options) : std::string());
    for (int row = 0; row < rows && table.contains(0, row); ++row) {
        lines.line(table, row);
        if (lines.bytes().size() >= chunk) {
            if (!sink(lines.bytes())) return false;
            lines.clear();
        }
    }
    return sink(lines.bytes());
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

namespace callog::report {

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

}  // namespace callog::report
