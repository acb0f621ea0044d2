#pragma once
// The CSV of the entries in the user's locale, the same from the viewer and
// from the command line: numbers in the locale's decimal form, the separator
// spreadsheets there expect, `ora` as the grid shows it.

#include <optional>

#include <QLocale>

#include "platform/services.h"
#include "report/entriescsv.h"

namespace callog::localetext {

// The options for `locale`: its separators give the numbers, `separator` (when
// given) the field separator, cellText the text of `ora`. Dates and times of
// the locale's usual patterns are written without going through QLocale for
// each of them, to the same text.
report::CsvOptions csvOptions(const QLocale& locale, platform::NumberFormat numbers,
                              std::optional<char> separator = std::nullopt);

}  // namespace callog::localetext
