/*
 * Writes table rows as CSV bytes and hands them to a sink in parts of roughly 64 KB.
 * `writeTableCsv` starts a buffer with the header, then `TableRows::line` reads the five cells of
 * a row and passes six fields to a `LineWriter`, which appends the finished line to that buffer.
 * Costs and users are taken from stored bytes where the table offers them, and from the cells
 * otherwise. Converting a cost touches two pieces of global state, the installed platform services
 * and `codiceerrore`; the services are swapped for the lifetime of a `QuietServices`, the error
 * code is put back after each conversion.
 */
#include "report/entries.h"

#include <algorithm>
#include <array>
#include <charconv>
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

// Stands in for the installed services while costs are converted: takes the
// messages without showing them and says whether one came.
class QuietServices final : public platform::Services {
public:
    // Remembers the current services before replacing them; the destructor puts that pointer back,
    // so nested instances must end in reverse order of creation.
    QuietServices() : previous_(&platform::services()) { platform::installServices(this); }
    ~QuietServices() override { platform::installServices(previous_); }
    QuietServices(const QuietServices&) = delete;
    QuietServices& operator=(const QuietServices&) = delete;

    void messageBox(std::u16string_view, std::u16string_view) override { rejected = true; }
    platform::CivilDate today() override { return previous_->today(); }
    platform::NumberFormat numberFormat() override { return format; }
    std::int32_t openDocument(std::u16string_view address) override { return previous_->openDocument(address); }
    void endProgram() override { previous_->endProgram(); }

    platform::NumberFormat format = platform::italianFormat;
    // Stays true once set: whoever reuses the object for another conversion must reset it first,
    // as `TableRows::convert` does.
    bool rejected = false;

private:
    platform::Services* previous_;
};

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
                // `std::to_string` promotes the 8-bit type to int, so a byte of 65 gives "65" and
                // not "A".
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return formatNumber(static_cast<double>(v), format);
            } else if constexpr (std::is_same_v<T, Currency>) {
                // Currency is held as a whole number of ten-thousandths: 12500 is written as 1.25,
                // with the decimal separator of `format`.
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

// A cell that holds something other than text counts as empty text; the result is a copy,
// independent of the cell.
std::u16string textOf(const cella& cell) {
    if (const auto* text = std::get_if<std::u16string>(&cell)) return *text;
    return {};
}

// The UTF-8 form of every Windows-1252 byte.
struct Utf8Bytes {
    // One UTF-16 unit takes at most three bytes in UTF-8, as the euro sign does (E2 82 AC). Only
    // the first `size` bytes count.
    char bytes[3];
    std::uint8_t size;
};

// Built on the first call and shared afterwards, so the loops over text bytes do a lookup instead
// of a conversion for each character.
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
        // Two fixed-size copies that may overlap cover every length in the range: for n = 11 the
        // first writes bytes 0 to 7 and the second bytes 3 to 10. The 4 to 7 case works the same
        // way with four bytes.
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

// One line of fields written into a fixed buffer, then appended whole.
class LineWriter {
public:
    explicit LineWriter(char separator) : separator_(separator) {}

    // Must come before the first field of every line: `end` appends the bytes but leaves the write
    // position where it was.
    void begin() {
        p_ = line_.data();
        first_ = true;
    }
    // A field that needs no quoting.
    void plain(std::string_view text) {
        // The text goes out unchecked, so the caller must know that it holds no quote, CR, LF or
        // separator.
        next();
        p_ = copyBytes(p_, text.data(), text.size());
    }
    void field(std::string_view text) {
        next();
        bool quoted = false;
        // Looks for a reason to quote before writing anything, so the common field is copied in
        // one go. A field such as a"b comes out as "a""b".
        for (const char c : text) {
            if (c == '"' || c == '\r' || c == '\n' || c == separator_) {
                quoted = true;
                break;
            }
        }
        if (!quoted) {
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
    void end(std::string& out) {
        *p_++ = '\r';
        *p_++ = '\n';
        out.append(line_.data(), static_cast<std::size_t>(p_ - line_.data()));
    }

private:
    void next() {
        // The separator goes before each field except the first, so an empty field still keeps its
        // column.
        if (!first_) *p_++ = separator_;
        first_ = false;
    }

    // Room for the longest line: the fields of an entry, each quote doubled.
    std::array<char, 2 * (64 * 4 + 3 * (costoLength + utenteLength)) + 64> line_;
    char* p_ = line_.data();
    // Kept between fields so that its storage can be reused.
    std::string scratch_;
    char separator_;
    bool first_ = true;
};

// Holds the state reused from row to row. Its `QuietServices` member stays installed as long as
// the object lives, hence also while `oraText` and the sink run.
class TableRows {
public:
    TableRows(const CsvOptions& options, std::string& out) : options_(options), out_(out), writer_(options.separator) {
        quiet_.format = options.numbers;
    }

    void line(const Tabella& table, int row) {
        writer_.begin();
        // The cell is kept in a local because `get_if` returns a pointer into it.
        const cella data = table.at(0, row);
        const auto* date = std::get_if<Date>(&data);
        // Digits, "-", " " and ":" only: never quoted.
        writer_.plain(date != nullptr ? dateText(date->value, buffer_) : std::string_view());

        const cella ora = table.at(1, row);
        if (options_.oraText) {
            // `oraText` appends to the string it is given, so the previous row's text has to go
            // first.
            text_.clear();
            options_.oraText(ora, text_);
            writer_.field(std::string_view(text_));
        } else {
            writer_.field(std::string_view(generalOra(ora, options_.numbers)));
        }

        const cella durata = table.at(2, row);
        const auto* seconds = std::get_if<double>(&durata);
        // The formatted number is a view into `buffer_`, which the date and the cost use too; each
        // must reach the writer before the next one is formatted.
        writer_.field(seconds != nullptr ? formatNumber(*seconds, options_.numbers, buffer_) : std::string_view());

        Tabella::TextBytes costo;
        // Both branches must write exactly two fields, the converted value and then the text, or
        // the user would land in the wrong column.
        if (table.textBytes(3, row, costo)) {
            costField(costo);
        } else {
            const std::u16string text = textOf(table.at(3, row));
            // The conversion may change the string it receives, so it works on a copy and the text
            // column keeps the original.
            std::u16string trimmed = text;
            const auto value = convert(trimmed);
            writer_.field(value ? formatNumber(*value, options_.numbers, buffer_) : std::string_view());
            writer_.field(withoutPadding(text));
        }
        Tabella::TextBytes utente;
        if (table.textBytes(4, row, utente)) {
            textField(utente, utenteLength);
        } else {
            writer_.field(withoutPadding(textOf(table.at(4, row))));
        }
        writer_.end(out_);
    }

private:
    // The cost, as the cost total converts it, then its text.
    void costField(const Tabella::TextBytes& text) {
        // convertinumero trims U+0020, the one character byte 0x20 stands for.
        // Padded with blanks, the text is its kept bytes without blanks around
        // them; padded with anything else, the whole field.
        std::span<const std::byte> bytes = text.kept;
        // The field rebuilt at its full length, the kept bytes followed by the pad byte, for when
        // the padding is part of what gets converted.
        std::array<std::byte, costoLength> whole;
        if (text.pad != std::byte{' '}) {
            const std::size_t kept = std::min(text.kept.size(), whole.size());
            std::copy_n(text.kept.begin(), kept, whole.begin());
            std::fill(whole.begin() + static_cast<std::ptrdiff_t>(kept), whole.end(), text.pad);
            bytes = whole;
        }
        // Narrows the range from both ends: " 12,50 " has seven bytes and gives first = 1 and last
        // = 6, leaving "12,50". An all-blank field ends with first equal to last, an empty range.
        std::size_t first = 0;
        std::size_t last = bytes.size();
        while (first < last && bytes[first] == std::byte{' '}) ++first;
        while (last > first && bytes[last - 1] == std::byte{' '}) --last;
        const std::span<const std::byte> trimmed = bytes.subspan(first, last - first);
        // Tried first because it works on the bytes directly; no value here only means that the
        // full conversion has to decide.
        std::optional<double> value = detail::plainCost(trimmed);
        if (!value) {
            platform::decodeCp1252Into(trimmed, cost_);
            value = convert(cost_);
        }
        writer_.field(value ? formatNumber(*value, options_.numbers, buffer_) : std::string_view());
        // Takes the stored field and not the trimmed range, so leading blanks remain in the text
        // column.
        textField(text, costoLength);
    }

    // A text without its padding, from its stored bytes.
    void textField(const Tabella::TextBytes& text, std::size_t length) {
        const auto& utf8 = utf8OfCp1252();
        std::size_t kept = text.kept.size();
        const bool padded = isPadding(text.pad);
        // Blanks and NULs are dropped from the end in any mixture, but only when the pad byte is
        // itself one of them.
        if (padded) {
            while (kept > 0 && isPadding(text.kept[kept - 1])) --kept;
        }
        // Three UTF-8 bytes at most for each of the field's characters.
        char* const start = textBuffer_.data();
        char* p = start;
        for (std::size_t i = 0; i < kept; ++i) {
            const auto b = std::to_integer<unsigned char>(text.kept[i]);
            if (b < 0x80) {
                *p++ = static_cast<char>(b);
            } else {
                const Utf8Bytes& c = utf8[b];
                p = std::copy_n(c.bytes, c.size, p);
            }
        }
        // Any other pad byte is part of the text and is repeated up to the field's length: kept
        // "ab", pad "x" and length 5 give "abxxx".
        if (!padded) {
            const Utf8Bytes& c = utf8[std::to_integer<unsigned char>(text.pad)];
            for (std::size_t i = text.kept.size(); i < length; ++i) p = std::copy_n(c.bytes, c.size, p);
        }
        writer_.field(std::string_view(start, static_cast<std::size_t>(p - start)));
    }

    // Empty result when the conversion raised a message. The flag is cleared beforehand so that a
    // rejected cost in one row does not blank the next, and `codiceerrore` is restored so that an
    // export leaves no trace in it.
    std::optional<double> convert(std::u16string& text) {
        const int saved = codiceerrore;
        quiet_.rejected = false;
        const double value = detail::convertinumero(text, format_);
        codiceerrore = saved;
        if (quiet_.rejected) return std::nullopt;
        return value;
    }

    const CsvOptions& options_;
    std::string& out_;
    LineWriter writer_;
    QuietServices quiet_;
    std::optional<platform::NumberFormat> format_;
    std::u16string cost_;
    std::string text_;
    // Sized by the user field but used for the cost text as well, so it relies on `utenteLength`
    // being no smaller than `costoLength`.
    std::array<char, 3 * utenteLength> textBuffer_;
    NumberBuffer buffer_;
};

}  // namespace

std::string csvHeader(const CsvOptions& options) {
    std::string out(utf8ByteOrderMark);
    CsvWriter writer(out, options.separator);
    // The names follow the order in which `TableRows::line` writes its fields; change both
    // together.
    for (const std::string_view name : {"Data", "Ora", "Durata", "Costo", "Testo costo", "Utente"}) writer.field(name);
    writer.endLine();
    return out;
}

// The result points into `buffer` and holds only until the buffer is written again.
std::string_view dateText(double ole, NumberBuffer& buffer) {
    platform::CivilDate date;
    if (!platform::toCivil(ole, date)) return {};
    const platform::TimeOfDay t = platform::oleTimeOfDay(ole);
    char* p = buffer.data();
    // Pads with zeros to `width` digits, the minus sign not counted: 7 at width 2 gives "07", -5
    // at width 4 gives "-0005".
    auto put = [&p](long value, int width) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value);
        if (value < 0) *p++ = '-';
        for (auto n = end - digits; n < width; ++n) *p++ = '0';
        p = std::copy(digits, end, p);
    };
    put(date.year, 4);
    *p++ = '-';
    put(date.month, 2);
    *p++ = '-';
    put(date.day, 2);
    *p++ = ' ';
    put(t.hour, 2);
    *p++ = ':';
    put(t.minute, 2);
    *p++ = ':';
    put(t.second, 2);
    return std::string_view(buffer.data(), static_cast<std::size_t>(p - buffer.data()));
}

std::string dateText(double ole) {
    NumberBuffer buffer;
    // Copies the text out, since the view refers to a local buffer.
    return std::string(dateText(ole, buffer));
}

std::optional<double> costValue(const std::u16string& text, platform::NumberFormat format) {
    QuietServices quiet;
    quiet.format = format;
    // `convertinumero` takes a string it may modify, while the caller's text is const.
    std::u16string copy = text;
    const int saved = codiceerrore;
    const double value = callog::convertinumero(copy);
    codiceerrore = saved;
    if (quiet.rejected) return std::nullopt;
    return value;
}

std::u16string_view withoutPadding(std::u16string_view text) {
    // The explicit length of 2 keeps the NUL in the set; built from the literal alone, the view
    // would end before it. Padding inside or at the start of the text is left in place.
    const auto last = text.find_last_not_of(std::u16string_view(u" \0", 2));
    return last == std::u16string_view::npos ? std::u16string_view() : text.substr(0, last + 1);
}

bool writeTableCsv(const Tabella& table, int rows, const CsvOptions& options, const ByteSink& sink) {
    constexpr std::size_t chunk = 64 * 1024;
    std::string out = csvHeader(options);
    // The extra 4096 bytes leave space for the row that crosses the chunk limit, so the buffer
    // seldom has to grow.
    out.reserve(chunk + 4096);
    TableRows lines(options, out);
    // Ends at the first row the table lacks, even if `rows` is larger.
    for (int row = 0; row < rows && table.contains(0, row); ++row) {
        lines.line(table, row);
        // Checked after a whole line, so a part always ends at a line's end and may exceed the
        // chunk size.
        if (out.size() >= chunk) {
            if (!sink(out)) return false;
            out.clear();
        }
    }
    // Runs even when nothing is left over, so the sink can receive an empty part; with no rows it
    // receives just the header.
    return sink(out);
}

std::string tableCsv(const Tabella& table, int rows, const CsvOptions& options) {
    std::string out;
    // This sink never stops the writing, so the returned flag carries no news.
    writeTableCsv(table, rows, options, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return out;
}

}  // namespace callog::report
