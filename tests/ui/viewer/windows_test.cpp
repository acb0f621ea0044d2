/*
 * Drives the start window and the viewer with clicks, typing and text changes, then checks the
 * status line, the grid, the recorded messages and the log files left on disk. start() has to come
 * before any use of a window, and clickMostra() before viewer() is dereferenced; viewer() is null
 * again once the window closes. Results are also read from the globals numcollegamenti, tipofiltro
 * and mesiindietro. Several tests rewrite the log, or put a folder in its place, after the viewer
 * has loaded it, so the messages and files that follow reveal which later loads ran.
 */
#include <filesystem>

#include <QAbstractItemModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>

#include "platform/files.h"
#include "ui/viewer/twips.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

namespace fs = std::filesystem;

// Reads the text through the grid's model, so it tests what the view would display; trimming keeps
// padding around a value from mattering.
QString cell(frmcool* v, int row, int column) {
    QAbstractItemModel* m = v->DBtab->view()->model();
    return m->data(m->index(row, column)).toString().trimmed();
}

// ---- opening the viewer ----

TEST_F(WindowsTest, MostraOpensTheViewerOnTuttiWithEveryEntry) {
    start(threeEntries());
    // The count is already known before the viewer exists, because it is read from the log's
    // header at start.
    EXPECT_EQ(numcollegamenti, 3);
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->isVisible());
    EXPECT_TRUE(viewer()->Option1->isChecked());
    EXPECT_FALSE(viewer()->Option2->isChecked());
    EXPECT_FALSE(viewer()->Option3->isChecked());
    EXPECT_EQ(tipofiltro, 1);
    // The durations add up to 60 + 30 + 10 = 100 seconds, shown as 0:1:40, and the costs to 1.5 +
    // 2.25 + 3 = 6.75, shown with the Italian comma.
    EXPECT_EQ(status(), allThree);
    EXPECT_TRUE(services.messages.empty());

    QAbstractItemModel* m = viewer()->DBtab->view()->model();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 5);
    const QStringList captions{"Data", "Ora", "Durata", "Costo", "Utente"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), captions[c]);
    EXPECT_EQ(cell(viewer(), 0, 0), "10/03/2000 12:00:00");
    // The time column comes from the entry's separate time value, a fraction of a day: 0.5 is
    // noon.
    EXPECT_EQ(cell(viewer(), 0, 1), "12:00:00");
    EXPECT_EQ(cell(viewer(), 0, 2), "60");
    // Cost cells keep the text as logged, point or comma; only the total in the status line
    // follows the user's format.
    EXPECT_EQ(cell(viewer(), 0, 3), "1.5");
    EXPECT_EQ(cell(viewer(), 1, 3), "2,25");
    EXPECT_EQ(cell(viewer(), 2, 4), "Luca");
}

TEST_F(WindowsTest, AnEmptyLogOpensAnEmptyViewer) {
    // No log is written beforehand, so the file found next was created by the program's own start.
    start();
    EXPECT_TRUE(fs::exists(dir.log()));
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(status(), "collegamenti: 0. Durata totale: 0:0:0. Costo totale: 0");
    EXPECT_EQ(viewer()->DBtab->view()->model()->rowCount(), 0);
}

TEST_F(WindowsTest, MostraTwiceGivesOneViewerLoadedOnce) {
    start(threeEntries());
    clickMostra();
    frmcool* first = viewer();
    clickMostra();
    EXPECT_EQ(viewer(), first);
    EXPECT_EQ(program->viewer().loads(), 1);
    int viewers = 0;
    // Counts the viewers among all top-level widgets, hidden ones included, which would expose a
    // second window that viewer() does not report.
    for (QWidget* w : QApplication::topLevelWidgets()) viewers += qobject_cast<frmcool*>(w) != nullptr;
    EXPECT_EQ(viewers, 1);
}

TEST_F(WindowsTest, ClosingTheViewerAndPressingMostraLoadsItAgain) {
    start(threeEntries());
    clickMostra();
    click(viewer()->Option2);
    EXPECT_EQ(status(), currentMonth);
    viewer()->close();
    EXPECT_EQ(viewer(), nullptr);
    // close() makes viewer() null at once but leaves the window's deletion pending; running it
    // here means the next click starts with the old window gone.
    settle();
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(program->viewer().loads(), 2);
    EXPECT_TRUE(viewer()->Option1->isChecked());
    EXPECT_EQ(viewer()->txtmesi->text(), "2");
    EXPECT_EQ(status(), allThree);
}

TEST_F(WindowsTest, ANegativeHeaderCountBecomesZero) {
    fixture::LogBuilder().header(-1).write(dir.log());
    start();
    EXPECT_EQ(numcollegamenti, 0);
}

// ---- periods ----

TEST_F(WindowsTest, UltimoMeseShowsTheCurrentMonthOn) {
    start(threeEntries());
    clickMostra();
    click(viewer()->Option2);
    EXPECT_TRUE(viewer()->Option2->isChecked());
    EXPECT_FALSE(viewer()->Option1->isChecked());
    EXPECT_EQ(tipofiltro, 3);
    // Zero months back means from the first of the current month: 10 March is in, while 20
    // February is out although it is less than 30 days old.
    EXPECT_EQ(mesiindietro, 0);
    EXPECT_EQ(status(), currentMonth);
    EXPECT_EQ(viewer()->DBtab->view()->model()->rowCount(), 1);
    click(viewer()->Option1);
    EXPECT_EQ(tipofiltro, 1);
    EXPECT_EQ(status(), allThree);
}

TEST_F(WindowsTest, TheMonthsOptionAppliesTheBox) {
    start(threeEntries());
    clickMostra();
    click(viewer()->Option3);
    EXPECT_TRUE(viewer()->Option3->isChecked());
    // The box opens holding "2", and the current month counts as one of the two, so one month back
    // is stored and the period starts in February.
    EXPECT_EQ(mesiindietro, 1);
    EXPECT_EQ(tipofiltro, 3);
    EXPECT_EQ(status(), lastTwoMonths);
}

// One text for the months box, with the months back and the status line it must give. The number
// is rounded first, then lowered by one.
struct MonthsCase {
    const char* text;
    std::int16_t mesiindietro;
    const char* status;
};

class MonthsBox : public WindowsTest, public ::testing::WithParamInterface<MonthsCase> {};

TEST_P(MonthsBox, AValidNumberAppliesTheRecentMonthsAndKeepsTheButtons) {
    start(threeEntries());
    clickMostra();
    // setText emits the change signal just as typing does, so the box's handler runs without any
    // option being clicked.
    viewer()->txtmesi->setText(QString::fromUtf8(GetParam().text));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(mesiindietro, GetParam().mesiindietro);
    EXPECT_EQ(tipofiltro, 3);
    EXPECT_EQ(status(), QString::fromUtf8(GetParam().status));
    EXPECT_TRUE(viewer()->Option1->isChecked());  // "Tutti" stays selected
}

// Halves round to the even number: "3,5" becomes 4, stored as 3, so the period starts in December
// 1999 and leaves out 5 November. An exponent is accepted too: "1,5e0" is 1.5, rounded to 2 and
// stored as 1.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, MonthsBox,
    ::testing::Values(MonthsCase{"3,5", 3, "collegamenti: 2. Durata totale: 0:1:30. Costo totale: 3,75"},
                      MonthsCase{"1,5e0", 1, "collegamenti: 2. Durata totale: 0:1:30. Costo totale: 3,75"}));

// "1,5" and "2,5" both round to 2 and store 1. "5" stores 4, which reaches back to November 1999
// and takes in the third entry. 32767 is the largest value a 16-bit integer holds, and ordinary
// blanks around a number are ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, MonthsBox,
    ::testing::Values(MonthsCase{" 3 ", 2, "collegamenti: 2. Durata totale: 0:1:30. Costo totale: 3,75"},
                      MonthsCase{"1", 0, "collegamenti: 1. Durata totale: 0:1:0. Costo totale: 1,5"},
                      MonthsCase{"5", 4, "collegamenti: 3. Durata totale: 0:1:40. Costo totale: 6,75"},
                      MonthsCase{"1,5", 1, "collegamenti: 2. Durata totale: 0:1:30. Costo totale: 3,75"},
                      MonthsCase{"2,5", 1, "collegamenti: 2. Durata totale: 0:1:30. Costo totale: 3,75"},
                      MonthsCase{"32767", 32766, "collegamenti: 3. Durata totale: 0:1:40. Costo totale: 6,75"}));

TEST_F(WindowsTest, TypingANumberWhileUltimoMeseIsSelectedKeepsIt) {
    start(threeEntries());
    clickMostra();
    click(viewer()->Option2);
    // The key replaces the selected "2" in one change. If the box passed through an empty text,
    // the fall-back would run and select "Tutti".
    typeMonths("5");
    EXPECT_TRUE(viewer()->Option2->isChecked());
    EXPECT_EQ(mesiindietro, 4);
    EXPECT_EQ(status(), allThree);
}

// One entry the box must refuse. The name becomes the test's suffix, so it must be unique and made
// of letters, digits or underscores; typed chooses between key presses and setText.
struct WrongCase {
    const char* name;
    const char* text;  // nullptr: the box is emptied with Backspace
    bool typed;
};

class WrongMonths : public WindowsTest, public ::testing::WithParamInterface<WrongCase> {
protected:
    void enter() {
        const WrongCase& c = GetParam();
        if (c.text == nullptr) {
            viewer()->txtmesi->setFocus();
            // Puts the cursor at the end without selecting, so that one Backspace removes the
            // single character "2" and leaves the box empty.
            viewer()->txtmesi->end(false);
            QTest::keyClick(viewer()->txtmesi, Qt::Key_Backspace);
        } else if (c.typed) {
            typeMonths(c.text);
        } else {
            viewer()->txtmesi->setText(c.text);
        }
    }
};

// The fall-back selects "Tutti" and then resets the box to "2". That reset runs the box's own
// handler last, which is why the filter ends at 3 with two months shown although the "Tutti"
// button is checked.
TEST_P(WrongMonths, FallBackToTheLastTwoMonthsWithTuttiSelected) {
    start(threeEntries());
    clickMostra();
    click(viewer()->Option2);
    enter();
    EXPECT_EQ(services.messages, std::vector<Message>{monthsMessage});
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->Option1->isChecked());
    EXPECT_EQ(viewer()->txtmesi->text(), "2");
    EXPECT_EQ(tipofiltro, 3);
    EXPECT_EQ(mesiindietro, 1);
    EXPECT_EQ(status(), lastTwoMonths);
    EXPECT_EQ(viewer()->DBtab->view()->model()->rowCount(), 2);
}

// Every load and total shows its message on an unopenable log, so the messages
// tell which handlers ran.
TEST_P(WrongMonths, TypedWhileTuttiIsSelectedTheTuttiHandlerDoesNotRun) {
    start(threeEntries());
    clickMostra();
    // Done only after the viewer has opened, so the first load succeeds and leaves no message in
    // the list.
    makeLogUnopenable();
    enter();
    EXPECT_EQ(services.messages,
              (std::vector<Message>{monthsMessage, loaderOpenFailed,  // the fall-back's own load in mode 1
                                    loaderOpenFailed, durationOpenFailed, costOpenFailed}));  // the reset to "2"
    EXPECT_EQ(viewer()->txtmesi->text(), "2");
    EXPECT_EQ(tipofiltro, 3);
}

TEST_P(WrongMonths, TypedWhileUltimoMeseIsSelectedTheTuttiHandlerRuns) {
    start(threeEntries());
    clickMostra();
    click(viewer()->Option2);
    makeLogUnopenable();
    enter();
    // After the months message come three from the "Tutti" handler, one from the fall-back's own
    // load and three from the reset to "2". The loader and duration messages have the same text,
    // so the position of the cost message is what tells the groups apart.
    EXPECT_EQ(services.messages,
              (std::vector<Message>{monthsMessage, loaderOpenFailed, durationOpenFailed, costOpenFailed,
                                    loaderOpenFailed, loaderOpenFailed, durationOpenFailed, costOpenFailed}));
}

// "0,5" rounds to the even 0 and "32767,5" to 32768, past the 16-bit range; -32768 less one would
// leave that range as well. A no-break space is refused although ordinary blanks are accepted.
INSTANTIATE_TEST_SUITE_P(
    Entries, WrongMonths,
    ::testing::Values(WrongCase{"zero", "0", true}, WrongCase{"letter", "a", true}, WrongCase{"emptied", nullptr, true},
                      WrongCase{"negative", "-4", false}, WrongCase{"tooLarge", "40000", false},
                      WrongCase{"smallest", "-32768", false}, WrongCase{"blanks", "   ", false},
                      WrongCase{"halfRoundsToZero", "0,5", false}, WrongCase{"largestNegative", "-32767", false},
                      WrongCase{"roundsPastTheRange", "32767,5", false}, WrongCase{"noBreakSpace", "3\u00a0", false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(WindowsTest, APeriodChangeWhileTheLogCannotBeOpened) {
    start(threeEntries());
    clickMostra();
    makeLogUnopenable();
    click(viewer()->Option2);
    EXPECT_EQ(services.messages, (std::vector<Message>{loaderOpenFailed, durationOpenFailed, costOpenFailed}));
    // The duration and cost totals open the log themselves and fall to a plain 0, while the count
    // stays at the three entries still in the grid.
    EXPECT_EQ(status(), "collegamenti: 3. Durata totale: 0. Costo totale: 0");
    EXPECT_EQ(viewer()->DBtab->view()->model()->rowCount(), 3);  // the grid keeps what it had
}

TEST_F(WindowsTest, TheMonthsOptionWithAWrongEntryFallsBackInsideItsOwnHandler) {
    start(threeEntries());
    clickMostra();
    {
        // Holds back the change signal, so the wrong text waits unnoticed until the option is
        // clicked. The block must end before the click, so that the fall-back's reset to "2" is
        // signalled normally.
        const QSignalBlocker quiet(viewer()->txtmesi);
        viewer()->txtmesi->setText("x");
    }
    click(viewer()->Option3);
    EXPECT_EQ(services.messages, std::vector<Message>{monthsMessage});
    EXPECT_TRUE(viewer()->Option1->isChecked());
    EXPECT_FALSE(viewer()->Option3->isChecked());
    EXPECT_EQ(viewer()->txtmesi->text(), "2");
    EXPECT_EQ(mesiindietro, 1);
    EXPECT_EQ(tipofiltro, 3);
    EXPECT_EQ(status(), lastTwoMonths);
}

TEST_F(WindowsTest, SettingTheBoxToTheTextItHoldsRunsNothing) {
    start(threeEntries());
    clickMostra();
    makeLogUnopenable();
    // Qt emits no change signal for an equal text, nor a toggle for a button already checked. With
    // the log unopenable, any load that did run would leave a message.
    viewer()->txtmesi->setText("2");
    EXPECT_TRUE(services.messages.empty());
    viewer()->Option1->setChecked(true);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(WindowsTest, TheStatusLineUsesTheUsersNumberFormat) {
    // Set before start() so that the whole run uses it. The logged "2,25" still counts as 2.25, so
    // reading costs does not depend on this format.
    services.format = platform::englishFormat;
    start(threeEntries());
    clickMostra();
    EXPECT_EQ(status(), "collegamenti: 3. Durata totale: 0:1:40. Costo totale: 6.75");
    viewer()->txtmesi->setText("1.5");  // 1.5 months rounds to 2
    EXPECT_EQ(mesiindietro, 1);
}

TEST_F(WindowsTest, TheViewerOpensWithTheFocusOnTheMonthsBox) {
    start(threeEntries());
    clickMostra();
    // Qt reports a focus widget only for the active window, so the viewer has to be activated
    // first.
    QApplication::setActiveWindow(viewer());
    EXPECT_EQ(QApplication::focusWidget(), viewer()->txtmesi);
}

TEST_F(WindowsTest, MostraWhileTheLogCannotBeOpenedStillShowsTheViewer) {
    start(threeEntries());
    makeLogUnopenable();
    clickMostra();
    EXPECT_EQ(services.messages, (std::vector<Message>{loaderOpenFailed, durationOpenFailed, costOpenFailed}));
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->isVisible());
    // The count is 0 although the header gave 3 at start: it reflects what was loaded, not
    // numcollegamenti.
    EXPECT_EQ(status(), "collegamenti: 0. Durata totale: 0. Costo totale: 0");
    EXPECT_EQ(viewer()->DBtab->Columns().Count(), 2);  // the grid's design-time columns
    EXPECT_EQ(viewer()->DBtab->view()->model()->rowCount(), 0);
}

// ---- the damaged log ----

// The log rewritten once the viewer is open: its second entry, of an earlier
// year, now has a cost that cannot be converted.
fixture::LogBuilder damagedEarlierEntry() {
    fixture::LogBuilder log;
    // The March entry lies in the current month and reads normally; the January 1999 one is met
    // only by a period reaching at least 14 months back.
    log.add(fixture::entry(fixture::oleDate(2000, 3, 1), 10, u"1,5"))
        .add(fixture::entry(fixture::oleDate(1999, 1, 2), 10, u",5"));
    return log;
}

TEST_F(WindowsTest, ADamagedCostFoundByAPeriodChangeClosesTheViewerAndWritesNothing) {
    start(threeEntries());
    clickMostra();
    click(viewer()->Option2);
    const QString before = status();
    // viewer() will be null after the recovery, so the status box is followed through a guarded
    // pointer that clears itself on deletion.
    QPointer<QLineEdit> bar = viewer()->txtbarra;
    damagedEarlierEntry().write(dir.log());
    click(viewer()->Option1);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(viewer(), nullptr);
    ASSERT_FALSE(bar.isNull());  // closed, not yet deleted
    EXPECT_EQ(bar->text(), before);
    EXPECT_FALSE(fs::exists(dir.log()));  // no load ran afterwards
    settle();
    EXPECT_TRUE(bar.isNull());
}

TEST_F(WindowsTest, ARecoveryClosingTheLastWindowEndsTheProgramOnce) {
    start(threeEntries());
    QSignalSpy finished(program.get(), &Program::finished);
    clickMostra();
    // With the start window gone, the viewer is the last window, and its closing by the recovery
    // must end the program.
    form().close();
    EXPECT_EQ(finished.count(), 0);
    damagedEarlierEntry().write(dir.log());
    click(viewer()->Option3);  // two months: January 1999 is outside, no damage seen
    EXPECT_TRUE(services.messages.empty());
    // 20 months store 19 back, so the period starts in August 1998 and reaches the damaged entry
    // of January 1999.
    viewer()->txtmesi->setText("20");  // now it is inside
    EXPECT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_EQ(finished.count(), 1);
    settle();
    // The deferred deletion of the closed viewer must not announce the end a second time.
    EXPECT_EQ(finished.count(), 1);
}

// A logged cost, and whether reading it must end in the recovery that closes the viewer and sets
// the log aside.
struct ResizeDuringMessage {
    const char16_t* cost;
    bool recovers;
};

class ResizeWhileAMessageIsUp : public WindowsTest, public ::testing::WithParamInterface<ResizeDuringMessage> {};

// The window manager may resize the viewer while a modal message is up; the
// resize must not change what the routine showing the message decides.
TEST_P(ResizeWhileAMessageIsUp, LeavesTheRecoveryDecisionAlone) {
    start(threeEntries());
    clickMostra();
    fixture::LogBuilder log;
    log.add(fixture::entry(fixture::oleDate(2000, 3, 1), 10, GetParam().cost));
    log.write(dir.log());
    services.onMessage = [this](const Message&) {
        // Looked up anew at each message, because the recovery can leave no viewer to resize.
        if (frmcool* v = viewer()) {
            v->resize(v->width(), 40);  // below the controls: the resize fails a step
            // A resize that works follows one that fails, so neither outcome may leak into the
            // decision being made around the message.
            v->resize(v->width(), 300);
        }
    };
    click(viewer()->Option2);
    EXPECT_EQ(viewer() == nullptr, GetParam().recovers);
    EXPECT_EQ(fs::exists(dir.path() / "Registro.dat.danneggiato"), GetParam().recovers);
}

// ",5" and "abc" lead to the recovery; ".5" and "1.2.3" do not, so the viewer stays open and no
// set-aside file appears.
INSTANTIATE_TEST_SUITE_P(Costs, ResizeWhileAMessageIsUp,
                         ::testing::Values(ResizeDuringMessage{u",5", true}, ResizeDuringMessage{u".5", false},
                                           ResizeDuringMessage{u"abc", true}, ResizeDuringMessage{u"1.2.3", false}));

TEST_F(WindowsTest, ADamagedCostSetsTheLogAsideAndClosesTheViewer) {
    fixture::LogBuilder log;
    log.add(fixture::entry(fixture::oleDate(2000, 3, 1), 10, u"1,5"))
        .add(fixture::entry(fixture::oleDate(2000, 3, 2), 10, u"abc"))
        .add(fixture::entry(fixture::oleDate(2000, 3, 3), 10, u"2"));
    // Kept to prove that the set-aside file holds the damaged log byte for byte.
    const auto bytes = log.bytes();
    start(log);
    clickMostra();
    EXPECT_EQ(services.messages,
              (std::vector<Message>{
                  {u"Il formato del dato immesso(abc) non è riconosciuto valido. Il separotore deve essere o un '.' o "
                   u"una ','.",
                   u"Attenzione"},
                  {u"Il file contenente l'archivio è probabilmente corrotto. Ipossibile recuperarlo. il file di "
                   u"registro verrà ora rimosso",
                   u"Attenzione"}}));
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_FALSE(program->viewer().isOpen());
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(fs::exists(dir.log()));
    EXPECT_EQ(fixture::readBytes(dir.path() / "Registro.dat.danneggiato"), bytes);
    EXPECT_EQ(platform::openFileCount(), 0u);
    settle();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<frmcool*>(w), nullptr);

    // Again: the log is recreated empty; the header count read at start stays.
    services.messages.clear();
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(numcollegamenti, 3);
    EXPECT_TRUE(fs::exists(dir.log()));
    EXPECT_EQ(status(), "collegamenti: 0. Durata totale: 0:0:0. Costo totale: 0");
}

TEST_F(WindowsTest, ADamagedCostFoundInsideTheMonthsFallBackEndsEveryHandler) {
    fixture::LogBuilder good;
    good.add(fixture::entry(fixture::oleDate(2000, 3, 1), 10, u"1,5"))
        .add(fixture::entry(fixture::oleDate(1999, 1, 2), 10, u"2,5"));
    start(good);
    clickMostra();
    click(viewer()->Option2);
    EXPECT_EQ(status(), "collegamenti: 1. Durata totale: 0:0:10. Costo totale: 1,5");

    // The logger rewrites the earlier entry with a cost that cannot be converted;
    // "Ultimo mese" does not take it in, "Tutti" does.
    fixture::LogBuilder damaged;
    damaged.add(fixture::entry(fixture::oleDate(2000, 3, 1), 10, u"1,5"))
        .add(fixture::entry(fixture::oleDate(1999, 1, 2), 10, u",5"));
    damaged.write(dir.log());
    // Selecting "Tutti" from within the fall-back loads the damaged entry, so the recovery happens
    // several handlers deep. Each must stop on return; going on to reset the box to "2" would load
    // again.
    typeMonths("0");

    ASSERT_EQ(services.messages.size(), 3u);
    EXPECT_EQ(services.messages[0], monthsMessage);
    // Thirty characters reach just far enough to include the rejected cost ",5".
    EXPECT_EQ(services.messages[1].text.substr(0, 30), u"Il formato del dato immesso(,5");
    EXPECT_EQ(services.messages[2].text.substr(0, 33), u"Il file contenente l'archivio è p");
    EXPECT_EQ(viewer(), nullptr);
    // No load ran after the recovery: it would have created the log again.
    EXPECT_FALSE(fs::exists(dir.log()));
    EXPECT_TRUE(fs::exists(dir.path() / "Registro.dat.danneggiato"));
    settle();
    EXPECT_TRUE(form().isVisible());
}

// ---- resizing ----

class ViewerResize : public WindowsTest, public ::testing::WithParamInterface<int> {};

TEST_P(ViewerResize, TheGridTakesTheHeightAndTheControlsFollowIt) {
    start(threeEntries());
    clickMostra();
    frmcool* v = viewer();
    // Taken before the resize, since this is the height the grid keeps when the window is too low.
    const int gridBefore = v->DBtab->height();
    v->resize(600, GetParam());
    QCoreApplication::processEvents();
    const int outerTwips = v->frameGeometry().height() * 15;
    // A pixel is 15 twips and the controls need 1100. Without a frame, 400 px is 6000 twips and
    // leaves 4900 for the grid; 40 px is 600 twips, the difference is negative and the old height
    // stays.
    const int grid = outerTwips - 1100 >= 0 ? toPixels(outerTwips - 1100) : gridBefore;
    EXPECT_EQ(v->DBtab->height(), grid);
    EXPECT_EQ(v->DBtab->width(), 600);
    EXPECT_EQ(v->DBtab->y(), 0);
    // Positions start from the grid's height in whole pixels, converted back to twips, so its
    // rounding carries over. They hold for the 40 px window too, where the grid kept its height.
    EXPECT_EQ(v->Option1->y(), toPixels(grid * 15 + 50));
    EXPECT_EQ(v->Option2->y(), v->Option1->y());
    EXPECT_EQ(v->Option3->y(), v->Option1->y());
    EXPECT_EQ(v->txtmesi->y(), v->Option1->y());
    EXPECT_EQ(v->txtbarra->y(), toPixels(grid * 15 + 450));
    EXPECT_EQ(v->Option1->x(), toPixels(120));
}

// Pixels; 74 px is 1110 twips, just above the controls' 1100; 40 px is below them.
INSTANTIATE_TEST_SUITE_P(Heights, ViewerResize, ::testing::Values(400, 232, 74, 40));

}  // namespace
}  // namespace callog::ui::testing
