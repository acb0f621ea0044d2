// The CSV of the entries of a period: from the loaded table (the viewer's
// export) and from the walk the command line runs, on fixture logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "report/csv.h"
#include "report/entriescsv.h"
#include "report/entriesreport.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"

namespace callog::report {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;
using testing::Message;
using testing::rejection;

// Fits the default options alone: the semicolon and the CR LF are written out here. Tests that
// change the separator ask csvHeader instead.
const std::string header = std::string(utf8ByteOrderMark) + "Data;Ora;Durata;Costo;Testo costo;Utente\r\n";

// Runs the command line's export into a string. The sink returns true so that the writing goes on,
// and `report` is replaced as a whole, so a caller may use the same one for several runs.
std::string collect(Period period, const CsvOptions& options, PeriodReport& report) {
    std::string out;
    report = writePeriodCsv(period, options, [&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return out;
}

class EntriesCsv : public ::testing::Test {
protected:
    // Undoes useLogFile. The chosen path outlives the test object, so without this a later test
    // would look for its log at the path of an earlier one.
    void TearDown() override { platform::useFixedLogPath(); }

    testing::TempFolder folder;
    testing::RecordingServices services;
};

TEST_F(EntriesCsv, OneLinePerEntryShownInTheOrderOfTheLog) {
    // An entry dated 0 is left out, while one whose date is beyond the calendar is kept with an
    // empty date. The last argument fills the Ora column by its type: Date{0.4375} is 10.5 hours
    // and prints as a date and time, the integer 7 as a number, none as an empty field.
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1, 10, 30, 0), 125, u"1.5", u"Mario Rossi", Date{0.4375}))
        .add(entry(0, 60, u"9", u"never shown: no date"))
        .add(entry(oleDate(1998, 6, 1, 8, 0, 0), 3725.5, u"2,25", u"Giulia; \"G\"", std::int16_t{7}))
        .add(entry(1e300, 1, u"3", u"no calendar date"))
        .write(folder.log());
    PeriodReport report;
    const std::string csv = collect(Period{1, 0}, CsvOptions{}, report);
    EXPECT_TRUE(report.opened);
    EXPECT_TRUE(report.written);
    EXPECT_FALSE(report.damaged);
    // Costo is the number read, in the user's decimal form; Testo costo is the text as logged. So
    // "1.5" gives 1,5 and then 1.5.
    EXPECT_EQ(csv, header +
                       "2000-03-01 10:30:00;1899-12-30 10:30:00;125;1,5;1.5;Mario Rossi\r\n"
                       "1998-06-01 08:00:00;7;3725,5;2,25;2,25;\"Giulia; \"\"G\"\"\"\r\n"
                       ";;1;3;3;no calendar date\r\n");
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(EntriesCsv, ModeThreeKeepsTheRecentMonths) {
    services.date = {2000, 3, 15};
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 1, u"1", u"marzo"))
        .add(entry(oleDate(2000, 1, 31), 2, u"2", u"gennaio"))
        .add(entry(oleDate(1999, 12, 31), 3, u"3", u"dicembre 1999"))
        .write(folder.log());
    // The months count back from the one in services.date, March 2000. No entry falls in February,
    // so 0 and 1 show the same line; 2 reaches January, and 3 crosses into the year before.
    const struct {
        Period period;
        std::vector<std::string> users;
    } cases[] = {
        {{3, 0}, {"marzo"}},
        {{3, 1}, {"marzo"}},
        {{3, 2}, {"marzo", "gennaio"}},
        {{3, 3}, {"marzo", "gennaio", "dicembre 1999"}},
        {{1, 0}, {"marzo", "gennaio", "dicembre 1999"}},
    };
    for (const auto& c : cases) {
        PeriodReport report;
        const std::string csv = collect(c.period, CsvOptions{}, report);
        std::string expected = header;
        for (const auto& user : c.users) {
            // With the separator before it and the line end after it, the user must be the whole
            // last field of a line.
            const auto line = csv.find(";" + user + "\r\n");
            EXPECT_NE(line, std::string::npos) << user;
        }
        // One line break for each user and one for the header, so a line too many fails as well as
        // one missing.
        EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), c.users.size() + 1)
            << c.period.monthsBack;
    }
}

TEST_F(EntriesCsv, SeparatorsAndLocales) {
    // The user holds all three separators, so it is quoted in each case.
    LogBuilder().add(entry(oleDate(2000, 3, 1), 90.5, u"1,25", u"a,b;c\td")).write(folder.log());
    const struct {
        char separator;
        platform::NumberFormat numbers;
        std::string line;
    } cases[] = {
        {';', platform::italianFormat, "2000-03-01 00:00:00;;90,5;1,25;1,25;\"a,b;c\td\"\r\n"},
        {',', platform::englishFormat, "2000-03-01 00:00:00,,90.5,1.25,\"1,25\",\"a,b;c\td\"\r\n"},
        {'\t', platform::englishFormat, "2000-03-01 00:00:00\t\t90.5\t1.25\t1,25\t\"a,b;c\td\"\r\n"},
        {',', platform::italianFormat, "2000-03-01 00:00:00,,\"90,5\",\"1,25\",\"1,25\",\"a,b;c\td\"\r\n"},
    };
    for (const auto& c : cases) {
        CsvOptions options;
        options.separator = c.separator;
        options.numbers = c.numbers;
        PeriodReport report;
        const std::string csv = collect(Period{}, options, report);
        // The header varies with the separator. Taking it off first lets the entry's line be
        // compared alone.
        const std::string head = csvHeader(options);
        ASSERT_EQ(csv.substr(0, head.size()), head);
        EXPECT_EQ(csv.substr(head.size()), c.line) << c.separator;
    }
}

TEST_F(EntriesCsv, ACostThatDoesNotConvertKeepsItsTextAndNamesTheDamage) {
    // Two costs fail to convert in different ways. ".5" gets a message and an empty Costo but is
    // no damage; "abc" gets both and is named in the report. The lines go on after it, so the
    // fourth entry still comes out.
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 10, u"1.5", u"first"))
        .add(entry(oleDate(2000, 3, 2), 20, u".5", u"point form: no damage"))
        .add(entry(oleDate(2000, 3, 3), 30, u"abc", u"plain form: damage"))
        .add(entry(oleDate(2000, 3, 4), 40, u"2", u"after"))
        .write(folder.log());
    // Taken before the run, to show below that the export leaves the log byte for byte as it was.
    const auto before = fixture::readBytes(folder.log());
    PeriodReport report;
    const std::string csv = collect(Period{}, CsvOptions{}, report);
    EXPECT_EQ(csv, header +
                       "2000-03-01 00:00:00;;10;1,5;1.5;first\r\n"
                       "2000-03-02 00:00:00;;20;;.5;point form: no damage\r\n"
                       "2000-03-03 00:00:00;;30;;abc;plain form: damage\r\n"
                       "2000-03-04 00:00:00;;40;2;2;after\r\n");
    ASSERT_TRUE(report.damaged);
    // Entries are counted from 1, and ".5" takes its place in the count without being the one
    // named.
    EXPECT_EQ(report.damaged->entry, 3);
    EXPECT_EQ(report.damaged->text, u"abc");
    EXPECT_FALSE(report.damaged->overflow);
    // The cost total's messages up to the damage, and no recovery.
    EXPECT_EQ(services.messages, (std::vector<Message>{rejection(u".5"), rejection(u"abc")}));
    EXPECT_EQ(fixture::readBytes(folder.log()), before);
    EXPECT_FALSE(fs::exists(folder.path() / "Registro.dat.danneggiato"));
    // The export has closed the files it opened, even on a run that met damage.
    EXPECT_EQ(platform::openFileCount(), 0u);
}

TEST_F(EntriesCsv, DamageOutsideThePeriodIsNotNamed) {
    services.date = {2000, 3, 15};
    // The second entry's cost is blank, which counts as damage, but its date is years before the
    // period of the first run. Only the second run, over the whole log, may name it.
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 10, u"1", u"shown"))
        .add(entry(oleDate(1990, 1, 1), 20, u"     ", u"outside"))
        .write(folder.log());
    PeriodReport report;
    collect(Period{3, 0}, CsvOptions{}, report);
    EXPECT_FALSE(report.damaged);
    collect(Period{1, 0}, CsvOptions{}, report);
    ASSERT_TRUE(report.damaged);
    EXPECT_EQ(report.damaged->entry, 2);
    // The damaged text is reported without its padding, so five spaces come back as an empty text.
    EXPECT_EQ(report.damaged->text, u"");
}

TEST_F(EntriesCsv, ASumBeyondTheRangeOfADoubleIsDamage) {
    // Each cost fits a double, but their sum, 2e308, passes the largest one, about 1.8e308. The
    // damage is put down to the entry that carries the sum over, the second, and its own cost is
    // still written as a number.
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 1, u"1e308", u"a"))
        .add(entry(oleDate(2000, 3, 2), 1, u"1e308", u"b"))
        .write(folder.log());
    PeriodReport report;
    const std::string csv = collect(Period{}, CsvOptions{}, report);
    ASSERT_TRUE(report.damaged);
    EXPECT_EQ(report.damaged->entry, 2);
    EXPECT_TRUE(report.damaged->overflow);
    EXPECT_NE(csv.find(";1E+308;1e308;b\r\n"), std::string::npos) << csv;
}

// The last slot cut short by the end of the file, as while the logger writes
// it: the cost walk reads it again and takes it whole, or, when the file is
// at rest, names the damage as before.
TEST_F(EntriesCsv, ASlotTheLoggerIsStillWritingIsNoDamageOnceWhole) {
    const auto whole = LogBuilder()
                           .add(entry(oleDate(2000, 3, 1), 10, u"1", u"a"))
                           .add(entry(oleDate(2000, 3, 2), 20, u"12,5", u"b"))
                           .bytes();
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "finished during a pause" : "at rest");
        // Two whole slots and the first 22 bytes of the next, which belongs to entry 2. The file
        // is cut anew on each pass because the first one leaves it whole.
        fixture::writeBytes(folder.log(), std::vector<std::byte>(whole.begin(), whole.begin() + 2 * slotSize + 22));
        services.messages.clear();
        services.pauses.clear();
        // Runs when the reader pauses before it looks again. Writing the whole file at that moment
        // stands in for the logger finishing its slot; on the other pass nothing changes, and the
        // slot is still short when read again.
        services.onPause = [&] {
            if (finished) fixture::writeBytes(folder.log(), whole);
        };
        PeriodReport report;
        collect(Period{}, CsvOptions{}, report);
        // The reader must have waited in both cases. Without a pause the finished case would never
        // get its whole file.
        EXPECT_FALSE(services.pauses.empty());
        EXPECT_EQ(report.damaged.has_value(), !finished);
        if (report.damaged) {
            EXPECT_EQ(report.damaged->entry, 2);
        }
        // Whatever the outcome, the reader neither pads the short slot nor cuts it off: the length
        // is the one the test itself wrote last.
        EXPECT_EQ(fixture::readBytes(folder.log()).size(), finished ? whole.size() : 2 * slotSize + 22);
    }
}

TEST_F(EntriesCsv, AMissingLogIsNotCreated) {
    // With no log, not even the header reaches the sink, so the caller gets an empty text and not
    // a CSV without entries.
    PeriodReport report;
    const std::string csv = collect(Period{}, CsvOptions{}, report);
    EXPECT_FALSE(report.opened);
    EXPECT_TRUE(csv.empty());
    EXPECT_FALSE(fs::exists(folder.log()));
    EXPECT_EQ(services.endCalls, 1);  // as the start window ends the program
}

TEST_F(EntriesCsv, TheNamedLogIsReadAndNeverCreated) {
    const fs::path elsewhere = folder.path() / "sub" / "calls.dat";
    fs::create_directories(elsewhere.parent_path());
    LogBuilder().add(entry(oleDate(2000, 3, 1), 10, u"1", u"named")).write(elsewhere);
    // From here on the log is read from this path instead of the folder's usual one, where no file
    // exists and none may appear.
    platform::useLogFile(elsewhere);
    PeriodReport report;
    const std::string csv = collect(Period{}, CsvOptions{}, report);
    EXPECT_TRUE(report.opened);
    EXPECT_NE(csv.find(";named\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.log()));

    // The path chosen stays in force after its file is gone: the next run neither falls back to
    // the usual log nor makes the named one again.
    fs::remove(elsewhere);
    collect(Period{}, CsvOptions{}, report);
    EXPECT_FALSE(report.opened);
    EXPECT_FALSE(fs::exists(elsewhere));
}

// The rows of a CSV text, its quoting undone; a line break inside quotes
// belongs to the field.
std::vector<std::vector<std::string>> rowsOf(std::string_view csv, char separator) {
    std::vector<std::vector<std::string>> rows;
    // A row starts with one empty field, since a line without separators still has one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // Inside quotes, two quotes stand for one. The second is skipped here, or the next
            // turn would take it for the closing one.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            // Reached only outside quotes; a separator inside them was added to the field above.
            fields.emplace_back();
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            // A row counts only once its CR LF is read, so text after the last line end would be
            // missing from the result. A CR or an LF on its own outside quotes stays in the field.
            rows.push_back(fields);
            fields.assign(1, {});
            ++i;
        } else {
            fields.back() += c;
        }
    }
    return rows;
}

TEST_F(EntriesCsv, EveryWindows1252CharacterComesOutAsUtf8) {
    // Bytes 1..255 in the user (0 and the space would be taken for padding at
    // its end), a few at a time so that each text fits its field.
    std::vector<std::u16string> users;
    // Blocks start at 1, 65, 129 and 193, which makes four users; the last stops at 255. The first
    // block holds the tab, LF, CR, quote, comma and semicolon together, so that user has to be
    // quoted under every separator tried below.
    for (int first = 1; first < 256; first += 64) {
        std::u16string user;
        for (int b = first; b < first + 64 && b < 256; ++b)
            user += platform::cp1252ToUnicode[static_cast<std::size_t>(b)];
        user += u'x';  // a last character that is no padding
        users.push_back(user);
    }
    LogBuilder log;
    for (const auto& user : users) log.add(entry(oleDate(2000, 3, 1), 1, u"1", user));
    log.write(folder.log());
    for (const char separator : {';', ',', '\t'}) {
        CsvOptions options;
        options.separator = separator;
        PeriodReport report;
        const std::string csv = collect(Period{}, options, report);
        // The byte-order mark goes first, or it would become part of the first header name.
        const auto rows = rowsOf(std::string_view(csv).substr(utf8ByteOrderMark.size()), separator);
        ASSERT_EQ(rows.size(), users.size() + 1);
        for (std::size_t i = 0; i < users.size(); ++i) {
            std::string utf8;
            appendUtf8(utf8, users[i]);
            ASSERT_EQ(rows[i + 1].size(), 6u) << i;
            // The user is the last of the six columns. Its expected bytes come from appendUtf8, so
            // this compares the characters after quoting and parsing, not the conversion alone.
            EXPECT_EQ(rows[i + 1][5], utf8) << i;
        }
    }
}

TEST_F(EntriesCsv, TheViewersTableGivesTheSameBytes) {
    services.date = {2000, 3, 15};
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1, 9, 0, 0), 10, u"1,5", u"a"))
        .add(entry(oleDate(1999, 12, 1), 20, u"x", u"b"))
        .write(folder.log());
    // These shared variables are what the viewer's load works from, so they must be set before
    // leggicollegamenti: the number of entries, and the months back that match Period{3, 3} below.
    // December 1 is more than three months before March 15 and still shown, as whole calendar
    // months count.
    numcollegamenti = 2;
    mesiindietro = 3;
    leggicollegamenti(3);
    // Made from the loaded table before the command line's walk runs, so that each text comes from
    // its own reader.
    const std::string fromTable = tableCsv(tabella, numrighe, CsvOptions{});
    PeriodReport report;
    EXPECT_EQ(collect(Period{3, 3}, CsvOptions{}, report), fromTable);
    // Equality alone could hold for two texts wrong in the same way, so the bytes are also checked
    // against a literal. The cost "x" leaves Costo empty on both paths.
    EXPECT_EQ(fromTable, header +
                             "2000-03-01 09:00:00;;10;1,5;1,5;a\r\n"
                             "1999-12-01 00:00:00;;20;;x;b\r\n");
}

// The rows asked for, in the order asked, each as the CSV writes it, under the
// header without the byte-order mark; rows the table does not have are left out.
TEST_F(EntriesCsv, RowsTextTakesTheRowsInTheOrderGiven) {
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1, 9, 0, 0), 10, u"1.5", u"a\tb"))
        .add(entry(oleDate(1999, 12, 1), 20, u"2,25", u"c"))
        .add(entry(oleDate(2000, 1, 2), 30, u"3", u"d"))
        .write(folder.log());
    numcollegamenti = 3;
    leggicollegamenti(1);
    // Stops here if the load fell short, since the row numbers below would then mean other rows.
    ASSERT_EQ(numrighe, 3);
    CsvOptions options;
    options.separator = '\t';
    options.lineEnd = "\n";
    // Row numbers start at 0. -1 and 1000000 lie outside the table and are passed over without
    // leaving an empty line, so five numbers give three lines.
    const std::vector<int> rows{2, 0, -1, 1000000, 1};
    EXPECT_EQ(rowsText(tabella, rows, options),
              "Data\tOra\tDurata\tCosto\tTesto costo\tUtente\n"
              "2000-01-02 00:00:00\t\t30\t3\t3\td\n"
              "2000-03-01 09:00:00\t\t10\t1,5\t1.5\t\"a\tb\"\n"
              "1999-12-01 00:00:00\t\t20\t2,25\t2,25\tc\n");
    // With the CSV's own options, the same lines as the file's.
    const std::vector<int> all{0, 1, 2};
    EXPECT_EQ(std::string(utf8ByteOrderMark) + rowsText(tabella, all, CsvOptions{}),
              tableCsv(tabella, numrighe, CsvOptions{}));
}

TEST_F(EntriesCsv, ASinkThatFailsStopsTheWriting) {
    LogBuilder log;
    // 3000 entries come to more than 100000 bytes of text, far more than a header and a line or
    // two.
    for (int i = 0; i < 3000; ++i) log.add(entry(oleDate(2000, 3, 1), i, u"1", u"user"));
    log.write(folder.log());
    int calls = 0;
    const PeriodReport report = writePeriodCsv(Period{}, CsvOptions{}, [&calls](std::string_view) {
        ++calls;
        return false;
    });
    EXPECT_TRUE(report.opened);
    EXPECT_FALSE(report.written);
    // A second call would mean that the writing went on after the sink had refused. The log itself
    // was opened, so `written` alone tells the caller of the failure.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace callog::report
