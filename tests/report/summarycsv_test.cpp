/*
 * Checks the text of call-log summaries, mostly as CSV. Entries built by a helper go through
 * summarise, which groups them by month or by user, and the resulting rows and total then go to
 * summaryCsv or rowTexts. The CSV tests expect a UTF-8 byte order mark, a header, one line per
 * group and a closing total line, each line ending in CR LF. The number format and the field
 * separator are passed separately, so the tests can combine them freely.
 */
#include "report/summarycsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/numbers.h"
#include "report/summary.h"
#include "support/fixture_log.h"

namespace callog::report {
namespace {

// Texts are given in UTF-16 and encoded to Windows-1252 here, so each entry carries single-byte
// text and the UTF-8 expected in the CSV has to come from a conversion.
SummaryEntry at(double data, double seconds, std::u16string_view cost, std::u16string_view user) {
    return {data, seconds, fixture::encodeCp1252(cost), fixture::encodeCp1252(user)};
}

constexpr double march2024 = 45352;  // 1 March 2024
// A std::string rather than a literal, so that bom + "..." concatenates.
const std::string bom = "\xEF\xBB\xBF";

TEST(SummaryCsv, MonthTableWithItsTotalLast) {
    const std::vector<SummaryEntry> entries = {
        at(march2024 + 0.5, 3725, u"1,5", u"Mario"), at(march2024 - 1, 59, u"2.25", u"Mario"),  // 29 February 2024
        at(march2024 + 2, 10, u"abc", u"Anna"), at(1.0e9, 1, u"1", u"Anna"),                    // no calendar date
    };
    const Summary s = summarise(entries, Grouping::month, 1, platform::italianFormat);
    // The average divides by the costs that were read, not by the connections: March has two
    // connections but "abc" is unread, so 1,5 / 1 = 1,5, and the total is 4,75 / 3 = 1,5833.
    // Durations add up before formatting: 3725 + 10 = 3735 seconds gives 1:2:15.
    EXPECT_EQ(summaryCsv(s.rows, s.total, Grouping::month, platform::italianFormat, ';'),
              bom +
                  "Mese;Collegamenti;Durata;Costo totale;Costo medio;Costi non letti\r\n"
                  "2024-02;1;0:0:59;2,25;2,25;0\r\n"
                  "2024-03;2;1:2:15;1,5;1,5;1\r\n"
                  "senza data;1;0:0:1;1;1;0\r\n"
                  "Totale;4;1:3:15;4,75;1,5833;1\r\n");

    // With periods starting on day 15, 29 February, 1 March and 3 March fall into one row,
    // labelled with its first and last day. Its cost is 1.5 + 2.25 = 3.75 over two read costs,
    // hence 1.875. "1,5" is read as one and a half under the English format too.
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
        // The whole output is compared, so a stray quote around any other field fails as well.
        EXPECT_EQ(csv, bom + header + c.field + sep + "1" + sep + "0:0:1" + sep + "1" + sep + "1" + sep + "0\r\n" +
                           "Totale" + sep + "1" + sep + "0:0:1" + sep + "1" + sep + "1" + sep + "0\r\n");
    }
}

TEST(SummaryCsv, NumbersFollowTheDecimalSeparatorAndAreQuotedWithACommaSeparator) {
    const Summary s =
        summarise(std::vector{at(march2024, 1.5, u"0,125", u"A")}, Grouping::user, 1, platform::italianFormat);
    const std::string csv = summaryCsv(s.rows, s.total, Grouping::user, platform::italianFormat, ',');
    // The leading line end anchors the match to the start of a row. Only the fields containing a
    // decimal comma are quoted; the counts stay bare.
    EXPECT_NE(csv.find("\r\nA,1,\"0:0:1,5\",\"0,125\",\"0,125\",0\r\n"), std::string::npos) << csv;
}

// A month's or a user's sum shows the decimals its costs were written with,
// not the error of adding them in binary (sixty times 0,1 adds up to
// 5.99999999999999...); the total shows the sum as the status line does.
TEST(SummaryCsv, ARowsCostHasTheDecimalsOfItsCosts) {
    auto times = [](int n, std::u16string cost) { return std::vector<std::u16string>(n, cost); };
    auto plus = [](std::vector<std::u16string> a, const std::vector<std::u16string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::u16string> costs;
        std::u16string row, total;
    };
    // A row is rounded to the most decimals found among its costs: one for "0,1", three once
    // "0.125" joins in. "+0,1" still counts towards the sum but gives no usable number of
    // decimals, so that row keeps the binary error.
    const Case cases[] = {
        {"sixty tenths", times(60, u"0,1"), u"6", u"5,99999999999999"},
        {"more decimals in one cost", plus(times(60, u"0,1"), {u"0.125"}), u"6,125", u"6,12499999999999"},
        {"whole numbers", {u"1", u"2", u"3,"}, u"6", u"6"},
        // A cost that is not plain digits leaves the sum as it is.
        {"not plain", plus(times(59, u"0,1"), {u"+0,1"}), u"5,99999999999999", u"5,99999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SummaryEntry> entries;
        for (const std::u16string& cost : c.costs) entries.push_back(at(march2024, 1, cost, u"A"));
        // All entries share one date and one user, so either grouping yields a single row.
        for (const Grouping grouping : {Grouping::month, Grouping::user}) {
            const Summary s = summarise(entries, grouping, 1, platform::italianFormat);
            ASSERT_EQ(s.rows.size(), 1u);
            // Row and total hold the same double, so their differing texts come from formatting
            // alone.
            EXPECT_EQ(s.rows[0].cost, s.total.cost);
            EXPECT_EQ(rowTexts(s.rows[0], platform::italianFormat).cost, c.row);
            EXPECT_EQ(rowTexts(s.total, platform::italianFormat).cost, c.total);
            EXPECT_EQ(c.total, platform::formatGeneral(s.total.cost, platform::italianFormat));
        }
    }
}

TEST(SummaryCsv, AverageOfAGroupWithNoCostReadIsEmpty) {
    // The cost ",5" is counted as unread, which leaves no read cost to divide by: the sum shows 0
    // but the average stays blank.
    const Summary s = summarise(std::vector{at(march2024, 1, u",5", u"A")}, Grouping::user, 1, platform::italianFormat);
    const RowTexts t = rowTexts(s.total, platform::italianFormat);
    EXPECT_EQ(t.cost, u"0");
    EXPECT_EQ(t.average, u"");
    EXPECT_EQ(t.unread, u"1");
}

}  // namespace
}  // namespace callog::report
