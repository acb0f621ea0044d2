// The CSV's `ora` is the grid's text of the value, whichever way it is
// written: the quick date and time patterns must give exactly what cellText
// gives, in every locale tried, for dates, times and other values.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <QLocale>

#include "localetext/celltext.h"
#include "localetext/csvoptions.h"
#include "report/csv.h"
#include "support/fixture_log.h"

namespace callog {
namespace {

using fixture::oleDate;

// The dates tried: times alone, dates with and without a time, every
// weekday and month, the ends of the range and values without a calendar date.
std::vector<double> dates() {
    std::vector<double> d;
    for (const int hour : {0, 1, 9, 11, 12, 13, 23}) {
        d.push_back((hour * 3600 + 7 * 60 + 5) / 86400.0);
        d.push_back(oleDate(2026, 1, 5, hour, 30, 59));
        d.push_back(oleDate(1999, 12, 31, hour, 0, 0) + 0.4 / 86400);  // rounded to the second
    }
    for (const double x : {oleDate(2000, 2, 29), oleDate(100, 1, 1), oleDate(9999, 12, 31, 23, 59, 59),
                           oleDate(1850, 7, 14, 6, 5, 4), -1.25, 0.0, 1e9, std::numeric_limits<double>::quiet_NaN()}) {
        d.push_back(x);
    }
    for (unsigned day = 1; day <= 7; ++day) d.push_back(oleDate(2026, 6, day, 8, 0, 0));
    for (unsigned month = 1; month <= 12; ++month) d.push_back(oleDate(2025, month, 15));
    return d;
}

// Writes `value` both ways and compares.
void expectSameText(const report::CsvOptions& options, const localetext::CellFormats& formats, const Value& value) {
    std::string written;
    options.oraText(value, written);
    std::string expected;
    report::appendUtf8(expected, localetext::cellText(value, formats).toStdU16String());
    EXPECT_EQ(written, expected) << formats.locale.name().toStdString() << " kind " << value.index() << " patterns "
                                 << formats.shortDate.toStdString() << " / " << formats.timeWithSeconds.toStdString();
}

TEST(CsvOra, IsTheGridsTextInEveryLocale) {
    const QLocale locales[] = {
        QLocale::c(),
        QLocale(QLocale::Italian, QLocale::Italy),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::Spanish, QLocale::Spain),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale(QLocale::Korean, QLocale::SouthKorea),
        QLocale(QLocale::Chinese, QLocale::China),
        QLocale(QLocale::Greek, QLocale::Greece),
        QLocale(QLocale::Russian, QLocale::Russia),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Hindi, QLocale::India),
        QLocale(QLocale::Dutch, QLocale::Netherlands),
        QLocale(QLocale::Finnish, QLocale::Finland),
    };
    for (const QLocale& locale : locales) {
        const report::CsvOptions options = localetext::csvOptions(locale, platform::italianFormat);
        ASSERT_TRUE(options.oraText);
        const localetext::CellFormats formats(locale);
        for (const double d : dates()) expectSameText(options, formats, Date{d});
        expectSameText(options, formats, Empty{});
        expectSameText(options, formats, Null{});
        expectSameText(options, formats, std::int16_t{-7});
        expectSameText(options, formats, std::int32_t{123456});
        expectSameText(options, formats, 1.5f);
        expectSameText(options, formats, 2.25);
        expectSameText(options, formats, Currency{-12345});
        expectSameText(options, formats, true);
        expectSameText(options, formats, std::uint8_t{200});
        expectSameText(options, formats, std::u16string(u"10:30; \"x\""));
    }
}

TEST(CsvOra, SeparatorFollowsTheNumbersUnlessGiven) {
    EXPECT_EQ(localetext::csvOptions(QLocale::c(), platform::italianFormat).separator, ';');
    EXPECT_EQ(localetext::csvOptions(QLocale::c(), platform::englishFormat).separator, ',');
    EXPECT_EQ(localetext::csvOptions(QLocale::c(), platform::italianFormat, '\t').separator, '\t');
    EXPECT_EQ(localetext::csvOptions(QLocale::c(), platform::englishFormat).numbers, platform::englishFormat);
}

}  // namespace
}  // namespace callog
