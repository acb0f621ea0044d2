#include <gtest/gtest.h>

#include <string>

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

// Loads one after another into the same table, as the loader makes them: every
// row of a load gets texts of its own length in columns 3 and 4.
TEST(Tabella, TextsStoredAfterEachAllocateAreExactlyTheNewOnes) {
    struct Load {
        int lastRow;
        int filledRows;
        std::size_t costoLength, utenteLength;
    };
    const Load loads[] = {{4, 3, 50, 256}, {4, 5, 50, 256}, {4, 2, 3, 300}, {9, 10, 50, 256}, {1, 0, 50, 256},
                          {2, 3, 7, 7}};
    Tabella t;
    std::u16string costo, utente;  // the loader's buffer strings, reused from slot to slot
    char16_t mark = u'a';
    for (const Load& load : loads) {
        SCOPED_TRACE(load.lastRow * 100 + load.filledRows);
        t.allocate(load.lastRow);
        for (int r = 0; r <= load.lastRow; ++r)
            for (int c = 0; c <= Tabella::lastColumn; ++c) ASSERT_TRUE(isEmpty(t.at(c, r)));
        for (int r = 0; r < load.filledRows; ++r) {
            costo.assign(load.costoLength, static_cast<char16_t>(mark + r));
            utente.assign(load.utenteLength, static_cast<char16_t>(mark + r + 1));
            ASSERT_TRUE(t.storeText(3, r, costo));
            ASSERT_TRUE(t.storeText(4, r, utente));
        }
        t.releaseSpare();
        for (int r = 0; r <= load.lastRow; ++r) {
            if (r < load.filledRows) {
                EXPECT_EQ(std::get<std::u16string>(t.at(3, r)),
                          std::u16string(load.costoLength, static_cast<char16_t>(mark + r)));
                EXPECT_EQ(std::get<std::u16string>(t.at(4, r)),
                          std::u16string(load.utenteLength, static_cast<char16_t>(mark + r + 1)));
            } else {
                EXPECT_TRUE(isEmpty(t.at(3, r)));
                EXPECT_TRUE(isEmpty(t.at(4, r)));
            }
            EXPECT_TRUE(isEmpty(t.at(5, r)));
        }
        mark = static_cast<char16_t>(mark + 3);
    }
}

TEST(Tabella, StoreTextOutsideTheTableChangesNothing) {
    Tabella t;
    t.allocate(1);
    std::u16string text = u"1,5";
    EXPECT_FALSE(t.storeText(6, 0, text));
    EXPECT_FALSE(t.storeText(0, 2, text));
    EXPECT_FALSE(t.storeText(-1, 0, text));
    EXPECT_EQ(text, u"1,5");
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, r)));
}

TEST(Tabella, AllocatingAgainEmptiesCellsOfEveryKind) {
    Tabella t;
    t.allocate(0);
    t.store(0, 0, Date{36600});
    t.store(1, 0, std::u16string(u"12.30.00"));
    t.store(2, 0, 61.5);
    std::u16string costo = u"1,5";
    t.storeText(3, 0, costo);
    t.allocate(0);
    for (int c = 0; c <= Tabella::lastColumn; ++c) EXPECT_TRUE(isEmpty(t.at(c, 0))) << c;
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
