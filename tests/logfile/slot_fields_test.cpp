// Finding the fields of a slot without decoding them, against the full decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "logfile/collegamento.h"
#include "platform/cp1252.h"
#include "support/fixture_log.h"

namespace callog {
namespace {

std::string le16(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// Slots of every shape the decoder tells apart: each tag it knows, text `ora`
// of every length up to and past the last that fits, unknown tags, and texts
// with bytes of the range where the code page is not Latin-1.
std::vector<SlotBytes> slots() {
    std::vector<SlotBytes> out;
    const double datas[] = {36600.75, 0, -1.25, std::numeric_limits<double>::quiet_NaN()};
    const double duratas[] = {61.5, 0, 1e300, std::numeric_limits<double>::quiet_NaN()};
    const std::u16string costi[] = {u"1,25", u"€ 3.5", u"", std::u16string(50, u'9')};
    const Value oras[] = {Empty{},   Null{}, std::int16_t{-3},  std::int32_t{65536},        1.5f, 2.5, Currency{10000},
                          Date{0.5}, true,   std::uint8_t{200}, std::u16string(u"12.30.00")};
    int k = 0;
    for (const Value& ora : oras) {
        collegamento r = fixture::entry(datas[k % 4], duratas[k % 4], costi[k % 4], u"Nicolò Ferri\x9c", ora);
        out.push_back(fixture::encodeSlot(r));
        ++k;
    }
    // Text `ora` of lengths 0..20 (12 is the last that leaves room), then larger ones.
    for (std::uint32_t n : {0u, 1u, 5u, 11u, 12u, 13u, 14u, 20u, 333u, 334u, 335u, 65535u}) {
        std::string payload = le16(static_cast<std::uint16_t>(n)) + std::string(std::min<std::uint32_t>(n, 20), 'x');
        SlotBytes slot = fixture::rawSlot(1, tags::text, payload);
        // Something after the payload, so that data, durata and costo are not all zero.
        for (std::size_t i = 4 + payload.size(); i < slotSize; ++i) slot[i] = std::byte(0x80 + i % 0x30);
        out.push_back(slot);
    }
    for (unsigned tag : {9u, 10u, 12u, 16u, 18u, 0x4000u, 0xFFFFu})
        out.push_back(fixture::rawSlot(1, static_cast<std::uint16_t>(tag)));
    out.push_back(SlotBytes{});
    return out;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SlotFields, AgreeWithTheFullDecoderOnEverySlot) {
    int index = 0;
    for (const SlotBytes& slot : slots()) {
        SCOPED_TRACE(index++);
        collegamento full;
        SlotFields fields;
        const bool decoded = decodeSlot(slot, full);
        ASSERT_EQ(decodeSlotFields(slot, fields), decoded);
        if (!decoded) continue;
        EXPECT_EQ(decodeOra(fields), full.ora);
        EXPECT_TRUE(sameBits(fields.data, full.data));
        EXPECT_TRUE(sameBits(fields.durata, full.durata));
        EXPECT_EQ(platform::decodeCp1252(fields.costo), full.costo);
        EXPECT_EQ(platform::decodeCp1252(fields.utente), full.utente);
    }
}

TEST(Slot, AReusedRecordGetsExactlyTheNewTexts) {
    collegamento r;
    ASSERT_TRUE(decodeSlot(fixture::encodeSlot(fixture::entry(36600, 5, u"12345,678", u"a long user name")), r));
    ASSERT_TRUE(decodeSlot(fixture::encodeSlot(fixture::entry(36601, 6, u"1", u"b")), r));
    EXPECT_EQ(r.costo, std::u16string(u"1") + std::u16string(49, u' '));
    EXPECT_EQ(r.utente, std::u16string(u"b") + std::u16string(255, u' '));
}

}  // namespace
}  // namespace callog
