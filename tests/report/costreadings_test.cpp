// The costs of a table of odd texts as the CSV, the JSON Lines, the summary
// and the rows shown read them: every reading agrees with the cost total's.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/logpath.h"
#include "report/entriescsv.h"
#include "report/entriesjson.h"
#include "report/shownrows.h"
#include "report/summary.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"
#include "totals/totals.h"

namespace callog::report {
namespace {

using namespace std::string_literals;

struct Case {
    std::u16string costo;  // as written, padded with spaces to its field's width
    bool converts;         // without convertinumero's message
    int decimals;          // the summary's: those of a plain cost, -1 for another
};

const Case cases[] = {
    {u"12", true, 0},
    {u"1,5", true, 1},
    {u"0.25", true, 2},
    {u"   3,75", true, 2},  // spaces before
    {u"7,", true, 0},
    {u"12345678,1234567", true, 7},                                // longer than the usual shape
    {u"1234567890123456", true, -1},                               // too many digits to be plain
    {u"1,12345678901234567", true, -1},                            // too many decimals to be plain
    {std::u16string(costoLength, u'9'), true, -1},                 // digits to the field's end
    {u"-2,5", true, -1},                                           // negative
    {u"2,5" + std::u16string(costoLength - 3, u'\0'), false, -1},  // padded with NULs
    {u"4\0"s, false, -1},
    {u"\0 4"s, false, -1},
    {u"abc", false, -1},
    {u"1.2.3", false, -1},
    {u"1 5", false, -1},
    {u"", false, -1},
};

// The number of a CSV or JSON field written with a point or a comma.
std::optional<double> numberIn(std::string text) {
    if (text.empty() || text == "null") return std::nullopt;
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// The fields of one line, split at `separator` (the texts here hold none).
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == separator) {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

void expectNear(std::optional<double> read, std::optional<double> expected) {
    ASSERT_EQ(read.has_value(), expected.has_value());
    if (expected) {
        EXPECT_NEAR(*read, *expected, std::abs(*expected) * 1e-14);
    }
}

class CostReadings : public ::testing::Test {
protected:
    CostReadings() { shownView().clear(); }
    ~CostReadings() override { shownView().clear(); }

    // The log of the cases, one user each, loaded.
    void load() {
        fixture::LogBuilder log;
        for (std::size_t i = 0; i < n; ++i)
            log.add(fixture::entry(fixture::oleDate(2000, 3, 10, 12), 1, cases[i].costo,
                                   u"utente " + std::u16string(1, static_cast<char16_t>(u'a' + i))));
        log.write(dir.log());
        numcollegamenti = static_cast<std::int16_t>(n);
        leggicollegamenti(1);
        ASSERT_EQ(numrighe, static_cast<int>(n));
    }

    // Every reading of the table's costs (and, with `fromLog`, of the log's)
    // against the cost total's.
    void expectReadingsAgree(bool fromLog);

    const std::size_t n = std::size(cases);
    testing::TempFolder dir;  // first: it resets the shared state
    testing::RecordingServices services;
    testing::RecordingViewer viewer;
};

void CostReadings::expectReadingsAgree(bool fromLog) {
    // What the cost total makes of each text: convertinumero, a message where it rejects it.
    std::vector<std::optional<double>> expected;
    for (const Case& c : cases) {
        const std::size_t before = services.messages.size();
        std::u16string text = c.costo;
        const double value = convertinumero(text);
        expected.push_back(services.messages.size() == before ? std::optional(value) : std::nullopt);
        SCOPED_TRACE(::testing::Message() << "cost " << expected.size() - 1);
        EXPECT_EQ(expected.back().has_value(), c.converts);
    }
    services.messages.clear();
    codiceerrore = 7;  // left as it is by every reading below

    const std::string csv = tableCsv(tabella, numrighe, CsvOptions{});
    std::vector<std::string> csvLines;
    for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
        csvLines.push_back(csv.substr(at, end - at));
    ASSERT_EQ(csvLines.size(), n + 1);
    std::string json;
    ASSERT_TRUE(writeTableJsonLines(tabella, numrighe, CsvOptions{}, [&json](std::string_view bytes) {
        json += bytes;
        return true;
    }));
    const auto byUser = [](const Summary& s, std::size_t i) -> const SummaryRow* {
        for (const SummaryRow& row : s.rows)
            if (row.user == u"utente " + std::u16string(1, static_cast<char16_t>(u'a' + i))) return &row;
        return nullptr;
    };
    const Summary shown = summariseShown(1, services.format).byUser;
    const Summary entries = summariseBoth(shownEntries(), 1, services.format).byUser;
    const auto logEntries = periodEntries(platform::logPath(), 1);
    ASSERT_TRUE(logEntries);
    const Summary ofLog = summariseBoth(*logEntries, 1, services.format).byUser;
    std::vector<const Summary*> summaries{&shown, &entries};
    if (fromLog) summaries.push_back(&ofLog);

    std::size_t jsonAt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(::testing::Message() << "cost " << i);
        const std::vector<std::string> fields = split(csvLines[i + 1], ';');
        ASSERT_EQ(fields.size(), 6u);
        expectNear(numberIn(fields[3]), expected[i]);
        const std::size_t costo = json.find("\"costo\":", jsonAt) + 8;
        jsonAt = json.find(',', costo);
        expectNear(numberIn(json.substr(costo, jsonAt - costo)), expected[i]);
        for (const Summary* s : summaries) {
            const SummaryRow* row = byUser(*s, i);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->unreadCosts, expected[i] ? 0 : 1);
            EXPECT_EQ(row->cost, expected[i].value_or(0));
            if (expected[i]) {
                EXPECT_EQ(row->costDecimals, cases[i].decimals);
            }
        }
        const int row = static_cast<int>(i);
        EXPECT_EQ(totalsOf(tabella, std::span(&row, 1), services.format).cost, expected[i].value_or(0));
        EXPECT_EQ(costValue(cases[i].costo, services.format), expected[i]);
    }

    // Sorted by cost: the costs read in their order, those not read last.
    std::vector<int> rows(n);
    for (std::size_t i = 0; i < n; ++i) rows[i] = static_cast<int>(i);
    sortRows(tabella, rows, {SortColumn::costo, false}, {}, services.format);
    for (std::size_t k = 1; k < n; ++k) {
        const auto before = expected[static_cast<std::size_t>(rows[k - 1])];
        const auto after = expected[static_cast<std::size_t>(rows[k])];
        EXPECT_TRUE(!after || (before && *before <= *after)) << "rows " << rows[k - 1] << ", " << rows[k];
    }
    EXPECT_EQ(codiceerrore, 7);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(CostReadings, EveryReaderOfCostsAgreesWithTheCostTotal) {
    load();
    expectReadingsAgree(true);
}

// Cells stored over the entries, as long as their texts: read without the
// shortcut for whole fields.
TEST_F(CostReadings, EveryReaderOfCostCellsAgreesWithTheCostTotal) {
    load();
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_TRUE(tabella.store(columns::costo, static_cast<int>(i), std::u16string(cases[i].costo)));
    expectReadingsAgree(false);
}

}  // namespace
}  // namespace callog::report
