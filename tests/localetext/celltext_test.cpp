/*
 * Checks the text that cellText gives a value under a locale. A table pairs values of each kind
 * with the exact text expected, and one parameterized test goes through it under Italian and
 * United States settings. A second test takes one date through six locales and checks only what
 * has to hold in all of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <QLocale>

#include "localetext/celltext.h"
#include "support/fixture_log.h"

namespace callog::localetext {
namespace {

using fixture::oleDate;

const QLocale italian(QLocale::Italian, QLocale::Italy);
const QLocale english(QLocale::English, QLocale::UnitedStates);

struct TextCase {
    const char* what;
    Value value;
    QLocale locale;
    QString text;
};

// GoogleTest finds this through the type's namespace and prints the label with the parameter;
// without it a failure would show the object's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class CellText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CellText, IsTheGeneralForm) {
    const auto& c = GetParam();
    EXPECT_EQ(cellText(c.value, c.locale).toStdString(), c.text.toStdString());
}

// Every range comparison with it is false, so it needs a case apart from the dates out of range.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Currency counts ten-thousandths: 12345678 is 1234,5678. Doubles keep 15 significant digits, so
// 0.1 + 0.2 gives 0,3; floats keep 7. A date at midnight shows no time and day 0 shows the time
// alone. The fraction of a negative date still counts forward from midnight: -1.25 is day -1,
// 29/12/1899, at 06:00. Dates outside the years 100 to 9999 come out as plain numbers. True and
// false are Italian words in either locale.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellText,
    ::testing::Values(
        TextCase{"empty", Empty{}, italian, ""}, TextCase{"null", Null{}, italian, ""},
        TextCase{"int16", std::int16_t{-5}, italian, "-5"},
        TextCase{"int32", std::int32_t{1234567}, italian, "1234567"},
        TextCase{"byte", std::uint8_t{200}, italian, "200"}, TextCase{"double comma", 1234.5, italian, "1234,5"},
        TextCase{"double point", 1234.5, english, "1234.5"}, TextCase{"double 15 digits", 0.1 + 0.2, italian, "0,3"},
        TextCase{"double third", 1.0 / 3.0, italian, "0,333333333333333"},
        TextCase{"double integral", 75.0, italian, "75"}, TextCase{"double negative", -0.25, italian, "-0,25"},
        TextCase{"double large", 1e20, italian, "1E+20"}, TextCase{"float 7 digits", 1.0f / 3.0f, italian, "0,3333333"},
        TextCase{"float tenth", 0.1f, italian, "0,1"}, TextCase{"float point", 2.5f, english, "2.5"},
        TextCase{"currency four decimals", Currency{12345678}, italian, "1234,5678"},
        TextCase{"currency trailing zeros", Currency{-15000}, italian, "-1,5"},
        TextCase{"currency whole", Currency{10000}, english, "1"},
        TextCase{"currency smallest", Currency{std::numeric_limits<std::int64_t>::min()}, italian,
                 "-922337203685477,5808"},
        TextCase{"true", true, italian, "Vero"}, TextCase{"false", false, english, "Falso"},
        TextCase{"date with time", Date{oleDate(2000, 3, 15, 14, 30, 5)}, italian, "15/03/2000 14:30:05"},
        TextCase{"date with time en", Date{oleDate(2000, 3, 15, 14, 30, 5)}, english, "3/15/2000 2:30:05 PM"},
        TextCase{"date at midnight", Date{oleDate(2000, 3, 15)}, italian, "15/03/2000"},
        TextCase{"day 0", Date{0.0}, italian, "00:00:00"}, TextCase{"day 0 noon", Date{0.5}, italian, "12:00:00"},
        TextCase{"day 0 negative", Date{-0.25}, italian, "06:00:00"},
        TextCase{"before the epoch", Date{-1.25}, italian, "29/12/1899 06:00:00"},
        TextCase{"first day", Date{oleDate(100, 1, 1)}, italian, "01/01/0100"},
        TextCase{"last second", Date{oleDate(9999, 12, 31, 23, 59, 59)}, italian, "31/12/9999 23:59:59"},
        TextCase{"past the last day", Date{2958466.5}, italian, "2958466,5"},
        TextCase{"before the first day", Date{-657435.0}, italian, "-657435"},
        TextCase{"no date", Date{nan}, italian, "NaN"},
        TextCase{"text kept whole", std::u16string(u"1,5   "), italian, "1,5   "},
        TextCase{"markup kept", std::u16string(u"<b>x</b>"), italian, "<b>x</b>"},
        TextCase{"accented text", std::u16string(u"citt\u00E0"), italian, QStringLiteral("citt") + QChar(0x00E0)}));

// Whatever the locale, the time keeps its seconds and no time zone, and the
// short date keeps the whole year.
TEST(CellTextLocales, DatesKeepSecondsAndTheWholeYear) {
    const QLocale locales[] = {italian,
                               english,
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::French, QLocale::Canada),
                               QLocale(QLocale::Japanese, QLocale::Japan),
                               QLocale::c()};
    for (const QLocale& locale : locales) {
        // Only the seconds can give 07 here, as neither 15 March nor 14:03 holds it. A two-digit
        // year would show as 00 and fail the first check.
        const QString text = cellText(Date{oleDate(2000, 3, 15, 14, 3, 7)}, locale);
        EXPECT_TRUE(text.contains(QStringLiteral("2000"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("07"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("UTC"))) << text.toStdString();
    }
}

}  // namespace
}  // namespace callog::localetext
