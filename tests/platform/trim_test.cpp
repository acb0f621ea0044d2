/*
 * Feeds trimSpaces a table of texts and compares what it leaves with the text expected: spaces at
 * either end go, while inner spaces, tabs, NULs and no-break spaces stay.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/trim.h"

namespace callog::platform {
namespace {

TEST(TrimSpaces, RemovesOnlySpacesFromBothEnds) {
    struct Case {
        std::u16string text, trimmed;
    };
    const Case cases[] = {
        {u"", u""},
        {u"   ", u""},
        {u"12", u"12"},
        {u"  1,5  ", u"1,5"},
        {u"1 2", u"1 2"},
        {u"\t1\t", u"\t1\t"},
        {std::u16string(u" 1\0 ", 4), std::u16string(u"1\0", 2)},
        {u"\u00a01\u00a0", u"\u00a01\u00a0"},
        {std::u16string(49, u' ') + u"x", u"x"},
    };
    for (const Case& c : cases) {
        // A copy, because trimSpaces edits its argument in place.
        std::u16string text = c.text;
        trimSpaces(text);
        EXPECT_EQ(text, c.trimmed) << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
}  // namespace callog::platform
