/*
 * Writes a summary to a PDF: title and heading lines, then each table followed by its chart, with
 * a footer on each page. The same Layout code runs twice, first without a painter to count the
 * pages, then with one to draw them and print the total in the footers. Both runs must break pages
 * at the same places, so every step that moves y_ or starts a page has to happen whether or not
 * there is a painter.
 */
#include "ui/summary/summarypdf.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include "ui/summary/barchart.h"

namespace callog::ui {
namespace {

// Lays the document out once to count its pages, then again to draw them.
class Layout {
public:
    // A null painter means the counting run, in which `pages` is not used. The writer and the
    // content are held by reference and must outlive the object.
    Layout(QPdfWriter& pdf, const SummaryPdf& content, const QFont& font, QPainter* painter, int pages)
        : pdf_(pdf), content_(content), painter_(painter), pages_(pages), page_(0, 0, pdf.width(), pdf.height()) {
        body_ = font;
        body_.setPointSizeF(9);
        bold_ = body_;
        bold_.setBold(true);
        title_ = bold_;
        title_.setPointSizeF(16);
        cellBody_ = body_;
        cellBold_ = bold_;
        rowHeight_ = cellHeight_ = metrics(body_).height() * 1.4;
        // The footer's line at the foot of the page, a blank line above it.
        bottom_ = page_.bottom() - rowHeight_ * 2;
    }

    // Lays out every page; returns how many there are.
    int run() {
        // Comes first because it settles cellHeight_, which the page breaks below rely on.
        fitTables();
        startPage();
        line(title_, content_.title);
        for (const QString& text : content_.heading) line(body_, text);
        y_ += metrics(body_).height();
        for (const SummaryPdf::Table& table : content_.tables) {
            const double headingHeight = metrics(bold_).height() * 1.3;
            // Asks for room for the title, the header row and one more row, so that a title is not
            // left alone at the foot of a page.
            if (y_ + headingHeight + cellHeight_ * 2 > bottom_) newPage();
            line(bold_, table.title);
            tableRows(table);
            y_ += rowHeight_;
            const double chartHeight = std::min(page_.height() * 0.35, 320.0);
            // A chart is not split: when it does not fit in the rest of the page it moves to the
            // next one whole.
            if (y_ + chartHeight > bottom_) newPage();
            if (painter_ && table.chart)
                table.chart->paintChart(*painter_, QRectF(page_.left(), y_, page_.width(), chartHeight), body_);
            // The space is taken even for a table without a chart.
            y_ += chartHeight + rowHeight_;
        }
        // newPage writes the footer of the page it leaves, so the last page needs its own here.
        footer();
        return pageNumber_;
    }

private:
    // Measured on the PDF's device, whose resolution differs from the screen's.
    QFontMetricsF metrics(const QFont& f) const { return QFontMetricsF(f, &pdf_); }

    // The tables' texts a little smaller, down to a smallest size, where
    // their columns would be wider than the page; the same size in all of them.
    void fitTables() {
        constexpr double smallest = 7, step = 0.25;
        auto fits = [this] {
            for (const SummaryPdf::Table& table : content_.tables) {
                const std::vector<double> natural = naturalWidths(*table.model);
                if (std::accumulate(natural.begin(), natural.end(), 0.0) > page_.width()) return false;
            }
            return true;
        };
        // Tries 9, 8.75 and so on down to 7 points. If even 7 is too wide the fonts stay at 7 and
        // columnWidths narrows the first column.
        for (double size = body_.pointSizeF(); size >= smallest; size -= step) {
            cellBody_.setPointSizeF(size);
            cellBold_.setPointSizeF(size);
            if (fits()) break;
        }
        cellHeight_ = metrics(cellBody_).height() * 1.4;
    }

    // Does not ask the writer for a page, since the painter's start already opens the first one.
    void startPage() {
        ++pageNumber_;
        y_ = page_.top();
    }
    void newPage() {
        // Must precede startPage, which raises the page number, and pdf_.newPage, after which the
        // text would land on the next page.
        footer();
        if (painter_) pdf_.newPage();
        startPage();
    }
    void footer() {
        if (!painter_) return;
        const QRectF foot(page_.left(), page_.bottom() - rowHeight_, page_.width(), rowHeight_);
        painter_->setFont(body_);
        painter_->drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, QObject::tr("Stampato il %1").arg(content_.printed));
        painter_->drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                           QObject::tr("Pagina %1 di %2").arg(pageNumber_).arg(pages_));
    }

    void line(const QFont& f, const QString& text) {
        const double height = metrics(f).height();
        if (painter_) {
            painter_->setFont(f);
            painter_->drawText(QRectF(page_.left(), y_, page_.width(), height), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        y_ += height * 1.3;
    }

    // Each column of a table as wide as its widest text (the headers in bold),
    // in the tables' fonts.
    std::vector<double> naturalWidths(const QAbstractItemModel& model) const {
        // Added to each column as air around the text; row() uses 6 units of it as side margins.
        const double padding = metrics(cellBody_).height() * 0.8;
        std::vector<double> widths(static_cast<std::size_t>(model.columnCount()), 0.0);
        for (int c = 0; c < model.columnCount(); ++c) {
            double& w = widths[static_cast<std::size_t>(c)];
            w = metrics(cellBold_).horizontalAdvance(model.headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < model.rowCount(); ++r)
                w = std::max(w, metrics(rowFont(model, r)).horizontalAdvance(model.index(r, c).data().toString()));
            w += padding;
        }
        return widths;
    }

    // The widths of a table's columns on every page: naturalWidths, the
    // page's width left over shared among them, or the first column narrowed
    // (its texts elided) when they are wider than the page.
    std::vector<double> columnWidths(const QAbstractItemModel& model) const {
        std::vector<double> widths = naturalWidths(model);
        if (widths.empty()) return widths;
        const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
        if (total <= page_.width()) {
            // On a page 1000 wide, columns of 300, 200 and 200 leave 300 over and become 400, 300
            // and 300.
            const double extra = (page_.width() - total) / static_cast<double>(widths.size());
            for (double& w : widths) w += extra;
        } else {
            // The first column gives up the whole excess but keeps at least a fifth of the page:
            // 600, 300 and 200 on a width of 1000 become 500, 300 and 200.
            widths.front() = std::max(widths.front() - (total - page_.width()), page_.width() * 0.2);
        }
        return widths;
    }

    // The flag is read from column 0 and holds for the whole row; measuring and drawing both use
    // this font, so bold rows get enough width.
    const QFont& rowFont(const QAbstractItemModel& model, int r) const {
        return model.index(r, 0).data(content_.boldRole).toBool() ? cellBold_ : cellBody_;
    }

    void tableRows(const SummaryPdf::Table& table) {
        const QAbstractItemModel& model = *table.model;
        const std::vector<double> widths = columnWidths(model);
        QStringList headers;
        for (int c = 0; c < model.columnCount(); ++c) headers << model.headerData(c, Qt::Horizontal).toString();
        row(headers, widths, cellBold_, true);
        for (int r = 0; r < model.rowCount(); ++r) {
            if (y_ + cellHeight_ > bottom_) {  // goes on over the next page, under the headers again
                newPage();
                row(headers, widths, cellBold_, true);
            }
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c) cells << model.index(r, c).data().toString();
            row(cells, widths, rowFont(model, r), false);
        }
    }

    // The first column is aligned left and the others right, so that figures line up.
    void row(const QStringList& cells, const std::vector<double>& widths, const QFont& f, bool shaded) {
        if (painter_) {
            const QRectF band(page_.left(), y_, page_.width(), cellHeight_);
            if (shaded) painter_->fillRect(band, QColor(0xee, 0xee, 0xee));
            painter_->setFont(f);
            const QFontMetricsF fm = metrics(f);
            double x = page_.left();
            for (int c = 0; c < cells.size(); ++c) {
                const double w = widths[static_cast<std::size_t>(c)];
                const QRectF cell(x + 3, y_, w - 6, cellHeight_);
                painter_->drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                                   fm.elidedText(cells.at(c), Qt::ElideRight, cell.width()));
                x += w;
            }
            painter_->setPen(QPen(QColor(0xbb, 0xbb, 0xbb), 0));
            painter_->drawLine(band.bottomLeft(), band.bottomRight());
            // The grey of the rule would otherwise colour the texts drawn next.
            painter_->setPen(Qt::black);
        }
        // Outside the painter's branch, so that the counting run advances equally.
        y_ += cellHeight_;
    }

    QPdfWriter& pdf_;
    const SummaryPdf& content_;
    QPainter* painter_;
    int pages_;
    QRectF page_;
    QFont body_, bold_, title_;
    QFont cellBody_, cellBold_;  // of the tables
    double rowHeight_ = 0;       // of a line in the body's font
    double cellHeight_ = 0;      // of a table's row
    double bottom_ = 0, y_ = 0;
    int pageNumber_ = 0;
};

}  // namespace

void writeSummaryPdf(QPdfWriter& pdf, const SummaryPdf& content, const QFont& font) {
    // The count has to be known before drawing, as the first footer already shows the total. The
    // painter is made only afterwards because it starts the document.
    const int pages = Layout(pdf, content, font, nullptr, 0).run();
    QPainter painter(&pdf);
    Layout(pdf, content, font, &painter, pages).run();
}

}  // namespace callog::ui
