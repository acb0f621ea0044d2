// The two texts without their padding, on their bytes and on their decoded text.
#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "logfile/textfields.h"
#include "platform/cp1252.h"

namespace callog {
namespace {

using namespace std::string_literals;

// Each field ends in padding of spaces and NULs in any mix; what comes
// before the last other byte stays, spaces and NULs included.
TEST(TextFields, TheTextEndsBeforeTheSpacesAndNulsThatEndItsField) {
    struct Case {
        std::string field;
        std::string text;
    };
    const Case cases[] = {
        {"Mario Rossi     "s, "Mario Rossi"s},
        {"Mario \0 \0"s, "Mario"s},
        {"ab\0\0\0"s, "ab"s},
        {"\0\0"s, ""s},
        {"     "s, ""s},
        {""s, ""s},
        {"  lead"s, "  lead"s},
        {"  a b  \0 \0"s, "  a b"s},
        {"Ma\0rio  "s, "Ma\0rio"s},
        {"12.5"s + std::string(46, '\0'), "12.5"s},
        {"1,5 \0x"s, "1,5 \0x"s},
        {"\xA0\x80\xFF \0"s, "\xA0\x80\xFF"s},  // no other byte is padding, a non-breaking space neither
        {"\t\r\n"s, "\t\r\n"s},
    };
    for (const Case& c : cases) {
        // At every distance from the field's end, across the sixteen-byte steps.
        for (const std::size_t more : {0, 1, 15, 16, 17, 40, 256}) {
            for (const char pad : {' ', '\0'}) {
                const std::string field = c.field + std::string(more, pad);
                SCOPED_TRACE(::testing::Message() << '"' << field << "\" (" << field.size() << " bytes)");
                const auto bytes = std::as_bytes(std::span(field.data(), field.size()));
                const std::span<const std::byte> costo = costoText(bytes);
                EXPECT_EQ(costo.data(), bytes.data());
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(costo.data()), costo.size()), c.text);
                EXPECT_EQ(utenteText(bytes).size(), c.text.size());
                EXPECT_EQ(costoText(std::string_view(field)), c.text);
                EXPECT_EQ(utenteText(std::string_view(field)), c.text);
                const std::u16string decoded = platform::decodeCp1252(bytes);
                EXPECT_EQ(costoText(decoded), platform::decodeCp1252(costo));
                EXPECT_EQ(utenteText(decoded), platform::decodeCp1252(costo));
            }
        }
    }
}

}  // namespace
}  // namespace callog
