// The CSV options of a locale: its numbers, its separator, `ora` as the grid writes it.

#include "localetext/csvoptions.h"

#include <memory>
#include <utility>
#include <variant>

#include "localetext/celltext.h"
#include "report/csv.h"
#include "report/datepattern.h"

namespace callog::localetext {
namespace {

// Builds the CSV options of a locale, with two routes to the text of `ora`. csvOptions makes one
// OraFormats per call, which works out the cell formats and compiles the date and time patterns
// once, and shares it with the options it returns. For each value, append tries the compiled
// patterns when it is a Date, and falls back to cellText for whatever they do not write.
struct OraFormats {
    explicit OraFormats(const QLocale& locale) : cells(locale) {
        // The patterns apply only where the locale writes its digits as ASCII ones.
        if (locale.zeroDigit() != QLatin1String("0")) return;
        const std::u16string am = locale.amText().toStdU16String();
        const std::u16string pm = locale.pmText().toStdU16String();
        report::DatePattern::Names names;
        for (int m = 1; m <= 12; ++m) {
            names.shortMonths.push_back(locale.monthName(m, QLocale::ShortFormat).toStdU16String());
            names.longMonths.push_back(locale.monthName(m, QLocale::LongFormat).toStdU16String());
        }
        // QLocale numbers the days from 1 for Monday, so index 0 of both lists is Monday.
        for (int d = 1; d <= 7; ++d) {
            names.shortDays.push_back(locale.dayName(d, QLocale::ShortFormat).toStdU16String());
            names.longDays.push_back(locale.dayName(d, QLocale::LongFormat).toStdU16String());
        }
        auto date = report::DatePattern::compile(cells.shortDate.toStdU16String(), am, pm, names);
        auto time = report::DatePattern::compile(cells.timeWithSeconds.toStdU16String(), am, pm, names);
        // A time alone (day 0) needs no date pattern.
        if (time) dates = std::make_shared<const report::GridDates>(std::move(date), std::move(*time));
    }

    void append(const Value& ora, std::string& out) const {
        if (const auto* d = std::get_if<Date>(&ora); d != nullptr && dates && dates->append(d->value, out)) return;
        report::appendUtf8(out, cellText(ora, cells).toStdU16String());
    }

    CellFormats cells;
    std::shared_ptr<const report::GridDates> dates;
};

}  // namespace

report::CsvOptions csvOptions(const QLocale& locale, platform::NumberFormat numbers, std::optional<char> separator) {
    report::CsvOptions options;
    options.numbers = numbers;
    options.separator = separator.value_or(report::defaultSeparator(numbers));
    auto formats = std::make_shared<const OraFormats>(locale);
    // The closure shares ownership of the formats, which therefore outlive this call.
    options.oraText = [formats](const Value& ora, std::string& out) { formats->append(ora, out); };
    options.oraDates = formats->dates;
    return options;
}

}  // namespace callog::localetext
