#include "report/entries.h"

#include <charconv>
#include <cstdint>
#include <type_traits>
#include <variant>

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
    bool rejected = false;

private:
    platform::Services* previous_;
};

void appendPadded(std::string& out, long value, int width) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (auto n = end - buffer; n < width; ++n) out += '0';
    out.append(buffer, end);
}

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

class TableRows {
public:
    TableRows(const CsvOptions& options) : options_(options), writer_(line_, options.separator) {
        quiet_.format = options.numbers;
    }

    const std::string& line(const Tabella& table, int row) {
        line_.clear();
        const cella data = table.at(0, row);
        const auto* date = std::get_if<Date>(&data);
        writer_.field(date != nullptr ? std::string_view(dateText(date->value)) : std::string_view());

        const cella ora = table.at(1, row);
        if (options_.oraText) {
            writer_.field(std::u16string_view(options_.oraText(ora)));
        } else {
            writer_.field(std::string_view(generalOra(ora, options_.numbers)));
        }

        const cella durata = table.at(2, row);
        const auto* seconds = std::get_if<double>(&durata);
        writer_.field(seconds != nullptr ? std::string_view(formatNumber(*seconds, options_.numbers))
                                         : std::string_view());

        const std::u16string costo = textOf(table.at(3, row));
        cost_ = costo;
        const auto value = convert(cost_);
        writer_.field(value ? std::string_view(formatNumber(*value, options_.numbers)) : std::string_view());
        writer_.field(withoutPadding(costo));
        writer_.field(withoutPadding(textOf(table.at(4, row))));
        writer_.endLine();
        return line_;
    }

private:
    std::optional<double> convert(std::u16string& text) {
        const int saved = codiceerrore;
        quiet_.rejected = false;
        const double value = detail::convertinumero(text, format_);
        codiceerrore = saved;
        if (quiet_.rejected) return std::nullopt;
        return value;
    }

    const CsvOptions& options_;
    std::string line_;
    CsvWriter writer_;
    QuietServices quiet_;
    std::optional<platform::NumberFormat> format_;
    std::u16string cost_;
};

}  // namespace

std::string csvHeader(const CsvOptions& options) {
    std::string out(utf8ByteOrderMark);
    CsvWriter writer(out, options.separator);
    for (const std::string_view name : {"Data", "Ora", "Durata", "Costo", "Testo costo", "Utente"}) writer.field(name);
    writer.endLine();
    return out;
}

std::string dateText(double ole) {
    platform::CivilDate date;
    if (!platform::toCivil(ole, date)) return {};
    const platform::TimeOfDay t = platform::oleTimeOfDay(ole);
    std::string out;
    out.reserve(19);
    appendPadded(out, date.year, 4);
    out += '-';
    appendPadded(out, date.month, 2);
    out += '-';
    appendPadded(out, date.day, 2);
    out += ' ';
    appendPadded(out, t.hour, 2);
    out += ':';
    appendPadded(out, t.minute, 2);
    out += ':';
    appendPadded(out, t.second, 2);
    return out;
}

std::optional<double> costValue(const std::u16string& text, platform::NumberFormat format) {
    QuietServices quiet;
    quiet.format = format;
    std::u16string copy = text;
    const int saved = codiceerrore;
    const double value = callog::convertinumero(copy);
    codiceerrore = saved;
    if (quiet.rejected) return std::nullopt;
    return value;
}

std::u16string_view withoutPadding(std::u16string_view text) {
    const auto last = text.find_last_not_of(std::u16string_view(u" \0", 2));
    return last == std::u16string_view::npos ? std::u16string_view() : text.substr(0, last + 1);
}

bool writeTableCsv(const Tabella& table, int rows, const CsvOptions& options, const ByteSink& sink) {
    constexpr std::size_t chunk = 64 * 1024;
    std::string out = csvHeader(options);
    TableRows lines(options);
    for (int row = 0; row < rows && table.contains(0, row); ++row) {
        out += lines.line(table, row);
        if (out.size() >= chunk) {
            if (!sink(out)) return false;
            out.clear();
        }
    }
    return sink(out);
}

std::string tableCsv(const Tabella& table, int rows, const CsvOptions& options) {
    std::string out;
    writeTableCsv(table, rows, options, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return out;
}

}  // namespace callog::report
