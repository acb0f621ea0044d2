// Measuring the columns' widths on the first page of rows.

#include "ui/grid/columnwidths.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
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

// The signs that dates, times and numbers hold beside their digits.
constexpr char16_t figureSigns[] = {u'/', u':', u'.', u',', u'-', u'+', u' ', u'\u00A0'};

// Whether, in `metrics`' font, a text of digits and figureSigns is as wide as
// the same text with a 0 for each digit, as in the fonts of tables: every
// digit as wide as the others, alone, beside another digit and beside each
// sign (a font may kern a "7," closer than a "0,").
bool digitsAlike(const QFontMetricsF& metrics) {
    const auto advance = [&metrics](std::initializer_list<char16_t> text) {
        return metrics.horizontalAdvance(
            QString(reinterpret_cast<const QChar*>(text.begin()), static_cast<qsizetype>(text.size())));
    };
    for (char16_t d = u'1'; d <= u'9'; ++d) {
        if (advance({d}) != advance({u'0'})) return false;
        for (char16_t e = u'0'; e <= u'9'; ++e)
            if (advance({d, e}) != advance({u'0', u'0'})) return false;
        for (const char16_t s : figureSigns)
            if (advance({d, s}) != advance({u'0', s}) || advance({s, d}) != advance({s, u'0'})) return false;
    }
    return true;
}

// `text` with a 0 for each digit, where it holds only digits and the signs of
// dates, times and numbers; nothing otherwise (a letter beside a digit may be
// kerned).
std::optional<QString> figuresAsZeros(const QString& text) {
    bool digits = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            digits = true;
        } else if (std::find(std::begin(figureSigns), std::end(figureSigns), u) == std::end(figureSigns)) {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    QString zeros = text;
    for (QChar& c : zeros)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) c = QLatin1Char('0');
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
    const bool newFont = page.cells != advancesFont_ || dpi != advancesDpi_;
    if (newFont || advances_.size() > 4 * GridModel::firstPage * columns) advances_.clear();
    if (newFont) {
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
