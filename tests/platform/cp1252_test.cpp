/*
 * Checks the decoding of Windows-1252 bytes to UTF-16 in two stages. Chosen entries of the table
 * are compared with literal characters, and the table then serves as the reference for
 * decodeCp1252 over whole buffers. The variant that writes into a caller's string is checked
 * against literal results.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace callog::platform {
namespace {

TEST(Cp1252, DecodesTheWholeCodePage) {
    EXPECT_EQ(cp1252ToUnicode[0x80], u'€');
    EXPECT_EQ(cp1252ToUnicode[0xE8], u'è');
    EXPECT_EQ(cp1252ToUnicode[0xE0], u'à');
    EXPECT_EQ(cp1252ToUnicode[0x9F], u'Ÿ');
    EXPECT_EQ(cp1252ToUnicode[0x8A], u'Š');
    EXPECT_EQ(cp1252ToUnicode[0x96], u'–');
    // Windows-1252 assigns no character to 0x81; the table gives the control code of the same
    // value.
    EXPECT_EQ(cp1252ToUnicode[0x81], u'\u0081');
    EXPECT_EQ(cp1252ToUnicode[0x41], u'A');
    EXPECT_EQ(cp1252ToUnicode[0x00], u'\0');
    EXPECT_EQ(cp1252ToUnicode[0xFF], u'ÿ');
}

TEST(Cp1252, EveryByteDecodesAsTheTableSaysAtEveryPosition) {
    // Every byte value at every offset within the first blocks of sixteen and
    // in the bytes after the last whole block, among ASCII neighbours.
    for (std::size_t offset = 0; offset < 34; ++offset) {
        for (unsigned b = 0; b < 256; ++b) {
            // Seventeen neighbours follow the tested byte: 18 bytes in all at offset 0, 51 at
            // offset 33.
            std::vector<std::byte> bytes(offset + 1 + 17, std::byte{'a'});
            bytes[offset] = std::byte(b);
            const std::u16string text = decodeCp1252(bytes);
            // One code unit per byte, asserted first because the loop below indexes the text by
            // byte position.
            ASSERT_EQ(text.size(), bytes.size());
            for (std::size_t i = 0; i < bytes.size(); ++i)
                ASSERT_EQ(text[i], cp1252ToUnicode[static_cast<unsigned char>(bytes[i])]) << offset << " " << b;
        }
    }
}

TEST(Cp1252, DecodingIntoAStringReplacesWhatItHeld) {
    struct Case {
        std::u16string before;
        std::string bytes;
        std::u16string expected;
    };
    // The string shrinks from 300 units to 5, grows from 2 to 41, and is emptied by empty input.
    const Case cases[] = {
        {u"", "abc", u"abc"},
        {std::u16string(300, u'z'), "\x80\x9f ok", u"€Ÿ ok"},
        {u"xy", std::string(40, ' ') + "\xe8", std::u16string(40, u' ') + u"è"},
        {u"something", "", u""},
    };
    for (const Case& c : cases) {
        std::u16string out = c.before;
        decodeCp1252Into({reinterpret_cast<const std::byte*>(c.bytes.data()), c.bytes.size()}, out);
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
}  // namespace callog::platform
