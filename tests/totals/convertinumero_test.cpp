/*
 * Checks the conversion of cost texts to numbers along its separate routes. convertinumero is the
 * reference: it trims its argument, follows the user's number format, and on bad input shows a
 * message and returns 0. convertQuietly, plainCost and plainCostField are then held to its value
 * bit for bit, or must give nothing where they do not apply. The tests read and write the global
 * codiceerrore and the format and message list of a RecordingServices object, so both are reset
 * between calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "state/shared.h"
#include "support/doubles.h"
#include "totals/conversion.h"
#include "totals/totals.h"
#include "totals_fixture.h"

namespace callog {
namespace {

using testing::Message;
using testing::rejection;

// One input with its expected result under both number formats. The two values differ just when a
// text holds both separators; for a rejected text they are 0 and are not compared.
struct ConversionCase {
    const char* name;
    std::u16string input;
    double italian;  // the value with "," as decimal separator and "." for grouping
    double english;  // with "." and ","
    bool rejected;   // the message was shown and the value is 0
    bool errorLeft;  // `codiceerrore` is set on return
    std::u16string trimmed;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failures, in
// place of a dump of the object's bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ConversionCases : public ::testing::TestWithParam<ConversionCase> {
protected:
    testing::RecordingServices services;
};

TEST_P(ConversionCases, ConvertsOrRejects) {
    const ConversionCase& c = GetParam();
    for (const auto& [format, expected] :
         {std::pair{platform::italianFormat, c.italian}, std::pair{platform::englishFormat, c.english}}) {
        SCOPED_TRACE(format == platform::italianFormat ? "Italian" : "English");
        services.format = format;
        services.messages.clear();
        // A stale error is planted first, so a case with errorLeft false proves that the
        // conversion clears it and not merely that it sets none.
        codiceerrore = errors::ioError;  // whatever came before
        // convertinumero trims its argument in place, so each format needs a fresh copy; the copy
        // is compared with the trimmed text below.
        std::u16string text = c.input;

        const double value = convertinumero(text);

        if (c.rejected) {
            EXPECT_EQ(value, 0.0);
            EXPECT_EQ(services.messages, std::vector<Message>{rejection(c.trimmed)});
        } else {
            EXPECT_DOUBLE_EQ(value, expected);
            EXPECT_TRUE(services.messages.empty());
        }
        // Just zero or non-zero is checked, so the table does not fix which error code a rejected
        // text leaves behind.
        EXPECT_EQ(codiceerrore != 0, c.errorLeft) << "codiceerrore " << codiceerrore;
        EXPECT_EQ(text, c.trimmed);
    }
    codiceerrore = 0;
}

// The parts around the decimal separator are converted separately and added, the fraction being
// scaled by its number of characters: "1.05" is 1 + 5/100. Under the Italian format "1,234.5" is
// 1.234 + 5/10 = 1.734, under the English one 1234 + 0.5. In "1.2,5" the fraction has three
// characters, so it counts 2.5/1000 or 25/1000. The sum can overflow although both parts are
// finite: 17976931348623157e292 is about the largest double, and adding 9e307/100000 goes past it.
const ConversionCase conversionCases[] = {
    // name, input, Italian, English, rejected, errorLeft, trimmed
    {"Point", u"12.5", 12.5, 12.5, false, false, u"12.5"},
    {"Comma", u"12,5", 12.5, 12.5, false, false, u"12,5"},
    {"Integer", u"12", 12, 12, false, false, u"12"},
    {"PointFractionWithLeadingZero", u"1.05", 1.05, 1.05, false, false, u"1.05"},
    {"CommaFractionWithLeadingZero", u"1,05", 1.05, 1.05, false, false, u"1,05"},
    {"SurroundingSpaces", u"   12,5  ", 12.5, 12.5, false, false, u"12,5"},
    {"LoggerPadding", u"1,5" + std::u16string(47, u' '), 1.5, 1.5, false, false, u"1,5"},
    {"OnlySpacesAreTrimmed", u" \t12\t ", 12, 12, false, false, u"\t12\t"},
    {"EmptyPointFraction", u"3.", 3, 3, false, false, u"3."},
    {"EmptyCommaFraction", u"3,", 3, 3, false, false, u"3,"},
    {"Exponent", u"1e3", 1000, 1000, false, false, u"1e3"},
    {"NegativeInteger", u"-7", -7, -7, false, false, u"-7"},
    {"PlusSign", u"+2.5", 2.5, 2.5, false, false, u"+2.5"},
    // A negative cost keeps its sign in the fraction too.
    {"NegativePoint", u"-1.5", -1.5, -1.5, false, false, u"-1.5"},
    {"NegativeComma", u"-1,5", -1.5, -1.5, false, false, u"-1,5"},
    {"NegativeZeroPoint", u"-0.5", -0.5, -0.5, false, false, u"-0.5"},
    {"NegativeZeroComma", u"-0,25", -0.25, -0.25, false, false, u"-0,25"},
    {"NegativeEmptyFraction", u"-3.", -3, -3, false, false, u"-3."},
    // Both separators: the point form, whose parts follow the user's format.
    {"CommaBeforePoint", u"1,234.5", 1.734, 1234.5, false, false, u"1,234.5"},
    {"CommaInPointFraction", u"1.2,5", 1.0025, 1.025, false, false, u"1.2,5"},
    // Rejected in the point form, or for a second separator: the error state is clear.
    {"EmptyIntegerBeforePoint", u".5", 0, 0, true, false, u".5"},
    {"SignOnlyBeforePoint", u"-.5", 0, 0, true, false, u"-.5"},
    {"LettersBeforePoint", u"a.5", 0, 0, true, false, u"a.5"},
    {"LettersAfterPoint", u"1.e", 0, 0, true, false, u"1.e"},
    {"PointSumTooLarge", u"17976931348623157e292.9e307", 0, 0, true, false, u"17976931348623157e292.9e307"},
    {"SecondPoint", u"1.2.3", 0, 0, true, false, u"1.2.3"},
    {"SecondComma", u"1,2,3", 0, 0, true, false, u"1,2,3"},
    // Rejected in the comma form or the plain form: the error state stays set.
    {"EmptyIntegerBeforeComma", u",5", 0, 0, true, true, u",5"},
    {"LettersAfterComma", u"1,x", 0, 0, true, true, u"1,x"},
    {"CommaSumTooLarge", u"17976931348623157e292,9e307", 0, 0, true, true, u"17976931348623157e292,9e307"},
    {"Empty", u"", 0, 0, true, true, u""},
    {"SpacesOnly", std::u16string(50, u' '), 0, 0, true, true, u""},
    {"Letters", u"abc", 0, 0, true, true, u"abc"},
    {"SignOnly", u"-", 0, 0, true, true, u"-"},
    {"TooLarge", u"1e400", 0, 0, true, true, u"1e400"},
    {"TooManyDigits", std::u16string(400, u'9'), 0, 0, true, true, std::u16string(400, u'9')},
    {"TooManyDigitsForANegativeExponent", std::u16string(320, u'9') + u"e-5", 0, 0, true, true,
     std::u16string(320, u'9') + u"e-5"},
    {"TooManyDigitsBeforeAComma", std::u16string(400, u'9') + u",5", 0, 0, true, true,
     std::u16string(400, u'9') + u",5"},
    {"TooManyDigitsBeforeAPoint", std::u16string(400, u'9') + u".5", 0, 0, true, false,
     std::u16string(400, u'9') + u".5"},
    {"UnderflowIsZero", u"1e-400", 0, 0, false, false, u"1e-400"},
    {"CodeZeroCharacters", std::u16string(50, u'\0'), 0, 0, true, true, std::u16string(50, u'\0')},
};

// The silent conversion of the summary gives convertinumero's value where it
// converts, nothing where it shows its message, and leaves the error state
// and the messages alone.
TEST_P(ConversionCases, QuietConversionAgreesWithConvertinumero) {
    const ConversionCase& c = GetParam();
    for (const auto& [format, expected] :
         {std::pair{platform::italianFormat, c.italian}, std::pair{platform::englishFormat, c.english}}) {
        SCOPED_TRACE(format == platform::italianFormat ? "Italian" : "English");
        services.format = format;
        std::u16string text = c.input;
        // This call must come before the two resets below, because it may add a message and
        // changes codiceerrore. It works on a copy, while the silent conversion receives the
        // untrimmed input and has to cope with the spaces itself.
        const double loud = convertinumero(text);
        services.messages.clear();
        // A known non-zero value is used so that clearing the error state would be noticed as well
        // as setting it.
        codiceerrore = errors::ioError;

        const std::optional<double> value = detail::convertQuietly(c.input, format);

        EXPECT_EQ(value.has_value(), !c.rejected);
        if (value) {
            EXPECT_DOUBLE_EQ(*value, expected);
            // Comparing the bit patterns is stricter than the line above: it also catches a
            // difference in the last bit or in the sign of zero.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(loud));
        }
        EXPECT_EQ(codiceerrore, errors::ioError);
        EXPECT_TRUE(services.messages.empty());
    }
    codiceerrore = 0;
}

// Each row runs through both parameterised tests above, so a new row is checked for convertinumero
// and for the silent conversion at once.
INSTANTIATE_TEST_SUITE_P(Totals, ConversionCases, ::testing::ValuesIn(conversionCases), CaseName{});

// A view without a copy: the string must outlive the span and stay unchanged while it is in use.
std::span<const std::byte> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// The shortcut for plain costs gives exactly convertinumero's value, bit for
// bit, or leaves the text to convertinumero. Digit counts around the limit of
// 15, both separators, and texts just outside the plain form.
TEST(PlainCost, GivesConvertinumerosValueOrNothing) {
    struct Case {
        std::string text;
        bool plain;
    };
    // A plain text starts with a digit and has at most one separator, after which digits may be
    // missing: "12," is plain, ",5" is not. The last row gives its length explicitly, because the
    // constructor would otherwise stop at the zero character.
    std::vector<Case> cases = {
        {"0", true},
        {"1,5", true},
        {"1.5", true},
        {"12,", true},
        {"12.", true},
        {"0,05", true},
        {"007", true},
        {"1,000", true},
        {",5", false},
        {".5", false},
        {"", false},
        {"-1,5", false},
        {"+1", false},
        {"1,5,3", false},
        {"1.5,3", false},
        {"1..5", false},
        {"1e5", false},
        {"1 5", false},
        {"1,5 ", false},
        {"1,x", false},
        {"\xb9", false},
        {"1;5", false},
        {std::string("1\0", 2), false},
    };
    // Every digit count from 1 to 17 on either side of a comma or a point.
    std::string digits = "98765432109876543";
    // The integer part is the first a digits and the fraction the last b, so a 2 and b 3 give
    // "98,543". With b 0, substr(17) is still valid and empty. Integers of up to 15 digits lie
    // below 2^53 and are exact as doubles; lengths 16 and 17 must be left to convertinumero.
    for (std::size_t a = 1; a <= 17; ++a) {
        cases.push_back({digits.substr(0, a), a <= 15});
        for (std::size_t b = 0; b <= 17; ++b)
            for (const char* sep : {",", "."})
                cases.push_back({digits.substr(0, a) + sep + digits.substr(17 - b), a <= 15 && b <= 15});
    }
    testing::RecordingServices services;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> plain = detail::plainCost(asBytes(c.text));
        // ASSERT and not EXPECT, because the value is dereferenced further down and a wrong answer
        // here would make that meaningless.
        ASSERT_EQ(plain.has_value(), c.plain);
        if (!plain) continue;
        for (const auto format : {platform::italianFormat, platform::englishFormat}) {
            services.format = format;
            services.messages.clear();
            // Widening byte by byte is enough, since texts that are not plain have been skipped
            // and the rest hold just digits and a comma or point.
            std::u16string text(c.text.begin(), c.text.end());
            const double expected = convertinumero(text);
            EXPECT_TRUE(services.messages.empty());
            EXPECT_EQ(codiceerrore, 0);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*plain), std::bit_cast<std::uint64_t>(expected));
        }
    }
}

// A whole cost field is plain when its text between the spaces around it is:
// then it gives that text's value, bit for bit.
TEST(PlainCost, AFieldGivesTheValueOfItsTextBetweenSpaces) {
    struct Case {
        std::string field;  // padded with spaces to 50 bytes
        std::optional<double> value;
    };
    // The space is the single character that may surround the text; a tab or a zero byte makes the
    // field not plain. The long row has 15 digits on both sides of the comma: near 1e15 doubles
    // are 0.125 apart, so its fraction ends up as .125. The last rows put a digit in the final
    // byte, to show that the field is looked at to its end.
    const Case cases[] = {
        {"1,5", 1.5},
        {"   2.25", 2.25},
        {" 3 ", 3.0},
        {"12,", 12.0},
        {"0,05", 0.05},
        {"1 5", std::nullopt},
        {"1,5 x", std::nullopt},
        {"\t4,5", std::nullopt},
        {"7,5\t", std::nullopt},
        {std::string("8,5\0", 4), std::nullopt},
        {"", std::nullopt},
        {"-1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {std::string(15, '9') + ",123456789012345", 999999999999999.123456789012345},
        {std::string(16, '9'), std::nullopt},
        {std::string(50, '7'), std::nullopt},
        {std::string(49, ' ') + "5", 5.0},
        {"5" + std::string(48, ' ') + "5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string field = c.field.substr(0, costoLength);
        // The span has a fixed extent, so the string must be exactly costoLength bytes before its
        // data is handed over.
        field.resize(costoLength, ' ');
        const auto got = detail::plainCostField(
            std::span<const std::byte, costoLength>(reinterpret_cast<const std::byte*>(field.data()), costoLength));
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (!got) continue;
        // No check for npos is needed: a blank field gives no value and has already been skipped.
        const std::size_t first = field.find_first_not_of(' ');
        const std::string text = field.substr(first, field.find_last_not_of(' ') + 1 - first);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*detail::plainCost(asBytes(text))));
        EXPECT_DOUBLE_EQ(*got, *c.value);
    }
}

// Fields of every shape around the usual one (digits, a separator, digits,
// spaces), each against plainCost of its text between the spaces.
TEST(PlainCost, AFieldAgreesWithItsTrimmedTextOnEveryShape) {
    // The fixed seed makes the engine repeat its sequence on each run, though the distributions
    // may map it to different fields under another standard library.
    std::mt19937 random(12345);
    const std::string alphabet = "0123456789.,  x\t";
    std::vector<std::string> fields;
    // Systematic shapes: 18 integer lengths, 19 fraction settings and 3 indents make 1026 fields.
    // A b of -1 means no separator at all, while 0 means a separator with nothing after it.
    for (int a = 0; a <= 17; ++a)
        for (int b = -1; b <= 17; ++b)
            for (int lead = 0; lead <= 2; ++lead) {
                std::string f(static_cast<std::size_t>(lead), ' ');
                // Still a digit for b -1: at i 0 the remainder is -1, which gives '0', and
                // otherwise it lies between 0 and 8, which gives '1' to '9'.
                for (int i = 0; i < a; ++i) f += static_cast<char>('1' + (i * 7 + b) % 9);
                if (b >= 0) f += (a + b) % 2 == 0 ? ',' : '.';
                for (int i = 0; i < b; ++i) f += static_cast<char>('0' + (i * 3 + a) % 10);
                fields.push_back(f);
            }
    // Random mixtures reach what the regular shapes do not, such as repeated separators, inner
    // spaces, letters and tabs. The space appears twice in the alphabet and is therefore drawn
    // twice as often as another character.
    for (int k = 0; k < 20000; ++k) {
        std::string f;
        const auto length = std::uniform_int_distribution<std::size_t>(0, 24)(random);
        for (std::size_t i = 0; i < length; ++i)
            f += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        fields.push_back(f);
    }
    for (std::string field : fields) {
        field = field.substr(0, costoLength);
        field.resize(costoLength, ' ');
        SCOPED_TRACE(field);
        const auto got = detail::plainCostField(
            std::span<const std::byte, costoLength>(reinterpret_cast<const std::byte*>(field.data()), costoLength));
        // A blank field has no first character other than a space; min turns npos into the field
        // size, and the test on last then selects the empty text, which plainCost must refuse too.
        const std::size_t first = std::min(field.find_first_not_of(' '), field.size());
        const std::size_t last = field.find_last_not_of(' ');
        const std::string text = last == std::string::npos ? std::string() : field.substr(first, last + 1 - first);
        const auto expected = detail::plainCost(asBytes(text));
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (got) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*expected));
        }
    }
}

// The two spaces are trimmed before the message is built, so nothing stands between its
// parentheses. The text is compared character for character, so any change to the wording must be
// made here too.
TEST(Conversion, RejectionShowsEmptyParenthesesForABlankText) {
    testing::RecordingServices services;
    std::u16string text = u"  ";
    EXPECT_EQ(convertinumero(text), 0.0);
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"Il formato del dato immesso() non è riconosciuto valido. Il separotore deve "
                                     u"essere o un '.' o una ','.",
                                     u"Attenzione"}}));
    // A blank text leaves the error set, so it is cleared here for the tests that expect it to be
    // 0.
    codiceerrore = 0;
}

}  // namespace
}  // namespace callog
