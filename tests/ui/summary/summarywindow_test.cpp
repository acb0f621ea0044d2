/*
 * Runs the summary window together with the viewer it belongs to. A test writes a log, starts the
 * program, shows the entries and opens the summary, then acts on either window and reads the
 * tables, charts, status line, files or clipboard. Changes of period and reloads are made in the
 * viewer and must reach the open summary without a further call. The billing day passes through
 * the stored settings, so it outlives the window. After a close the tests call settle() before
 * they look at SummaryWindow::current(), and they fetch the window anew instead of keeping the old
 * pointer.
 */
#include "ui/summary/summarywindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTranslator>

#include "platform/files.h"
#include "platform/qtstrings.h"
#include "report/summaryreport.h"
#include "ui/qttranslations.h"
#include "ui/summary/barchart.h"
#include "ui/userorder.h"
#include "ui/viewer/usersettings.h"
#include "ui/viewer/vieweractions.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

// Adds empty settings, a way to open the summary and readers for its tables to WindowsTest. The
// settings are cleared before a test's body runs, so a billing day stored earlier cannot change
// the months it expects. The destructor here runs before that of WindowsTest, so the summary is
// closed while the base's members still exist.
class SummaryWindowTest : public WindowsTest {
protected:
    // The settings live in the test's own folder: tests run side by side.
    SummaryWindowTest() {
        // QSettings::setPath acts only on QSettings objects made after it, so it has to come
        // before userSettings() is first used here.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path().string()));
        userSettings()->clear();
    }
    ~SummaryWindowTest() override {
        // A test may have closed the window itself, or never opened it; then there is nothing to
        // close.
        if (SummaryWindow* s = SummaryWindow::current()) s->close();
        settle();
    }

    // The order matters: the log has to exist and its entries be shown before the summary is asked
    // for, since the summary takes its period from the viewer. Tests check the pointer returned
    // before they use it.
    SummaryWindow* openSummary(const fixture::LogBuilder& log) {
        start(log);
        clickMostra();
        return SummaryWindow::showFor(viewer());
    }

    // Reads through the view's own model, so the texts come in the order shown, after any sorting,
    // and the total row is the last of them.
    static QStringList column(QTableView* table, int c) {
        QStringList texts;
        for (int r = 0; r < table->model()->rowCount(); ++r) texts << table->model()->index(r, c).data().toString();
        return texts;
    }
    static QStringList row(QTableView* table, int r) {
        QStringList texts;
        for (int c = 0; c < table->model()->columnCount(); ++c) texts << table->model()->index(r, c).data().toString();
        return texts;
    }
    QString path(const QString& name) const { return QDir(QString::fromStdString(dir.path().string())).filePath(name); }
    // A file that cannot be opened gives the same empty array as an empty file. Callers compare
    // with content that is not empty, so both cases fail.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SummaryWindowTest, ShowsTheViewersPeriodWithATotalLikeTheStatusLine) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Riepilogo – Tutti"));
    EXPECT_EQ(s->windowType(), Qt::Window);  // a normal window, not a tool window
    EXPECT_EQ(s->tabs->tabText(0), QStringLiteral("Per mese"));
    EXPECT_EQ(s->tabs->tabText(1), QStringLiteral("Per utente"));
    // Only months with entries have a row: December 1999 and January 2000 lie within the span and
    // are left out.
    EXPECT_EQ(column(s->monthTable, 0), (QStringList{QStringLiteral("novembre 1999"), QStringLiteral("febbraio 2000"),
                                                     QStringLiteral("marzo 2000"), QStringLiteral("Totale")}));
    EXPECT_EQ(column(s->userTable, 0), (QStringList{QStringLiteral("Giulia"), QStringLiteral("Luca"),
                                                    QStringLiteral("Mario"), QStringLiteral("Totale")}));
    for (QTableView* table : {s->monthTable, s->userTable}) {
        // Both tables have three rows of data here, so the total is row 3 in each, and the status
        // line must be made of the very same texts.
        const QStringList total = row(table, 3);
        EXPECT_EQ(
            status(),
            QStringLiteral("collegamenti: %1. Durata totale: %2. Costo totale: %3").arg(total[1], total[2], total[3]));
        // The durations 10, 30 and 60 seconds add up to 100, written 0:1:40 without padding. The
        // costs 3, 2,25 and 1,5 add up to 6,75, which over three entries is a mean of 2,25.
        EXPECT_EQ(total, (QStringList{QStringLiteral("Totale"), QStringLiteral("3"), QStringLiteral("0:1:40"),
                                      QStringLiteral("6,75"), QStringLiteral("2,25"), QStringLiteral("0")}));
    }
    EXPECT_EQ(row(s->monthTable, 1),
              (QStringList{QStringLiteral("febbraio 2000"), QStringLiteral("1"), QStringLiteral("0:0:30"),
                           QStringLiteral("2,25"), QStringLiteral("2,25"), QStringLiteral("0")}));
    // Four rows but three bars: the total is not drawn, as it would dwarf the others.
    EXPECT_EQ(s->monthChart->bars().size(), 3);
    EXPECT_EQ(s->userChart->bars().size(), 3);
    EXPECT_TRUE(services.messages.empty());
    // One window at a time.
    EXPECT_EQ(SummaryWindow::showFor(viewer()), s);
}

// "Riepilogo…" (Ctrl+R) in the viewer's menu, among the reports, opens the
// summary; Ricarica updates it with the entries added to the log since.
TEST_F(SummaryWindowTest, OpenedFromTheViewersMenuAndUpdatedByRicarica) {
    start(threeEntries());
    clickMostra();
    ViewerActions* actions = program->viewer().actions();
    ASSERT_NE(actions, nullptr);
    QAction* summary = nullptr;
    // The action is looked up by the text the user sees, with the ellipsis as one character. If
    // the text changes, the pointer stays null and the check after the loop stops the test.
    for (QAction* a : actions->menu()->actions())
        if (a->text() == QStringLiteral("Riepilogo\u2026")) summary = a;
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    const QList<QAction*> items = actions->menu()->actions();
    EXPECT_EQ(items.indexOf(summary), items.indexOf(actions->exportAction()) + 1);
    EXPECT_TRUE(viewer()->actions().contains(summary));  // the shortcut works on the viewer

    summary->trigger();
    SummaryWindow* s = SummaryWindow::current();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(row(s->monthTable, 3)[1], QStringLiteral("3"));
    // A second trigger while the summary is open must find the same window, not make another.
    summary->trigger();
    EXPECT_EQ(SummaryWindow::current(), s);

    // Starts from the same three entries and writes the log again under its own name while the
    // program runs, as the logger adding an entry would.
    fixture::LogBuilder more = threeEntries();
    more.add(fixture::entry(fixture::oleDate(2000, 3, 12), 20, u"0,5", u"Anna"));
    more.write(dir.log());
    actions->reloadAction()->trigger();
    EXPECT_EQ(column(s->userTable, 0).front(), QStringLiteral("Anna"));
    // March now holds 60 + 20 = 80 seconds, 0:1:20, and costs 1,5 + 0,5 = 2, a mean of 1. Over the
    // whole log this makes 120 seconds and 6,75 + 0,5 = 7,25, as the status line says below.
    EXPECT_EQ(row(s->monthTable, 2),
              (QStringList{QStringLiteral("marzo 2000"), QStringLiteral("2"), QStringLiteral("0:1:20"),
                           QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 4. Durata totale: 0:2:0. Costo totale: 7,25"));
}

TEST_F(SummaryWindowTest, FollowsTheViewersPeriodChanges) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    // One change made in the viewer and what the summary must then show. The steps run one after
    // another on the same windows, so each starts from the period the step before it left.
    struct Step {
        std::function<void()> act;
        QString title;
        QStringList months;
    };
    const Step steps[] = {
        {[this] { click(viewer()->Option2); },
         QStringLiteral("Riepilogo – Ultimo mese"),
         {QStringLiteral("marzo 2000"), QStringLiteral("Totale")}},
        {[this] { typeMonths(QStringLiteral("2")); },
         QStringLiteral("Riepilogo – Ultimi 2 mesi"),
         {QStringLiteral("febbraio 2000"), QStringLiteral("marzo 2000"), QStringLiteral("Totale")}},
        {[this] { typeMonths(QStringLiteral("1")); },
         QStringLiteral("Riepilogo – Ultimo mese"),
         {QStringLiteral("marzo 2000"), QStringLiteral("Totale")}},
        {[this] { click(viewer()->Option1); },
         QStringLiteral("Riepilogo – Tutti"),
         {QStringLiteral("novembre 1999"), QStringLiteral("febbraio 2000"), QStringLiteral("marzo 2000"),
          QStringLiteral("Totale")}},
        // A wrong entry: the fall-back ends on the last two months.
        {[this] { typeMonths(QStringLiteral("x")); },
         QStringLiteral("Riepilogo – Ultimi 2 mesi"),
         {QStringLiteral("febbraio 2000"), QStringLiteral("marzo 2000"), QStringLiteral("Totale")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title.toStdString());
        step.act();
        EXPECT_EQ(s->windowTitle(), step.title);
        EXPECT_EQ(column(s->monthTable, 0), step.months);
        // The last row is the total. From "collegamenti: 2. Durata totale: ..." the part before
        // the first point is "collegamenti: 2", and what follows its first space is "2".
        EXPECT_EQ(row(s->monthTable, static_cast<int>(step.months.size()) - 1)[1],
                  status().section(QLatin1Char('.'), 0, 0).section(QLatin1Char(' '), 1));
    }
}

// An entry whose date has no calendar date is summarised in a row "senza data"
// after the months, with a bar of its own; the total still counts it as the
// status line does.
TEST_F(SummaryWindowTest, EntriesWithoutACalendarDateHaveTheirRow) {
    fixture::LogBuilder log = threeEntries();
    // The number goes in directly as the entry's date, without oleDate, because no year, month and
    // day would give it. As a count of days it lies far beyond the year 9999.
    log.add(fixture::entry(1.0e9, 20, u"0,5", u"Mario"));
    SummaryWindow* s = openSummary(log);
    ASSERT_NE(s, nullptr);
    // The additional row pushes the total from row 3 to row 4, and the row without a date must
    // come before it.
    EXPECT_EQ(column(s->monthTable, 0),
              (QStringList{QStringLiteral("novembre 1999"), QStringLiteral("febbraio 2000"),
                           QStringLiteral("marzo 2000"), QStringLiteral("senza data"), QStringLiteral("Totale")}));
    EXPECT_EQ(row(s->monthTable, 3),
              (QStringList{QStringLiteral("senza data"), QStringLiteral("1"), QStringLiteral("0:0:20"),
                           QStringLiteral("0,5"), QStringLiteral("0,5"), QStringLiteral("0")}));
    // An ASSERT, because last() must not be called on an empty list.
    ASSERT_EQ(s->monthChart->bars().size(), 4);
    EXPECT_EQ(s->monthChart->bars().last().label, QStringLiteral("senza data"));
    const QStringList total = row(s->monthTable, 4);
    EXPECT_EQ(
        status(),
        QStringLiteral("collegamenti: %1. Durata totale: %2. Costo totale: %3").arg(total[1], total[2], total[3]));
    // The users are Giulia, Luca and Mario in that order, so Mario is row 2. His undated entry
    // counts with his dated one.
    EXPECT_EQ(row(s->userTable, 2)[1], QStringLiteral("2"));  // Mario
}

TEST_F(SummaryWindowTest, ClosesWithTheViewer) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    viewer()->close();
    settle();
    EXPECT_EQ(SummaryWindow::current(), nullptr);
}

TEST_F(SummaryWindowTest, ClosesWhenTheRecoveryClosesTheViewer) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    // The logger damaged the cost of this month's entry meanwhile.
    fixture::LogBuilder damaged;
    // Only March's cost is spoilt; the other months keep costs that can be read. The last month is
    // therefore the period that must run into it.
    damaged.add(fixture::entry(fixture::oleDate(2000, 3, 10, 12), 60, u"abc", u"Mario"))
        .add(fixture::entry(fixture::oleDate(2000, 2, 20), 30, u"2,25", u"Giulia"))
        .add(fixture::entry(fixture::oleDate(1999, 11, 5), 10, u"3", u"Luca"));
    damaged.write(dir.log());
    // The windows still show what was read before the damage. Choosing the last month makes the
    // program read the log again and meet "abc". The viewer must be gone right after the click,
    // the summary once settle() has run.
    click(viewer()->Option2);
    ASSERT_EQ(viewer(), nullptr);
    settle();
    EXPECT_EQ(SummaryWindow::current(), nullptr);
}

TEST_F(SummaryWindowTest, SortingKeepsTheTotalLastAndMonthsStartInTimeOrder) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    for (QTableView* table : {s->monthTable, s->userTable}) {
        for (int c = 0; c < 6; ++c) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                SCOPED_TRACE(::testing::Message() << "column " << c << " order " << order);
                // A plain sort would move the total: by user in descending order "Totale" would
                // come before "Mario". It must stay in row 3 for every column in both directions.
                table->sortByColumn(c, order);
                EXPECT_EQ(table->model()->index(3, 0).data().toString(), QStringLiteral("Totale"));
            }
        }
    }
    // By cost, not by the text of the cost: 3 > 2,25 > 1,5.
    s->monthTable->sortByColumn(3, Qt::DescendingOrder);
    EXPECT_EQ(column(s->monthTable, 0), (QStringList{QStringLiteral("novembre 1999"), QStringLiteral("febbraio 2000"),
                                                     QStringLiteral("marzo 2000"), QStringLiteral("Totale")}));
    // By their names the months would run novembre, marzo, febbraio in this direction. By time
    // they run marzo 2000, febbraio 2000, novembre 1999, which is what the column must follow.
    s->monthTable->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(column(s->monthTable, 0), (QStringList{QStringLiteral("marzo 2000"), QStringLiteral("febbraio 2000"),
                                                     QStringLiteral("novembre 1999"), QStringLiteral("Totale")}));
}

// Each table's columns fit their texts once its tab is shown, also after an
// update that came while the tab was hidden.
TEST_F(SummaryWindowTest, ColumnsFitTheirTextsInTheTabShown) {
    fixture::LogBuilder log = threeEntries();
    SummaryWindow* s = openSummary(log);
    ASSERT_NE(s, nullptr);
    // Tells whether each column but the last is exactly as wide as the wider of its texts and its
    // header. An exact match is wanted, so columns left too wide by an earlier update fail as
    // well.
    auto fitted = [](QTableView* table) {
        const QHeaderView* header = table->horizontalHeader();
        auto fit = [&](int c) {
            // QTableView declares sizeHintForColumn protected while its base class has it public.
            // The call is virtual, so through the base the table's own measure is still used.
            return std::max(static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(c),
                            header->sectionSizeHint(c));
        };
        // The last column has no fixed width to compare: it takes whatever room is left, so its
        // right edge must reach that of the viewport.
        const int last = table->model()->columnCount() - 1;
        for (int c = 0; c < last; ++c)
            if (table->columnWidth(c) != fit(c)) return false;
        // The last column stretches to the table's edge.
        return header->sectionViewportPosition(last) + header->sectionSize(last) >= header->viewport()->width();
    };
    EXPECT_TRUE(fitted(s->monthTable));
    s->tabs->setCurrentIndex(1);
    EXPECT_TRUE(fitted(s->userTable));

    s->tabs->setCurrentIndex(0);
    // The long name arrives while the months are shown, so the users' table is hidden when its
    // texts grow. Its width is checked only after its tab is chosen.
    log.add(fixture::entry(fixture::oleDate(2000, 3, 12), 20, u"0,5", u"Bartolomeo Massimiliano Ferri"));
    log.write(dir.log());
    program->viewer().actions()->reloadAction()->trigger();
    EXPECT_TRUE(fitted(s->monthTable));
    s->tabs->setCurrentIndex(1);
    EXPECT_EQ(column(s->userTable, 0).front(), QStringLiteral("Bartolomeo Massimiliano Ferri"));
    EXPECT_TRUE(fitted(s->userTable));
}

// A refresh measures each column once for the columns and the window; after
// it the tables measure their texts anew (in a larger font, wider).
TEST_F(SummaryWindowTest, ColumnsAreMeasuredAnewOnceARefreshHasEnded) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    // Changing the billing day makes the window refresh, which is the moment after which the
    // measures are taken.
    s->billingDayBox->setValue(15);
    for (QTableView* table : {s->monthTable, s->userTable}) {
        // Asks the table for the width its first column wants now. If a width measured during the
        // refresh were still handed out, the larger font would give the same number as before.
        auto hint = [table] { return static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(0); };
        const int before = hint();
        QFont larger = table->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        table->setFont(larger);
        EXPECT_GT(hint(), before) << table->model()->headerData(0, Qt::Horizontal).toString().toStdString();
    }
}

TEST_F(SummaryWindowTest, TheBillingDayNamesMonthsByTheirFirstDayAndIsRemembered) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    s->billingDayBox->setValue(15);
    // The entry of 5 November falls in the billing month that began on 15 October. Those of
    // February and March both fall between 15 February and 14 March, so three calendar months
    // become two rows and the second counts two entries.
    EXPECT_EQ(column(s->monthTable, 0),
              (QStringList{QStringLiteral("15/10/1999 – 14/11/1999"), QStringLiteral("15/02/2000 – 14/03/2000"),
                           QStringLiteral("Totale")}));
    EXPECT_EQ(row(s->monthTable, 1)[1], QStringLiteral("2"));
    // Days up to 28 exist in every month, February included, so a billing month can begin on the
    // chosen day in any of them.
    EXPECT_EQ(s->billingDayBox->minimum(), 1);
    EXPECT_EQ(s->billingDayBox->maximum(), 28);
    s->close();
    settle();

    // The new window has to find the day in the settings, since the one in which it was chosen is
    // closed.
    SummaryWindow* again = SummaryWindow::showFor(viewer());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->billingDayBox->value(), 15);
    EXPECT_EQ(row(again->monthTable, 0)[0], QStringLiteral("15/10/1999 – 14/11/1999"));
    // The viewer's periods do not change with it.
    EXPECT_EQ(status(), allThree);
}

TEST_F(SummaryWindowTest, ExportsTheShownTableAsCsvInItsOrder) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    const QString file = path(QStringLiteral("mesi.csv"));
    // The export gives back the text of what went wrong, or nothing once the file is written;
    // hence a check for false means success here and below.
    ASSERT_FALSE(s->exportCsv(file));
    // The file begins with the UTF-8 byte order mark and ends its lines with CR LF. Fields are
    // parted by semicolons, as costs such as 2,25 hold a comma. Months are written 1999-11, not
    // with the names the table shows.
    EXPECT_EQ(read(file), QByteArray("\xEF\xBB\xBF"
                                     "Mese;Collegamenti;Durata;Costo totale;Costo medio;Costi non letti\r\n"
                                     "1999-11;1;0:0:10;3;3;0\r\n"
                                     "2000-02;1;0:0:30;2,25;2,25;0\r\n"
                                     "2000-03;1;0:1:0;1,5;1,5;0\r\n"
                                     "Totale;3;0:1:40;6,75;2,25;0\r\n"));

    s->tabs->setCurrentIndex(1);
    // The order on screen decides the order in the file: 60, 30 and 10 seconds put Mario first and
    // Luca last, with the total still at the end. The file of the first export is replaced.
    s->userTable->sortByColumn(2, Qt::DescendingOrder);  // the longest first
    ASSERT_FALSE(s->exportCsv(file));
    EXPECT_EQ(read(file), QByteArray("\xEF\xBB\xBF"
                                     "Utente;Collegamenti;Durata;Costo totale;Costo medio;Costi non letti\r\n"
                                     "Mario;1;0:1:0;1,5;1,5;0\r\n"
                                     "Giulia;1;0:0:30;2,25;2,25;0\r\n"
                                     "Luca;1;0:0:10;3;3;0\r\n"
                                     "Totale;3;0:1:40;6,75;2,25;0\r\n"));
}

// The window's export and the command line's report give the same bytes for
// the same period, table and billing day.
TEST_F(SummaryWindowTest, ExportGivesTheCommandLinesBytes) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    typeMonths(QStringLiteral("3"));
    s->billingDayBox->setValue(20);
    // Each table goes to a file of its own, so the second comparison cannot read what the first
    // export wrote.
    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        s->tabs->setCurrentIndex(tab);
        const QString file = path(QStringLiteral("t%1.csv").arg(tab));
        ASSERT_FALSE(s->exportCsv(file));
        const QByteArray window = read(file);
        // The report reads the log on its own and shares no state with the window. Format,
        // separator, billing day and order of users are passed in to match what the window uses; a
        // change to one of them on one side alone shows up as different bytes.
        const report::SummaryReport cli =
            report::periodSummaryCsv({3, 2}, tab == 0 ? report::Grouping::month : report::Grouping::user, 20,
                                     platform::italianFormat, ';', userOrder(QLocale()));
        ASSERT_TRUE(cli.opened);
        EXPECT_EQ(window.toStdString(), cli.csv);
        // At least a header, one row and the total: two equal files without any row would prove
        // little.
        EXPECT_GE(window.count("\r\n"), 3);
    }
}

TEST_F(SummaryWindowTest, ExportNeverWritesOverTheLogAndLeavesNothingWhenItFails) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    const auto before = fixture::readBytes(dir.log());
    const QString log = QString::fromStdString(dir.log().string());
    // The second name leads to the same file, but is a different text: QDir::filePath keeps the
    // "./". A comparison of names alone would let it through.
    QStringList targets{log, path(QStringLiteral("./Registro.dat"))};
    // Links where the system lets them be made, named as exports are.
    for (const char* name : {"hard.csv", "hard.pdf"}) {
        // With an error_code the call reports a failure instead of throwing, and a link that could
        // not be made is simply not tried.
        std::error_code error;
        std::filesystem::create_hard_link(dir.log(), dir.path() / name, error);
        if (!error) targets << path(QString::fromLatin1(name));
    }
    std::error_code error;
    std::filesystem::create_symlink(dir.log(), dir.path() / "link.csv", error);
    if (!error) targets << path(QStringLiteral("link.csv"));
#ifndef _WIN32
    // Two names of the log, two hard links and one symbolic link. Elsewhere than on Windows all
    // the links must have been made, so that no case drops out unnoticed.
    ASSERT_EQ(targets.size(), 5);
#endif
    const QString refused =
        QStringLiteral("Il file scelto è il registro in uso e non può essere sostituito. Scegliere un altro file.");
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(s->exportCsv(target), refused);
        EXPECT_EQ(s->exportPdf(target), refused);
        // Comparing the log's bytes would not be enough. An export that replaced a link by a new
        // file would leave the log as it was, yet the name would no longer lead to it.
        EXPECT_TRUE(platform::sameFile(target.toStdU16String(), dir.log())) << "the name must stay the log's";
    }
    EXPECT_EQ(fixture::readBytes(dir.log()), before);

    // The folder does not exist, so the file cannot be made. The message has to name the file
    // asked for, and no file may be left behind.
    const QString missing = path(QStringLiteral("no/such/folder/r.csv"));
    const auto failed = s->exportCsv(missing);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains(missing)) << failed->toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(s->exportPdf(path(QStringLiteral("no/such/folder/r.pdf"))));
}

// "Esporta…" as the user meets it: the file asked for in the last folder
// used, the kind taken from the name or the filter, a failure told in a message.
// A write the system refuses, of either form: its reason in Italian, and no file.
TEST_F(SummaryWindowTest, AnExportTheSystemRefusesGivesItsReason) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows sets no limit on the size of a process's files";
#else
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    for (const QString& name : {QStringLiteral("a.csv"), QStringLiteral("b.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        // Messages pile up in the list, and the check below wants exactly one for each file.
        services.messages.clear();
        // Stands in for the file dialog. The filter is left alone, as the name already ends in the
        // kind wanted.
        s->chooseFile = [&](const QString&, const QString&, QString*) { return path(name); };
        {
            // The inner block confines the limit to the export, so the checks that follow run
            // without it.
            const callog::testing::FileSizeLimit limit(64);
            s->chooseAndExport();
        }
        EXPECT_EQ(services.messages,
                  (std::vector<Message>{
                      {u16(QStringLiteral("Impossibile scrivere il file %1: il file è troppo grande").arg(path(name))),
                       u"Attenzione"}}));
        // The export had begun to write when the limit stopped it, and the piece already written
        // must not remain.
        EXPECT_FALSE(QFileInfo::exists(path(name)));
    }
#endif
}

TEST_F(SummaryWindowTest, ExportAsksForTheFileInTheLastFolderAndSaysWhyItFailed) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    // The folder is made first, because an export into a missing one fails.
    QDir(QString::fromStdString(dir.path().string())).mkdir(QStringLiteral("out"));
    // One answer to the question for a file, with the filter chosen beside it, and the name under
    // which the file must then be found.
    struct Case {
        QString answer;  // what the user picks
        QString filter;
        QString written;  // the file written; empty: none
    };
    const QString csv = QStringLiteral("CSV (*.csv)"), pdf = QStringLiteral("PDF (*.pdf)");
    // A name without an ending gets the one of the filter, so "b" with the PDF filter becomes
    // "b.pdf". An ending already there wins over the filter, in capitals too: "d.PDF" with the CSV
    // filter is a PDF and keeps its name. The null answer stands for a cancelled dialog.
    const Case cases[] = {
        {path(QStringLiteral("out/a.csv")), csv, path(QStringLiteral("out/a.csv"))},
        {path(QStringLiteral("out/b")), pdf, path(QStringLiteral("out/b.pdf"))},
        {path(QStringLiteral("out/c")), csv, path(QStringLiteral("out/c.csv"))},
        {path(QStringLiteral("out/d.PDF")), csv, path(QStringLiteral("out/d.PDF"))},
        {QString(), csv, QString()},  // cancelled
    };
    QStringList suggested;
    for (const Case& c : cases) {
        // Replaced for each case, since it answers with that case's values. It also records the
        // name proposed, which is checked after the loop.
        s->chooseFile = [&](const QString& proposed, const QString& filters, QString* chosen) {
            suggested << proposed;
            EXPECT_TRUE(filters.contains(csv) && filters.contains(pdf)) << filters.toStdString();
            *chosen = c.filter;
            return c.answer;
        };
        s->chooseAndExport();
        if (c.written.isEmpty()) continue;
        const QByteArray bytes = read(c.written);
        // The first bytes tell the kind actually written: the byte order mark and the months'
        // header for CSV, %PDF otherwise.
        EXPECT_TRUE(c.written.endsWith(QStringLiteral("csv")) ? bytes.startsWith("\xEF\xBB\xBFMese;")
                                                              : bytes.startsWith("%PDF"))
            << c.written.toStdString();
    }
    // The cancelled question counts too: the file was asked for, only nothing was written. The
    // second proposal must already lie in the folder used by the first.
    ASSERT_EQ(suggested.size(), 5);
    EXPECT_EQ(QFileInfo(suggested[1]).absolutePath(), path(QStringLiteral("out")));
    EXPECT_TRUE(services.messages.empty());

    // Choosing the log itself through the dialog must end in a message to the user, not just in a
    // returned text.
    s->chooseFile = [&](const QString&, const QString&, QString*) {
        return QString::fromStdString(dir.log().string());
    };
    s->chooseAndExport();
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"Il file scelto è il registro in uso e non può essere sostituito. Scegliere "
                                     u"un altro file.",
                                     u"Attenzione"}}));
}

// The output of one of poppler's tools on `file`.
QString popplerOutput(const QString& tool, const QStringList& arguments, const QString& file) {
    // The tool is given its options, then the file, then "-" so that it writes to standard output.
    // A tool that does not start, runs longer than 60 seconds or exits with an error gives an
    // empty string, which the callers' checks turn into a failure.
    QProcess p;
    p.start(tool, arguments + QStringList{file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& file) {
    // The option keeps the words of one printed row on one line, so that rows and headers can be
    // looked for as they stand on the page.
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, file);
}

TEST_F(SummaryWindowTest, PdfHoldsTheLogThePeriodTheBillingDayAndBothTables) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    typeMonths(QStringLiteral("14"));
    s->billingDayBox->setValue(28);
    const QString file = path(QStringLiteral("riepilogo.pdf"));
    ASSERT_FALSE(s->exportPdf(file));
    EXPECT_TRUE(read(file).startsWith("%PDF"));
#ifdef _WIN32
    GTEST_SKIP() << "pdftotext is a tool of the host, which a Windows program under Wine does not start; the Linux "
                    "suite reads this PDF";
#endif
    const QString text = pdfText(file);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    // With day 28 the three entries fall in three billing months: 5 November in the one from 28
    // October, February's in the one from 28 January, 10 March in the one from 28 February. The
    // period line, in contrast, gives the days of the first and last entry.
    for (const QString& expected :
         {QStringLiteral("Riepilogo"), QStringLiteral("Registro: Registro.dat"),
          QStringLiteral("Periodo: Ultimi 14 mesi (collegamenti dal 05/11/1999 al 10/03/2000)"),
          QStringLiteral("Giorno di inizio: 28"), QStringLiteral("Per mese"), QStringLiteral("Per utente"),
          QStringLiteral("28/10/1999 – 27/11/1999"), QStringLiteral("28/01/2000 – 27/02/2000"),
          QStringLiteral("28/02/2000 – 27/03/2000"), QStringLiteral("Giulia"), QStringLiteral("Luca"),
          QStringLiteral("Mario"), QStringLiteral("6,75"), QStringLiteral("0:1:40"), QStringLiteral("Costo"),
          QStringLiteral("Durata (ore)")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // One total for each table. A chart that drew the total as a group would add to the count.
    EXPECT_EQ(text.count(QStringLiteral("Totale")), 2);
}

TEST_F(SummaryWindowTest, ALongTableContinuesOnTheNextPageUnderItsHeaders) {
    fixture::LogBuilder log;
    // Numbers from 100 to 189 give all names the same length and the common beginning "Utente 1".
    // A page with rows can be told by it, as the header has "Utente" alone.
    for (int i = 0; i < 90; ++i) {
        const std::string name = "Utente " + std::to_string(100 + i);
        log.add(fixture::entry(fixture::oleDate(2000, 3, 1), 60, u"1", std::u16string(name.begin(), name.end())));
    }
    SummaryWindow* s = openSummary(log);
    ASSERT_NE(s, nullptr);
    const QString file = path(QStringLiteral("lungo.pdf"));
    ASSERT_FALSE(s->exportPdf(file));
    EXPECT_TRUE(read(file).startsWith("%PDF"));
#ifdef _WIN32
    GTEST_SKIP() << "pdftotext is a tool of the host, which a Windows program under Wine does not start; the Linux "
                    "suite reads this PDF";
#endif
    // pdftotext ends each page with a form feed, so the empty piece after the last one is dropped
    // to keep the number of pieces equal to that of the pages.
    const QStringList pages = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    int pagesWithUsers = 0;
    for (const QString& page : pages) {
        // Pages without a row of the users' table are passed over; each of the others must carry
        // the headers again.
        if (!page.contains(QStringLiteral("Utente 1"))) continue;
        ++pagesWithUsers;
        EXPECT_TRUE(page.contains(QStringLiteral("Collegamenti"))) << page.toStdString();
    }
    EXPECT_GE(pagesWithUsers, 2);
    const QString all = pages.join(QString());
    // No user may be lost where the table breaks from one page to the next.
    for (int i = 0; i < 90; ++i) EXPECT_TRUE(all.contains(QStringLiteral("Utente %1").arg(100 + i))) << i;
}

// Every page says its number and the date of printing; "Tutti" says the days
// its entries span; a table's headers are bold and whole, and its columns
// stand in the same places, on every page it goes on over.
TEST_F(SummaryWindowTest, PdfPagesAreNumberedDatedAndKeepTheirColumns) {
    fixture::LogBuilder log;
    for (int i = 0; i < 90; ++i) {
        const std::string name = "Utente " + std::to_string(100 + i);
        // Even numbers fall in December, odd ones in November. The day is 1 + i % 28, and 28 is
        // even, so December gets the odd days 1 to 27 and November the even days 2 to 28. The
        // first and last day are thus 02/11 and 27/12, as the period line must say. The durations
        // grow with i and make the column's texts differ in width.
        log.add(fixture::entry(fixture::oleDate(1999, 12 - i % 2, 1 + i % 28), 60 + i * 1000, u"1234,5",
                               std::u16string(name.begin(), name.end())));
    }
    SummaryWindow* s = openSummary(log);
    ASSERT_NE(s, nullptr);
    s->billingDayBox->setValue(15);
    const QString file = path(QStringLiteral("pagine.pdf"));
    ASSERT_FALSE(s->exportPdf(file));
#ifdef _WIN32
    GTEST_SKIP() << "poppler's tools are the host's, which a Windows program under Wine does not start; the Linux "
                    "suite reads this PDF";
#endif
    const QStringList pages = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Periodo: Tutti (collegamenti dal 02/11/1999 al 27/12/1999)")))
        << pages[0].toStdString();
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Stampato il 15/03/2000"))) << p;
        // The total in the footer must agree with the pages really found, which a number fixed
        // before the layout was done would not.
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(pages.size()))) << p;
    }

    // Bold: each header row's texts, as pdftohtml writes them, inside <b>.
    const QString xml = popplerOutput(QStringLiteral("pdftohtml"),
                                      {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout")}, file);
    static const QRegularExpression text(QStringLiteral("<text top=\"(\\d+)\"[^>]*>(.*)</text>"));
    // The key is page and height, as in "2/118". Without the page, texts at the same height on two
    // pages would be joined into one row.
    QMap<QString, QStringList> rows;  // the texts at one height of one page
    int page = 0;
    for (const QString& line : xml.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("<page "))) ++page;
        const auto m = text.match(line);
        if (m.hasMatch()) rows[QStringLiteral("%1/%2").arg(page).arg(m.captured(1))] << m.captured(2);
    }
    int headerRows = 0;
    for (const QStringList& row : rows) {
        // Header rows are known by a word that no user's row contains.
        if (!row.join(QString()).contains(QStringLiteral("Collegamenti"))) continue;
        ++headerRows;
        QString plain = row.join(QLatin1Char(' '));
        // The tags are taken out for this check only, so that a header cut short is noticed. The
        // pieces themselves are then tested with their tags, each of which must be bold from
        // beginning to end.
        plain.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        EXPECT_TRUE(plain.contains(QStringLiteral("Costi non letti"))) << plain.toStdString();
        for (const QString& t : row)
            EXPECT_TRUE(t.startsWith(QStringLiteral("<b>")) && t.endsWith(QStringLiteral("</b>"))) << t.toStdString();
    }
    // Guards against a pattern that matched nothing, in which case the loop would have checked no
    // row.
    EXPECT_GE(headerRows, 4);

    // The users' table on every page it is on: its headers' words where they were.
    const QString boxes = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, file);
    // Captures the left edge, the right edge and the text of one word, in this order.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<QStringList> userHeaders;  // "word@xMin-xMax" of each page's users' header
    // The piece before the first page holds no user's word and falls out at the next check, like
    // pages without the users' table.
    for (const QString& pageBoxes : boxes.split(QStringLiteral("<page "), Qt::SkipEmptyParts)) {
        if (!pageBoxes.contains(QStringLiteral(">Utente</word>"))) continue;
        QStringList header;
        bool inHeader = false;
        // Collects the words from "Utente" to "letti", the last word of the headers. Another
        // "Utente" met before "letti" starts the collection anew, so a stray one above the table
        // does no harm. Once "letti" has been reached the loop ends, and the "Utente" of the rows
        // below is not taken for a header.
        for (auto it = word.globalMatch(pageBoxes); it.hasNext();) {
            const auto m = it.next();
            // The words of the header that follows "Utente" (the users' header; the rows hold "Utente 1xx").
            if (m.captured(3) == QStringLiteral("Utente")) {
                inHeader = true;
                header.clear();
            }
            if (inHeader) header << m.captured(3) + QLatin1Char('@') + m.captured(1) + QLatin1Char('-') + m.captured(2);
            if (inHeader && m.captured(3) == QStringLiteral("letti")) inHeader = false;
            if (header.size() > 1 && !inHeader) break;
        }
        userHeaders << header;
    }
    // With a single page the comparison would be of a header with itself.
    ASSERT_GE(userHeaders.size(), 2);
    for (const QStringList& header : userHeaders) EXPECT_EQ(header, userHeaders.front());
}

TEST_F(SummaryWindowTest, TextsOfTheLogAreShownAsTheyAreWritten) {
    fixture::LogBuilder log;
    // One name that looks like markup and one that is empty: the first must stay literal, the
    // second gets a text in its place.
    log.add(fixture::entry(fixture::oleDate(2000, 3, 1), 60, u"1", u"<b>capo</b>"))
        .add(fixture::entry(fixture::oleDate(2000, 3, 2), 60, u"1", u""));
    SummaryWindow* s = openSummary(log);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(column(s->userTable, 0),
              (QStringList{QStringLiteral("(senza utente)"), QStringLiteral("<b>capo</b>"), QStringLiteral("Totale")}));
    // The chart's groups follow the order of the table, so index 1 is the same user as row 1. The
    // tooltip is HTML, so there the name has to be escaped, while the table shows it plain.
    EXPECT_TRUE(s->userChart->toolTipHtml(1).contains(QStringLiteral("&lt;b&gt;capo&lt;/b&gt;")));
}

// Qt's own texts follow the user's language, in every window: the summary's
// save dialog and its question before replacing a file, the right-click menus
// of the months box and of the status line.
TEST_F(SummaryWindowTest, QtsOwnDialogsAndMenusSpeakTheUsersLanguage) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    // A language and the texts that Qt itself, not the program, must show in it.
    struct Case {
        QLocale locale;
        QStringList menu;  // of a text box
        QString save, cancel, replace;
    };
    const Case cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy),
         {QStringLiteral("&Copia"), QStringLiteral("Seleziona tutto")},
         QStringLiteral("Salva"),
         QStringLiteral("Annulla"),
         QStringLiteral("%1 esiste già.\nVuoi sostituirlo?")},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {QStringLiteral("&Copy"), QStringLiteral("Select All")},
         QStringLiteral("Save"),
         QStringLiteral("Cancel"),
         QStringLiteral("%1 already exists.\nDo you want to replace it?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Keeps what is installed for this language so that it can be taken out at the end of the
        // pass. Otherwise the Italian texts could still answer in the English case.
        QTranslator* installed = installQtTranslations(c.locale);
        for (QLineEdit* box : {viewer()->txtmesi, viewer()->txtbarra}) {
            // The caller owns the menu Qt makes here, hence the unique_ptr.
            const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
            QStringList texts;
            // Qt may append the shortcut to an entry's text after a tab, as in "&Copy\tCtrl+C";
            // only the part before it is compared.
            for (const QAction* a : menu->actions()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
            for (const QString& expected : c.menu)
                EXPECT_TRUE(texts.contains(expected)) << texts.join(u'|').toStdString();
        }
        // Asks for the text directly, under the context and source Qt's file dialog uses, so no
        // file has to be replaced to see the question.
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
                  c.replace);
        // The file dialogs' "Tipo" of a folder, a text Qt's own catalogue lacks.
#ifdef _WIN32
        const QString folder[] = {QStringLiteral("Cartella di file"), QStringLiteral("File Folder")};
#else
        const QString folder[] = {QStringLiteral("Cartella"), QStringLiteral("Folder")};
#endif
        EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())),
                  folder[c.locale.language() == QLocale::Italian ? 0 : 1]);
#ifndef _WIN32  // Windows shows its own dialog, in its own language
        // "Esporta…" with the real dialog, read and cancelled once it is open.
        QStringList buttons;
        // The timer is set before the dialog opens because chooseAndExport returns only when the
        // modal dialog is done. The dialog's own event loop fires the timer, which reads the
        // buttons and then rejects the dialog so that the call can return.
        QTimer::singleShot(0, s, [&buttons] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (const QPushButton* b : dialog->findChildren<QPushButton*>()) buttons << b->text();
            dialog->reject();
        });
        // Without a function in its place the real dialog is used.
        s->chooseFile = nullptr;
        s->chooseAndExport();
        EXPECT_TRUE(buttons.contains(c.save)) << buttons.join(u'|').toStdString();
        EXPECT_TRUE(buttons.contains(c.cancel)) << buttons.join(u'|').toStdString();
#endif
        if (installed) QCoreApplication::removeTranslator(installed);
        delete installed;
    }
}

// Users as the language sorts them, in the window and in the command line's
// report alike; a header click sorts the same way.
TEST_F(SummaryWindowTest, UsersAreListedAsTheLanguageSortsThem) {
    fixture::LogBuilder log;
    // By character codes the order would be Bruno, Zeno, ada, zoe, Émile: capitals first and the
    // accented letter last. The order wanted pays no heed to case and puts É with E.
    for (const char16_t* user : {u"Zeno", u"ada", u"\u00c9mile", u"Bruno", u"zoe"})
        log.add(fixture::entry(fixture::oleDate(2000, 3, 1), 60, u"1", user));
    SummaryWindow* s = openSummary(log);
    ASSERT_NE(s, nullptr);
    const QStringList sorted{QStringLiteral("ada"),  QStringLiteral("Bruno"), QStringLiteral("\u00c9mile"),
                             QStringLiteral("Zeno"), QStringLiteral("zoe"),   QStringLiteral("Totale")};
    EXPECT_EQ(column(s->userTable, 0), sorted);
    s->tabs->setCurrentIndex(1);
    const QString file = path(QStringLiteral("utenti.csv"));
    ASSERT_FALSE(s->exportCsv(file));
    const report::SummaryReport cli =
        report::periodSummaryCsv({1, 0}, report::Grouping::user, 1, platform::italianFormat, ';', userOrder(QLocale()));
    EXPECT_EQ(read(file).toStdString(), cli.csv);
    // Looks for ada's whole row with Bruno right after it, so the report's order is tested on its
    // own and not merely as equal to the window's.
    EXPECT_NE(cli.csv.find("ada;1;0:1:0;1;1;0\r\nBruno;"), std::string::npos) << cli.csv;
    // Sorting down first makes the next call a real change of order, so the result comes from the
    // column's sort and not from the order the rows were filled in.
    s->userTable->sortByColumn(0, Qt::DescendingOrder);
    s->userTable->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(column(s->userTable, 0), sorted);
}

// Copia (Ctrl+C, or the tables' context menu) copies the selected rows under
// the headers; Seleziona tutto (Ctrl+A) selects every row; Esc and Ctrl+W
// close the window.
TEST_F(SummaryWindowTest, CopiesTheSelectedRowsAndClosesWithEscOrCtrlW) {
    SummaryWindow* s = openSummary(threeEntries());
    ASSERT_NE(s, nullptr);
    // The clipboard gets the texts as shown, months by name, with tabs between the cells and a
    // line feed after each row, unlike the CSV file.
    const QString header = QStringLiteral("Mese\tCollegamenti\tDurata\tCosto totale\tCosto medio\tCosti non letti\n");
    const QString november = QStringLiteral("novembre 1999\t1\t0:0:10\t3\t3\t0\n");
    const QString february = QStringLiteral("febbraio 2000\t1\t0:0:30\t2,25\t2,25\t0\n");
    const QString march = QStringLiteral("marzo 2000\t1\t0:1:0\t1,5\t1,5\t0\n");
    const QString total = QStringLiteral("Totale\t3\t0:1:40\t6,75\t2,25\t0\n");
    QTableView* table = s->monthTable;
    auto clipboard = [] { return QGuiApplication::clipboard()->text(); };
    s->activateWindow();
    // Keyboard shortcuts reach only the active window, so it is made active before any key is
    // sent.
    QApplication::setActiveWindow(s);
    // Selecting one cell with the Rows flag takes its whole row. The old selection is cleared
    // first, so exactly the rows given are selected.
    auto selectRows = [table](std::initializer_list<int> rows) {
        table->clearSelection();
        for (const int r : rows)
            table->selectionModel()->select(table->model()->index(r, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    table->setFocus();

    // Selected in reverse on purpose: the copy must follow the order of the table, not that of the
    // selection.
    selectRows({2, 0});
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), header + november + march);

    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), header + november + february + march + total);

    // The menu of a right click, on the rows in the order shown.
    table->sortByColumn(0, Qt::DescendingOrder);
    selectRows({1});
    // Emptied so that the text of the earlier copy cannot stand in for a copy that did not happen.
    QGuiApplication::clipboard()->clear();
    // The click falls on the row already selected. Its place is given in the viewport's
    // coordinates, and the event goes to the viewport, which is where a real one arrives.
    const QPoint cell = table->visualRect(table->model()->index(1, 2)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell, table->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(table->viewport(), &click);
    ASSERT_TRUE(s->tableMenu->isVisible());
    QStringList items;
    for (const QAction* a : s->tableMenu->actions()) items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Copia"), QStringLiteral("Seleziona tutto")}));
    // Clicks the middle of the "Copia" entry, so the menu's own way of running the action is
    // tested.
    QTest::mouseClick(s->tableMenu, Qt::LeftButton, {}, s->tableMenu->actionGeometry(s->copyAction).center());
    EXPECT_FALSE(s->tableMenu->isVisible());
    EXPECT_EQ(clipboard(), header + february);

    // The other tab's table, by its own headers.
    s->tabs->setCurrentIndex(1);
    s->userTable->setFocus();
    s->userTable->selectionModel()->select(s->userTable->model()->index(0, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(s->userTable, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboard().startsWith(QStringLiteral("Utente\tCollegamenti\t"))) << clipboard().toStdString();
    EXPECT_TRUE(clipboard().endsWith(QStringLiteral("\nGiulia\t1\t0:0:30\t2,25\t2,25\t0\n")));

    // The first pass finds the window still open; the second needs a new one, as the first key
    // closed it. The key goes to a table, so the shortcut has to work while a child has the focus.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        SummaryWindow* window = SummaryWindow::showFor(viewer());
        ASSERT_NE(window, nullptr);
        QApplication::setActiveWindow(window);
        window->userTable->setFocus();
        QTest::keyClick(window->userTable, key.key(), key.keyboardModifiers());
        settle();
        EXPECT_EQ(SummaryWindow::current(), nullptr) << QKeySequence(key).toString().toStdString();
    }
}

// Every column shows whole when the window opens, the long names of billing
// months too (at any scale: the suite runs this test also at twice the size).
TEST_F(SummaryWindowTest, OpensWideEnoughForItsColumns) {
    // Written before the window exists, so it opens with the long names at once instead of
    // changing to them later.
    userSettings()->setValue(QStringLiteral("riepilogo/giornoInizio"), 15);
    start(threeEntries());
    clickMostra();
    SummaryWindow* s = SummaryWindow::showFor(viewer());
    ASSERT_NE(s, nullptr);
    QApplication::processEvents();
    // Wider, but only as wide as its columns want (the screen has room to spare).
    EXPECT_GT(s->width(), 720);
    EXPECT_LT(s->width(), s->screen()->availableGeometry().width());
    for (const int tab : {0, 1}) {
        s->tabs->setCurrentIndex(tab);
        // Lets the layout that follows the change of tab take place before anything is measured.
        QApplication::processEvents();
        const QTableView* table = s->shownTable();
        SCOPED_TRACE(tab);
        // A scroll bar with nothing to scroll means that all the columns fit in the view.
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        const QHeaderView* header = table->horizontalHeader();
        for (int c = 0; c < header->count(); ++c)
            EXPECT_GE(header->sectionSize(c),
                      std::max(static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(c),
                               header->sectionSizeHint(c)))
                << c;
    }
    // With calendar months the columns fit the window's first width; a billing
    // day chosen then widens it as far as opening with it would.
    const int wide = s->width();
    // The window is closed and settled before the setting changes, so the next showFor makes a new
    // one that reads day 1.
    s->close();
    settle();
    userSettings()->setValue(QStringLiteral("riepilogo/giornoInizio"), 1);
    s = SummaryWindow::showFor(viewer());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(), 720);
    // This width is compared with that of a window opened with day 15 already set: both ways must
    // end at the same size.
    s->billingDayBox->setValue(15);
    EXPECT_EQ(s->width(), wide);
}

// A billing month of which the viewer's period holds one calendar month only
// says from or until when (the period rule takes whole calendar months).
TEST_F(SummaryWindowTest, AMonthThePeriodCutsShortSaysWhichPartIsIn) {
    fixture::LogBuilder log = threeEntries();
    // With day 15 this entry belongs to the billing month from 15 December 2000 to 14 January
    // 2001, which reaches into a calendar month of the next year.
    log.add(fixture::entry(fixture::oleDate(2000, 12, 20), 5, u"0,5", u"Mario"));
    SummaryWindow* s = openSummary(log);
    ASSERT_NE(s, nullptr);
    s->billingDayBox->setValue(15);
    struct Step {
        std::function<void()> act;
        QStringList months;
    };
    // The first step does nothing and looks at "Tutti", which cuts no month short. In the second
    // the period begins on 1 March, so of the month from 15 February only the days from then on
    // are in and the name says so. The period's end on 31 December cuts the last month in the same
    // way.
    const Step steps[] = {
        {[] {},
         {QStringLiteral("15/10/1999 – 14/11/1999"), QStringLiteral("15/02/2000 – 14/03/2000"),
          QStringLiteral("15/12/2000 – 14/01/2001"), QStringLiteral("Totale")}},
        // Months 3 to 12 of 2000: February and January 2001 are not in it.
        {[this] { click(viewer()->Option2); },
         {QStringLiteral("15/02/2000 – 14/03/2000 (dal 01/03/2000)"),
          QStringLiteral("15/12/2000 – 14/01/2001 (fino al 31/12/2000)"), QStringLiteral("Totale")}},
        // All of 2000 and the Decembers before it.
        {[this] { typeMonths(QStringLiteral("4")); },
         {QStringLiteral("15/02/2000 – 14/03/2000"), QStringLiteral("15/12/2000 – 14/01/2001 (fino al 31/12/2000)"),
          QStringLiteral("Totale")}},
    };
    for (const Step& step : steps) {
        // Taken before the step, to be compared with the width after the names have changed.
        const int before = s->width();
        step.act();
        EXPECT_EQ(column(s->monthTable, 0), step.months);
        // The window follows longer names as far as the screen lets it.
        QApplication::processEvents();
        SCOPED_TRACE(step.months.first().toStdString());
        // Only the step that adds "(dal ...)" to the first name must widen the window; the others
        // have no such demand.
        if (step.months.first().contains(QStringLiteral("(dal"))) {
            EXPECT_GT(s->width(), before);
        }
        // A window as wide as the screen cannot grow further, and then a scroll bar is allowed.
        if (s->width() < s->screen()->availableGeometry().width()) {
            EXPECT_EQ(s->monthTable->horizontalScrollBar()->maximum(), 0);
        }
    }
    EXPECT_EQ(s->monthChart->bars().first().label, QStringLiteral("15/02/2000 – 14/03/2000"));
    // Back at day 1 billing months and calendar months are the same, so the plain names return.
    s->billingDayBox->setValue(1);
    EXPECT_EQ(column(s->monthTable, 0).first(), QStringLiteral("febbraio 2000"));
}

// The chart names a billing month by its first day in the table's form of a date.
TEST_F(SummaryWindowTest, TheChartWritesDatesAsTheTableDoes) {
    // A language, the first row's name in it, and the short label of the bar for the same month.
    struct Case {
        QLocale locale;
        QString row, bar;
    };
    const Case cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("15/10/1999 – 14/11/1999"),
         QStringLiteral("15/10/99")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("10/15/1999 – 11/14/1999"),
         QStringLiteral("10/15/99")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the program starts, so that whatever it formats from then on uses this
        // language.
        QLocale::setDefault(c.locale);
        SummaryWindow* s = openSummary(threeEntries());
        ASSERT_NE(s, nullptr);
        s->billingDayBox->setValue(15);
        EXPECT_EQ(column(s->monthTable, 0).first(), c.row);
        // The bar has room for the first day only, with a two-digit year, but day and month must
        // stand in the same order as in the table: 15/10 in Italian, 10/15 in American English.
        EXPECT_EQ(s->monthChart->bars().first().shortLabel, c.bar);
        s->close();
        // The program is ended after its summary is closed, so the next case starts a new one
        // under the other language.
        program.reset();
        settle();
    }
}

}  // namespace
}  // namespace callog::ui::testing
