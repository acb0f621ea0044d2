// The summary's bar chart: layout, painting, tooltips and its accessible table.

#include "ui/summary/barchart.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace callog::ui {
namespace {

const QColor costColour(0x2f, 0x5f, 0xb3);      // blue
const QColor durationColour(0xe0, 0x7b, 0x00);  // orange: apart from the blue also for colour-blind eyes

// Has to match the cases of columnTitle and cellText; child indexes and cell keys are computed
// from it too.
constexpr int tableColumns = 3;  // the label, the cost, the duration

// An axis from `lo` to `hi` in steps of a round size.
struct Axis {
    // yOf divides by hi - lo, so hi must lie above lo; axisFor keeps to this and puts zero within
    // the range.
    double lo = 0, hi = 1, step = 1;
    int decimals = 0;
};

// Widens the range to include zero, then takes the first of 1, 2, 5 or 10 times a power of ten
// that is not below range / ticks. With 0 to 0.9 and 4 ticks, raw is 0.225, magnitude 0.1 and
// normal 2.25, so the step is 0.5, the axis runs from 0 to 1 and its numbers get one decimal.
Axis axisFor(double lo, double hi, int ticks) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    // With no bars or only zeros the range is empty and log10 would have nothing to work on, so a
    // fixed axis 0, 0.5, 1 stands in. The negated test also catches a NaN, which compares false.
    if (!(hi > lo) || !std::isfinite(hi - lo)) return {0, 1, 0.5, 1};
    const double raw = (hi - lo) / std::max(ticks, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double step = (normal <= 1 ? 1 : normal <= 2 ? 2 : normal <= 5 ? 5 : 10) * magnitude;
    // Both ends move outwards to whole steps, so the extreme values stay inside the plot and the
    // ticks start exactly at lo.
    Axis axis{std::floor(lo / step) * step, std::ceil(hi / step) * step, step, 0};
    axis.decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 6);
    return axis;
}

// Bars carry seconds while the right axis counts hours: 5400 seconds are drawn at 1.5.
double hoursOf(const ChartBar& bar) { return bar.seconds / 3600.0; }

// Where `v` lies on `axis` in the plot of `g`.
double yOf(const BarChart::Geometry& g, const Axis& axis, double v) {
    // Painter coordinates grow downwards, so lo falls on the plot's bottom edge and hi on its top
    // edge.
    return g.plot.bottom() - (v - axis.lo) / (axis.hi - axis.lo) * g.plot.height();
}

}  // namespace

// The accessibility factory is installed here, before a client can ask for this widget's
// interface; otherwise Qt would describe the chart as a plain widget.
BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    installBarChartAccessibility();
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::TabFocus);  // a screen reader's user reaches it with Tab
}

BarChart::~BarChart() = default;

// The new bars and the raised generation are in place before the reset event and barsChanged go
// out, so a listener that reads back at once gets the new data and no cell made for the old bars.
void BarChart::setBars(const QString& groupTitle, QList<ChartBar> bars) {
    groupTitle_ = groupTitle;
    bars_ = std::move(bars);
    ++generation_;
    update();
    QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    emit barsChanged();
}

QString BarChart::columnTitle(int column) const {
    switch (column) {
        case 0: return groupTitle_;
        case 1: return tr("Costo");
        case 2: return tr("Durata");
        default: return {};
    }
}

// A row or column out of range gives an empty text, which matters for an accessible cell that was
// made before the bars were replaced by fewer.
QString BarChart::cellText(int row, int column) const {
    if (row < 0 || row >= bars_.size()) return {};
    const ChartBar& bar = bars_.at(row);
    switch (column) {
        case 0: return bar.label;
        case 1: return bar.costText;
        case 2: return bar.durationText;
        default: return {};
    }
}

namespace {

// The bars of each group and the labels under them, in the plot of `g`.
void placeGroups(BarChart::Geometry& g, const QList<ChartBar>& bars, const Axis& cost, const Axis& hours,
                 const QFontMetricsF& fm, double pad) {
    const auto n = bars.size();
    if (n == 0) return;
    const double line = fm.height();
    const double groupWidth = g.plot.width() / static_cast<double>(n);
    // Two bars of 38% each leave about a quarter of the group as a gap. The upper bound stops a
    // chart of few groups from drawing huge blocks: with a line of 16, a group 200 wide gets bars
    // of 48, not 76.
    const double barWidth = std::clamp(groupWidth * 0.38, 1.0, line * 3);
    // Labels: every k-th group when the groups are too narrow for the widest
    // label (up to the width of a few characters); a longer one is elided.
    double widestLabel = fm.horizontalAdvance(QStringLiteral("MMMM"));
    for (const ChartBar& bar : bars) widestLabel = std::max(widestLabel, fm.horizontalAdvance(bar.axisLabel()));
    widestLabel = std::min(widestLabel, fm.horizontalAdvance(QStringLiteral("MMMMMMMM")));
    // With a widest label of 60, a pad of 6 and groups 20 wide, 66 / 20 rounds up to 4, so groups
    // 0, 4, 8 and so on get a label. The minimum of 1 keeps the modulo below from dividing by
    // zero.
    const auto every = static_cast<qsizetype>(std::max(std::ceil((widestLabel + pad) / groupWidth), 1.0));
    for (qsizetype i = 0; i < n; ++i) {
        const ChartBar& bar = bars.at(i);
        const double centre = g.plot.left() + groupWidth * (static_cast<double>(i) + 0.5);
        // Each axis has its own zero line; they lie at different heights when only one series has
        // negative values.
        const double zeroCost = yOf(g, cost, 0), zeroHours = yOf(g, hours, 0);
        // The cost bar ends half a unit left of the centre and the duration bar starts half a unit
        // right of it. A negative value lies below its zero line, which turns the corners round;
        // normalized() puts them back in order so that the rectangle can be filled and hit.
        g.costBars.push_back(
            QRectF(QPointF(centre - barWidth - 0.5, yOf(g, cost, bar.cost)), QPointF(centre - 0.5, zeroCost))
                .normalized());
        g.durationBars.push_back(
            QRectF(QPointF(centre + 0.5, yOf(g, hours, hoursOf(bar))), QPointF(centre + barWidth + 0.5, zeroHours))
                .normalized());
        // The label's slot: its group and the groups up to the next label, within the plot.
        const double slotLeft = g.plot.left() + groupWidth * static_cast<double>(i);
        const double slotWidth =
            std::max(std::min(groupWidth * static_cast<double>(every), g.plot.right() - slotLeft) - pad, 1.0);
        // A slot cut short by the plot's end holds its label only whole; another one
        // holds a long label elided, as long as a few characters are left.
        const bool cut = groupWidth * static_cast<double>(every) > g.plot.right() - slotLeft + 0.5;
        const double labelWidth = fm.horizontalAdvance(bar.axisLabel());
        const bool roomy =
            slotWidth >= (cut ? labelWidth : std::min(labelWidth, fm.horizontalAdvance(QStringLiteral("MMM"))));
        if (i % every == 0 && roomy) {
            const QString text = fm.elidedText(bar.axisLabel(), Qt::ElideRight, slotWidth);
            // w never exceeds slotWidth, which keeps the lower bound of the clamp below from
            // passing its upper one.
            const double w = std::min(std::ceil(fm.horizontalAdvance(text)), slotWidth);
            // Centred under the group where the slot allows it.
            const double x = std::clamp(centre - w / 2, slotLeft + pad / 2, slotLeft + pad / 2 + slotWidth - w);
            g.labels.push_back(QRectF(x, g.plot.bottom() + pad, w, line));
            g.labelTexts.push_back(text);
        } else {
            // Left-out labels still take an entry, because painting and the accessible cells index
            // these lists by group number.
            g.labels.push_back(QRectF());
            g.labelTexts.push_back(QString());
        }
    }
}

}  // namespace

// The single source of positions for painting, hit testing and accessible rectangles, so a change
// here moves all three together. The order is fixed: the tick texts decide the margins, the
// margins decide the plot, and ticks, bars and labels are then placed in the plot.
BarChart::Geometry BarChart::geometryFor(const QRectF& area, const QFont& font, QPaintDevice* device) const {
    const QFontMetricsF fm = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    const QLocale locale;
    const double line = fm.height();
    const double pad = std::ceil(line / 3);
    Geometry g;

    g.legend = QRectF(area.left(), area.top(), area.width(), line);
    // The extra half line is for the topmost tick number, which is centred on the plot's top edge
    // and would otherwise run into the legend.
    const double plotTop = g.legend.bottom() + pad + line / 2;
    const double plotBottom = area.bottom() - line - pad;
    const double plotHeight = std::max(plotBottom - plotTop, 1.0);
    // About one step for every two lines of text, so that the numbers do not touch: a plot 200
    // high with a line of 16 gives 6.
    const int ticks = std::clamp(static_cast<int>(plotHeight / (line * 2)), 1, 6);

    // Starting from zero keeps the base of the bars on the axis even when all values have the same
    // sign.
    double costLo = 0, costHi = 0, hoursLo = 0, hoursHi = 0;
    for (const ChartBar& bar : bars_) {
        costLo = std::min(costLo, bar.cost);
        costHi = std::max(costHi, bar.cost);
        hoursLo = std::min(hoursLo, hoursOf(bar));
        hoursHi = std::max(hoursHi, hoursOf(bar));
    }
    const Axis cost = axisFor(costLo, costHi, ticks);
    const Axis hours = axisFor(hoursLo, hoursHi, ticks);

    auto tickTexts = [&locale](const Axis& axis) {
        QList<QString> texts;
        // The quotient is whole except for rounding error, which a plain cast could turn into one
        // step too few. The loop includes both ends, so 5 steps give 6 numbers.
        const int steps = static_cast<int>(std::lround((axis.hi - axis.lo) / axis.step));
        for (int i = 0; i <= steps; ++i) texts.push_back(locale.toString(axis.lo + i * axis.step, 'f', axis.decimals));
        return texts;
    };
    g.costTickTexts = tickTexts(cost);
    g.durationTickTexts = tickTexts(hours);
    auto widest = [&fm](const QList<QString>& texts) {
        double w = 0;
        for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t));
        return std::ceil(w);
    };
    const double left = widest(g.costTickTexts) + pad;
    const double right = widest(g.durationTickTexts) + pad;
    // The minimum of 1 keeps the width positive when the tick numbers alone fill a very narrow
    // area; the group width is divided by later.
    g.plot = QRectF(area.left() + left, plotTop, std::max(area.width() - left - right, 1.0), plotHeight);

    auto placeTicks = [&](const Axis& axis, const QList<QString>& texts, bool onLeft) {
        QList<QRectF> rects;
        for (int i = 0; i < texts.size(); ++i) {
            // Tick i is computed from lo rather than added up, and matches the value that text i
            // was made from.
            const double y = yOf(g, axis, axis.lo + i * axis.step);
            const double w = fm.horizontalAdvance(texts.at(i));
            const double x = onLeft ? g.plot.left() - pad / 2 - w : g.plot.right() + pad / 2;
            rects.push_back(QRectF(x, y - line / 2, w, line));
        }
        return rects;
    };
    g.costTicks = placeTicks(cost, g.costTickTexts, true);
    g.durationTicks = placeTicks(hours, g.durationTickTexts, false);

    placeGroups(g, bars_, cost, hours, fm, pad);
    return g;
}

// Works in the units of `area` and measures with the painter's own device, so the same code suits
// the screen and a PDF page. The painter's state is saved and restored for the caller.
void BarChart::paintChart(QPainter& painter, const QRectF& area, const QFont& font) const {
    const Geometry g = geometryFor(area, font, painter.device());
    const QFontMetricsF fm(font, painter.device());
    painter.save();
    painter.setFont(font);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor grid = palette().color(QPalette::Mid);

    // The legend: a square of each series' colour and its name.
    double x = g.legend.left() + g.plot.left() - area.left();
    const double square = std::floor(fm.ascent() * 0.8);
    for (const auto& [colour, name] :
         {std::pair{costColour, tr("Costo")}, std::pair{durationColour, tr("Durata (ore)")}}) {
        painter.fillRect(QRectF(x, g.legend.center().y() - square / 2, square, square), colour);
        x += square + fm.horizontalAdvance(QLatin1Char(' '));
        painter.setPen(text);
        // One unit more than the measured width, so that rounding does not clip the last letter.
        painter.drawText(QRectF(x, g.legend.top(), fm.horizontalAdvance(name) + 1, g.legend.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += fm.horizontalAdvance(name) + fm.horizontalAdvance(QStringLiteral("    "));
    }

    // Grid lines at the cost axis' ticks, and the axes' numbers.
    painter.setPen(QPen(grid, 0, Qt::DotLine));
    // Only the cost axis gets lines, since the duration axis may have another number of steps and
    // its lines would fall between these.
    for (const QRectF& r : g.costTicks)
        painter.drawLine(QPointF(g.plot.left(), r.center().y()), QPointF(g.plot.right(), r.center().y()));
    painter.setPen(text);
    for (int i = 0; i < g.costTicks.size(); ++i)
        painter.drawText(g.costTicks.at(i), Qt::AlignRight | Qt::AlignVCenter, g.costTickTexts.at(i));
    for (int i = 0; i < g.durationTicks.size(); ++i)
        painter.drawText(g.durationTicks.at(i), Qt::AlignLeft | Qt::AlignVCenter, g.durationTickTexts.at(i));

    if (bars_.isEmpty()) {
        painter.drawText(g.plot, Qt::AlignCenter, tr("Nessun collegamento"));
    }
    // The geometry was computed from the same bars_, so its lists have an entry for each i.
    for (qsizetype i = 0; i < bars_.size(); ++i) {
        painter.fillRect(g.costBars.at(i), costColour);
        painter.fillRect(g.durationBars.at(i), durationColour);
        if (!g.labelTexts.at(i).isEmpty()) painter.drawText(g.labels.at(i), Qt::AlignCenter, g.labelTexts.at(i));
    }
    // The axes come after the bars so that these do not cover them. A pen of width 0 is one device
    // pixel wide at any resolution.
    painter.setPen(QPen(text, 0));
    painter.drawLine(g.plot.bottomLeft(), g.plot.topLeft());
    painter.drawLine(g.plot.bottomRight(), g.plot.topRight());
    painter.drawLine(g.plot.bottomLeft(), g.plot.bottomRight());
    painter.restore();
}

// Painting, groupAt and the accessible cells must all start from this rectangle, or the tooltips
// would no longer match the bars.
QRectF BarChart::chartArea() const { return QRectF(rect()).adjusted(4, 4, -4, -4); }

// Lays the chart out afresh and divides the distance from the plot's left edge by the group width:
// with groups 50 wide, a point 120 from the edge belongs to group 2. The lower limit lies below
// the plot so that the labels count too.
int BarChart::groupAt(const QPointF& pos) const {
    const Geometry g = geometryFor(chartArea(), font());
    if (bars_.isEmpty() || pos.x() < g.plot.left() || pos.x() >= g.plot.right() || pos.y() < g.plot.top() ||
        pos.y() > g.plot.bottom() + g.plot.height())
        return -1;
    const double groupWidth = g.plot.width() / static_cast<double>(bars_.size());
    const auto group = static_cast<int>((pos.x() - g.plot.left()) / groupWidth);
    // Rounding in the division can give bars_.size() for a point just left of the right edge; that
    // is reported as no group.
    return group < bars_.size() ? group : -1;
}

// All five texts go into one arg() call, which replaces the places in a single pass, so a label
// that contains "%2" is not filled in itself.
QString BarChart::toolTipHtml(int group) const {
    if (group < 0 || group >= bars_.size()) return {};
    const ChartBar& bar = bars_.at(group);
    // Forced to rich text, so that an escaped text of the log shows as it is written.
    return QStringLiteral("<p style='white-space:pre'><b>%1</b><br>%2: %3<br>%4: %5</p>")
        .arg(bar.label.toHtmlEscaped(), tr("Costo").toHtmlEscaped(), bar.costText.toHtmlEscaped(),
             tr("Durata").toHtmlEscaped(), bar.durationText.toHtmlEscaped());
}

// Both size hints follow the font's height, so the chart grows with larger text: a height of 16
// gives 480 by 192 here.
QSize BarChart::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.height() * 30, fm.height() * 12};
}

QSize BarChart::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {fm.height() * 12, fm.height() * 7};
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintChart(painter, chartArea(), font());
}

bool BarChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int group = groupAt(help->pos());
        if (group >= 0) {
            QToolTip::showText(help->globalPos(), toolTipHtml(group), this);
        } else {
            QToolTip::hideText();
            // An ignored tooltip event goes on to the parent widget, which may have a tooltip of
            // its own.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// ---- Accessibility: the chart as a table of its groups --------------------

namespace {

class ChartAccessible;

// One cell, known only by its row and column: texts and rectangle are read from the chart at each
// call, and nothing is cached here. The guarded pointer turns null when the chart is destroyed,
// which isValid and text check for.
class ChartCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ChartCell(BarChart* chart, int row, int column) : chart_(chart), row_(row), column_(column) {}

    bool isValid() const override { return chart_ && row_ < chart_->bars().size(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Goes through Qt's registry and so yields the chart's registered interface, the one
    // indexOfChild compares with.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(chart_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!chart_) return {};
        if (t == QAccessible::Name || t == QAccessible::Value) return chart_->cellText(row_, column_);
        if (t == QAccessible::Description) return chart_->columnTitle(column_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const BarChart::Geometry g = chart_->geometryFor(chart_->chartArea(), chart_->font());
        // A label that was left out has an empty rectangle, so its cell reports no size although
        // its text is still available.
        const QList<QRectF>& rects = column_ == 0 ? g.labels : column_ == 1 ? g.costBars : g.durationBars;
        const QRect local = rects.at(row_).toAlignedRect();
        return QRect(chart_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast has to name the interface: it is the second base class, at another address than
        // the object's start, and the caller gets only a void pointer.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<BarChart> chart_;
    int row_, column_;
};

// Presents the chart as a table with a row for each group. Cells are made when first asked for,
// registered with Qt and kept by id in cells_; they live until the bars change or this object
// goes.
class ChartAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ChartAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Table) {}
    // The registry owns the cells and would keep them after the table is gone.
    ~ChartAccessible() override { clearCells(); }

    // The cast holds because chartFactory makes this object only for the BarChart class name.
    BarChart* chart() const { return static_cast<BarChart*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        // A name set on the widget takes precedence; this text is only the fallback.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return BarChart::tr("Grafico del costo e della durata per %1").arg(chart()->groupTitle().toLower());
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return rowCount() * tableColumns; }
    // Children are numbered row by row: index 7 is row 2, column 1, and indexOfChild computes the
    // same number back.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        return cellAt(index / tableColumns, index % tableColumns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        // A null child, an interface that is not a table cell or a cell of another table gives -1.
        if (!cell || cell->table() != this) return -1;
        return cell->rowIndex() * tableColumns + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const int group = chart()->groupAt(chart()->mapFromGlobal(QPoint(x, y)));
        // groupAt tells the group but not which of its bars was hit, so the cost cell stands for
        // the whole group.
        return group >= 0 ? cellAt(group, 1) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= tableColumns) return nullptr;
        // Drops cells of earlier bars even if no model change event has arrived yet. This has to
        // come before the lookup, which would otherwise return an old cell under the same key.
        if (generation_ != chart()->generation()) {
            clearCells();
            generation_ = chart()->generation();
        }
        const int key = row * tableColumns + column;
        if (const auto found = cells_.constFind(key); found != cells_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* cell = new ChartCell(chart(), row, column);
        // Registering hands the cell over to Qt; from here on it is deleted through its id, never
        // with delete.
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return chart()->columnTitle(column); }
    QString rowDescription(int row) const override { return chart()->cellText(row, 0); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return tableColumns; }
    int rowCount() const override { return static_cast<int>(chart()->bars().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // A reset from setBars arrives here; pointers to cells handed out earlier are no longer valid
    // afterwards.
    void modelChange(QAccessibleTableModelChangeEvent*) override { clearCells(); }

private:
    void clearCells() const {
        for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    // Ids by row * tableColumns + column. Both members are mutable because the const cellAt fills
    // and empties the cache.
    mutable QHash<int, QAccessible::Id> cells_;
    mutable quint64 generation_ = 0;
};

// Qt asks with the class names of an object; null means that this factory does not know the class
// and leaves it to others.
QAccessibleInterface* chartFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(BarChart::staticMetaObject.className()) && object && object->isWidgetType())
        return new ChartAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void installBarChartAccessibility() {
    // The static's initialiser runs once in the whole program, so further charts do not install
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace callog::ui
