#include <gtest/gtest.h>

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
