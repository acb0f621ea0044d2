// The cost total converts each entry's cost as convertinumero converts the
// whole 50-character field, and takes the user's number format as it stands
// after a message was open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logfile/collegamento.h"
#include "totals/totals.h"
#include "totals_fixture.h"

namespace callog {
namespace {

using fixture::entry;

using CostEntries = TotalsTest;

// Each field alone in a log: the total and the messages are those of
// convertinumero on the field as the slot holds it.
TEST_F(CostEntries, EachFieldConvertsAsConvertinumeroConvertsIt) {
    const std::u16string fields[] = {
        u"1,5",
        u"   2.25",
        u" 3 ",
        u"\t4,5",
        u"1.2.3",
        u"7,5\t",
        std::u16string(u"8,5") + std::u16string(3, u'\0'),
        u"",
        u"€ 1,5",
        u"1.234,5",
        std::u16string(50, u'9'),
        u"  -12,25  ",
    };
    for (const std::u16string& field : fields) {
        SCOPED_TRACE(testing::narrow(field));
        // The field as the slot holds it: padded with spaces to 50 characters.
        collegamento record;
        ASSERT_TRUE(decodeSlot(fixture::encodeSlot(entry(1, 0, field)), record));

        services.messages.clear();
        std::u16string text = record.costo;
        const double expected = convertinumero(text);
        const bool damaged = codiceerrore != 0;
        const auto expectedMessages = services.messages;

        services.messages.clear();
        writeLog(fixture::LogBuilder().add(entry(1, 0, field)), 1);
        const double total = costototale(path, 1);
        if (damaged) {
            EXPECT_EQ(total, 0.0);
            ASSERT_GE(services.messages.size(), expectedMessages.size());
            EXPECT_EQ(std::vector(services.messages.begin(),
                                  services.messages.begin() + static_cast<std::ptrdiff_t>(expectedMessages.size())),
                      expectedMessages);
        } else {
            EXPECT_EQ(total, expected);
            EXPECT_EQ(services.messages, expectedMessages);
        }
    }
}

// "1.234,5" is 1 + 234.5e-5 with "," as decimal separator, and 1 + 2345e-5
// with "," as the group separator. The user switches from the first to the
// second while the message about the entry before it is open.
TEST_F(CostEntries, SettingsChangedWhileAMessageIsOpenApplyToTheEntriesAfterIt) {
    services.format = platform::italianFormat;
    services.onMessage = [this](const testing::Message&) { services.format = platform::englishFormat; };
    writeLog(fixture::LogBuilder().add(entry(1, 0, u"1,25")).add(entry(1, 0, u"1.2.3")).add(entry(1, 0, u"1.234,5")),
             3);
    EXPECT_DOUBLE_EQ(costototale(path, 1), 1.25 + (1 + 2345 * 1e-5));
    EXPECT_EQ(services.messages.size(), 1u);
}

}  // namespace
}  // namespace callog
