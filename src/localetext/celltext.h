#pragma once
// The general text form of a cell, as the grid shows it.

#include <QLocale>
#include <QString>

#include "logfile/value.h"

namespace callog::ui {

// Empty and Null give ""; integers are decimal; a double has at most 15
// significant digits and a float 7, with the locale's decimal separator, no
// grouping and no trailing zeros; currency has up to four decimals; a boolean is
// "Vero" or "Falso". A date gives the locale's short date (four-digit year),
// followed by the time with seconds when it has a time of day; on day 0 it gives
// the time alone. A date with no calendar date gives its number. A text is
// returned as it is.
QString cellText(const Value& value, const QLocale& locale);

// What cellText takes from a locale, worked out once for many cells.
struct CellFormats {
    explicit CellFormats(const QLocale& locale);
    QLocale locale;
    QString shortDate;        // shortDateFormat(locale)
    QString timeWithSeconds;  // timeFormatWithSeconds(locale)
};

// cellText(value, formats.locale), with the formats given.
QString cellText(const Value& value, const CellFormats& formats);

// The locale's short date format with the year widened to four digits.
QString shortDateFormat(const QLocale& locale);
// The locale's time format with seconds and without a time zone.
QString timeFormatWithSeconds(const QLocale& locale);

}  // namespace callog::ui
