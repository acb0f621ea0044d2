// The viewer's filter and sort, driven through the real program: the dialog
// by keyboard and mouse, the headers' clicks, and what the grid, the caption,
// the status line, the summary, Copia and the export then show.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableView>

#include "platform/qtstrings.h"
#include "report/shownrows.h"
#include "ui/summary/summarywindow.h"
#include "ui/viewer/filterdialog.h"
#include "ui/viewer/shownrowsactions.h"
#include "ui/viewer/vieweractions.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

namespace fs = std::filesystem;

// The caption without a filter; the tests append the filter's description to it.
const QString caption = QStringLiteral("Report dei vari collegamenti");

class ShownRowsTest : public WindowsTest {
protected:
    // Settings go to the test's own folder, and both dialogs are replaced by callbacks, so no test
    // waits for a user. The callbacks replaced are kept for the destructor to put back.
    ShownRowsTest() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString((dir.path() / "config").string()));
        // Stands in for the modal run of the dialog: it is shown without blocking, made active so
        // that keys reach it, and handed to `answer`. A dialog that `answer` leaves open is
        // rejected, so a test that does nothing cancels. One already closed by its buttons keeps
        // its outcome.
        previousRunner_ = installFilterDialogRunner([this](FilterDialog& dialog) {
            ++dialogs;
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            if (answer) answer(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
        // Reads `chosen` when it is called, so a test may set the path at any moment before it
        // triggers the export.
        previousChooser_ = installSaveFileChooser([this](QWidget*, const QString&) { return chosen; });
    }
    // The installed callbacks capture this fixture, so they must be taken out before it is gone.
    ~ShownRowsTest() override {
        installFilterDialogRunner(previousRunner_);
        installSaveFileChooser(previousChooser_);
    }

    void open(const fixture::LogBuilder& log) {
        start(log);
        clickMostra();
        ASSERT_NE(viewer(), nullptr);
        // The viewer has to be the active window for its shortcuts to answer the simulated keys.
        viewer()->activateWindow();
        QApplication::setActiveWindow(viewer());
    }
    ShownRowsActions& rowsActions() { return *viewer()->findChild<ShownRowsActions*>(); }
    ViewerActions& actions() { return *program->viewer().actions(); }
    QTableView* view() { return viewer()->DBtab->view(); }
    QString captionText() { return viewer()->DBtab->captionBar()->text(); }

    // Ctrl+F on the grid; `answer` runs the dialog.
    void filterBy(std::function<void(FilterDialog&)> run) {
        // The key click runs the dialog to its end before it returns, so the count must have grown
        // by one by then. `answer` is emptied afterwards because the callback may refer to locals
        // of the test.
        answer = std::move(run);
        const int before = dialogs;
        QApplication::setActiveWindow(viewer());
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(dialogs, before + 1);
        answer = {};
    }
    // The grid's texts of `column`, for every row it holds.
    std::vector<std::string> column(int c) {
        // Takes the displayed text in the current row order, without the spaces around it, so a
        // comparison checks both which rows are kept and how they are ordered.
        std::vector<std::string> texts;
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            texts.push_back(view()->model()->index(r, c).data().toString().trimmed().toStdString());
        return texts;
    }
    void clickHeader(int section) {
        QHeaderView* header = view()->horizontalHeader();
        // The middle of the section, away from its edges, where a press would start a resize. A
        // section at 100 that is 80 wide is clicked at 140. The click goes to the header's
        // viewport, which is what receives the mouse.
        const QPoint middle(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }

    // How many times a filter dialog has been run in this test.
    int dialogs = 0;
    std::function<void(FilterDialog&)> answer;
    // The path the save dialog answers with.
    QString chosen;

private:
    FilterDialogRunner previousRunner_;
    SaveFileChooser previousChooser_;
};

// Column numbers in the grid. The entries of "Ordina per" follow the same order, so these numbers
// index that menu too.
const int utente = 4, durata = 2;

TEST_F(ShownRowsTest, TheDialogStartsAtTheLogsDatesAndUsersAndAppliesByKeyboard) {
    open(threeEntries());
    filterBy([](FilterDialog& dialog) {
        EXPECT_FALSE(dialog.fromBox()->isChecked());
        EXPECT_FALSE(dialog.toBox()->isChecked());
        // The two dates are those of the oldest and the newest entry, Luca's and Mario's. They are
        // offered while both boxes are unchecked, so they do not limit anything yet.
        EXPECT_EQ(dialog.fromDate()->date(), QDate(1999, 11, 5));
        EXPECT_EQ(dialog.toDate()->date(), QDate(2000, 3, 10));
        EXPECT_EQ(dialog.fromDate()->text(), QStringLiteral("05/11/1999"));
        EXPECT_TRUE(dialog.fromDate()->calendarPopup());
        QStringList users;
        for (int i = 0; i < dialog.userBox()->count(); ++i) users << dialog.userBox()->itemText(i);
        // The empty first item stands for no choice of user; the names follow in alphabetical
        // order, not in the log's order of Mario, Giulia, Luca.
        EXPECT_EQ(users, (QStringList{QString(), "Giulia", "Luca", "Mario"}));
        // Alt+U to the user, its name typed, Return for "Applica".
        QTest::keyClick(&dialog, Qt::Key_U, Qt::AltModifier);
        EXPECT_TRUE(dialog.userBox()->hasFocus());
        // The keys go to whichever widget has the focus, since the typing may be handled by an
        // editor inside the combo box and not by the box itself.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mario"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(status(), currentMonth);  // Mario's one entry
    EXPECT_EQ(captionText(), caption + QStringLiteral(" \u2013 utente Mario"));
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Mario"}));
}

// The newest entry is of 10 March 2000. Its month runs from 1 to 31 March and keeps Mario alone;
// its year also keeps Giulia's entry of 20 February, while Luca's of November 1999 stays out.
TEST_F(ShownRowsTest, TheQuickChoicesTakeTheMonthAndTheYearOfTheLastDatedEntry) {
    open(threeEntries());
    const struct Case {
        std::function<QPushButton*(FilterDialog&)> button;
        const char* caption;
        std::vector<std::string> users;
    } cases[] = {
        {&FilterDialog::lastMonthButton, " \u2013 dal 01/03/2000 al 31/03/2000", {"Mario"}},
        {&FilterDialog::lastYearButton, " \u2013 dal 01/01/2000 al 31/12/2000", {"Mario", "Giulia"}},
    };
    // The second round opens the dialog with the first round's filter still on, so it also shows
    // that a quick choice replaces the earlier period instead of narrowing it.
    for (const Case& c : cases) {
        filterBy([&c](FilterDialog& dialog) {
            QTest::mouseClick(c.button(dialog), Qt::LeftButton);
            EXPECT_TRUE(dialog.fromBox()->isChecked());
            EXPECT_TRUE(dialog.toBox()->isChecked());
            QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
        });
        EXPECT_EQ(captionText(), caption + QString::fromUtf8(c.caption));
        EXPECT_EQ(column(utente), c.users);
    }
    // The year's two rows are the same two that the period of the last two months holds, hence the
    // same totals.
    EXPECT_EQ(status(), lastTwoMonths);
}

TEST_F(ShownRowsTest, APeriodChangeAndRicaricaKeepTheFilterAndRemovingItBringsBackTheViewer) {
    open(threeEntries());
    filterBy([](FilterDialog& dialog) {
        // The spaces around the name are there on purpose: the caption and the rows below show
        // that the filter works with the bare name.
        dialog.userBox()->setCurrentText(QStringLiteral("  Giulia "));
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    });
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 1. Durata totale: 0:0:30. Costo totale: 2,25"));
    // "Ultimo mese" holds no entry of Giulia's.
    click(viewer()->Option2);
    // The filter and the period both apply. March holds just Mario's entry, so nothing is left for
    // Giulia, and the filter stays named in the caption even over an empty grid.
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 0. Durata totale: 0:0:0. Costo totale: 0"));
    EXPECT_EQ(view()->model()->rowCount(), 0);
    EXPECT_EQ(captionText(), caption + QStringLiteral(" \u2013 utente Giulia"));
    click(viewer()->Option1);
    // Reloading reads the log again; the filter has to be applied to the new rows as well.
    actions().reloadAction()->trigger();
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Giulia"}));
    // The dialog opens on the filter on; "Rimuovi filtro" ends it.
    filterBy([](FilterDialog& dialog) {
        EXPECT_EQ(dialog.userBox()->currentText(), QStringLiteral("Giulia"));
        QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
        // A button's mnemonic clicks it once its press has been shown.
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 5000));
        EXPECT_EQ(dialog.outcome(), FilterDialog::Outcome::removed);
    });
    EXPECT_EQ(status(), allThree);
    EXPECT_EQ(captionText(), caption);
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Mario", "Giulia", "Luca"}));
    // Plain means that neither a filter nor a sort order is in force, so later readers of the rows
    // get them as the log has them.
    EXPECT_TRUE(report::shownView().plain());
}

TEST_F(ShownRowsTest, CancellingTheDialogChangesNothing) {
    open(threeEntries());
    filterBy([](FilterDialog& dialog) {
        // A user is entered before Escape, so the test shows that a changed field is dropped, not
        // merely that an untouched dialog does nothing.
        dialog.userBox()->setCurrentText(QStringLiteral("Luca"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(status(), allThree);
    EXPECT_EQ(captionText(), caption);
    EXPECT_EQ(view()->model()->rowCount(), 3);
}

TEST_F(ShownRowsTest, TheSummaryCopiaAndTheExportTakeTheFilteredRowsInTheOrderShown) {
    open(threeEntries());
    filterBy([](FilterDialog& dialog) {
        QTest::mouseClick(dialog.lastYearButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    });
    // Sorts by rising duration: Giulia's 30 seconds come before Mario's 60. The log has them the
    // other way round, so the copy and the export below can show whether they follow the screen.
    clickHeader(durata);
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Giulia", "Mario"}));
    SummaryWindow* summary = SummaryWindow::showFor(viewer());
    ASSERT_NE(summary, nullptr);
    const report::SummaryRow& total = summary->summary(report::Grouping::user).total;
    EXPECT_EQ(total.count, 2);
    // 2.25 and 1.5 make 3.75. These values are exact in binary, so comparing them for equality
    // holds.
    EXPECT_EQ(total.cost, 3.75);
    EXPECT_EQ(status(), lastTwoMonths);
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("Riepilogo \u2013 Tutti \u2013 dal 01/01/2000 al 31/12/2000"));

    // The copy and the export carry the cost twice: as a number in the user's form, then as the
    // log wrote it. Mario's 1.5 therefore appears as 1,5 and 1.5.
    actions().selectAllAction()->trigger();
    actions().copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Data\tOra\tDurata\tCosto\tTesto costo\tUtente\n"
                             "2000-02-20 08:30:00\t08:30:00\t30\t2,25\t2,25\tGiulia\n"
                             "2000-03-10 12:00:00\t12:00:00\t60\t1,5\t1.5\tMario\n"));

    // Set before the export is triggered, because the replaced save dialog answers at once.
    chosen = QString::fromStdString((dir.path() / "out.csv").string());
    actions().exportAction()->trigger();
    // Read as binary, so that the line ends and the byte-order mark are compared as written.
    std::ifstream in(dir.path() / "out.csv", std::ios::binary);
    const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Data;Ora;Durata;Costo;Testo costo;Utente\r\n"
              "2000-02-20 08:30:00;08:30:00;30;2,25;2,25;Giulia\r\n"
              "2000-03-10 12:00:00;12:00:00;60;1,5;1.5;Mario\r\n");
    // Removing the filter: the summary follows.
    rowsActions().applyFilter({});
    // The empty filter brings Luca's entry back. The summary window has stayed open and must show
    // three entries and a title without dates, with no need to be opened again.
    EXPECT_EQ(summary->summary(report::Grouping::user).total.count, 3);
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("Riepilogo \u2013 Tutti"));
    summary->close();
}

TEST_F(ShownRowsTest, AHeaderClickSortsASecondReversesAndOrdineDelRegistroGoesBack) {
    open(threeEntries());
    QHeaderView* header = view()->horizontalHeader();
    EXPECT_FALSE(header->isSortIndicatorShown());
    // Going back to the log's order is offered only once there is a sort to undo.
    EXPECT_FALSE(rowsActions().logOrderAction()->isEnabled());
    clickHeader(utente);
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Giulia", "Luca", "Mario"}));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), utente);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(utente);
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Mario", "Luca", "Giulia"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(status(), allThree);  // the order changes no total
    // A period change keeps the order and its indicator.
    click(viewer()->Option3);
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Mario", "Giulia"}));
    EXPECT_TRUE(header->isSortIndicatorShown());
    click(viewer()->Option1);
    ASSERT_TRUE(rowsActions().logOrderAction()->isEnabled());
    EXPECT_TRUE(actions().menu()->actions().contains(rowsActions().logOrderAction()));
    // The log's order, Mario, Giulia, Luca, differs from the falling order, Mario, Luca, Giulia,
    // so the rows show that the sort is really gone.
    rowsActions().logOrderAction()->trigger();
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Mario", "Giulia", "Luca"}));
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_TRUE(report::shownView().plain());
}

// A filter applied to sorted rows sizes the columns for the rows it keeps and
// keeps room for the sort indicator beside the caption.
TEST_F(ShownRowsTest, AFilterOnSortedRowsLeavesRoomForTheIndicator) {
    open(threeEntries());
    const int data = 0;
    clickHeader(data);
    QHeaderView* header = view()->horizontalHeader();
    report::RowFilter nobody;
    // No entry has this user, so no cell text is left to widen the column: the width below must
    // come from the header itself.
    nobody.users = {u"Nessuno"};
    rowsActions().applyFilter(nobody);
    EXPECT_EQ(view()->model()->rowCount(), 0);
    EXPECT_TRUE(header->isSortIndicatorShown());
    // The size hint counts the indicator while it is shown; a narrower section would cut the
    // caption.
    EXPECT_GE(header->sectionSize(data), header->sectionSizeHint(data));
}

// "Ordina per" in the menu sorts as a header click does, from the keyboard
// too, and checks the column sorted by.
TEST_F(ShownRowsTest, OrdinaPerSortsByTheColumnChosenAndASecondChoiceReverses) {
    open(threeEntries());
    QMenu* sortMenu = rowsActions().sortMenu();
    ASSERT_NE(sortMenu, nullptr);
    const QList<QAction*> items = actions().menu()->actions();
    // Looks for the entry by the submenu it opens, so that its text can be checked separately.
    const auto entry = std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->menu() == sortMenu; });
    ASSERT_NE(entry, items.end());
    EXPECT_EQ((*entry)->text(), QStringLiteral("Ordina per"));
    QStringList names;
    for (QAction* item : sortMenu->actions()) names << item->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Data"), QStringLiteral("Ora"), QStringLiteral("Durata"),
                                  QStringLiteral("Costo"), QStringLiteral("Utente")}));

    QAction* byUser = sortMenu->actions().at(utente);
    // Triggering the entry takes the same path as a keyboard choice in the menu.
    byUser->trigger();
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Giulia", "Luca", "Mario"}));
    EXPECT_TRUE(byUser->isChecked());
    EXPECT_EQ(view()->horizontalHeader()->sortIndicatorSection(), utente);
    byUser->trigger();
    EXPECT_EQ(column(utente), (std::vector<std::string>{"Mario", "Luca", "Giulia"}));
    // Triggering a lone checkable action twice would clear its mark. Here it must stay, because
    // the grid is still sorted by that column, only in the other direction.
    EXPECT_TRUE(byUser->isChecked());
    // A sort started from the header must move the mark in the menu too.
    clickHeader(durata);
    EXPECT_FALSE(byUser->isChecked());
    EXPECT_TRUE(sortMenu->actions().at(durata)->isChecked());
    rowsActions().logOrderAction()->trigger();
    for (QAction* item : sortMenu->actions()) EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
}

TEST_F(ShownRowsTest, UsersAreSortedAsTheLanguageSortsThem) {
    fixture::LogBuilder log;
    for (const char16_t* user : {u"zeta", u"\u00C9lia", u"Bruno", u"elena", u"alba"})
        log.add(fixture::entry(fixture::oleDate(2000, 3, 1), 1, u"1", user));
    open(log);
    clickHeader(utente);
    EXPECT_EQ(column(utente), (std::vector<std::string>{"alba", "Bruno", "elena", "\xC3\x89lia", "zeta"}));
}

TEST_F(ShownRowsTest, TheSelectionAndTheCurrentRowFollowTheSortedRows) {
    open(threeEntries());
    // Luca's row, the last, selected and current.
    view()->setCurrentIndex(view()->model()->index(2, 0));
    view()->selectRow(2);
    // Sorted by user the rows are Giulia, Luca, Mario, so Luca's row moves from 2 to 1. The
    // selection and the current cell must stay with the entry, not with the row number; the copy
    // then proves which entry it is.
    clickHeader(utente);
    EXPECT_EQ(view()->currentIndex().row(), 1);
    EXPECT_EQ(actions().rowsToCopy(), (std::vector<int>{1}));
    actions().copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Data\tOra\tDurata\tCosto\tTesto costo\tUtente\n"
                                                                   "1999-11-05 18:00:00\t18:00:00\t10\t3\t3\tLuca\n"));
}

TEST_F(ShownRowsTest, AFilterOnALargeLogStillFetchesItsRowsOnDemand) {
    // Odd numbers belong to user a, which makes 1500 entries. Their durations 1, 3, ... 2999 add
    // up to 1500 * 1500 = 2250000 seconds, that is 625 hours, and at a cost of 1 apiece they cost
    // 1500.
    fixture::LogBuilder log;
    for (int i = 0; i < 3000; ++i)
        log.add(fixture::entry(fixture::oleDate(2000, 1 + i % 3, 1 + i % 28, 9), i, u"1", i % 2 ? u"a" : u"b"));
    open(log);
    filterBy([](FilterDialog& dialog) {
        dialog.userBox()->setCurrentText(QStringLiteral("a"));
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    });
    EXPECT_EQ(view()->model()->rowCount(), 1500);  // offered, read as the view looks
    // The filter must not make the grid read its rows at once: fewer are held than are offered.
    EXPECT_LT(viewer()->DBtab->model()->heldRows(), 1500);
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 1500. Durata totale: 625:0:0. Costo totale: 1500"));
    // The first click sorts upwards, the second downwards, which puts the longest duration of user
    // a, 2999, in the first row.
    clickHeader(durata);
    clickHeader(durata);
    EXPECT_EQ(view()->model()->index(0, durata).data().toString(), QStringLiteral("2999"));
}

}  // namespace
}  // namespace callog::ui::testing
