// The CSV of a table row read from its entry's fields must be the CSV of its
// cells: the same log loaded as kept slots, as stored entries and as cells
// stored one by one gives the same bytes, for every kind of field and in
// every form of the options.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QLocale>

#include "localetext/csvoptions.h"
#include "logfile/collegamento.h"
#include "logfile/logfile.h"
#include "platform/cp1252.h"
#include "platform/logpath.h"
#include "report/datepattern.h"
#include "report/entriescsv.h"
#include "report/entriesreport.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "table/leggicollegamenti.h"

namespace callog {
namespace {

using fixture::entry;
using fixture::oleDate;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Every kind of field: each `ora` tag and date form, dates with and without a
// calendar day, numbers of every form, costs that convert and that do not,
// texts of every Windows-1252 byte and of the characters CSV quotes.
fixture::LogBuilder everyKindOfField() {
    fixture::LogBuilder log;
    const double day = oleDate(2000, 3, 1, 10, 30, 0);
    // The braces pick which alternative of Value each row holds. Date{0.4375} is 10:30, as 0.4375
    // of 24 hours is 10.5. The 0.6 / 86400 puts a date six tenths of a second past 23:59:59, so
    // rounding to the nearest second must carry into the next day, month and year.
    const std::vector<Value> oras = {
        Empty{},
        Null{},
        std::int16_t{-7},
        std::int32_t{123456},
        1.5f,
        -2.25,
        1e300,
        Currency{-12345},
        Currency{50000},
        true,
        false,
        std::uint8_t{200},
        std::u16string(u"10:30; \"x\""),
        std::u16string(u"a,b\tc\r\n\x80\xe9"),
        std::u16string(),
        Date{0.4375},                        // a time alone
        Date{oleDate(2001, 2, 3, 4, 5, 6)},  // a date and a time
        Date{oleDate(2001, 2, 3)},           // a date alone
        Date{oleDate(1999, 12, 31, 23, 59, 59) + 0.6 / 86400},
        Date{oleDate(9999, 12, 31, 23, 59, 59)},
        Date{oleDate(100, 1, 1)},
        Date{-1.25},
        Date{1e300},  // no calendar day
        Date{nan},
        Date{-infinity},
    };
    // Each `ora` gets its own day, from 1 March 2000 for the first to 25 March for the last of the
    // 25, so rows that changed places would show in the CSV.
    for (std::size_t i = 0; i < oras.size(); ++i)
        log.add(entry(day + static_cast<double>(i), 60, u"1,5", u"ora", oras[i]));

    // The fractions lie on both sides of half a second: 0.4 rounds down and stays in its second,
    // 0.6 rounds up and here reaches the year 2000. Dates before 30 December 1899 are negative
    // numbers, where the fraction still counts forward from midnight: -1.25 is 29 December at
    // 6:00.
    const double datas[] = {oleDate(1998, 6, 1, 8, 0, 0) + 0.4 / 86400,
                            oleDate(1999, 12, 31, 23, 59, 59) + 0.6 / 86400,
                            oleDate(9999, 12, 31, 23, 59, 59),
                            oleDate(100, 1, 1),
                            oleDate(1850, 7, 14, 6, 5, 4),
                            -1.25,
                            0.5,
                            1e300,
                            -1e300,
                            nan,
                            infinity};
    for (const double d : datas) log.add(entry(d, 1, u"2", u"data"));

    // Values where two ways of writing a number easily part: a zero with a sign, 0.1 + 0.2 which
    // is not the double nearest 0.3, an integer too large for a double to hold exactly, and
    // 5e-324, the smallest double above zero.
    const double duratas[] = {0,    -0.0,      1,       125.5,  -3725.25, 1e15,     1e20,     123456789012345678.0,
                              1e-7, 0.1 + 0.2, 1.0 / 3, 5e-324, nan,      infinity, -infinity};
    for (const double d : duratas) log.add(entry(day, d, u"3", u"durata"));

    // The last three texts are 50 characters long, as 2 + 48, 1 + 49 and 50, so they fill the cost
    // with NULs, with letters after a digit, and with digits alone. Those with a semicolon, comma
    // or quote also test the quoting of the cost column.
    const std::u16string costi[] = {u"1,5",
                                    u"2.25",
                                    u"  12,50  ",
                                    u"0,15",
                                    u"123456789012345",
                                    u"1234567,1234567",
                                    u"1e308",
                                    u"1.000,5",
                                    u"-3",
                                    u"abc",
                                    u".5",
                                    u"1,",
                                    u"",
                                    u"€ 3",
                                    u"1;5",
                                    u"\"7\"",
                                    std::u16string(u"12") + std::u16string(48, u'\0'),
                                    std::u16string(u"4") + std::u16string(49, u'x'),
                                    std::u16string(50, u'9')};
    for (const auto& c : costi) log.add(entry(day, 4, c, u"costo"));

    // Bytes 1..255 in the texts, a few at a time so that each fits its field.
    for (int first = 1; first < 256; first += 40) {
        // Seven batches, starting at 1, 41, 81 and so on to 241; the last holds the 15 bytes 241
        // to 255, which is why the inner loop also stops at 256.
        std::u16string text;
        for (int b = first; b < first + 40 && b < 256; ++b)
            text += platform::cp1252ToUnicode[static_cast<std::size_t>(b)];
        // The closing x keeps the batch's last character from standing at the end of the text,
        // where it could be taken for padding; the next entry leaves it there. The longest text is
        // 41 characters.
        log.add(entry(day, 5, text + u"x", text + u"x"));
        log.add(entry(day, 5, text, text));  // ending in whatever byte came last
    }
    // The length 13 is given because a plain literal would stop at its first NUL; it counts 8
    // letters, two pairs of NUL and space, and the literal's own terminator. The 256-character
    // users leave no padding, and one has its only quote in the very last place.
    const std::u16string utenti[] = {u"Mario Rossi",
                                     u"Giulia; \"G\"",
                                     u"a,b;c\td",
                                     u"line\r\nbreak",
                                     u"",
                                     std::u16string(256, u'\0'),
                                     std::u16string(u"trailing\0 \0 ", 13),
                                     std::u16string(255, u'a') + u"\"",
                                     std::u16string(256, u'\xff'),
                                     std::u16string(256, u'"')};
    for (const auto& u : utenti) log.add(entry(day, 6, u"5", u));
    return log;
}

// The same rows as cells stored one by one, and as stored entries.
void copyAsCells(const Tabella& from, int rows, Tabella& to) {
    // allocate takes the index of the last row, not the number of rows, so 81 rows need 80.
    to.allocate(rows - 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c <= 4; ++c) ASSERT_TRUE(to.store(c, r, from.at(c, r)));
}

// Decodes the raw slots itself instead of going through the loader, so the result is independent
// of what the loader keeps. A failed ASSERT leaves this function but not the test that called it,
// which goes on already marked as failed.
void copyAsEntries(const std::vector<std::byte>& log, Tabella& to) {
    // Slot 0 is the header, so it is taken off the count and the loop starts at 1. The log must
    // hold at least that slot, since the subtraction is unsigned.
    const std::size_t count = log.size() / slotSize - 1;
    to.allocate(static_cast<int>(count) - 1);
    int row = 0;
    for (std::size_t s = 1; s <= count; ++s) {
        SlotFields f;
        ASSERT_TRUE(decodeSlotFields(std::span<const std::byte, slotSize>(log.data() + s * slotSize, slotSize), f));
        ASSERT_TRUE(to.storeEntry(row++, f.data, decodeOra(f), f.durata, f.costo, f.utente));
    }
}

class CsvRows : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so neither the folder nor the recorded
    // messages carry over from one test to the next.
    testing::TempFolder folder;
    testing::RecordingServices services;
};

// The table of single cells is the reference; the loaded table, the table of stored entries and
// the period writer are each compared with it under every form of the options.
TEST_F(CsvRows, TheFieldsOfARowGiveTheBytesOfItsCells) {
    const fixture::LogBuilder log = everyKindOfField();
    log.write(folder.log());
    // The count must be stored before the load, which relies on it, and numrighe is read after the
    // load that sets it.
    numcollegamenti = contacollegamenti(logPath());
    leggicollegamenti(1);
    const int rows = numrighe;
    // Every slot but the header must have become a row. If the loader left one out, later rows of
    // tabella would no longer line up with those copied from the raw log.
    ASSERT_EQ(static_cast<std::size_t>(rows), log.bytes().size() / slotSize - 1);
    Tabella cells, entries;
    copyAsCells(tabella, rows, cells);
    copyAsEntries(log.bytes(), entries);

    struct Options {
        const char* name;
        report::CsvOptions options;
    };
    // Collects 33 forms: 6 from separators and number formats, 18 from six locales and 9 from
    // three pattern pairs, each of these with three separators.
    std::vector<Options> forms;
    for (const char separator : {';', ',', '\t'}) {
        // With a comma as both separator and decimal sign, a number such as 1,5 would split into
        // two columns unless it is quoted.
        for (const platform::NumberFormat numbers : {platform::italianFormat, platform::englishFormat}) {
            report::CsvOptions options;
            options.separator = separator;
            options.numbers = numbers;
            forms.push_back({"general ora", options});
        }
    }
    for (const QLocale& locale :
         {QLocale(QLocale::Italian, QLocale::Italy), QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Japanese, QLocale::Japan),
          QLocale(QLocale::Arabic, QLocale::Egypt), QLocale::c()}) {
        for (const char separator : {';', ',', '\t'}) {
            // A locale whose decimal sign is anything but a plain comma falls to the English
            // format, so German takes the Italian one and Japanese the English one.
            const platform::NumberFormat numbers =
                locale.decimalPoint() == QLatin1String(",") ? platform::italianFormat : platform::englishFormat;
            forms.push_back({"locale", localetext::csvOptions(locale, numbers, separator)});
        }
    }
    // Patterns that write the separators and a quote, and times without a date pattern.
    const struct {
        std::u16string_view date, time;
    } patterns[] = {{u"dd;MM;yyyy", u"HH,mm\"ss"}, {u"d\tM\tyy", u"h:mm:ss AP"}, {u"", u"HH:mm:ss"}};
    for (const auto& p : patterns) {
        std::optional<report::DatePattern> date;
        if (!p.date.empty()) date = report::DatePattern::compile(p.date, u"am", u"pm");
        const auto time = report::DatePattern::compile(p.time, u"am", u"pm");
        // An empty `date` is right only when no date pattern was given; otherwise it means the
        // pattern did not compile. The check also has to come before `*time` is read.
        ASSERT_TRUE(time && (date || p.date.empty()));
        // Shared because the options outlive this pass of the loop: they are used once all forms
        // are collected, and both oraDates and the lambda's copy keep the object alive until then.
        const auto dates = std::make_shared<const report::GridDates>(date, *time);
        for (const char separator : {';', ',', '\t'}) {
            report::CsvOptions options;
            options.separator = separator;
            options.oraDates = dates;
            // Anything that is not a date, or that the pattern refuses, gets a text with a
            // semicolon and quotes, so this fallback needs quoting too. The index in it tells
            // apart values of different types.
            options.oraText = [dates](const Value& ora, std::string& out) {
                if (const auto* d = std::get_if<Date>(&ora); d != nullptr && dates->append(d->value, out)) return;
                out += "no pattern; \"" + std::to_string(ora.index()) + "\"";
            };
            forms.push_back({"patterns", options});
        }
    }

    for (const Options& form : forms) {
        // The separator is shown as its code, 59, 44 or 9, since a tab would be invisible in the
        // failure message.
        SCOPED_TRACE(::testing::Message() << form.name << " separator " << static_cast<int>(form.options.separator)
                                          << " decimal " << static_cast<char>(form.options.numbers.decimal));
        const std::string fromCells = report::tableCsv(cells, rows, form.options);
        EXPECT_EQ(report::tableCsv(tabella, rows, form.options), fromCells);
        EXPECT_EQ(report::tableCsv(entries, rows, form.options), fromCells);
        // Must stay ahead of writePeriodCsv, which may leave messages about costs; those are
        // cleared at the end of each pass so that this check holds for the next form.
        EXPECT_TRUE(services.messages.empty());
        std::string fromCommandLine;
        // The pieces are joined in the order they arrive, so the comparison does not depend on how
        // the writer divides its output.
        report::writePeriodCsv(report::Period{1, 0}, form.options, [&fromCommandLine](std::string_view bytes) {
            fromCommandLine += bytes;
            return true;
        });
        EXPECT_EQ(fromCommandLine, fromCells);
        services.messages.clear();  // the cost total's, for the costs it rejects
    }
}

// Stored entries may hold texts of any length: the fields give their bytes as
// the cells do, whatever pads them.
TEST_F(CsvRows, StoredTextsOfAnyLengthGiveTheBytesOfTheirCells) {
    const std::string texts[] = {"12zzzz",
                                 std::string("1,5") + std::string(30, '\0'),
                                 " 7 ",
                                 "",
                                 "\x80\x80",
                                 "a\"b" + std::string(60, '"'),
                                 std::string(300, 'a') + "b",
                                 std::string(70, ' ') + "2,5" + std::string(70, ' '),
                                 "x;y" + std::string(5, ';')};
    Tabella entries;
    // Nine texts paired with each other as cost and user make 81 rows, so the last index is 80.
    entries.allocate(static_cast<int>(std::size(texts) * std::size(texts)) - 1);
    int rows = 0;
    for (const std::string& costo : texts) {
        for (const std::string& utente : texts) {
            // Passes the size along, so embedded NULs are kept. The span only points into `texts`,
            // which lives until the end of the test.
            const auto bytes = [](const std::string& text) {
                return std::span<const std::byte>(reinterpret_cast<const std::byte*>(text.data()), text.size());
            };
            // Date, time and duration stay the same in every row, so a difference can come only
            // from the two texts. `rows` ends as the row count used below.
            ASSERT_TRUE(entries.storeEntry(rows++, 36600.5, Date{0.25}, 1, bytes(costo), bytes(utente)));
        }
    }
    Tabella cells;
    copyAsCells(entries, rows, cells);
    for (const char separator : {';', ','}) {
        report::CsvOptions options =
            localetext::csvOptions(QLocale(QLocale::Italian, QLocale::Italy), platform::italianFormat);
        options.separator = separator;
        EXPECT_EQ(report::tableCsv(entries, rows, options), report::tableCsv(cells, rows, options)) << separator;
    }
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
}  // namespace callog
