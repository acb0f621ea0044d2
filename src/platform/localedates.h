#pragma once
// The user's locale's patterns for dates and times as the program writes them:
// the grid, the CSV, the filter's dialog and the summary alike.

#include <QLocale>
#include <QString>

namespace callog::platform {

// The locale's short date format with the year widened to four digits.
QString shortDateFormat(const QLocale& locale);
// The locale's time format with seconds and without a time zone.
QString timeFormatWithSeconds(const QLocale& locale);

}  // namespace callog::platform
