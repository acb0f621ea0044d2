#pragma once
// A bar chart of two series per group: the cost on the left axis and the
// duration (in hours) on the right one. Drawn with QPainter; a tooltip gives
// the exact figures of the group under the mouse, and the accessibility tree
// offers the same figures as a table.

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPaintDevice;
class QPainter;

namespace callog::ui {

struct ChartBar {
    QString label;       // the month or the user, as the table shows it
    QString shortLabel;  // under the bar, when shorter than the label
    double cost = 0;
    double seconds = 0;
    QString costText;      // the exact figures, as the table shows them
    QString durationText;  // H:M:S

    const QString& axisLabel() const { return shortLabel.isEmpty() ? label : shortLabel; }
};

class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget* parent = nullptr);
    ~BarChart() override;

    // `groupTitle` names what a group is ("Mese", "Utente").
    void setBars(const QString& groupTitle, QList<ChartBar> bars);
    const QList<ChartBar>& bars() const { return bars_; }
    const QString& groupTitle() const { return groupTitle_; }

    // Where the parts of a chart drawn in `area` lie, in the same units.
    struct Geometry {
        QRectF plot;                             // between the axes
        QList<QRectF> costBars, durationBars;    // one of each a group
        QList<QRectF> labels;                    // a group's label; empty where it is left out
        QList<QString> labelTexts;               // elided to fit
        QList<QRectF> costTicks, durationTicks;  // the axes' numbers
        QList<QString> costTickTexts, durationTickTexts;
        QRectF legend;
    };
    // `device` gives the font's metrics (the screen when none).
    Geometry geometryFor(const QRectF& area, const QFont& font, QPaintDevice* device = nullptr) const;

    // Where the widget draws its chart: its rectangle within a small margin.
    QRectF chartArea() const;

    // Draws the chart into `area` of any paint device (the widget, a PDF page).
    void paintChart(QPainter& painter, const QRectF& area, const QFont& font) const;

    // The group whose bars (or the column above its label) hold `pos`; -1 for none.
    int groupAt(const QPointF& pos) const;
    // The tooltip of group `group` as rich text, every text from the log escaped.
    QString toolTipHtml(int group) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The column headers of the accessible table.
    QString columnTitle(int column) const;
    // The text of a cell of the accessible table: the label, the cost, the duration.
    QString cellText(int row, int column) const;
    // Grows whenever the bars are replaced.
    quint64 generation() const { return generation_; }

signals:
    void barsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString groupTitle_;
    QList<ChartBar> bars_;
    quint64 generation_ = 0;
};

// Makes the accessibility tree offer a BarChart as a table.
void installBarChartAccessibility();

}  // namespace callog::ui
