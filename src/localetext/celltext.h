#pragma once
// The general text form of a value of the log in the user's locale, as the
// grid shows a cell and the CSV writes `ora`.

#include <QLocale>
#include <QString>

#include "logfile/value.h"

namespace callog::localetext {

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
    QString shortDate;        // platform::shortDateFormat(locale)
    QString timeWithSeconds;  // platform::timeFormatWithSeconds(locale)
};

// cellText(value, formats.locale), with the formats given.
QString cellText(const Value& value, const CellFormats& formats);

}  // namespace callog::localetext
