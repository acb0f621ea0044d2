// The program on the services of the running application for today's date and
// the number format: the real clock path on a fake instant in Europe/Rome, real
// locales, and a named pipe at the log's path.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QTableView>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/qtservices.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

using namespace std::chrono;
using callog::testing::FakeInstant;
using callog::testing::LocalTimeZone;
using callog::testing::PipeWaitGuard;

constexpr sys_seconds utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// Recorded messages; today's date and the number format from the services the
// application runs on.
class SystemServices final : public RecordingServices {
public:
    platform::CivilDate today() override { return real.today(); }
    platform::NumberFormat numberFormat() override { return real.numberFormat(); }

private:
    platform::QtServices real;
};

class SystemServicesTest : public WindowsTest {
protected:
    ~SystemServicesTest() override { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    const LocalTimeZone zone{"Europe/Rome"};
    FakeInstant now{utc(2000, 3, 15, 11, 0, 0)};  // 15 March 2000, noon in Rome
    SystemServices system;                        // installed over the fixture's services
};

// A viewer left open across midnight: the next period change takes the new day.
TEST_F(SystemServicesTest, APeriodChangeAfterMidnightUsesTheNewDay) {
    if (!callog::testing::zonesByName) GTEST_SKIP() << "time zones cannot be set by name here";
    now.set(utc(1999, 12, 31, 22, 59, 59));  // 31 December 1999, 23:59:59 in Rome
    fixture::LogBuilder log;
    log.add(fixture::entry(fixture::oleDate(1999, 12, 20, 9), 10, u"1"))
        .add(fixture::entry(fixture::oleDate(2000, 1, 2, 9), 20, u"2"))
        .add(fixture::entry(fixture::oleDate(1999, 6, 10, 9), 40, u"4"));
    start(log);
    clickMostra();
    EXPECT_EQ(status().toStdString(), "collegamenti: 3. Durata totale: 0:1:10. Costo totale: 7");
    click(viewer()->Option2);  // the current month: December 1999
    EXPECT_EQ(status().toStdString(), "collegamenti: 1. Durata totale: 0:0:10. Costo totale: 1");

    now.set(utc(1999, 12, 31, 23, 0, 0));  // midnight: 1 January 2000
    viewer()->txtmesi->setText("1");       // the last month again
    EXPECT_EQ(mesiindietro, 0);
    EXPECT_EQ(status().toStdString(), "collegamenti: 1. Durata totale: 0:0:20. Costo totale: 2");
    EXPECT_EQ(viewer()->DBtab->view()->model()->rowCount(), 1);
    EXPECT_TRUE(system.messages.empty());
}

// The user's locale decides the months box's conversion, the separator of the
// duration's seconds and the cost total's text, which has no grouping.
struct LocaleCase {
    const char* name;
    QLocale locale;
    platform::NumberFormat format;
    QString decimalMonths;                  // 1.5 months, which round to 2
    QString groupedMonths;                  // a thousand months
    QString otherMonths;                    // "1", the other separator, "5"
    std::optional<std::int16_t> otherBack;  // what that gives mesiindietro; none: rejected
};
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class Locales : public SystemServicesTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(Locales, ConvertTheMonthsAndWriteTheTotals) {
    const LocaleCase& c = GetParam();
    QLocale::setDefault(c.locale);
    ASSERT_EQ(system.numberFormat(), c.format);
    const QString d(QChar(c.format.decimal));

    fixture::LogBuilder log;
    log.add(fixture::entry(fixture::oleDate(2000, 3, 10, 12), 60.25, u"1.5"))
        .add(fixture::entry(fixture::oleDate(2000, 2, 20, 8, 30), 30.5, u"2,25"))
        .add(fixture::entry(fixture::oleDate(1999, 11, 5, 18), 10, u"1003"));
    start(log);
    const QString all = "collegamenti: 3. Durata totale: 0:1:40" + d + "75. Costo totale: 1006" + d + "75";
    const QString twoMonths = "collegamenti: 2. Durata totale: 0:1:30" + d + "75. Costo totale: 3" + d + "75";
    clickMostra();
    EXPECT_EQ(status().toStdString(), all.toStdString());

    viewer()->txtmesi->setText(c.decimalMonths);
    EXPECT_EQ(mesiindietro, 1);
    EXPECT_EQ(status().toStdString(), twoMonths.toStdString());

    viewer()->txtmesi->setText(c.groupedMonths);
    EXPECT_EQ(mesiindietro, 999);
    EXPECT_EQ(status().toStdString(), all.toStdString());
    EXPECT_TRUE(system.messages.empty());

    viewer()->txtmesi->setText(c.otherMonths);
    if (c.otherBack) {
        EXPECT_EQ(mesiindietro, *c.otherBack);
        EXPECT_TRUE(system.messages.empty());
    } else {
        // Rejected: the message, then the fallback to the last two months.
        EXPECT_EQ(system.messages, std::vector<Message>{monthsMessage});
        EXPECT_EQ(viewer()->txtmesi->text(), "2");
        EXPECT_EQ(mesiindietro, 1);
        EXPECT_EQ(status().toStdString(), twoMonths.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Real, Locales,
    ::testing::Values(
        LocaleCase{"it_IT", QLocale("it_IT"), {u',', u'.'}, "1,5", "1.000", "1.5", 14},
        LocaleCase{"en_US", QLocale("en_US"), {u'.', u','}, "1.5", "1,000", "1,5", 14},
        LocaleCase{"C", QLocale::c(), {u'.', u','}, "1.5", "1,000", "1,5", 14},
        LocaleCase{
            "de_CH", QLocale("de_CH"), {u'.', u'\u2019'}, "1.5", QStringLiteral("1\u2019000"), "1,5", std::nullopt},
        LocaleCase{
            "fr_FR", QLocale("fr_FR"), {u',', u'\u202f'}, "1,5", QStringLiteral("1\u202f000"), "1.5", std::nullopt}),
    [](const ::testing::TestParamInfo<LocaleCase>& locale) { return std::string(locale.param.name); });

// Between two period changes a named pipe takes the log's place: each routine
// says that it cannot open the log, without waiting for a writer, and the
// viewer goes on once the log is back.
TEST_F(SystemServicesTest, ANamedPipeInPlaceOfTheLogBetweenTwoPeriodChanges) {
    if (!callog::testing::pipesAtPaths) GTEST_SKIP() << "no named pipes at file paths here";
    start(threeEntries());
    clickMostra();
    std::filesystem::rename(dir.log(), dir.path() / "saved");
    callog::testing::makePipe(dir.log());
    {
        const PipeWaitGuard guard(dir.log());
        click(viewer()->Option2);
        EXPECT_EQ(guard.releases(), 0) << "an open waited for a writer of the named pipe";
    }
    EXPECT_EQ(system.messages, (std::vector<Message>{loaderOpenFailed, durationOpenFailed, costOpenFailed}));
    EXPECT_EQ(status().toStdString(), "collegamenti: 3. Durata totale: 0. Costo totale: 0");
    EXPECT_TRUE(std::filesystem::is_fifo(dir.log()));

    std::filesystem::remove(dir.log());
    std::filesystem::rename(dir.path() / "saved", dir.log());
    click(viewer()->Option1);
    EXPECT_EQ(status().toStdString(), allThree.toStdString());
}

// The real end: the message, then the end of the program inside the start
// window's load, before any window. A start that waits on the pipe is ended by
// the alarm instead, and fails.
class EndingServices final : public RecordingServices {
public:
    void messageBox(std::u16string_view text, std::u16string_view) override {
        std::fprintf(stderr, "message: %s\n", callog::testing::narrow(text).c_str());
    }
    void endProgram() override { std::exit(3); }
};

// The alarm that ends a start waiting on the pipe.
void endAWaitingStart() {
#ifndef _WIN32
    ::alarm(20);
#endif
}

TEST(SystemServicesDeathTest, ANamedPipeAtStartEndsTheProgramWithTheMessage) {
    if (!callog::testing::pipesAtPaths) GTEST_SKIP() << "no named pipes at file paths here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder dir;
    callog::testing::makePipe(dir.log());
    EXPECT_EXIT(
        {
            endAWaitingStart();
            EndingServices services;
            Program program;
            program.start();
            std::fprintf(stderr, "started\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "^(QStandardPaths:[^\n]*\n)?message: Copiare il file Registro.dat, nella radice del disco C:\n$");
    EXPECT_TRUE(std::filesystem::is_fifo(dir.log()));
}

}  // namespace
}  // namespace callog::ui::testing
