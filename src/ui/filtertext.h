#pragma once
// What a filter of the rows shown keeps, in words: "dal 01/03/2003 al
// 31/03/2003, utente Mario Rossi", for the grid's caption and the summary.

#include <QLocale>
#include <QString>

#include "report/shownrows.h"

namespace callog::ui {

// Dates in `locale`'s short form; empty for a filter that keeps every row.
QString filterText(const report::RowFilter& filter, const QLocale& locale);

}  // namespace callog::ui
