#include "report/summarycsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/summary.h"
#include "support/fixture_log.h"

namespace callog::report {
namespace {

SummaryEntry at(double data, double seconds, std::u16string_view cost, std::u16string_view user) {
    return {data, seconds, fixture::encodeCp1252(cost), fixture::encodeCp1252(user)};
}

constexpr double march2024 = 45352;  // 1 March 2024
const std::string bom = "\xEF\xBB\xBF";

TEST(SummaryCsv, MonthTableWithItsTotalLast) {
    const std::vector<SummaryEntry> entries = {
        at(march2024 + 0.5, 3725, u"1,5", u"Mario"), at(march2024 - 1, 59, u"2.25", u"Mario"),  // 29 February 2024
        at(march2024 + 2, 10, u"abc", u"Anna"), at(1.0e9, 1, u"1", u"Anna"),                    // no calendar date
    };
    const Summary s = summarise(entries, Grouping::month, 1, platform::italianFormat);
    EXPECT_EQ(summaryCsv(s.rows, s.total, Grouping::month, platform::italianFormat, ';'),
              bom +
                  "Mese;Collegamenti;Durata;Costo totale;Costo medio;Costi non letti\r\n"
                  "2024-02;1;0:0:59;2,25;2,25;0\r\n"
                  "2024-03;2;1:2:15;1,5;1,5;1\r\n"
                  "senza data;1;0:0:1;1;1;0\r\n"
                  "Totale;4;1:3:15;4,75;1,5833;1\r\n");

    const Summary billing = summarise(entries, Grouping::month, 15, platform::englishFormat);
    EXPECT_EQ(summaryCsv(billing.rows, billing.total, Grouping::month, platform::englishFormat, ','),
              bom +
                  "Mese,Collegamenti,Durata,Costo totale,Costo medio,Costi non letti\r\n"
                  "2024-02-15 \xE2\x80\x93 2024-03-14,3,1:3:14,3.75,1.875,1\r\n"
                  "senza data,1,0:0:1,1,1,0\r\n"
                  "Totale,4,1:3:15,4.75,1.5833,1\r\n");
}

TEST(SummaryCsv, FieldsAreQuotedWhereTheyHoldTheSeparatorAQuoteOrALineEnd) {
    struct Case {
        std::u16string user;
        char separator;
        std::string field;
    };
    const Case cases[] = {
        {u"plain", ';', "plain"},
        {u"a;b", ';', "\"a;b\""},
        {u"a;b", ',', "a;b"},
        {u"a,b", ',', "\"a,b\""},
        {u"a\tb", '\t', "\"a\tb\""},
        {u"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
        {u"two\r\nlines", ';', "\"two\r\nlines\""},
        {u"line\nfeed", ',', "\"line\nfeed\""},
        // Windows-1252 characters beyond ASCII, as the log's decoding gives them, in UTF-8.
        {u"Nicol\u00f2 \u20ac \u0152", ';', "Nicol\xC3\xB2 \xE2\x82\xAC \xC5\x92"},
        {u"", ';', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const Summary s =
            summarise(std::vector{at(march2024, 1, u"1", c.user)}, Grouping::user, 1, platform::italianFormat);
        const std::string csv = summaryCsv(s.rows, s.total, Grouping::user, platform::italianFormat, c.separator);
        const std::string sep(1, c.separator);
        const std::string header = "Utente" + sep + "Collegamenti" + sep + "Durata" + sep + "Costo totale" + sep +
                                   "Costo medio" + sep + "Costi non letti\r\n";
        EXPECT_EQ(csv, bom + header + c.field + sep + "1" + sep + "0:0:1" + sep + "1" + sep + "1" + sep + "0\r\n" +
                           "Totale" + sep + "1" + sep + "0:0:1" + sep + "1" + sep + "1" + sep + "0\r\n");
    }
}

TEST(SummaryCsv, NumbersFollowTheDecimalSeparatorAndAreQuotedWithACommaSeparator) {
    const Summary s =
        summarise(std::vector{at(march2024, 1.5, u"0,125", u"A")}, Grouping::user, 1, platform::italianFormat);
    const std::string csv = summaryCsv(s.rows, s.total, Grouping::user, platform::italianFormat, ',');
    EXPECT_NE(csv.find("\r\nA,1,\"0:0:1,5\",\"0,125\",\"0,125\",0\r\n"), std::string::npos) << csv;
}

TEST(SummaryCsv, AverageOfAGroupWithNoCostReadIsEmpty) {
    const Summary s = summarise(std::vector{at(march2024, 1, u",5", u"A")}, Grouping::user, 1, platform::italianFormat);
    const RowTexts t = rowTexts(s.total, platform::italianFormat);
    EXPECT_EQ(t.cost, u"0");
    EXPECT_EQ(t.average, u"");
    EXPECT_EQ(t.unread, u"1");
}

}  // namespace
}  // namespace callog::report
