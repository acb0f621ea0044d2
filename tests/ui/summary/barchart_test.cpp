/*
 * Checks a bar chart widget through the layout it computes for an area and a font, through what it
 * tells the mouse and screen readers, and through the pixels it paints. Each test builds its own
 * BarChart, hands it groups with setBars and then reads the geometry, the tooltips, the
 * accessibility table or a rendered image. setBars comes before those reads, since they describe
 * the groups last set. The layout tests compare plain rectangles and texts, so no window has to be
 * shown. One test changes the default locale of the whole process and sets the C locale at its
 * end.
 */
#include "ui/summary/barchart.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTextDocument>

namespace callog::ui {
namespace {

// Costs cycle through 10 to 70 with period 7 and durations through 0 to 4 hours with period 5, so
// neighbouring groups differ in both. Group 9, for example, costs 10 * (9 % 7 + 1) = 30 and lasts
// 9 % 5 = 4 hours, written "4:0:0". Group 0 has no duration, which gives the layout a bar of
// height zero.
QList<ChartBar> someBars(int n, const QString& prefix = QStringLiteral("Utente dal nome lungo ")) {
    QList<ChartBar> bars;
    for (int i = 0; i < n; ++i) {
        const double cost = 10.0 * (i % 7 + 1);
        bars.push_back({prefix + QString::number(i),
                        {},
                        cost,
                        3600.0 * (i % 5),
                        QString::number(cost),
                        QStringLiteral("%1:0:0").arg(i % 5)});
    }
    return bars;
}

// Rectangles that merely share an edge do not count as overlapping, and neither does one of zero
// width or height: a bar of value zero passes.
bool overlap(const QRectF& a, const QRectF& b) { return a.intersects(b); }

// Whether `inner` lies within `outer`, give or take a pixel; an empty `inner` too.
bool inside(const QRectF& outer, const QRectF& inner) {
    // The edges are compared one by one because QRectF::contains answers false for a rectangle
    // without width or height. With the outer left edge at 0, an inner left edge at -0.8 is
    // accepted and one at -1.2 is not.
    return inner.left() >= outer.left() - 1 && inner.right() <= outer.right() + 1 && inner.top() >= outer.top() - 1 &&
           inner.bottom() <= outer.bottom() + 1;
}

// At the smallest size the chart asks for, at its preferred size and on a
// wide one, with few and many groups: no label overlaps another, no axis
// number overlaps the next, and everything lies within the chart's area.
// Short labels, as the months have them, are shown whole or not at all: at
// the plot's end too, where the last label's room is cut short.
TEST(BarChart, ShortLabelsAreNeverElided) {
    BarChart chart;
    for (const int n : {2, 5, 14, 15, 40}) {
        QList<ChartBar> bars = someBars(n, QStringLiteral("mese "));
        // Padding to two digits gives "Dic 00" to "Dic 39", labels of six characters each, so that
        // their widths stay close to one another.
        for (qsizetype i = 0; i < bars.size(); ++i)
            bars[i].shortLabel = QStringLiteral("Dic %1").arg(i % 100, 2, 10, QLatin1Char('0'));
        chart.setBars(QStringLiteral("Mese"), bars);
        // The smallest width is asked for after setBars, so it can depend on the groups. From
        // there the same groups are laid out again at each wider step.
        for (int width = chart.minimumSizeHint().width(); width <= 1600; width += 37) {
            SCOPED_TRACE(::testing::Message() << n << " groups, width " << width);
            const BarChart::Geometry g = chart.geometryFor(QRectF(0, 0, width, 300), chart.font());
            int shown = 0;
            // An empty text marks a label left out for lack of room. The count kept here makes a
            // layout that drops every label fail too, instead of passing with nothing compared.
            for (qsizetype i = 0; i < g.labelTexts.size(); ++i) {
                if (g.labelTexts.at(i).isEmpty()) continue;
                ++shown;
                EXPECT_EQ(g.labelTexts.at(i), bars.at(i).shortLabel);
            }
            EXPECT_GE(shown, 1);
        }
    }
}

TEST(BarChart, LabelsAndAxisNumbersNeverOverlapAndStayInside) {
    BarChart chart;
    for (const int n : {1, 5, 14, 40}) {
        chart.setBars(QStringLiteral("Utente"), someBars(n));
        for (const QSize size : {chart.minimumSizeHint(), chart.sizeHint(), QSize(1600, 300)}) {
            SCOPED_TRACE(::testing::Message() << n << " groups, " << size.width() << "x" << size.height());
            const QRectF area(QPointF(0, 0), QSizeF(size));
            const BarChart::Geometry g = chart.geometryFor(area, chart.font());
            // There is one rectangle per group, also for a label not shown; the loops below rely
            // on this to use the same index for labels, texts and bars.
            ASSERT_EQ(g.labels.size(), n);
            int shown = 0;
            for (qsizetype i = 0; i < g.labels.size(); ++i) {
                if (g.labelTexts.at(i).isEmpty()) continue;
                ++shown;
                // A label shown is whole or keeps a few characters, never a lone ellipsis.
                EXPECT_TRUE(g.labelTexts.at(i) == chart.bars().at(i).label || g.labelTexts.at(i).size() >= 3)
                    << g.labelTexts.at(i).toStdString();
                EXPECT_TRUE(inside(area, g.labels.at(i))) << i;
                // Each pair is compared once, not just neighbours, since hidden labels may lie
                // between two shown ones: 40 groups give at most 40 * 39 / 2 = 780 pairs.
                for (qsizetype j = i + 1; j < g.labels.size(); ++j)
                    if (!g.labelTexts.at(j).isEmpty()) {
                        EXPECT_FALSE(overlap(g.labels.at(i), g.labels.at(j))) << i << " " << j;
                    }
            }
            EXPECT_GE(shown, 1);
            // Both axes obey the same rules. Pointers are used so that the lists of rectangles are
            // not copied.
            for (const auto* ticks : {&g.costTicks, &g.durationTicks}) {
                ASSERT_GE(ticks->size(), 2);
                for (qsizetype i = 0; i < ticks->size(); ++i) {
                    EXPECT_TRUE(inside(area, ticks->at(i))) << i;
                    EXPECT_FALSE(overlap(ticks->at(i), g.plot)) << i;
                    if (i > 0) {
                        EXPECT_FALSE(overlap(ticks->at(i), ticks->at(i - 1))) << i;
                    }
                }
            }
            for (qsizetype i = 0; i < n; ++i) {
                EXPECT_TRUE(inside(g.plot, g.costBars.at(i))) << i;
                EXPECT_TRUE(inside(g.plot, g.durationBars.at(i))) << i;
                EXPECT_FALSE(overlap(g.costBars.at(i), g.durationBars.at(i))) << i;
            }
        }
    }
}

TEST(BarChart, BarsAreProportionalToTheirValuesAndNegativeCostsHangBelowZero) {
    BarChart chart;
    // The values are chosen for their ratios: b is twice a in both cost and duration, and c has
    // a's cost with the sign turned and no duration at all.
    chart.setBars(QStringLiteral("Mese"), {{QStringLiteral("a"), {}, 10, 3600, {}, {}},
                                           {QStringLiteral("b"), {}, 20, 7200, {}, {}},
                                           {QStringLiteral("c"), {}, -10, 0, {}, {}}});
    const BarChart::Geometry g = chart.geometryFor(QRectF(0, 0, 600, 400), chart.font());
    EXPECT_NEAR(g.costBars[1].height(), 2 * g.costBars[0].height(), 1.0);
    EXPECT_NEAR(g.durationBars[1].height(), 2 * g.durationBars[0].height(), 1.0);
    // The height follows the size of the value without its sign. As y grows downwards, the bar of
    // -10 begins where the bar of 10 ends.
    EXPECT_NEAR(g.costBars[2].height(), g.costBars[0].height(), 1.0);
    EXPECT_NEAR(g.costBars[2].top(), g.costBars[0].bottom(), 1.0);  // from the zero line down
    EXPECT_EQ(g.durationBars[2].height(), 0);
}

TEST(BarChart, AxisNumbersAreInTheUsersLocale) {
    // The default locale belongs to the whole process and is set before the chart is made.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    BarChart chart;
    // The duration axis counts in hours: 1800 seconds must appear as 0,5. The cost axis must carry
    // 2500 itself, with the Italian point between the thousands.
    chart.setBars(QStringLiteral("Mese"), {{QStringLiteral("a"), {}, 2500, 1800, {}, {}}});
    const BarChart::Geometry g = chart.geometryFor(QRectF(0, 0, 600, 400), chart.font());
    EXPECT_TRUE(g.costTickTexts.contains(QStringLiteral("2.500"))) << g.costTickTexts.join(u' ').toStdString();
    EXPECT_TRUE(g.durationTickTexts.contains(QStringLiteral("0,5"))) << g.durationTickTexts.join(u' ').toStdString();
    // A failed EXPECT does not leave the test, so this line is reached in that case too; an ASSERT
    // above it would skip it.
    QLocale::setDefault(QLocale::c());
}

TEST(BarChart, TooltipGivesTheExactFiguresWithTheLogsTextsEscaped) {
    BarChart chart;
    chart.resize(600, 300);
    chart.setBars(QStringLiteral("Utente"),
                  {{QStringLiteral("Mario"), {}, 1.5, 60, QStringLiteral("1,5"), QStringLiteral("0:1:0")},
                   {QStringLiteral("<img src=\"x\">&amp;"), {}, 3, 30, QStringLiteral("3"), QStringLiteral("0:0:30")}});
    // groupAt answers for the widget's own layout, so the same area and font must be used here for
    // the bars' centres to match.
    const BarChart::Geometry g = chart.geometryFor(chart.chartArea(), chart.font());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(chart.groupAt(g.costBars[i].center()), i);
        EXPECT_EQ(chart.groupAt(g.durationBars[i].center()), i);
    }
    EXPECT_EQ(chart.groupAt(QPointF(1, 1)), -1);
    const QString first = chart.toolTipHtml(0);
    EXPECT_TRUE(first.contains(QStringLiteral("Mario"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Costo: 1,5"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Durata: 0:1:0"))) << first.toStdString();
    const QString second = chart.toolTipHtml(1);
    EXPECT_FALSE(second.contains(QStringLiteral("<img"))) << second.toStdString();
    // The ampersand is escaped as well, even where the name already looks escaped: "&amp;" in the
    // log becomes "&amp;amp;" and is read back as "&amp;".
    EXPECT_TRUE(second.contains(QStringLiteral("&lt;img src=&quot;x&quot;&gt;&amp;amp;"))) << second.toStdString();
    // Qt decides with this test whether a tooltip is HTML. If it said no, the escapes would be
    // shown as they are written.
    EXPECT_TRUE(Qt::mightBeRichText(second));
    EXPECT_EQ(chart.toolTipHtml(2), QString());
}

// The accessibility tree offers the chart as a table of what it shows, and
// follows the bars when they are replaced.
TEST(BarChart, ScreenReadersReadTheChartAsATable) {
    BarChart chart;
    chart.resize(600, 300);
    chart.setBars(QStringLiteral("Mese"), someBars(3, QStringLiteral("mese ")));
    // Qt's accessibility cache owns the interface, so the test does not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&chart);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->columnDescription(0), QStringLiteral("Mese"));
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("Costo"));
    EXPECT_EQ(table->columnDescription(2), QStringLiteral("Durata"));
    // Three rows by three columns; the column headers are not among the children.
    EXPECT_EQ(iface->childCount(), 9);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name), chart.cellText(r, c));
            // Children are numbered row by row: the cell in row 2, column 1 is child 7.
            EXPECT_EQ(iface->indexOfChild(cell), r * 3 + c);
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), r);
            EXPECT_EQ(cell->parent(), iface);
        }
    }
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("mese 0"));
    EXPECT_EQ(table->cellAt(2, 1)->text(QAccessible::Name), QStringLiteral("30"));

    // The interface obtained above is kept and asked again, so it must read the chart's present
    // groups. Row 1 existed before and must now give no cell.
    chart.setBars(QStringLiteral("Utente"), someBars(1, QStringLiteral("Anna ")));
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->columnDescription(0), QStringLiteral("Utente"));
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Anna 0"));
    EXPECT_EQ(table->cellAt(1, 0), nullptr);
}

// Drawn at twice the scale, the chart covers four times the pixels: it is
// laid out in device-independent units, not in pixels.
TEST(BarChart, DrawsTheSameChartAtDoubleScale) {
    BarChart chart;
    chart.resize(500, 260);
    chart.setBars(QStringLiteral("Mese"), someBars(6, QStringLiteral("m")));
    // Counts the pixels that have exactly the bars' blue. The image has scale times the chart's
    // size in pixels, and its device pixel ratio makes the painter scale the drawing by the same
    // factor. Blended pixels at the edges are not counted, which is one reason the ratio below may
    // lie between 3.6 and 4.4.
    auto colouredPixels = [&chart](qreal scale) {
        QImage image(chart.size() * scale, QImage::Format_ARGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        chart.render(&image);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0x2f, 0x5f, 0xb3)) ++count;
        return count;
    };
    const int one = colouredPixels(1);
    const int two = colouredPixels(2);
    // If the colour painted were no longer the one counted, this would stop the test before a
    // division by a tiny number or by zero.
    ASSERT_GT(one, 1000);
    EXPECT_NEAR(static_cast<double>(two) / one, 4.0, 0.4);
}

}  // namespace
}  // namespace callog::ui
