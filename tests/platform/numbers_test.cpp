/*
 * Checks the reading of numbers from text and the writing of them back, mostly in the Italian
 * format, with the English one for contrast. The parsing cases form a table run through one
 * parameterised body, in which a case without a value means the text must be refused. Too large a
 * number is refused, while too small a one becomes a zero that keeps its sign. The remaining tests
 * call rounding and formatting directly and share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "support/doubles.h"

namespace callog::platform {
namespace {

using callog::testing::narrow;

// The text is a view and owns nothing, so a case must refer to a literal or to one of the
// constants below, never to a temporary string.
struct ParseCase {
    std::u16string_view text;
    NumberFormat format;
    std::optional<double> value;
};

// These long texts live at namespace scope so that the views in the cases stay valid while the
// tests run.
const std::u16string nines400(400, u'9');
const std::u16string minusNines400 = u"-" + nines400;
const std::u16string nines400Fraction = nines400 + u",5";
// About 1e320 times 1e-5 is 1e315, still above the largest double, near 1.8e308, so the negative
// exponent does not save it.
const std::u16string nines320Minus5 = std::u16string(320, u'9') + u"e-5";
const std::u16string nines320Minus5English = std::u16string(320, u'9') + u".5E-5";
// About 1e320 times 1e-700 is 1e-380, below the smallest positive double, so this one becomes zero
// instead of being refused.
const std::u16string nines320Minus700 = std::u16string(320, u'9') + u"e-700";
const std::u16string tinyFraction = u"0," + std::u16string(400, u'0') + u"1";

class ParseNumber : public ::testing::TestWithParam<ParseCase> {};

// Presence is asserted first, so the value is read only when there is one. EXPECT_DOUBLE_EQ allows
// a few units in the last place and takes 0.0 and -0.0 as equal, hence the separate look at the
// sign of a zero.
TEST_P(ParseNumber, ConvertsOrFails) {
    const auto& c = GetParam();
    const auto got = parseNumber(c.text, c.format);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << narrow(c.text);
    if (c.value) {
        EXPECT_DOUBLE_EQ(*got, *c.value) << narrow(c.text);
        if (*c.value == 0) {
            EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << narrow(c.text);
        }
    }
}

// Grouping is not held to three digits: "12.5" in Italian gives 125. The last case carries its
// length of 2 because a view made from the literal alone would end at the null character, and the
// literal is split because "\05" would be read as a single escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumber,
    ::testing::Values(ParseCase{u"12", italianFormat, 12}, ParseCase{u"  12  ", italianFormat, 12},
                      ParseCase{u"-7", italianFormat, -7}, ParseCase{u"+7", italianFormat, 7},
                      ParseCase{u"12,5", italianFormat, 12.5}, ParseCase{u"12.5", englishFormat, 12.5},
                      ParseCase{u"1.234,5", italianFormat, 1234.5}, ParseCase{u"1,234.5", englishFormat, 1234.5},
                      ParseCase{u"12.5", italianFormat, 125},  // "." groups digits in Italian
                      ParseCase{u"1e3", italianFormat, 1000}, ParseCase{u"2,5E-1", italianFormat, 0.25},
                      ParseCase{u"05", italianFormat, 5}, ParseCase{u"\t3", italianFormat, 3},
                      ParseCase{u"", italianFormat, std::nullopt}, ParseCase{u"   ", italianFormat, std::nullopt},
                      ParseCase{u"abc", italianFormat, std::nullopt}, ParseCase{u"1a", italianFormat, std::nullopt},
                      ParseCase{u"-", italianFormat, std::nullopt}, ParseCase{u",5", italianFormat, 0.5},
                      ParseCase{u"1e", italianFormat, std::nullopt}, ParseCase{u"1,2,3", italianFormat, std::nullopt},
                      ParseCase{u"1e400", italianFormat, std::nullopt},
                      ParseCase{u"-1e400", italianFormat, std::nullopt}, ParseCase{u"1e-400", italianFormat, 0.0},
                      // Beyond the range of a double without an exponent, or in spite of a negative one.
                      ParseCase{nines400, italianFormat, std::nullopt},
                      ParseCase{minusNines400, italianFormat, std::nullopt},
                      ParseCase{nines400Fraction, italianFormat, std::nullopt},
                      ParseCase{nines320Minus5, italianFormat, std::nullopt},
                      ParseCase{nines320Minus5English, englishFormat, std::nullopt},
                      // Values that only underflow stay a zero of their sign.
                      ParseCase{tinyFraction, italianFormat, 0.0}, ParseCase{nines320Minus700, italianFormat, 0.0},
                      ParseCase{u"-1e-400", italianFormat, -0.0},
                      ParseCase{u"0,1e-99999999999999999999", italianFormat, 0.0},
                      ParseCase{u"1e99999999999999999999", italianFormat, std::nullopt},
                      ParseCase{std::u16string_view(u"\0"
                                                    "5",
                                                    2),
                                italianFormat, std::nullopt}));

// Fifty digits exceed any 64-bit integer, so the value has to come out as a rounded double, with
// an exponent of 49.
TEST(ParseNumber, FiftyDigitsConvert) {
    const auto v = parseNumber(u"12345678901234567890123456789012345678901234567890", italianFormat);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(*v, 1.2345678901234567e49);
}

// The range applies to the rounded value: 32767.4 becomes 32767 and fits, while 32767.5 goes to
// the even 32768 and gives no result, as does NaN.
TEST(RoundToInt16, RoundsHalfToEvenAndChecksTheRange) {
    EXPECT_EQ(roundToInt16(2.5), 2);
    EXPECT_EQ(roundToInt16(3.5), 4);
    EXPECT_EQ(roundToInt16(-2.5), -2);
    EXPECT_EQ(roundToInt16(32767.4), 32767);
    EXPECT_EQ(roundToInt16(-32768.0), -32768);
    EXPECT_FALSE(roundToInt16(32767.5));
    EXPECT_FALSE(roundToInt16(40000));
    EXPECT_FALSE(roundToInt16(std::nan("")));
}

// The sum 0.1 + 0.2 is slightly above 0.3, and the excess disappears at fifteen digits. The large
// value keeps 123456789012345 and rounds it up to end in 6 because 678 follows. Negative zero is
// written without its sign, although parseNumber keeps it.
TEST(FormatGeneral, FifteenSignificantDigitsAndTheLocaleSeparator) {
    EXPECT_EQ(formatGeneral(6.75, italianFormat), u"6,75");
    EXPECT_EQ(formatGeneral(6.75, englishFormat), u"6.75");
    EXPECT_EQ(formatGeneral(0.1 + 0.2, italianFormat), u"0,3");
    EXPECT_EQ(formatGeneral(3, italianFormat), u"3");
    EXPECT_EQ(formatGeneral(-0.0, italianFormat), u"0");
    EXPECT_EQ(formatGeneral(-1.5, italianFormat), u"-1,5");
    EXPECT_EQ(formatGeneral(123456789012345678.0, italianFormat), u"1,23456789012346E+17");
    EXPECT_EQ(formatGeneral(1234.5, italianFormat), u"1234,5");  // no grouping
}

TEST(FormatInteger, PlainDecimal) {
    EXPECT_EQ(formatInteger(0), u"0");
    EXPECT_EQ(formatInteger(-32768), u"-32768");
    EXPECT_EQ(formatInteger(32767), u"32767");
}

}  // namespace
}  // namespace callog::platform
