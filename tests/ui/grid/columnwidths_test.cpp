/*
 * Checks the column widths that ColumnWidths::measure works out for a page of a GridModel against
 * widths computed here straight from QFontMetrics. Each test loads a one-column page with `fill`,
 * measures it with a font for the cells and one for the captions, and compares the result with
 * `expected`. One ColumnWidths object is used for several measurements, so a width kept from an
 * earlier locale, font, caption or page would show up as a mismatch. The default locale is shared
 * by the whole process, so the fixture sets it before a test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLocale>
#include <QString>

#include "localetext/celltext.h"
#include "support/fixture_log.h"
#include "ui/grid/columnwidths.h"
#include "ui/grid/gridmodel.h"
#include "ui/viewer/twips.h"

namespace callog::ui {
namespace {

// A model of one page: `column` values of column 0, in rows.
void fill(GridModel& model, const QString& caption, std::vector<Value> column) {
    while (model.columnCount() > 0) model.removeColumnAt(0);
    model.insertColumnAt(0);
    model.setCaption(0, caption);
    // The handler keeps its own copy of the values, since it can run after `fill` has returned. A
    // read that continues from a bookmark begins at `column.size()` and so delivers nothing: only
    // a read from the start yields rows, which is why every row can share the bookmark "b".
    model.setReadHandler([column](RowBuffer& buffer, const std::optional<std::u16string>& start, bool) {
        int i = 0;
        for (std::size_t r = start ? column.size() : 0; r < column.size() && i < buffer.RowCount(); ++r, ++i) {
            buffer.setValue(i, 0, column[r]);
            buffer.setBookmark(i, u"b");
        }
        // Tells the model how many rows were really filled, which is fewer than it asked for when
        // the column is short.
        buffer.setRowCount(i);
    });
    model.setRowCounter([rows = static_cast<int>(column.size())] { return rows; });
    model.refresh();
}

// The padding is added before the bounds are applied. An empty text has an advance of 0, so its
// width is the padding alone, raised to `narrowest` if it is below that.
int expected(const QFont& font, const QString& widest) {
    return std::clamp(QFontMetrics(font).horizontalAdvance(widest) + ColumnWidths::padding, ColumnWidths::narrowest,
                      ColumnWidths::widest);
}

struct WidthCase {
    const char* what;
    QString caption;
    std::vector<Value> column;
    QString widest;  // the text the column must fit
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.what; }

// Starts in the Italian locale; the default locale is put back after the test.
class ColumnWidthsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    }
    void TearDown() override { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

class ColumnWidth : public ColumnWidthsTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ColumnWidth, FitsTheCaptionAndTheTextsWithinBounds) {
    const auto& c = GetParam();
    GridModel model;
    fill(model, c.caption, c.column);
    ColumnWidths widths;
    const QFont cells = windowFont();
    const QFont captions = windowFont(true);
    // The page is measured here and again below, so the width compared is the one a repeated
    // measurement gives.
    ASSERT_EQ(widths.measure(model, cells, captions).size(), 1u);
    const int caption = expected(captions, c.caption);
    // Caption and cells are clamped separately. Taking the larger afterwards gives the same as
    // clamping the larger of the two.
    EXPECT_EQ(widths.measure(model, cells, captions)[0], std::max(caption, expected(cells, c.widest))) << c.what;
}

// In the blanks case "Mario" is followed by 45 blanks, 50 characters in all, yet the
// shorter-looking "Giulia" must decide the width. In the last case 1234.5 is measured as "1234,5",
// with the Italian decimal comma and no thousands separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnWidth,
    ::testing::Values(
        WidthCase{"no rows: the caption", QStringLiteral("Durata"), {}, QString()},
        WidthCase{"short texts: the narrowest", QString(), {Value{std::u16string(u"a")}, Value{}}, QStringLiteral("a")},
        WidthCase{"trailing blanks do not count",
                  QString(),
                  {Value{std::u16string(u"Mario") + std::u16string(45, u' ')}, Value{std::u16string(u"Giulia")}},
                  QStringLiteral("Giulia")},
        WidthCase{"a long text: the widest", QString(), {Value{std::u16string(200, u'W')}}, QString(200, u'W')},
        WidthCase{"numbers in the locale's form",
                  QStringLiteral("C"),
                  {Value{1234.5}, Value{std::int32_t{7}}},
                  QStringLiteral("1234,5")}));

// The same page is measured again whenever what its texts look like changed:
// the locale, the fonts, the captions.
TEST_F(ColumnWidthsTest, MeasureAgainWhenTheLocaleTheFontsOrTheCaptionsChange) {
    // The 10th of March: day and month are both valid as either, so only their order tells the two
    // locales apart.
    const Value date{Date{fixture::oleDate(2000, 3, 10, 12)}};
    GridModel model;
    ColumnWidths widths;
    QFont cells = windowFont();
    QFont captions = windowFont(true);

    fill(model, QString(), {date});
    EXPECT_EQ(widths.measure(model, cells, captions)[0], expected(cells, localetext::cellText(date, QLocale())));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString american = localetext::cellText(date, QLocale());
    // Guards the premise: if both locales wrote the date alike, the next check could pass on a
    // width kept from before.
    ASSERT_NE(american, localetext::cellText(date, QLocale(QLocale::Italian, QLocale::Italy)));
    EXPECT_EQ(widths.measure(model, cells, captions)[0], expected(cells, american));

    fill(model, QString(60, u'M'), {date});
    EXPECT_EQ(widths.measure(model, cells, captions)[0], expected(captions, QString(60, u'M')));

    fill(model, QStringLiteral("Data e ora della chiamata"), {date});
    const int atFirst = widths.measure(model, cells, captions)[0];
    // Only the font passed to `measure` changes; the model is not filled again, so the font itself
    // must cause the new measurement.
    captions.setPointSizeF(captions.pointSizeF() * 2);
    EXPECT_EQ(widths.measure(model, cells, captions)[0],
              std::max(expected(captions, QStringLiteral("Data e ora della chiamata")), expected(cells, american)));
    // Holds only while the first width is below `widest`; a caption already cut to that bound
    // could not grow.
    EXPECT_GT(widths.measure(model, cells, captions)[0], atFirst);
}

// Pages after pages of dates, times and numbers (the texts a period change, a
// filter or a sort brings), measured by one ColumnWidths, each get the width
// of their own widest text as measured alone.
TEST_F(ColumnWidthsTest, EachPageOfFiguresFitsItsWidestTextMeasuredAlone) {
    GridModel model;
    ColumnWidths widths;
    const QFont cells = windowFont();
    const QFont captions = windowFont(true);
    const QFontMetrics metrics(cells);
    for (int page = 0; page < 12; ++page) {
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<Value> column;
            int widest = 0;
            for (int r = 0; r < GridModel::firstPage; ++r) {
                // Spreads the values so that pages differ. Page 0, row 1 has n = 131, which gives
                // 20/12/2004 11:11:13 as a date, 1.31 as a number and "131,34" as a text. Days
                // stop at 28, so each is valid in every month.
                const int n = page * 977 + r * 131;
                Value v;
                if (kind == 0) v = Date{fixture::oleDate(1999 + n % 9, 1 + n % 12, 1 + n % 28, n % 24, n % 60, n % 59)};
                // Even pages hold numbers with up to two decimals, odd pages whole numbers, so the
                // shape of the figures changes from page to page.
                if (kind == 1) v = static_cast<double>(n % 100000) / (page % 2 == 0 ? 100.0 : 1.0);
                if (kind == 2) v = QStringLiteral("%1,%2").arg(n % 1000).arg(n % 97).toStdU16String();
                widest = std::max(widest, metrics.horizontalAdvance(localetext::cellText(v, QLocale())));
                column.push_back(v);
            }
            fill(model, QString(), column);
            EXPECT_EQ(widths.measure(model, cells, captions)[0],
                      std::clamp(widest + ColumnWidths::padding, ColumnWidths::narrowest, ColumnWidths::widest))
                << "page " << page << ", kind " << kind;
        }
    }
}

// A font whose digits are alike alone but kerned beside a comma or a point
// (Wine's Tahoma kerns "7," closer than "0,"): figures are measured as they
// are, not as their shape with zeros.
TEST_F(ColumnWidthsTest, FiguresInAFontThatKernsTheirDigitsAreMeasuredAsTheyAre) {
    const QString file = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    // Qt returns -1 when the font cannot be loaded; the test is then skipped, as it depends on
    // this font's kerning.
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0) GTEST_SKIP() << "no " << file.toStdString() << " here";
    QFont cells(QFontDatabase::applicationFontFamilies(id).value(0));
    cells.setPointSizeF(8.25);
    const QFont captions = windowFont(true);
    const QFontMetrics metrics(cells);
    const QString kerned = QStringLiteral("7,7,7,7,7,7,7,7,7,7");
    ASSERT_LT(metrics.horizontalAdvance(kerned), metrics.horizontalAdvance(QStringLiteral("0,0,0,0,0,0,0,0,0,0")))
        << "the font no longer kerns its digits; the test shows nothing";
    GridModel model;
    ColumnWidths widths;
    // Zeros first, then sevens of the same shape: a width remembered by shape from the first text
    // would be too wide for the second. The third mixes digits around points.
    for (const char16_t* text : {u"0,0,0,0,0,0,0,0,0,0", u"7,7,7,7,7,7,7,7,7,7", u"1.7.1.7.1.7.1.7.1.7"}) {
        fill(model, QString(), {Value{std::u16string(text)}});
        EXPECT_EQ(widths.measure(model, cells, captions)[0], expected(cells, QString::fromStdU16String(text)))
            << QString::fromStdU16String(text).toStdString();
    }
    QFontDatabase::removeApplicationFont(id);
}

}  // namespace
}  // namespace callog::ui
