// Texts of digits alone, which parseNumber converts without from_chars: the
// value must be the one from_chars gives, to the last bit.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "platform/numbers.h"

namespace callog::platform {
namespace {

// The outcome of from_chars is dropped, so callers must pass digits with at most a leading minus.
// A plus or a blank would stop the conversion and leave 0.
double viaFromChars(const std::string& ascii) {
    double value = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return value;
}

// Compares bytes because == takes -0.0 and 0.0 as equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Twenty digits go past 2^53, a 16-digit number above which a double cannot hold every integer,
// and past the 64-bit range.
TEST(ParseNumberDigits, GiveTheValueOfTheGeneralConversion) {
    // The fixed seed gives the same texts on each run of a build, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digit(0, 9);
    for (std::size_t length = 1; length <= 20; ++length) {
        for (int k = 0; k < 200; ++k) {
            std::string ascii;
            for (std::size_t i = 0; i < length; ++i) ascii += static_cast<char>('0' + digit(random));
            // The first two rounds replace the random digits with the largest and the smallest
            // text of that length. The zeros with a minus must give -0.0.
            if (k == 0) ascii.assign(length, '9');
            if (k == 1) ascii.assign(length, '0');
            const std::u16string text(ascii.begin(), ascii.end());
            for (const std::u16string& written : {text, u"-" + text, u"+" + text, u" " + text + u"\t"}) {
                SCOPED_TRACE(ascii + " as written " + std::to_string(written.size()));
                const auto value = parseNumber(written, italianFormat);
                ASSERT_TRUE(value);
                const double expected = viaFromChars(written[0] == u'-' ? "-" + ascii : ascii);
                ASSERT_TRUE(sameBits(*value, expected)) << *value << " " << expected;
            }
        }
    }
}

TEST(ParseNumberDigits, GroupedDigitsAndNegativeZero) {
    struct Case {
        std::u16string text;
        NumberFormat format;
        double expected;
    };
    // Sixteen nines lie halfway between the doubles 9999999999999998 and 1e16, and the tie goes to
    // the even one, 1e16. Fifteen nines are still exact.
    const Case cases[] = {
        {u"1.234.567", italianFormat, 1234567},
        {u"1,234,567", englishFormat, 1234567},
        {u"-0", italianFormat, -0.0},
        {u"000000000000000000000012", italianFormat, 12},
        {u"999999999999999", englishFormat, 999999999999999},
        {u"9999999999999999", englishFormat, 1e16},
    };
    for (const Case& c : cases) {
        const auto value = parseNumber(c.text, c.format);
        ASSERT_TRUE(value);
        EXPECT_TRUE(sameBits(*value, c.expected)) << *value;
    }
}

}  // namespace
}  // namespace callog::platform
