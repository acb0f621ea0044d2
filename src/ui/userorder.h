#pragma once
// The order of users' names as the user's language sorts texts, the same in
// the summary window and in the command line's summary.

#include <QLocale>

#include "report/summary.h"

namespace callog::ui {

// The collation of `locale` (case counts only between names that are
// otherwise equal: "ada" before "Bruno", "Émile" before "Zeno").
report::UserOrder userOrder(const QLocale& locale);

}  // namespace callog::ui
