// Measuring the columns' widths on the first page of rows.

#include "ui/grid/columnwidths.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QFontMetrics>
#include <QFontMetricsF>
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

// Whether every digit has the same advance in `metrics`' font, as in the
// fonts of tables: a date, a time or a number is then as wide as the same
// text with a 0 for each digit.
bool digitsAlike(const QFontMetricsF& metrics) {
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) != zero) return false;
    return true;
}

// `text` with a 0 for each digit, where it holds only digits and the signs of
// dates, times and numbers; nothing otherwise (a letter beside a digit may be
// kerned).
std::optional<QString> figuresAsZeros(const QString& text) {
    QString zeros = text;
    bool digits = false;
    for (QChar& c : zeros) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            c = QLatin1Char('0');
            digits = true;
        } else if (u != u'/' && u != u':' && u != u'.' && u != u',' && u != u'-' && u != u'+' && u != u' ' &&
                   u != u'\u00A0') {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    return zeros;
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
        digitsAlike_ = digitsAlike(QFontMetricsF(page.cells));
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

// Dates, times and numbers, in a font whose digits are alike, are measured
// once for each shape: the same page scrolled, filtered or sorted is then
// sized without laying a text out again.
int ColumnWidths::cellAdvance(const QFontMetrics& metrics, const QString& text) {
    const std::optional<QString> zeros = digitsAlike_ ? figuresAsZeros(text) : std::nullopt;
    const QString& key = zeros ? *zeros : text;
    const auto known = advances_.constFind(key);
    if (known != advances_.constEnd()) return *known;
    const int advance = metrics.horizontalAdvance(key);
    advances_.insert(key, advance);
    return advance;
}

}  // namespace callog::ui
