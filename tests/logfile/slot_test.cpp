/*
 * Checks the slot decoder against bytes whose positions and values are spelled out in the tests,
 * so that most expectations do not rest on the encoder. Two parameterised suites feed it tables:
 * one moves the later fields behind payloads of different sizes, the other maps each accepted tag
 * to its value. The remaining tests cover rejected tags and lengths, the largest text that fits,
 * the code page and an all-zero slot. Several fill the record beforehand, so a field left over
 * from earlier use would show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <set>

#include "logfile/collegamento.h"
#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog {
namespace {

// Copies the value's bytes as they lie in memory, at any alignment. T is named at each call
// because its size decides how many bytes are written: a plain 7 would go in as an int and spill
// over the tag.
template <typename T>
void putAt(SlotBytes& slot, std::size_t at, T value) {
    std::memcpy(slot.data() + at, &value, sizeof value);
}

// Writes no terminator and checks no bounds, so the text must fit between its offset and the
// slot's end.
void putText(SlotBytes& slot, std::size_t at, std::string_view text) {
    std::memcpy(slot.data() + at, text.data(), text.size());
}

// A slot laid out by hand at the offsets the format gives, not by the encoder.
struct Layout {
    std::uint16_t tag;
    std::string payload;  // bytes after the tag
    // With a payload of n bytes these are 4+n, 12+n, 20+n and 70+n; the eight bytes of a date give
    // 12, 20, 28 and 78.
    std::size_t dataAt, durataAt, costoAt, utenteAt;
    Value ora;
};

class SlotOffsets : public ::testing::TestWithParam<Layout> {};

TEST_P(SlotOffsets, LaterFieldsFollowTheOraPayload) {
    const Layout& l = GetParam();
    SlotBytes slot{};
    putAt<std::int16_t>(slot, 0, 7);
    putAt<std::uint16_t>(slot, 2, l.tag);
    putText(slot, 4, l.payload);
    putAt<double>(slot, l.dataAt, 36600.25);
    putAt<double>(slot, l.durataAt, 61.5);
    std::string costo(50, ' ');
    // Replaces as many characters as it inserts, so the field keeps its 50 bytes and its padding.
    costo.replace(0, 4, "1,25");
    putText(slot, l.costoAt, costo);
    std::string utente(256, ' ');
    utente.replace(0, 5, "mario");
    putText(slot, l.utenteAt, utente);
    // Whatever follows the record inside the slot is ignored.
    for (std::size_t i = l.utenteAt + 256; i < slotSize; ++i) slot[i] = std::byte{0xEE};

    collegamento r;
    ASSERT_TRUE(decodeSlot(slot, r));
    EXPECT_EQ(r.numero, 7);
    EXPECT_EQ(r.ora, l.ora);
    // Exact comparison holds because 36600.25 and 61.5 have exact binary forms.
    EXPECT_EQ(r.data, 36600.25);
    EXPECT_EQ(r.durata, 61.5);
    EXPECT_EQ(r.costo, std::u16string(u"1,25") + std::u16string(46, u' '));
    EXPECT_EQ(r.utente, std::u16string(u"mario") + std::u16string(251, u' '));
}

// Lengths are passed explicitly since the payloads hold NULs, which would end a plain literal. The
// split literals keep the digits of the text out of the escape before them: \0 followed by 12
// would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(Layouts, SlotOffsets,
                         ::testing::Values(Layout{0, "", 4, 12, 20, 70, Empty{}},
                                           Layout{7, std::string("\0\0\0\0\0\0\xe0?", 8), 12, 20, 28, 78, Date{0.5}},
                                           Layout{8,
                                                  std::string("\x08\0"
                                                              "12:30:45",
                                                              10),
                                                  14, 22, 30, 80, std::u16string(u"12:30:45")},
                                           Layout{8,
                                                  std::string("\x03\0"
                                                              "abc",
                                                              5),
                                                  9, 17, 25, 75, std::u16string(u"abc")},
                                           Layout{8,
                                                  std::string("\x0c\0"
                                                              "123456789012",
                                                              14),
                                                  18, 26, 34, 84, std::u16string(u"123456789012")}));

struct TagCase {
    std::uint16_t tag;
    std::string payload;
    Value expected;
};

class OraTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(OraTags, DecodeTheirPayload) {
    const TagCase& c = GetParam();
    collegamento r;
    ASSERT_TRUE(decodeSlot(fixture::rawSlot(1, c.tag, c.payload), r));
    EXPECT_EQ(r.ora, c.expected);
    EXPECT_EQ(r.ora.index(), c.expected.index());
}

// Payloads are little-endian: fd ff is 0xFFFD, or -3, and 10 27 is 0x2710, or 10000. In the text
// case the first two bytes are the length.
INSTANTIATE_TEST_SUITE_P(
    Tags, OraTags,
    ::testing::Values(TagCase{0, "", Empty{}}, TagCase{1, "", Null{}},
                      TagCase{2, std::string("\xfd\xff", 2), std::int16_t{-3}},
                      TagCase{3, std::string("\x00\x00\x01\x00", 4), std::int32_t{65536}},
                      TagCase{4, std::string("\x00\x00\xc0\x3f", 4), 1.5f},
                      TagCase{5, std::string("\x00\x00\x00\x00\x00\x00\x04\x40", 8), 2.5},
                      TagCase{6, std::string("\x10\x27\x00\x00\x00\x00\x00\x00", 8), Currency{10000}},
                      TagCase{7, std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8), Date{1.0}},
                      TagCase{8, std::string("\x02\x00\x80\xe8", 4), std::u16string(u"€è")},
                      TagCase{8, std::string("\x00\x00", 2), std::u16string()},
                      TagCase{11, std::string("\xff\xff", 2), true}, TagCase{11, std::string("\x00\x00", 2), false},
                      TagCase{17, std::string("\xc8", 1), std::uint8_t{200}}));

TEST(OraTags, EveryOtherTagIsAReadFailure) {
    const std::set<unsigned> known{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 17};
    // The counter is wider than the tag: a 16-bit one would wrap to 0 after 0xFFFF and the loop
    // would not end.
    for (unsigned tag = 0; tag <= 0xFFFF; ++tag) {
        if (known.count(tag)) continue;
        collegamento r;
        // A value that is not zero, so the check below proves that a failed decode resets the
        // field.
        r.data = 99;
        ASSERT_FALSE(decodeSlot(fixture::rawSlot(1, static_cast<std::uint16_t>(tag)), r)) << tag;
        ASSERT_EQ(r.data, 0) << tag;
        ASSERT_TRUE(isEmpty(r.ora));
    }
}

TEST(TextOra, TwelveBytesFillTheSlotToItsLastByte) {
    collegamento rec = fixture::entry(36600, 5, u"1", u"u", std::u16string(u"ABCDEFGHIJKL"));
    // The payload takes 2+12 bytes, so utente starts at 84 and its 256th byte, the Z, lands at
    // 84+255 = 339.
    rec.utente = std::u16string(255, u'x') + u"Z";
    const SlotBytes slot = fixture::encodeSlot(rec);
    EXPECT_EQ(slot[339], std::byte{'Z'});
    collegamento r;
    ASSERT_TRUE(decodeSlot(slot, r));
    EXPECT_EQ(r.utente.back(), u'Z');
    EXPECT_EQ(std::get<std::u16string>(r.ora), u"ABCDEFGHIJKL");
}

// The fixed parts take 4+2+8+8+50+256 = 328 bytes, leaving 12 for the text, so 13 is the first
// length refused. At 334 the text alone would end exactly at byte 340, and at 335 it would pass
// it. The record still gets its numero, which precedes the tag.
TEST(TextOra, ALengthThatLeavesNoRoomFailsWithoutReadingOutside) {
    for (std::uint16_t n :
         {std::uint16_t{13}, std::uint16_t{14}, std::uint16_t{334}, std::uint16_t{335}, std::uint16_t{65535}}) {
        std::string payload(2, '\0');
        std::memcpy(payload.data(), &n, 2);
        // The decoder gets exactly the slot's 340 bytes; ASan would see a read past them.
        auto heapSlot = std::make_unique<SlotBytes>(fixture::rawSlot(1, 8, payload));
        collegamento r;
        EXPECT_FALSE(decodeSlot(*heapSlot, r)) << n;
        EXPECT_EQ(r.numero, 1);
        EXPECT_TRUE(isEmpty(r.ora));
    }
}

TEST(Cp1252, TextsOfASlotAreDecoded) {
    collegamento rec = fixture::entry(36600, 5, u"€ 1,5", u"Nicolò");
    collegamento r;
    ASSERT_TRUE(decodeSlot(fixture::encodeSlot(rec), r));
    // Only the start is compared, as the decoded text keeps its field's full width.
    EXPECT_EQ(r.costo.substr(0, 5), u"€ 1,5");
    EXPECT_EQ(r.utente.substr(0, 6), u"Nicolò");
}

TEST(Slot, AZeroSlotDecodesAsAnEmptyRecord) {
    SlotBytes zero{};
    collegamento r;
    // Tag 0 must replace this earlier value, not leave it in place.
    r.ora = 5.0;
    ASSERT_TRUE(decodeSlot(zero, r));
    EXPECT_EQ(r.numero, 0);
    EXPECT_TRUE(isEmpty(r.ora));
    EXPECT_EQ(r.data, 0);
    EXPECT_EQ(r.durata, 0);
    // Zero bytes come through as NUL characters at full width; they are neither trimmed nor turned
    // into spaces.
    EXPECT_EQ(r.costo, std::u16string(50, u'\0'));
    EXPECT_EQ(r.utente, std::u16string(256, u'\0'));
}

}  // namespace
}  // namespace callog
