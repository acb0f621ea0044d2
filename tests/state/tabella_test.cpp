#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/textfields.h"
#include "platform/cp1252.h"
#include "state/shared.h"

namespace callog {
namespace {

TEST(Tabella, StartsUnallocatedWithNoRows) {
    Tabella t;
    EXPECT_FALSE(t.allocated());
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_FALSE(t.contains(0, 0));
}

TEST(Tabella, AllocatesSixColumnsAndRowsUpToTheLastIndexAllEmpty) {
    Tabella t;
    t.allocate(2);
    EXPECT_TRUE(t.allocated());
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(Tabella::lastColumn, 5);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, r)));
    EXPECT_FALSE(t.contains(6, 0));
    EXPECT_FALSE(t.contains(0, 3));
    EXPECT_FALSE(t.contains(-1, 0));
}

TEST(Tabella, StoreKeepsInsideTheTable) {
    Tabella t;
    t.allocate(1);
    EXPECT_TRUE(t.store(3, 1, std::u16string(u"1,5")));
    EXPECT_EQ(std::get<std::u16string>(t.at(3, 1)), u"1,5");
    EXPECT_FALSE(t.store(6, 0, 1.0));
    EXPECT_FALSE(t.store(0, 2, 1.0));
    EXPECT_FALSE(t.store(0, -1, 1.0));
}

TEST(Tabella, AllocatingAgainDropsThePreviousContent) {
    Tabella t;
    t.allocate(4);
    t.store(0, 0, Date{36600});
    t.allocate(1);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_TRUE(isEmpty(t.at(0, 0)));
    t.allocate(-1);
    EXPECT_TRUE(t.allocated());
    EXPECT_EQ(t.rowCount(), 0);
}

// A text of `length` bytes: `text` padded with `pad`.
template <std::size_t length>
std::array<std::byte, length> bytes(std::string_view text, char pad = ' ') {
    std::array<std::byte, length> out;
    out.fill(std::byte(pad));
    for (std::size_t i = 0; i < text.size() && i < length; ++i) out[i] = std::byte(static_cast<unsigned char>(text[i]));
    return out;
}

std::u16string padded(std::u16string text, std::size_t length, char16_t pad = u' ') {
    text.resize(length, pad);
    return text;
}

TEST(Tabella, AnEntryFillsColumnsZeroToFourAndItsTextsReadDecoded) {
    Tabella t;
    t.allocate(1);
    ASSERT_TRUE(t.storeEntry(1, 36600.5, std::u16string(u"12.30.00"), 61.5, bytes<50>("\x80 1,5"),
                             bytes<256>("Nicol\xf2", '\0')));
    EXPECT_EQ(t.at(0, 1), Value{Date{36600.5}});
    EXPECT_EQ(t.at(1, 1), Value{std::u16string(u"12.30.00")});
    EXPECT_EQ(t.at(2, 1), Value{61.5});
    EXPECT_EQ(t.at(3, 1), Value{padded(u"€ 1,5", 50)});
    EXPECT_EQ(t.at(4, 1), Value{padded(u"Nicolò", 256, u'\0')});
    EXPECT_TRUE(isEmpty(t.at(5, 1)));
    for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, 0))) << c;
}

// The texts come back byte for byte whatever pads them, or when nothing does.
TEST(Tabella, EntryTextsReadBackExactly) {
    std::array<std::byte, 50> distinct;
    for (std::size_t i = 0; i < distinct.size(); ++i) distinct[i] = std::byte(0x21 + i);
    std::array<std::byte, 50> endsInOtherByte = bytes<50>("1,5");
    endsInOtherByte.back() = std::byte{'x'};
    std::array<std::byte, 50> padInside = bytes<50>("1  ,  5", 'z');  // blanks inside, 'z' after
    const std::array<std::byte, 50> costi[] = {distinct,           endsInOtherByte,     padInside,
                                               bytes<50>("", ' '), bytes<50>("", '\0'), bytes<50>("\x80\x80", '\x80')};
    std::array<std::byte, 256> utenteMixed = bytes<256>("mario", '\0');
    for (std::size_t i = 5; i < 30; ++i) utenteMixed[i] = std::byte{' '};
    // The last byte before the padding at each edge of a block of 16 from the end.
    std::array<std::byte, 256> edge15 = bytes<256>("", '\0'), edge16 = edge15, first = edge15;
    edge15[239] = std::byte{'a'};
    edge16[240] = std::byte{'a'};
    first[0] = std::byte{'a'};
    const std::array<std::byte, 256> utenti[] = {
        utenteMixed, bytes<256>("", '\xff'), bytes<256>(std::string(255, 'a') + "b"), edge15, edge16, first};
    Tabella t;
    t.allocate(static_cast<int>(std::size(costi) * std::size(utenti)));
    int row = 0;
    for (const auto& costo : costi)
        for (const auto& utente : utenti) ASSERT_TRUE(t.storeEntry(row++, 1, Empty{}, 1, costo, utente));
    row = 0;
    for (const auto& costo : costi) {
        for (const auto& utente : utenti) {
            SCOPED_TRACE(row);
            EXPECT_EQ(t.at(3, row), Value{platform::decodeCp1252(costo)});
            EXPECT_EQ(t.at(4, row), Value{platform::decodeCp1252(utente)});
            ++row;
        }
    }
}

// An entry's text bytes decode to the cell at() gives, and their text is the
// field's without its padding; where the cell is not the entry's text there
// are none.
TEST(Tabella, EntryTextBytesAreWhatTheCellDecodes) {
    std::array<std::byte, 50> endsInOtherByte = bytes<50>("1,5");
    endsInOtherByte.back() = std::byte{'x'};
    const std::array<std::byte, 50> costi[] = {bytes<50>("1,5"), bytes<50>("", ' '), bytes<50>("", '\0'),
                                               bytes<50>("1  ,  5", 'z'), endsInOtherByte};
    const std::array<std::byte, 256> utenti[] = {bytes<256>("Mario"), bytes<256>("Nicol\xf2", '\0'),
                                                 bytes<256>("", '\xff'), bytes<256>(std::string(256, 'a'))};
    Tabella t;
    t.allocate(static_cast<int>(std::size(costi) * std::size(utenti)) + 1);
    int row = 0;
    for (const auto& costo : costi)
        for (const auto& utente : utenti) ASSERT_TRUE(t.storeEntry(row++, 1, Empty{}, 1, costo, utente));
    for (int r = 0; r < row; ++r) {
        for (const int column : {3, 4}) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " column " << column);
            Tabella::TextBytes text;
            ASSERT_TRUE(t.textBytes(column, r, text));
            EXPECT_EQ(t.at(column, r), Value{platform::decodeCp1252(text.field)});
            EXPECT_EQ(text.field.size(), column == 3 ? std::size(costi[0]) : std::size(utenti[0]));
            EXPECT_EQ(text.text.data(), text.field.data());
            EXPECT_EQ(text.text.size(), (column == 3 ? costoText(text.field) : utenteText(text.field)).size());
        }
    }
    Tabella::TextBytes text;
    EXPECT_FALSE(t.textBytes(2, 0, text));    // not a text
    EXPECT_FALSE(t.textBytes(3, row, text));  // no entry there
    EXPECT_FALSE(t.textBytes(3, -1, text));
    t.store(4, 0, std::u16string(u"over"));
    EXPECT_FALSE(t.textBytes(4, 0, text));
    EXPECT_TRUE(t.textBytes(3, 0, text));
    t.allocate(3);
    EXPECT_FALSE(t.textBytes(3, 1, text));  // stored before this allocate
}

TEST(Tabella, StoreEntryOutsideTheTableChangesNothing) {
    Tabella t;
    t.allocate(1);
    for (const int row : {-1, 2, 1000}) EXPECT_FALSE(t.storeEntry(row, 1, Empty{}, 1, bytes<50>("1"), bytes<256>("u")));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, r)));
}

TEST(Tabella, TheLaterOfACellAndAnEntryIsRead) {
    Tabella t;
    t.allocate(0);
    t.store(5, 0, std::int16_t{5});
    t.store(3, 0, std::u16string(u"cell"));
    t.storeEntry(0, 2, Empty{}, 3, bytes<50>("entry"), bytes<256>("u"));
    EXPECT_EQ(t.at(3, 0), Value{padded(u"entry", 50)});
    EXPECT_EQ(t.at(5, 0), Value{std::int16_t{5}});  // not one of the entry's columns
    t.store(2, 0, std::u16string(u"over"));
    EXPECT_EQ(t.at(2, 0), Value{std::u16string(u"over")});
    EXPECT_EQ(t.at(0, 0), Value{Date{2}});
}

// Loads one after another into the same table, as the loader makes them, the
// table growing and shrinking: every load reads exactly its own entries.
TEST(Tabella, EntriesStoredAfterEachAllocateAreExactlyTheNewOnes) {
    struct Load {
        int lastRow;
        int filledRows;
    };
    const Load loads[] = {{4, 3}, {4, 5}, {4, 2}, {99, 100}, {1, 0}, {2, 3}, {40, 1}};
    Tabella t;
    char mark = 'a';
    for (const Load& load : loads) {
        SCOPED_TRACE(load.lastRow * 1000 + load.filledRows);
        t.allocate(load.lastRow);
        ASSERT_EQ(t.rowCount(), load.lastRow + 1);
        for (int r = 0; r <= load.lastRow; ++r)
            for (int c = 0; c <= Tabella::lastColumn; ++c) ASSERT_TRUE(isEmpty(t.at(c, r)));
        for (int r = 0; r < load.filledRows; ++r) {
            const std::string text(1, static_cast<char>(mark + r % 20));
            ASSERT_TRUE(t.storeEntry(r, r + 1, std::u16string(r % 3, u'o'), r, bytes<50>(text), bytes<256>(text)));
        }
        for (int r = 0; r <= load.lastRow; ++r) {
            if (r < load.filledRows) {
                const std::u16string text(1, static_cast<char16_t>(mark + r % 20));
                EXPECT_EQ(t.at(0, r), Value{Date{double(r + 1)}});
                EXPECT_EQ(t.at(1, r), Value{std::u16string(static_cast<std::size_t>(r % 3), u'o')});
                EXPECT_EQ(t.at(3, r), Value{padded(text, 50)});
                EXPECT_EQ(t.at(4, r), Value{padded(text, 256)});
            } else {
                for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, r))) << r << " " << c;
            }
            EXPECT_TRUE(isEmpty(t.at(5, r)));
        }
        mark = static_cast<char>(mark + 1);
    }
}

// A reader of kept entries made of a one-byte tag and a 3-byte text: the
// date is the tag, the text is column 3.
cella keptCell(const std::byte* entry, int column) {
    if (column == 0) return Date{static_cast<double>(std::to_integer<int>(entry[0]))};
    if (column == 3) return platform::decodeCp1252(std::span<const std::byte>(entry + 1, 3));
    if (column == 5) return std::int16_t{99};  // never asked: column 5 is no entry column
    return Empty{};
}

// Rows kept as places in the kept bytes read their cells from there, when
// asked, through the reader; beside them, stored entries and cells read as
// ever, load after load.
TEST(Tabella, KeptRowsAreReadFromTheKeptBytesWhenAsked) {
    Tabella t;
    for (const std::size_t entries : {std::size_t{3}, std::size_t{40}, std::size_t{2}}) {
        SCOPED_TRACE(entries);
        t.allocate(static_cast<int>(entries) + 1, entries * 4, {keptCell, nullptr, 4});
        const std::span<std::byte> kept = t.keptBytes();
        ASSERT_EQ(kept.size(), entries * 4);
        for (std::size_t k = 0; k < entries; ++k) {
            kept[k * 4] = std::byte(static_cast<unsigned char>(k + 1));
            for (std::size_t b = 1; b < 4; ++b) kept[k * 4 + b] = std::byte(static_cast<unsigned char>('a' + k % 26));
        }
        // Row r holds entry entries - 1 - r.
        for (std::size_t r = 0; r < entries; ++r) ASSERT_TRUE(t.storeKept(static_cast<int>(r), (entries - 1 - r) * 4));
        ASSERT_TRUE(t.storeEntry(static_cast<int>(entries), 7, Empty{}, 2, bytes<50>("copiato"), bytes<256>("u")));
        for (std::size_t r = 0; r < entries; ++r) {
            const std::size_t k = entries - 1 - r;
            EXPECT_EQ(t.at(0, static_cast<int>(r)), Value{Date{static_cast<double>(k + 1)}});
            EXPECT_EQ(t.at(3, static_cast<int>(r)), Value{std::u16string(3, static_cast<char16_t>(u'a' + k % 26))});
            EXPECT_TRUE(isEmpty(t.at(5, static_cast<int>(r))));
        }
        EXPECT_EQ(t.at(3, static_cast<int>(entries)), Value{padded(u"copiato", 50)});
        // Read when asked: a change to the kept bytes shows.
        kept[(entries - 1) * 4 + 1] = std::byte{'x'};
        EXPECT_EQ(std::get<std::u16string>(t.at(3, 0)).front(), u'x');
        // A cell stored over a kept row reads over it until the row is stored again.
        t.store(3, 0, std::u16string(u"cell"));
        EXPECT_EQ(t.at(3, 0), Value{std::u16string(u"cell")});
        ASSERT_TRUE(t.storeKept(0, 0));
        EXPECT_EQ(t.at(0, 0), Value{Date{1}});
    }
    t.allocate(1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, r)));
}

// The whole kept entry is its text, for column 3.
bool keptFields(const std::byte* entry, Tabella::EntryFields& out) {
    out = {};
    out.costo = {entry, 20};
    return true;
}

// The bytes of a text up to its padding, whatever row holds it; nothing
// where a cell was stored over it.
TEST(Tabella, TextBytesAreTheTextUpToItsPadding) {
    struct Case {
        std::string text;  // 20 bytes
        std::size_t kept;
    };
    const Case cases[] = {
        {"1,5" + std::string(17, ' '), 3},
        {"mario" + std::string(15, '\0'), 5},
        {std::string(20, ' '), 0},
        {std::string(19, 'a') + "b", 20},
        {"a b" + std::string(17, 'b'), 20},
        {std::string("Mario \0 \0", 10) + std::string(10, ' '), 5},
        {std::string("Ma\0rio", 6) + std::string(14, '\0'), 6},
    };
    Tabella t;
    t.allocate(static_cast<int>(2 * std::size(cases)), 20 * std::size(cases), {keptCell, keptFields, 20});
    const std::span<std::byte> kept = t.keptBytes();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        std::memcpy(kept.data() + 20 * k, cases[k].text.data(), 20);
        ASSERT_TRUE(t.storeKept(static_cast<int>(k), 20 * k));
        const std::span<const std::byte> text(kept.data() + 20 * k, 20);
        ASSERT_TRUE(t.storeEntry(static_cast<int>(std::size(cases) + k), 1, Empty{}, 2, text, text));
    }
    for (std::size_t row = 0; row < 2 * std::size(cases); ++row) {
        const Case& c = cases[row % std::size(cases)];
        SCOPED_TRACE(row);
        Tabella::TextBytes bytes;
        ASSERT_TRUE(t.textBytes(3, static_cast<int>(row), bytes));
        EXPECT_EQ(bytes.text.size(), c.kept);
        EXPECT_EQ(bytes.text.data(), bytes.field.data());
        EXPECT_EQ(bytes.field.size(), 20u);
        EXPECT_EQ(std::memcmp(bytes.field.data(), c.text.data(), 20), 0);
    }
    Tabella::TextBytes bytes;
    EXPECT_FALSE(t.textBytes(2, 0, bytes));
    EXPECT_FALSE(t.textBytes(3, static_cast<int>(2 * std::size(cases)), bytes));  // an empty row
    t.store(3, 0, std::u16string(u"cell"));
    EXPECT_FALSE(t.textBytes(3, 0, bytes));
}

// A kept entry of 16 bytes: data, then a date `ora` where the date is even,
// or a text `ora` of the second byte else; costo 3 bytes and utente 4, no durata.
cella fieldCell(const std::byte* entry, int column) {
    double data = 0;
    std::memcpy(&data, entry, sizeof data);
    if (data < 0) return Empty{};
    switch (column) {
        case 0: return Date{data};
        case 1:
            if (static_cast<long>(data) % 2 == 0) return Date{data / 2};
            return platform::decodeCp1252(std::span<const std::byte>(entry + 1, 1));
        case 2: return 0.0;
        case 3: return platform::decodeCp1252(std::span<const std::byte>(entry + 8, 3));
        case 4: return platform::decodeCp1252(std::span<const std::byte>(entry + 11, 4));
        default: return Empty{};
    }
}

bool fieldsOf(const std::byte* entry, Tabella::EntryFields& out) {
    std::memcpy(&out.data, entry, sizeof out.data);
    if (out.data < 0) return false;  // no entry: its cells are empty
    out.durata = 0;
    out.oraDate = static_cast<long>(out.data) % 2 == 0 ? std::optional<double>(out.data / 2) : std::nullopt;
    out.costo = {entry + 8, 3};
    out.utente = {entry + 11, 4};
    return true;
}

// The fields of a row are its cells undecoded, for kept rows and stored
// entries alike; a row with a cell stored over its entry, a row not stored
// and a kept row whose bytes hold no entry have none.
TEST(Tabella, RowFieldsAreTheCellsUndecoded) {
    Tabella t;
    t.allocate(6, 4 * 16, {fieldCell, fieldsOf, 16});
    const std::span<std::byte> kept = t.keptBytes();
    const double dates[] = {4, 5, -1, 8};
    for (std::size_t k = 0; k < std::size(dates); ++k) {
        std::byte* entry = kept.data() + 16 * k;
        std::memcpy(entry, &dates[k], sizeof(double));
        std::memcpy(entry + 8, k % 2 == 0 ? "12 " : "2  ", 3);
        std::memcpy(entry + 11, k % 2 == 0 ? "ab\0\0" : "abcd", 4);
        ASSERT_TRUE(t.storeKept(static_cast<int>(k), 16 * k));
    }
    ASSERT_TRUE(t.storeEntry(4, 36600.25, Date{0.5}, 61, bytes<50>("3"), bytes<256>("u", '\0')));
    ASSERT_TRUE(t.storeEntry(5, 36600.25, std::int16_t{7}, 61, bytes<50>("3"), bytes<256>("u", '\0')));
    ASSERT_TRUE(t.store(3, 3, std::u16string(u"cell")));

    // What the cells read, from the fields.
    auto expectCells = [&t](int row) {
        SCOPED_TRACE(row);
        Tabella::RowFields f;
        ASSERT_TRUE(t.rowFields(row, f));
        EXPECT_EQ(t.at(0, row), Value{Date{f.data}});
        if (f.oraDate) {
            EXPECT_EQ(t.at(1, row), Value{Date{*f.oraDate}});
        }
        EXPECT_EQ(t.at(2, row), Value{f.durata});
        for (const int column : {3, 4}) {
            const Tabella::TextBytes& text = column == 3 ? f.costo : f.utente;
            Tabella::TextBytes bytes;
            ASSERT_TRUE(t.textBytes(column, row, bytes));
            EXPECT_EQ(bytes.field.data(), text.field.data());
            EXPECT_EQ(bytes.field.size(), text.field.size());
            EXPECT_EQ(bytes.text.data(), text.text.data());
            EXPECT_EQ(bytes.text.size(), text.text.size());
            EXPECT_EQ(std::get<std::u16string>(t.at(column, row)), platform::decodeCp1252(text.field));
        }
    };
    for (const int row : {0, 1, 4, 5}) expectCells(row);
    Tabella::RowFields f;
    ASSERT_TRUE(t.rowFields(0, f));
    EXPECT_EQ(f.oraDate, std::optional<double>(2));
    EXPECT_EQ(f.costo.text.size(), 2u);
    EXPECT_EQ(f.utente.text.size(), 2u);
    EXPECT_EQ(f.utente.field.size(), 4u);
    ASSERT_TRUE(t.rowFields(1, f));
    EXPECT_FALSE(f.oraDate);  // a text: read with at
    EXPECT_EQ(f.costo.text.size(), 1u);
    ASSERT_TRUE(t.rowFields(4, f));
    EXPECT_EQ(f.data, 36600.25);
    EXPECT_EQ(f.durata, 61);
    EXPECT_EQ(f.oraDate, std::optional<double>(0.5));
    ASSERT_TRUE(t.rowFields(5, f));
    EXPECT_FALSE(f.oraDate);

    EXPECT_FALSE(t.rowFields(2, f));  // no entry in its bytes
    for (int c = 0; c < Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, 2)));
    EXPECT_FALSE(t.rowFields(3, f));  // a cell over the entry
    EXPECT_FALSE(t.rowFields(6, f));  // not stored
    EXPECT_FALSE(t.rowFields(7, f));  // outside
    EXPECT_FALSE(t.rowFields(-1, f));
    ASSERT_TRUE(t.storeKept(3, 16 * 3));
    expectCells(3);
    t.allocate(1, 16, {fieldCell, fieldsOf, 16});
    EXPECT_FALSE(t.rowFields(0, f));  // stored in the allocate before
}

TEST(Tabella, KeptRowsOnlyWithinTheTableAndTheKeptBytes) {
    Tabella t;
    t.allocate(1, 8, {keptCell, nullptr, 4});
    EXPECT_FALSE(t.storeKept(-1, 0));
    EXPECT_FALSE(t.storeKept(2, 0));
    EXPECT_FALSE(t.storeKept(0, 8));
    EXPECT_FALSE(t.storeKept(0, 5));  // its last bytes beyond the kept ones
    EXPECT_TRUE(t.storeKept(1, 4));
    t.allocate(1, 8);  // the log's slots, which 8 bytes cannot hold
    EXPECT_FALSE(t.storeKept(0, 0));
    t.allocate(1, 8, {nullptr, nullptr, 4});  // no reader
    EXPECT_FALSE(t.storeKept(0, 0));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, r)));
}

TEST(Tabella, ATextTooLongToStoreStoresNothing) {
    Tabella t;
    t.allocate(0);
    const std::vector<std::byte> longText(65536, std::byte{'a'});
    EXPECT_FALSE(t.storeEntry(0, 1, Empty{}, 2, bytes<50>("1"), longText));
    EXPECT_FALSE(t.storeEntry(0, 1, Empty{}, 2, longText, bytes<256>("u")));
    for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, 0)));
    EXPECT_TRUE(t.storeEntry(0, 1, Empty{}, 2, bytes<50>("1"), std::span(longText).first(65535)));
    EXPECT_EQ(std::get<std::u16string>(t.at(4, 0)).size(), 65535u);
}

TEST(Tabella, AllocatingAgainEmptiesCellsOfEveryKind) {
    Tabella t;
    t.allocate(1);
    t.store(0, 0, Date{36600});
    t.store(1, 0, std::u16string(u"12.30.00"));
    t.store(2, 0, 61.5);
    t.store(5, 0, true);
    t.storeEntry(1, 36600, Currency{5}, 1, bytes<50>("1,5"), bytes<256>("u"));
    t.allocate(1);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, r))) << r << " " << c;
}

TEST(SharedState, StartsAtZero) {
    resetSharedState();
    EXPECT_EQ(numcollegamenti, 0);
    EXPECT_EQ(tipofiltro, 0);
    EXPECT_EQ(mesiindietro, 0);
    EXPECT_EQ(numrighe, 0);
    EXPECT_EQ(righecaricate, 0);
    EXPECT_EQ(codiceerrore, 0);
    EXPECT_FALSE(tabella.allocated());
}

}  // namespace
}  // namespace callog
