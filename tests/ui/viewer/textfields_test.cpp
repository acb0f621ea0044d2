// The texts of odd paddings read alike by the CSV, the grid's copy and the
// summary, with the totals of the status line as they always were.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "localetext/csvoptions.h"
#include "platform/logpath.h"
#include "platform/qtstrings.h"
#include "report/entriescsv.h"
#include "report/entriesjson.h"
#include "report/summary.h"
#include "ui/viewer/vieweractions.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

using callog::testing::rejection;
using namespace std::string_literals;

struct Case {
    std::u16string costo, utente;  // the fields as written, padded with spaces to their width
    std::u16string costText;       // the cost and the user without their padding
    std::u16string userText;
    std::u16string summaryUser;  // the user the summary groups the entry under
    std::optional<double> cost;  // as the cost total reads it
    std::u16string ora;          // a text `ora`, which is no padded field: it is read whole
};

const Case cases[] = {
    {u"1,5", u"Mario \0 \0"s, u"1,5", u"Mario", u"Mario", 1.5, u""},
    {u"2", u"\0\0"s, u"2", u"", u"", 2, u"12.30 "},
    {u"3", std::u16string(utenteLength, u'\0'), u"3", u"", u"", 3, u""},
    {u"4", u"", u"4", u"", u"", 4, u""},
    {u"5", u"Ma\0rio"s, u"5", u"Ma\0rio"s, u"Ma\0rio"s, 5, u""},
    {u"12.5" + std::u16string(costoLength - 4, u'\0'), u"Luca", u"12.5", u"Luca", u"Luca", std::nullopt, u""},
    {u"7.25\0 \0"s, u" \0Anna"s, u"7.25", u" \0Anna"s, u"Anna", std::nullopt, u""},
};

class TextFieldsTest : public WindowsTest {};

TEST_F(TextFieldsTest, CsvCopyAndSummaryReadTheTextsAlike) {
    fixture::LogBuilder log;
    for (const Case& c : cases) log.add(fixture::entry(fixture::oleDate(2000, 3, 10, 12), 1, c.costo, c.utente, c.ora));
    start(log);
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    // The cost total as it always was: the costs with NULs after them do not
    // convert (the point form: a message, nothing added, no damage).
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 7. Durata totale: 0:0:7. Costo totale: 15,5"));
    EXPECT_EQ(services.messages, (std::vector<Message>{rejection(cases[5].costo), rejection(u"7.25\0 \0"s)}));
    const std::size_t n = std::size(cases);

    // The CSV: Data;Ora;Durata;Costo;Testo costo;Utente.
    const std::string csv = report::tableCsv(tabella, numrighe, localetext::csvOptions(QLocale(), services.format));
    const QStringList csvLines = QString::fromUtf8(csv.data(), static_cast<qsizetype>(csv.size()))
                                     .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<std::size_t>(csvLines.size()), n + 1);
    // The copy of every row: the CSV's columns, tab-separated.
    // The JSON Lines of the same rows.
    std::string json;
    ASSERT_TRUE(report::writeTableJsonLines(tabella, numrighe, localetext::csvOptions(QLocale(), services.format),
                                            [&json](std::string_view bytes) {
                                                json += bytes;
                                                return true;
                                            }));
    const QList<QByteArray> jsonLines = QByteArray::fromStdString(json).split('\n');
    ASSERT_EQ(static_cast<std::size_t>(jsonLines.size()), n + 1);  // the last line ends too
    ViewerActions& actions = *program->viewer().actions();
    actions.selectAll();
    const QStringList copyLines = actions.copyText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(static_cast<std::size_t>(copyLines.size()), n + 1);

    struct UserRow {
        std::int64_t count = 0, unread = 0;
        double cost = 0;
        bool operator==(const UserRow&) const = default;
    };
    std::map<std::u16string, UserRow> expected;
    for (std::size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "entry " << i);
        const QStringList csvFields = csvLines[static_cast<qsizetype>(i + 1)].split(u';');
        ASSERT_EQ(csvFields.size(), 6);
        EXPECT_EQ(u16(csvFields[1]), c.ora);
        EXPECT_EQ(u16(csvFields[3]), c.cost ? u16(QLocale().toString(*c.cost)) : u"");
        EXPECT_EQ(u16(csvFields[4]), c.costText);
        EXPECT_EQ(u16(csvFields[5]), c.userText);
        const QStringList copied = copyLines[static_cast<qsizetype>(i + 1)].split(u'\t');
        ASSERT_EQ(copied.size(), 6);
        EXPECT_EQ(copied[1], csvFields[1]);
        EXPECT_EQ(copied[3], csvFields[3]);
        EXPECT_EQ(u16(copied[4]), c.costText);
        EXPECT_EQ(u16(copied[5]), c.userText);
        const QJsonObject object = QJsonDocument::fromJson(jsonLines[static_cast<qsizetype>(i)]).object();
        EXPECT_EQ(u16(object.value(u"testo_costo").toString()), c.costText);
        EXPECT_EQ(u16(object.value(u"utente").toString()), c.userText);
        if (c.cost) {
            EXPECT_EQ(object.value(u"costo").toDouble(), *c.cost);
        } else {
            EXPECT_TRUE(object.value(u"costo").isNull());
        }
        UserRow& row = expected[c.summaryUser];
        ++row.count;
        row.cost += c.cost.value_or(0);
        row.unread += c.cost ? 0 : 1;
    }

    // The summary, from the table as the window makes it, from the entries
    // the viewer shows, and from the log as the command line reads it.
    const auto users = [](const report::Summary& s) {
        std::map<std::u16string, UserRow> rows;
        for (const report::SummaryRow& r : s.rows) rows[r.user] = {r.count, r.unreadCosts, r.cost};
        return rows;
    };
    EXPECT_EQ(users(report::summariseShown(1, services.format).byUser), expected);
    EXPECT_EQ(users(report::summariseBoth(report::shownEntries(), 1, services.format).byUser), expected);
    const auto logEntries = report::periodEntries(platform::logPath(), 1);
    ASSERT_TRUE(logEntries);
    EXPECT_EQ(users(report::summariseBoth(*logEntries, 1, services.format).byUser), expected);
    EXPECT_EQ(services.messages.size(), 2u);  // the readings beside the totals show nothing
}

}  // namespace
}  // namespace callog::ui::testing
