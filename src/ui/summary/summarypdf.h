#pragma once
// The summary as a PDF document: a heading, tables under their titles with
// their charts, and on every page the date of printing and the page number.

#include <vector>

#include <QFont>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QPdfWriter;

namespace callog::ui {

class BarChart;

struct SummaryPdf {
    struct Table {
        QString title;
        // The rows in the order shown; a row whose first cell has `boldRole`
        // set is written in bold (the total).
        const QAbstractItemModel* model = nullptr;
        const BarChart* chart = nullptr;
    };
    QString title;
    QStringList heading;  // the lines under the title
    std::vector<Table> tables;
    QString printed;  // the date of printing, as the footer writes it
    int boldRole = 0;
};

// Writes `pdf`'s pages in `font` (its family; sizes are the document's own).
// A table's columns are as wide as its widest texts (its headers in bold
// whole) and keep their widths on every page; a table that goes on over a
// page goes on under its headers.
void writeSummaryPdf(QPdfWriter& pdf, const SummaryPdf& content, const QFont& font);

}  // namespace callog::ui
