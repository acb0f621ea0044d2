// Measuring the columns' widths on the first page of rows.

#include "ui/grid/columnwidths.h"

#include <algorithm>
#include <utility>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "localetext/celltext.h"
#include "ui/grid/gridmodel.h"

namespace callog::ui {
namespace {

QString trimmedRight(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    text.truncate(end);
    return text;
}

}  // namespace

// The cells' texts are those data() gives, with the locale's formats worked out
// once; a text is measured once, and again only when the font changes. The
// same page as the last one gets the same widths without a look at its texts.
const std::vector<int>& ColumnWidths::measure(const GridModel& model, const QFont& cells, const QFont& captions) {
    const int rows = std::min(model.rowCount(), GridModel::firstPage);
    const int columns = model.columnCount();

    // Font metrics made from a font alone measure at the primary screen's resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr ? screen->logicalDotsPerInch() : 0;
    if (sameAsSized(model, rows, columns, cells, captions, dpi)) return sized_.widths;
    SizedPage page{cells, captions, dpi, QLocale(), {}, {}, {}};
    for (int c = 0; c < columns; ++c) page.columnCaptions.push_back(model.caption(c));
    page.values.reserve(static_cast<std::size_t>(rows * columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) page.values.push_back(model.value(r, c));

    const QFontMetrics cellMetrics(page.cells);
    const QFontMetrics captionMetrics(page.captions);
    const localetext::CellFormats formats{page.locale};
    if (advances_.size() > 4 * GridModel::firstPage * columns || page.cells != advancesFont_ || dpi != advancesDpi_) {
        advances_.clear();
        advancesFont_ = page.cells;
        advancesDpi_ = dpi;
    }
    for (int c = 0; c < columns; ++c) {
        int width =
            captionMetrics.horizontalAdvance(page.columnCaptions[static_cast<std::size_t>(c)].value_or(QString()));
        for (int r = 0; r < rows; ++r)
            width = std::max(width,
                             cellAdvance(cellMetrics, trimmedRight(localetext::cellText(model.value(r, c), formats))));
        page.widths.push_back(std::clamp(width + padding, narrowest, widest));
    }
    sized_ = std::move(page);
    return sized_.widths;
}

// Compared where they lie, without a copy of the page's texts.
bool ColumnWidths::sameAsSized(const GridModel& model, int rows, int columns, const QFont& cells, const QFont& captions,
                               qreal dpi) const {
    if (sized_.widths.empty() || sized_.dpi != dpi || sized_.cells != cells || sized_.captions != captions ||
        sized_.locale != QLocale() || sized_.columnCaptions.size() != static_cast<std::size_t>(columns) ||
        sized_.values.size() != static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {
        return false;
    }
    for (int c = 0; c < columns; ++c)
        if (sized_.columnCaptions[static_cast<std::size_t>(c)] != model.caption(c)) return false;
    std::size_t at = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!(sized_.values[at++] == model.value(r, c))) return false;
    return true;
}

int ColumnWidths::cellAdvance(const QFontMetrics& metrics, const QString& text) {
    const auto known = advances_.constFind(text);
    if (known != advances_.constEnd()) return *known;
    const int advance = metrics.horizontalAdvance(text);
    advances_.insert(text, advance);
    return advance;
}

}  // namespace callog::ui
