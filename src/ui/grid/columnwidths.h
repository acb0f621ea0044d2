#pragma once
// The widths of the grid's columns: each column fits its caption and the texts
// of the first page, within fixed bounds.

#include <optional>
#include <vector>

#include <QFont>
#include <QHash>
#include <QLocale>
#include <QString>

#include "logfile/value.h"

class QFontMetrics;

namespace callog::ui {

class GridModel;

class ColumnWidths {
public:
    static constexpr int padding = 10;
    static constexpr int narrowest = 40;
    static constexpr int widest = 320;

    // The width of every column of `model`, measured over its first page only
    // so that a long table is never measured row by row. Trailing blanks of the
    // fixed-length texts do not count. `cells` and `captions` are the fonts the
    // view draws the cells and the column headers in.
    const std::vector<int>& measure(const GridModel& model, const QFont& cells, const QFont& captions);

private:
    // Whether the page `model` shows now is the one sized last, in the same fonts and locale.
    bool sameAsSized(const GridModel& model, int rows, int columns, const QFont& cells, const QFont& captions,
                     qreal dpi) const;
    int cellAdvance(const QFontMetrics& metrics, const QString& text);

    // Widths of cell texts measured in the cells' font `advancesFont_`: a
    // period change sizes mostly the same first page again.
    QHash<QString, int> advances_;
    QFont advancesFont_;
    qreal advancesDpi_ = 0;     // the dots per inch font metrics measure in
    bool digitsAlike_ = false;  // every digit as wide as the others in that font
    // What the columns were last sized for, and the widths they got: the
    // same page in the same fonts and locale gets them again at once.
    struct SizedPage {
        QFont cells, captions;
        qreal dpi = 0;
        QLocale locale;
        std::vector<std::optional<QString>> columnCaptions;
        std::vector<callog::Value> values;  // row by row
        std::vector<int> widths;
    };
    SizedPage sized_;
};

}  // namespace callog::ui
