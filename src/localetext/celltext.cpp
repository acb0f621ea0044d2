// A cell's text in the user's locale: dates, times, numbers, texts.

#include "localetext/celltext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <type_traits>
#include <utility>

#include <QDate>
#include <QTime>

#include "platform/localedates.h"
#include "platform/numbers.h"
#include "platform/oledate.h"

namespace callog::localetext {
namespace {

// Turns a typed value into the text of a cell, following a given locale. Both public overloads
// pass through one visitor, which picks the conversion by the exact type held. They differ only in
// where the two date formats come from: one asks the platform when it meets a date, the other
// reads them from a CellFormats prepared beforehand. Float and double end in the same general
// form, while currency is written with integer arithmetic alone.
constexpr platform::NumberFormat pointFormat{u'.', u','};

QString fromU16(const std::u16string& text) { return QString::fromStdU16String(text); }

// The general form of a double with the locale's decimal separator.
QString generalText(double value, const QLocale& locale) {
    QString text = fromU16(platform::formatGeneral(value, pointFormat));
    // Replaces each point in the text, so the general form must use '.' for nothing but the
    // decimal separator.
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

// A float keeps its own 7 significant digits: round it to them, then write the
// result in the general form.
QString floatText(float value, const QLocale& locale) {
    if (!std::isfinite(value)) return generalText(static_cast<double>(value), locale);
    char buffer[32];
    // Widening alone would expose binary noise: 0.1f becomes 0.10000000149…, while its seven
    // digits read back as a double give 0.1. If the conversion fails, the widened value stands.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    double rounded = static_cast<double>(value);
    if (written.ec == std::errc()) std::from_chars(buffer, written.ptr, rounded);
    return generalText(rounded, locale);
}

QString currencyText(std::int64_t tenThousandths, const QLocale& locale) {
    const bool negative = tenThousandths < 0;
    // Negating as unsigned keeps the lowest int64 value valid, where a signed negation would
    // overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(tenThousandths)
                                             : static_cast<std::uint64_t>(tenThousandths);
    QString text = QString::number(magnitude / 10000U);
    if (const std::uint64_t fraction = magnitude % 10000U; fraction != 0) {
        // Padding keeps the leading zeros: 10050 leaves a fraction of 50, then "0050", then "005",
        // so 1.005 with a decimal point. The loop ends because a nonzero fraction has a nonzero
        // digit.
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        text += locale.decimalPoint() + digits;
    }
    // The sign goes on last, so -5000 keeps it although its whole part is 0: "-0.5".
    return negative ? QLatin1Char('-') + text : text;
}

// `formats()` gives the short date format and the time format with seconds.
template <typename Formats>
QString dateText(double ole, const QLocale& locale, Formats&& formats) {
    const auto civil = platform::oleToCivil(ole);
    // A number that is no valid date is shown as a plain number.
    if (!civil) return generalText(ole, locale);
    const platform::TimeOfDay t = platform::oleTimeOfDay(ole);
    // The reference keeps a returned temporary pair alive until the function ends.
    const auto& [dateFormat, timeFormat] = formats();
    const QString time = locale.toString(QTime(t.hour, t.minute, t.second), timeFormat);
    // Day zero counts as a time alone: 0.5 gives only noon, and 0 gives midnight rather than an
    // empty text.
    if (std::trunc(ole) == 0) return time;
    const QString date =
        locale.toString(QDate(civil->year, static_cast<int>(civil->month), static_cast<int>(civil->day)), dateFormat);
    if (t == platform::TimeOfDay{}) return date;
    return date + QLatin1Char(' ') + time;
}

template <typename Formats>
QString cellTextWith(const Value& value, const QLocale& locale, Formats&& formats) {
    return std::visit(
        [&](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Empty> || std::is_same_v<T, Null>) {
                return QString();
            } else if constexpr (std::is_same_v<T, bool>) {
                // Fixed Italian words, whatever the locale.
                return v ? QStringLiteral("Vero") : QStringLiteral("Falso");
            } else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> ||
                                 std::is_same_v<T, std::uint8_t>) {
                // A uint8_t is promoted to an integer here, so 65 is written as "65", not as a
                // letter.
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, float>) {
                return floatText(v, locale);
            } else if constexpr (std::is_same_v<T, double>) {
                return generalText(v, locale);
            } else if constexpr (std::is_same_v<T, Currency>) {
                return currencyText(v.tenThousandths, locale);
            } else if constexpr (std::is_same_v<T, Date>) {
                return dateText(v.value, locale, formats);
            } else {
                // A type added to Value without a branch of its own stops the build here.
                static_assert(std::is_same_v<T, std::u16string>);
                return fromU16(v);
            }
        },
        value);
}

}  // namespace

QString cellText(const Value& value, const QLocale& locale) {
    // The lambda runs only for a date, so other values cost no format lookup.
    return cellTextWith(value, locale, [&locale] {
        return std::pair<QString, QString>(platform::shortDateFormat(locale), platform::timeFormatWithSeconds(locale));
    });
}

// Looks both formats up once, for reuse over many cells; a later change of the system's formats is
// not picked up.
CellFormats::CellFormats(const QLocale& l)
    : locale(l), shortDate(platform::shortDateFormat(l)), timeWithSeconds(platform::timeFormatWithSeconds(l)) {}

QString cellText(const Value& value, const CellFormats& formats) {
    return cellTextWith(value, formats.locale, [&formats] {
        // A pair of references, so that no string is copied for each date.
        return std::pair<const QString&, const QString&>(formats.shortDate, formats.timeWithSeconds);
    });
}

}  // namespace callog::localetext
