// The CSV field and line writer, number and date forms, separators.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "report/csv.h"
#include "report/datepattern.h"
#include "report/entriescsv.h"
#include "support/fixture_log.h"
#include "totals/conversion.h"

namespace callog::report {
namespace {

// `written` is the field as it stands in the line, between the separator before it and the CR LF
// after it.
struct QuotingCase {
    char separator;
    std::string field;
    std::string written;
};

TEST(CsvWriter, QuotesWhatWouldBreakTheLine) {
    // A field is quoted when it holds the separator in use, a quote, a CR or an LF. Another
    // separator or outer spaces leave it bare, so "a,b" is quoted under a comma but not under a
    // semicolon. Quotes inside are doubled: one lone quote comes out as four, two around it and
    // two for itself.
    const QuotingCase cases[] = {
        {';', "plain", "plain"},
        {';', "", ""},
        {';', "a;b", "\"a;b\""},
        {';', "a,b", "a,b"},
        {',', "a,b", "\"a,b\""},
        {',', "a;b", "a;b"},
        {'\t', "a\tb", "\"a\tb\""},
        {'\t', "a;b,c", "a;b,c"},
        {';', "say \"hi\"", "\"say \"\"hi\"\"\""},
        {';', "\"", "\"\"\"\""},
        {';', "two\r\nlines", "\"two\r\nlines\""},
        {';', "cr\ronly", "\"cr\ronly\""},
        {';', "lf\nonly", "\"lf\nonly\""},
        {';', " padded ", " padded "},
    };
    for (const auto& c : cases) {
        std::string out;
        CsvWriter writer(out, c.separator);
        // The plain field ahead of the one tested makes the writer put a separator between them,
        // so an empty field still shows in the output: "x;" and the line end.
        writer.field(std::string_view("x"));
        writer.field(std::string_view(c.field));
        writer.endLine();
        EXPECT_EQ(out, "x" + std::string(1, c.separator) + c.written + "\r\n") << c.field;
    }
}

TEST(CsvWriter, WritesUtf16TextsAsUtf8) {
    std::string out;
    CsvWriter writer(out, ';');
    writer.field(std::u16string_view(u"Nicolò €"));
    // 0xD83D and 0xDE00 combine to U+1F600, four bytes in UTF-8. The lone surrogate after it has
    // no UTF-8 form and comes out as U+FFFD, the bytes EF BF BD.
    writer.field(std::u16string_view(u"\xD83D\xDE00"));  // a surrogate pair
    writer.field(std::u16string_view(u"\xD800"));        // a lone surrogate
    writer.endLine();
    EXPECT_EQ(out, "Nicol\xC3\xB2 \xE2\x82\xAC;\xF0\x9F\x98\x80;\xEF\xBF\xBD\r\n");
}

TEST(Separators, FollowTheDecimalSeparatorAndTheirNames) {
    // The Italian form has a decimal comma, so a comma between fields would force quotes around
    // its decimals; the semicolon avoids that.
    EXPECT_EQ(defaultSeparator(platform::italianFormat), ';');
    EXPECT_EQ(defaultSeparator(platform::englishFormat), ',');
    EXPECT_EQ(separatorNamed("semicolon"), ';');
    EXPECT_EQ(separatorNamed("comma"), ',');
    EXPECT_EQ(separatorNamed("tab"), '\t');
    // Names match whole and in lower case. The separator character itself is no name for it.
    for (const char* wrong : {"", ";", "Comma", "space", "tabs"}) EXPECT_FALSE(separatorNamed(wrong)) << wrong;
}

struct NumberCase {
    double value;
    std::string italian;
    std::string english;
};

TEST(FormatNumber, GeneralFormInTheUsersDecimalForm) {
    // The sign of a negative zero is dropped, and NaN and the infinities give an empty text. At 15
    // significant digits the form turns to an exponent once the value has 16 whole digits, so
    // 1234567890123456 is rounded to 1,23456789012346E+15.
    const NumberCase cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {3725, "3725", "3725"},
        {1234567, "1234567", "1234567"},  // never grouped
        {12.5, "12,5", "12.5"},
        {-0.25, "-0,25", "-0.25"},
        {1.05, "1,05", "1.05"},
        {0.1 + 0.2, "0,3", "0.3"},  // 15 significant digits at most
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1234567890123456.0, "1,23456789012346E+15", "1.23456789012346E+15"},
        {1e-7, "1E-07", "1E-07"},
        {std::numeric_limits<double>::quiet_NaN(), "", ""},
        {std::numeric_limits<double>::infinity(), "", ""},
        {-std::numeric_limits<double>::infinity(), "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatNumber(c.value, platform::italianFormat), c.italian) << c.value;
        EXPECT_EQ(formatNumber(c.value, platform::englishFormat), c.english) << c.value;
    }
}

// The general form, worked out the slow way.
std::string referenceGeneral(double value) {
    char buffer[64];
    // to_chars writes a point whatever the locale, which is why the results are compared with the
    // English form. Fifteen digits, a sign, a point, leading zeros and an exponent fit well within
    // the 64 bytes.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    for (char& c : text) {
        // to_chars writes a lower-case e, formatNumber an upper-case one; the rest of the text is
        // the same.
        if (c == 'e') c = 'E';
    }
    return text;
}

TEST(FormatNumber, IsTheFifteenDigitGeneralFormForEveryKindOfValue) {
    // A fixed seed makes a failure repeat on the next run with the same standard library.
    std::mt19937_64 random(20261222);
    // Values at the edges of the form: either side of 1e15, where the exponent begins, and of
    // 0.0001, below which small values take one, with the smallest subnormal and values whose last
    // digits must be rounded.
    std::vector<double> values = {1e15,
                                  1e15 - 1,
                                  999999999999999.0,
                                  1e14 + 0.5,
                                  123456.789,
                                  0.0001,
                                  0.00001,
                                  0.000123456,
                                  1e-5,
                                  12345678901234.5,
                                  1e16,
                                  1.5e300,
                                  5e-324,
                                  0.1,
                                  1.0 / 3,
                                  100,
                                  1e21,
                                  7.05,
                                  9.999999999999999e14,
                                  2.5e-7};
    for (int i = 0; i < 20000; ++i) {
        const double uniform = std::uniform_real_distribution<double>(0, 1)(random);
        // Powers of ten from -30 to 30 take the values well past both edges where the exponent
        // form begins.
        const int exponent = std::uniform_int_distribution<int>(-30, 30)(random);
        values.push_back(uniform * std::pow(10.0, exponent));
        values.push_back(std::round(uniform * 100000) / 100);  // costs written with two decimals
        // As a cost total sums a text's parts: integer + fraction x 10^-2.
        values.push_back(std::floor(uniform * 1000) +
                         std::floor(uniform * 1e5 - std::floor(uniform * 1000) * 100) * 0.01);
        // The doubles next to a number of two decimals must still print as that number: the one
        // just above 7.05 differs from it far beyond the fifteenth digit. When the rounding gives
        // 0, the neighbours are the smallest subnormals, one of each sign.
        values.push_back(std::nextafter(std::round(uniform * 1000) / 100, 1e300));
        values.push_back(std::nextafter(std::round(uniform * 1000) / 100, -1e300));
        // Clears the eleven exponent bits and sets them to 0x3FF, the exponent of 1. What stays
        // random is the sign and all 52 fraction bits, so the magnitude lies from 1 up to 2 and
        // nearly every digit matters to the rounding.
        values.push_back(
            std::bit_cast<double>((random() & ~(std::uint64_t{0x7FF} << 52)) | (std::uint64_t{0x3FF} << 52)));
    }
    for (const double v : values) {
        for (const double signed_ : {v, -v}) {
            // Zeros are left out because to_chars keeps the sign of -0.0 and formatNumber does
            // not.
            if (signed_ == 0) continue;
            EXPECT_EQ(formatNumber(signed_, platform::englishFormat), referenceGeneral(signed_)) << signed_;
        }
    }
    // Written in place, the same text, whole numbers, zeros and what is no number included.
    for (const double v :
         {0.0, -0.0, 1.0, -7.0, 999999999999999.0, 1e15, std::nan(""), std::numeric_limits<double>::infinity()})
        values.push_back(v);
    for (const double v : values) {
        // floor adds whole numbers of both signs: 12.5 gives 12 and -13. NaN and the infinities
        // pass through it unchanged.
        for (const double signed_ : {v, -v, std::floor(v), std::floor(-v)}) {
            NumberBuffer out;
            char* const end = formatNumberAt(signed_, platform::italianFormat, out.data());
            // The text runs from the start of the buffer to the pointer returned, so its length
            // comes from that pointer and not from a terminator. For NaN the two are equal and the
            // text is empty.
            EXPECT_EQ(std::string(out.data(), end), formatNumber(signed_, platform::italianFormat)) << signed_;
        }
    }
}

// A plain decimal written from its digits is formatNumber of the value the
// cost total's shortcut gives it, in every decimal form; texts that are no
// plain decimal, or whose form takes an exponent or more than 15 digits, are
// left to formatNumber.
TEST(FormatPlainDecimal, IsFormatNumberOfThePlainCost) {
    // The span only points into the string, so the string passed must outlive its use; the calls
    // below pass a named one.
    auto bytes = [](const std::string& text) { return std::as_bytes(std::span(text.data(), text.size())); };
    const struct {
        std::string text;
        std::string written;  // in the Italian form; empty: left to formatNumber
    } cases[] = {
        {"7,00", "7"},
        {"7.00", "7"},
        {"0007,50", "7,5"},
        {"7,", "7"},
        {"0", "0"},
        {"000", "0"},
        {"0,000", "0"},
        {"0,0001", "0,0001"},
        {"0,00012", "0,00012"},
        {"0,00001", ""},  // 1E-05
        {"123456789012345", "123456789012345"},
        {"000000000000001", "1"},
        {"0000000000000001", ""},  // 16 digits: not the shortcut's
        {"1234567,1234567", "1234567,1234567"},
        {"12345678,12345678", ""},  // 16 significant digits
        {"1,00000000000001", "1,00000000000001"},
        {"0,123456789012345", "0,123456789012345"},
        {"0,0123456789012345", ""},  // 16 digits after the separator
        {",5", ""},
        {"1,2,3", ""},
        {"-1", ""},
        {" 1", ""},
        {"1 ", ""},
        {"", ""},
        {"1e5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NumberBuffer buffer;
        EXPECT_EQ(std::string(formatPlainDecimal(bytes(c.text), platform::italianFormat, buffer)), c.written);
        // Checks the table itself: where the shortcut has a value and a text is expected,
        // formatNumber must give that same text. Rows with an empty `written` are passed over,
        // since formatNumber would write something there, such as 1E-05.
        if (const auto value = detail::plainCost(bytes(c.text)); value && !c.written.empty()) {
            EXPECT_EQ(c.written, formatNumber(*value, platform::italianFormat));
        }
    }
    // Many plain decimals of every length and of zeros before and after, in
    // three decimal forms (one of more than a byte in UTF-8).
    std::mt19937_64 random(20261225);
    // `first` is the lowest digit allowed in the first place, later ones run from 0 to 9. Both
    // calls pass '0', so further zeros can lead.
    auto digits = [&random](std::size_t n, char first) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += static_cast<char>('0' + std::uniform_int_distribution<int>(i == 0 ? first - '0' : 0, 9)(random));
        return out;
    };
    // U+066B takes two bytes in UTF-8, so a writer that counted on a separator of one byte would
    // fail here.
    const platform::NumberFormat forms[] = {platform::italianFormat, platform::englishFormat, {u'\u066B', u' '}};
    int written = 0;
    for (int i = 0; i < 200000; ++i) {
        // Up to three zeros and one to twelve digits: a whole part of 1 to 15 characters.
        std::string text = std::string(std::uniform_int_distribution<std::size_t>(0, 3)(random), '0') +
                           digits(std::uniform_int_distribution<std::size_t>(1, 12)(random), '0');
        text.resize(std::min<std::size_t>(text.size(), 15));
        // Three texts in four get a separator and then 0 to 18 digits. Some therefore end in the
        // bare separator, as "7,", and others go past the 15 digits the shortcut takes.
        if (random() % 4 != 0) {
            text += random() % 2 ? ',' : '.';
            text += std::string(std::uniform_int_distribution<std::size_t>(0, 5)(random), '0') +
                    digits(std::uniform_int_distribution<std::size_t>(0, 10)(random), '0') +
                    std::string(std::uniform_int_distribution<std::size_t>(0, 3)(random), '0');
        }
        const auto value = detail::plainCost(bytes(text));
        for (const platform::NumberFormat& form : forms) {
            NumberBuffer buffer;
            const std::string_view fast = formatPlainDecimal(bytes(text), form, buffer);
            // An empty result means the text is left to formatNumber, which is allowed; only a
            // text actually written is compared.
            if (fast.empty()) continue;
            ++written;
            // A text may be written from its digits only if the cost total's shortcut accepts it
            // too. Otherwise the CSV would show a number the total never counted.
            ASSERT_TRUE(value) << text;
            ASSERT_EQ(std::string(fast), formatNumber(*value, form)) << text;
        }
    }
    // 200000 texts in three forms make 600000 tries. More than half must be written the quick way;
    // without this the loop would pass even if every try were skipped.
    EXPECT_GT(written, 300000);
}

// The times of patterns of the hours, minutes and seconds, "HH:mm:ss" (which
// is written without going through its parts) among them.
TEST(DatePattern, WritesTheTimeOfEachPattern) {
    // A doubled letter pads to two digits and a single one does not, so 9 hours give "09" or "9".
    // Without AP the hh counts to 24 hours, as HH does. AP gives "PM" in capitals although compile
    // is handed "pm". The quoted colons spell the same time as the plain pattern.
    const struct {
        std::u16string_view pattern;
        platform::TimeOfDay time;
        std::string written;
    } cases[] = {
        {u"HH:mm:ss", {0, 0, 0}, "00:00:00"},    {u"HH:mm:ss", {9, 5, 7}, "09:05:07"},
        {u"HH:mm:ss", {23, 59, 59}, "23:59:59"}, {u"HH':'mm':'ss", {13, 4, 50}, "13:04:50"},
        {u"H:mm:ss", {9, 5, 7}, "9:05:07"},      {u"HH:mm:s", {9, 5, 7}, "09:05:7"},
        {u"HH.mm.ss", {9, 5, 7}, "09.05.07"},    {u"HH:mm:ss AP", {13, 4, 50}, "13:04:50 PM"},
        {u"hh:mm:ss", {13, 4, 50}, "13:04:50"},  {u"HH:mm", {9, 5, 7}, "09:05"},
    };
    for (const auto& c : cases) {
        const auto pattern = DatePattern::compile(c.pattern, u"am", u"pm");
        ASSERT_TRUE(pattern);
        std::string out;
        pattern->appendTime(c.time, out);
        EXPECT_EQ(out, c.written) << std::string(c.pattern.begin(), c.pattern.end());
    }
}

TEST(DateText, CalendarDateAndTimeOrNothing) {
    using fixture::oleDate;
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, taken
    // without its sign: -1.25 is one day earlier, at 06:00. Dates run from year 100 to the end of
    // 9999; a day beyond either end, or NaN, gives an empty text.
    const struct {
        double ole;
        std::string text;
    } cases[] = {
        {oleDate(2000, 3, 15, 10, 30, 5), "2000-03-15 10:30:05"},
        {oleDate(1999, 12, 31), "1999-12-31 00:00:00"},
        {0.5, "1899-12-30 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {oleDate(100, 1, 1), "0100-01-01 00:00:00"},
        {oleDate(9999, 12, 31, 23, 59, 59), "9999-12-31 23:59:59"},
        {oleDate(9999, 12, 31) + 1, ""},
        {oleDate(100, 1, 1) - 1, ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(dateText(c.ole), c.text) << c.ole;
}

TEST(CostValue, AsTheCostTotalReadsItOrNothing) {
    // Spaces around the number are passed over, and a point and a comma both serve as decimal
    // sign, even in the Italian form. A digit is needed before the separator but not after it:
    // "3," is 3, ",5" is nothing. A field of spaces alone is nothing too, not 0.
    const struct {
        std::u16string text;
        std::optional<double> value;
    } cases[] = {
        {u"12.5      ", 12.5},    {u"12,5", 12.5},          {u"  3  ", 3.0},        {u"3,", 3.0},
        {u"1.05", 1.05},          {u".5", std::nullopt},  // rejected without damage: still no number
        {u",5", std::nullopt},    {u"1.2.3", std::nullopt}, {u"abc", std::nullopt}, {u"", std::nullopt},
        {u"     ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(costValue(c.text, platform::italianFormat), c.value) << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
}  // namespace callog::report
