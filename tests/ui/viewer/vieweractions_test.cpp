// The viewer's context menu and shortcuts, driven through the real program.

#include <filesystem>
#include <fstream>
#include <string>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>

#include "localetext/csvoptions.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/qtstrings.h"
#include "report/entriesreport.h"
#include "ui/viewer/filterdialog.h"
#include "ui/viewer/openlog.h"
#include "ui/viewer/shownrowsactions.h"
#include "ui/viewer/tabtext.h"
#include "ui/viewer/vieweractions.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

namespace fs = std::filesystem;

// Copia's text: the export's columns and forms, tab-separated; the cost as a
// number in the user's form, then its own text.
const QString header = QStringLiteral("Data\tOra\tDurata\tCosto\tTesto costo\tUtente\n");
// The three rows in the log's order. Mario's cost is written with a point in the log, so its two
// cost fields differ, while for the others they are the same.
const QString row0 = QStringLiteral("2000-03-10 12:00:00\t12:00:00\t60\t1,5\t1.5\tMario\n");
const QString row1 = QStringLiteral("2000-02-20 08:30:00\t08:30:00\t30\t2,25\t2,25\tGiulia\n");
const QString row2 = QStringLiteral("1999-11-05 18:00:00\t18:00:00\t10\t3\t3\tLuca\n");

// `count` entries of the current month, user "u<index>".
fixture::LogBuilder manyEntries(int count) {
    // The days run from 1 to 28 March and then start again, so entry 119 falls on the 8th. The
    // time of day 0.375 is 9 o'clock. The index in the user's name lets a test recognise the first
    // and the last row.
    fixture::LogBuilder log;
    for (int i = 0; i < count; ++i) {
        const std::u16string user = u"u" + u16(QString::number(i));
        log.add(fixture::entry(fixture::oleDate(2000, 3, 1 + i % 28, 9), 1, u"1", user, Date{0.375}));
    }
    return log;
}

// These strings are built from one another, so their order in the file matters: a namespace
// constant is initialised after those above it.
const std::string bom = "\xEF\xBB\xBF";
const std::string csvHeader = bom + "Data;Ora;Durata;Costo;Testo costo;Utente\r\n";
const std::string csvAllThree = csvHeader +
                                "2000-03-10 12:00:00;12:00:00;60;1,5;1.5;Mario\r\n"
                                "2000-02-20 08:30:00;08:30:00;30;2,25;2,25;Giulia\r\n"
                                "1999-11-05 18:00:00;18:00:00;10;3;3;Luca\r\n";

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so a missing export shows up as a failed comparison.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in `folder`.
std::vector<std::string> namesIn(const fs::path& folder) {
    // A folder is listed in no fixed order; sorting lets two listings be compared.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the viewer on a prepared log and gives the tests short ways to click, press keys and read
// the clipboard. The save dialog is replaced for the life of the fixture: it records the path
// proposed and returns the one set by choose().
class ActionsTest : public WindowsTest {
protected:
    ActionsTest() {
        // The settings go to the test's folder, and the save dialog is answered here.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString((dir.path() / "config").string()));
        // Looks at `chosen` on each call, so choose() can change the answer between two exports in
        // the same test.
        previousChooser_ = installSaveFileChooser([this](QWidget*, const QString& proposed) {
            offered.push_back(proposed);
            return chosen;
        });
    }
    // The callback refers to this fixture and must not outlive it.
    ~ActionsTest() override { installSaveFileChooser(previousChooser_); }

    // The save dialog answers `file` from now on.
    void choose(const fs::path& file) { chosen = QString::fromStdString(file.string()); }

    void open(const fixture::LogBuilder& log) {
        start(log);
        clickMostra();
        ASSERT_NE(viewer(), nullptr);
        // Window shortcuts answer only in the active window, so the viewer is made active before
        // keys are sent.
        viewer()->activateWindow();
        QApplication::setActiveWindow(viewer());
    }

    ViewerActions& actions() { return *program->viewer().actions(); }
    QTableView* view() { return viewer()->DBtab->view(); }
    // The rows the model offers at present, which can be more than the ones it has read.
    int rows() { return view()->model()->rowCount(); }
    // The rows really read into the grid. Comparing this before and after an action shows whether
    // the action forced the grid to read more.
    int heldRows() { return viewer()->DBtab->model()->heldRows(); }

    // In coordinates of the grid's viewport, where the clicks below are sent as well.
    QPoint cellCenter(int row, int column) { return view()->visualRect(view()->model()->index(row, column)).center(); }
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, modifiers, cellCenter(row, column));
    }
    // A click on the record selector of `row`.
    void clickSelector(int row, Qt::KeyboardModifiers modifiers = {}) {
        QHeaderView* selectors = view()->verticalHeader();
        // The middle of the selector, clear of the borders between rows, in coordinates of the
        // header's viewport.
        const QPoint middle(selectors->width() / 2,
                            selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, modifiers, middle);
    }
    // A right click as the window system gives it, which asks for a context menu.
    void rightClick(QWidget* widget, QPoint at) {
        // The click goes to the native window, so the point is translated from the widget to the
        // viewer. A mouse event sent straight to a widget would not be followed by a request for a
        // context menu.
        QTest::mouseClick(viewer()->windowHandle(), Qt::RightButton, {}, widget->mapTo(viewer(), at));
    }
    // A shortcut pressed while `target` has the focus.
    void press(QWidget* target, QKeySequence keys) {
        target->setFocus();
        // Takes the first combination of the sequence, so it suits shortcuts of a single stroke.
        const QKeyCombination combination = keys[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
    }
    QString clipboard() { return QGuiApplication::clipboard()->text(); }
    // Separators are left out, so the lists compared in the tests hold just the entries a user can
    // choose.
    std::vector<std::string> menuTexts() {
        std::vector<std::string> texts;
        for (QAction* a : actions().menu()->actions())
            if (!a->isSeparator()) texts.push_back(a->text().toStdString());
        return texts;
    }
    // Closes a menu left open by a test.
    void closeMenu() {
        if (QMenu* menu = actions().menu(); menu->isVisible()) menu->hide();
    }

    // The answer of the replaced save dialog; an empty one counts as cancelled.
    QString chosen;
    // The paths proposed to the user, one for each time the save dialog was asked for, including
    // the cancelled times.
    std::vector<QString> offered;

private:
    SaveFileChooser previousChooser_;
};

// ---- the menu ----

TEST_F(ActionsTest, TheMenuHoldsTheActionsWithTheirShortcuts) {
    open(threeEntries());
    // The order is part of the check: a new entry in the menu has to be added here at its place.
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Apri\u2026", "Registri recenti", "Copia", "Seleziona tutto",
                                                     "Esporta in CSV\u2026", "Riepilogo\u2026", "Ricarica",
                                                     "Filtro\u2026", "Ordina per", "Ordine del registro"}));
    struct Case {
        QAction* action;
        QKeySequence keys;
    };
    // Copy and select-all are compared through Qt's standard keys, which depend on the platform;
    // the other two are fixed keys.
    for (const Case& c : {Case{actions().copyAction(), QKeySequence(QKeySequence::Copy)},
                          Case{actions().selectAllAction(), QKeySequence(QKeySequence::SelectAll)},
                          Case{actions().exportAction(), QKeySequence(Qt::CTRL | Qt::Key_E)},
                          Case{actions().reloadAction(), QKeySequence(Qt::Key_F5)}}) {
        SCOPED_TRACE(c.action->text().toStdString());
        EXPECT_EQ(c.action->shortcut(), c.keys);
        // With this context a shortcut works wherever the focus is in the window, provided the
        // action has been added to a widget of that window.
        EXPECT_EQ(c.action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(viewer()->actions().contains(c.action));  // on the viewer, not only in the menu
    }
}

TEST_F(ActionsTest, ARightClickOnTheGridOrTheWindowOpensTheMenu) {
    open(threeEntries());
    struct Case {
        const char* where;
        QWidget* widget;
        QPoint at;
    };
    // The points are taken near a corner or the middle of the widgets, and the last one close to
    // the viewer's bottom right corner, so that the window itself gets the click.
    for (const Case& c : {Case{"a cell", view()->viewport(), cellCenter(1, 2)},
                          Case{"the grid's caption", viewer()->DBtab->captionBar(), QPoint(5, 5)},
                          Case{"an option button", viewer()->Option2, QPoint(6, 6)},
                          Case{"the window", viewer(), QPoint(viewer()->width() - 5, viewer()->height() - 5)}}) {
        SCOPED_TRACE(c.where);
        rightClick(c.widget, c.at);
        EXPECT_TRUE(actions().menu()->isVisible());
        closeMenu();
    }
    // The months box keeps its own text menu.
    QContextMenuEvent onBox(QContextMenuEvent::Mouse, QPoint(3, 3), viewer()->txtmesi->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(viewer()->txtmesi, &onBox);
    EXPECT_FALSE(actions().menu()->isVisible());
    // The text box opens a menu of its own as a separate top-level window. It is closed here so
    // that it does not stay open into the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu != nullptr && menu->isVisible()) menu->close();
}

TEST_F(ActionsTest, TheMenuKeyOnTheGridOpensTheMenuAtTheCurrentCell) {
    open(threeEntries());
    // Makes a cell the current one that is far from the grid's corner, where the event below
    // claims to be. A menu placed by the event's position would thus fail the check.
    clickCell(2, 1);
    view()->setFocus();
    // What the window system sends for the Menu key, wherever it places it.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), view()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(view(), &key);
    ASSERT_TRUE(actions().menu()->isVisible());
    const QRect cell = view()->visualRect(view()->currentIndex());
    // The cell's rectangle is relative to the viewport, so it is moved to screen coordinates
    // before the menu's position is compared with it.
    const QRect onScreen(view()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    EXPECT_TRUE(onScreen.contains(actions().menu()->pos()));
    closeMenu();
}

TEST_F(ActionsTest, AnActionChosenInTheMenuRuns) {
    open(threeEntries());
    clickSelector(1);
    // The right click falls inside the selected row and must leave that selection as it is, since
    // the copy afterwards is expected to hold row 1.
    rightClick(view()->viewport(), cellCenter(1, 0));
    QMenu* menu = actions().menu();
    ASSERT_TRUE(menu->isVisible());
    // A real click at the entry's place in the menu, to cover the way from the mouse to the action
    // and not just the action.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions().copyAction()).center());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(clipboard(), header + row1);
}

// ---- Copia ----

TEST_F(ActionsTest, CopyTakesTheRowsOfTheRecordSelectorsWithShiftAndCtrl) {
    fixture::LogBuilder log = threeEntries();
    // The entry's own time field, 0.25 or 6 o'clock, differs on purpose from the 7 o'clock of its
    // date. The copied line shows 07:00:00 in Data and 06:00:00 in Ora, so the two columns cannot
    // be confused.
    log.add(fixture::entry(fixture::oleDate(2000, 3, 11, 7), 5, u"4", u"Anna", Date{0.25}));
    open(log);
    const QString row3 = QStringLiteral("2000-03-11 07:00:00\t06:00:00\t5\t4\t4\tAnna\n");
    struct Case {
        const char* name;
        std::function<void()> select;
        QString copied;
    };
    const std::vector<Case> cases{
        {"one selector", [&] { clickSelector(2); }, header + row2},
        {"a range with Shift",
         [&] {
             // The plain click sets the start of the range, and the one with Shift extends it to
             // rows 1, 2 and 3.
             clickSelector(1);
             clickSelector(3, Qt::ShiftModifier);
         },
         header + row1 + row2 + row3},
        {"rows added with Ctrl, in the grid's order",
         [&] {
             // Row 3 is picked before row 0, yet the copy must give row 0 first: the order of the
             // clicks does not count.
             clickSelector(3);
             clickSelector(0, Qt::ControlModifier);
         },
         header + row0 + row3},
        {"a block of cells gives its whole rows",
         [&] {
             // The two corners enclose rows 1 and 2 and columns 1 to 3. The copy widens this to
             // the whole rows, with the columns outside the block as well.
             clickCell(1, 3);
             clickCell(2, 1, Qt::ShiftModifier);
         },
         header + row1 + row2},
    };
    // The cases share one viewer. Each begins with a plain click, which drops what the case before
    // had selected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        press(view(), QKeySequence::Copy);
        EXPECT_EQ(clipboard(), c.copied);
    }
}

TEST_F(ActionsTest, APlainClickStillSelectsOneCellAndACaptionNothing) {
    open(threeEntries());
    // A whole row is selected first, so the check after the next click also shows that the row is
    // no longer selected.
    clickSelector(0);
    clickCell(2, 3);
    QItemSelectionModel* selection = view()->selectionModel();
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{view()->model()->index(2, 3)});
    QHeaderView* captions = view()->horizontalHeader();
    // The click on this caption also sorts by Ora: 08:30 Giulia, 12:00 Mario, 18:00 Luca. Luca's
    // row was the last one already, so the selected cell keeps the same place and can be compared
    // as before.
    QTest::mouseClick(
        captions->viewport(), Qt::LeftButton, {},
        QPoint(captions->sectionViewportPosition(1) + captions->sectionSize(1) / 2, captions->height() / 2));
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{view()->model()->index(2, 3)});
}

TEST_F(ActionsTest, WithNothingSelectedCopyTakesTheCurrentRow) {
    open(threeEntries());
    clickCell(1, 2);
    clickCell(1, 2, Qt::ControlModifier);  // deselects the cell; the cursor stays
    // Stops here if the cell is still selected, because the copy below would then succeed without
    // using the current row.
    ASSERT_TRUE(view()->selectionModel()->selectedIndexes().isEmpty());
    press(view(), QKeySequence::Copy);
    EXPECT_EQ(clipboard(), header + row1);
}

TEST_F(ActionsTest, WithNoRowAtAllCopyLeavesTheClipboardAlone) {
    open(fixture::LogBuilder{});
    // A known text to begin with, so that a copy of the column names alone, or of nothing, would
    // be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    actions().copy();
    EXPECT_EQ(clipboard(), "before");
}

TEST_F(ActionsTest, CopiedTextIsWhatSpreadsheetsPaste) {
    fixture::LogBuilder log;
    // The first user holds a tab and quotes, so the field must be quoted and the inner quotes
    // doubled. The second is built with an explicit length of 12, that is 9 characters and 3 NULs,
    // since a plain literal would end at the first NUL. The copy drops the NULs but keeps the
    // leading spaces, and the empty time gives an empty field.
    log.add(fixture::entry(fixture::oleDate(2000, 3, 10, 12), 12.5, u"1,5", u"Rossi\t\"Mario\"", Date{0.5}))
        .add(fixture::entry(fixture::oleDate(2000, 3, 11), 0, u"2", std::u16string(u"  Bianchi\0\0\0", 12), Empty{}));
    open(log);
    actions().selectAll();
    actions().copy();
    const QString expected =
        header + QStringLiteral("2000-03-10 12:00:00\t12:00:00\t12,5\t1,5\t1,5\t\"Rossi\t\"\"Mario\"\"\"\n") +
        QStringLiteral("2000-03-11 00:00:00\t\t0\t2\t2\t  Bianchi\n");
    EXPECT_EQ(clipboard(), expected);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The same text is offered under a type of its own too, for programs that ask the clipboard
    // for tab-separated values.
    EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("text/tab-separated-values"))), expected);
}

// Costs written with a point or a comma paste as numbers in the user's form,
// which a spreadsheet of that form adds up, beside their own text; the copied
// lines are those of the export, in every locale.
TEST_F(ActionsTest, CopiedRowsAreTheExportsLinesWithCostsAsNumbers) {
    // The costs mix the point, the comma and surrounding spaces, and the time fields mix a time, a
    // full date and an integer, so that the comparison with the export covers odd forms too.
    fixture::LogBuilder log;
    log.add(fixture::entry(fixture::oleDate(2000, 3, 10, 12), 12.5, u"5.60", u"Mario", Date{0.5}))
        .add(fixture::entry(fixture::oleDate(1999, 12, 31), 0, u"8,92", u"Anna",
                            Date{fixture::oleDate(2000, 1, 2, 23, 59, 58)}))
        .add(fixture::entry(fixture::oleDate(2000, 2, 29, 0, 0, 1), 3600, u" 12 ", u"Piero", std::int16_t{7}));
    struct Case {
        // The locale decides how numbers are written, and the number format is what the program's
        // services report. Each case pairs locale and format with the same decimal sign.
        QLocale locale;
        platform::NumberFormat numbers;
        QStringList costs;  // the "Costo" field of each row
    };
    for (const Case& c : {Case{QLocale(QLocale::Italian, QLocale::Italy),
                               platform::italianFormat,
                               {QStringLiteral("5,6"), QStringLiteral("8,92"), QStringLiteral("12")}},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates),
                               platform::englishFormat,
                               {QStringLiteral("5.6"), QStringLiteral("8.92"), QStringLiteral("12")}},
                          Case{QLocale(QLocale::German, QLocale::Germany),
                               platform::italianFormat,
                               {QStringLiteral("5,6"), QStringLiteral("8,92"), QStringLiteral("12")}},
                          Case{QLocale(QLocale::Japanese, QLocale::Japan),
                               platform::englishFormat,
                               {QStringLiteral("5.6"), QStringLiteral("8.92"), QStringLiteral("12")}}}) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Locale and format are set before the program is started again, so that the new one works
        // with them from the beginning. The earlier program is destroyed first, because open()
        // starts another.
        QLocale::setDefault(c.locale);
        services.format = c.numbers;
        program.reset();
        settle();
        open(log);
        actions().selectAll();
        const QString copied = actions().copyText();
        const QStringList lines = copied.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The line of column names and three entries.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0] + QLatin1Char('\n'), header);
        // The cost's own text is the same in every locale. From " 12 " the space at the end goes,
        // as padding, while the one in front stays; the number beside it is a plain 12.
        const QStringList texts{QStringLiteral("5.60"), QStringLiteral("8,92"), QStringLiteral(" 12")};
        for (int r = 0; r < 3; ++r) {
            const QStringList fields = lines[r + 1].split(QLatin1Char('\t'));
            ASSERT_EQ(fields.size(), 6);
            EXPECT_EQ(fields[3], c.costs[r]) << r;
            EXPECT_EQ(fields[4], texts[r]) << r;
        }
        // The export's lines, with tabs between the fields.
        std::string exported = report::tableCsv(tabella, numrighe, localetext::csvOptions(QLocale(), c.numbers, '\t'));
        // The export begins with three bytes that the clipboard text does not have, and ends its
        // lines with \r\n where the copy has \n. With both differences removed the texts must be
        // equal.
        exported.erase(0, 3);  // the byte-order mark
        QString lf = QString::fromUtf8(exported);
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(copied, lf);
    }
}

// ---- Seleziona tutto ----

TEST_F(ActionsTest, SelectAllTakesEveryRowWithoutReadingThemIntoTheGrid) {
    open(manyEntries(120));
    // Makes sure that the log is larger than what the grid reads at first; otherwise the checks
    // for rows not yet read would prove nothing.
    ASSERT_EQ(heldRows(), GridModel::firstPage);
    press(view(), QKeySequence::SelectAll);
    EXPECT_TRUE(actions().allRowsSelected());
    EXPECT_EQ(heldRows(), GridModel::firstPage);  // nothing more was read
    press(view(), QKeySequence::Copy);
    const QStringList lines = clipboard().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line of column names and 120 entries. The first and the last are then recognised by
    // their users, u0 and u119.
    ASSERT_EQ(lines.size(), 121);
    EXPECT_EQ(lines[0] + QLatin1Char('\n'), header);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tu0")));
    EXPECT_TRUE(lines[120].endsWith(QStringLiteral("\tu119")));

    // The rows the grid has not read are selected too, and stay so when it reads them.
    EXPECT_TRUE(view()->selectionModel()->isRowSelected(rows() - 1, QModelIndex()));
    // Scrolling to the end makes the grid read further rows, which come into the model after the
    // selection was made.
    view()->scrollToBottom();
    QApplication::processEvents();
    EXPECT_TRUE(view()->selectionModel()->isRowSelected(rows() - 1, QModelIndex()));
    EXPECT_TRUE(actions().allRowsSelected());

    // A click ends it.
    clickCell(0, 0);
    EXPECT_FALSE(actions().allRowsSelected());
    press(view(), QKeySequence::Copy);
    // Two line ends: the column names and the one row that was clicked.
    EXPECT_EQ(clipboard().count(QLatin1Char('\n')), 2);
}

TEST_F(ActionsTest, APeriodChangeEndsSelectAll) {
    open(threeEntries());
    actions().selectAll();
    click(viewer()->Option2);
    // The flag for the whole selection and the selection itself are checked separately: either one
    // left behind would make the next copy take rows the user did not choose in the new period.
    EXPECT_FALSE(actions().allRowsSelected());
    EXPECT_TRUE(view()->selectionModel()->selectedIndexes().isEmpty());
}

// ---- shortcuts and the text boxes ----

TEST_F(ActionsTest, TheTextBoxesKeepTheirOwnCopyAndSelectAll) {
    open(threeEntries());
    // A row of the grid is selected, so a copy that went to the grid would put its text on the
    // clipboard instead of the box's "2".
    clickSelector(0);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    press(viewer()->txtmesi, QKeySequence::SelectAll);
    press(viewer()->txtmesi, QKeySequence::Copy);
    EXPECT_EQ(clipboard(), "2");
    EXPECT_FALSE(actions().allRowsSelected());
}

// Takes every key for its watched control, before it could be a shortcut: as
// a line edit takes Ctrl+E for the end of its line where the platform's keys
// say so (X11, macOS; not the test's platform).
class TakesEveryKey final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt asks the focused control with this event whether it wants the key. Accepting it turns
        // the key into ordinary input and keeps it from being a shortcut; returning true also
        // keeps the question from the control itself. Other events pass untouched.
        if (event->type() != QEvent::ShortcutOverride) return false;
        event->accept();
        return true;
    }
};

// Every shortcut of the menu runs its action wherever the focus is in the
// viewer, also where the control would take the key for itself; the text
// boxes keep only the keys of their own text menu.
TEST_F(ActionsTest, EveryShortcutOfTheMenuWorksWhereverTheFocusIs) {
    open(threeEntries());
    // The dialogs the actions open are cancelled.
    choose({});
    // The empty answer cancels the open dialog, and the filter dialog's runner returns at once, so
    // the shortcuts can run their actions without waiting for anyone. The earlier ones are put
    // back at the end of the test.
    const OpenFileChooser previousOpen = installOpenFileChooser([](QWidget*, const QString&) { return QString(); });
    const FilterDialogRunner previousFilter = installFilterDialogRunner([](FilterDialog&) {});
    TakesEveryKey takes;
    const QKeySequence textKeys[] = {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::SelectAll)};
    int tried = 0;
    for (QAction* action : actions().menu()->actions()) {
        // Entries without a key, such as the submenus, have nothing to press.
        if (action->isSeparator() || action->shortcut().isEmpty()) continue;
        SCOPED_TRACE(action->text().toStdString());
        const bool textKey =
            std::find(std::begin(textKeys), std::end(textKeys), action->shortcut()) != std::end(textKeys);
        for (QWidget* target : std::initializer_list<QWidget*>{view(), viewer()->txtmesi, viewer()->txtbarra,
                                                               viewer()->Option1, viewer()->Option3}) {
            SCOPED_TRACE(target->objectName().isEmpty() ? target->metaObject()->className()
                                                        : target->objectName().toStdString());
            // Installing the same filter again on a control does not make it run twice, so the
            // repeated rounds are harmless. Qt drops the filter when the object is destroyed at
            // the end of the test.
            target->installEventFilter(&takes);
            // An action may have opened a window of its own (the summary).
            viewer()->activateWindow();
            QApplication::setActiveWindow(viewer());
            // A new counter for every round, made just before the key is pressed, so earlier
            // actions are not counted.
            QSignalSpy triggered(action, &QAction::triggered);
            press(target, action->shortcut());
            // The only exception: copy and select-all in a line edit act on its text, and the
            // viewer's action must not run.
            const bool keptByTheBox = textKey && qobject_cast<QLineEdit*>(target) != nullptr;
            EXPECT_EQ(triggered.count(), keptByTheBox ? 0 : 1);
            ++tried;
        }
    }
    installOpenFileChooser(previousOpen);
    installFilterDialogRunner(previousFilter);
    // At least five shortcuts on five controls, so that the loop cannot pass by skipping
    // everything.
    EXPECT_GE(tried, 5 * 5);
    // No shortcut may have typed into the months box or changed what it holds.
    EXPECT_EQ(viewer()->txtmesi->text(), "2");
    EXPECT_TRUE(services.messages.empty());
}

// ---- Esporta in CSV ----

TEST_F(ActionsTest, ExportWritesTheEntriesOfThePeriod) {
    open(threeEntries());
    choose(dir.path() / "out.csv");
    press(view(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(contents(dir.path() / "out.csv"), csvAllThree);

    // With the period of the last month, just Mario's entry is left for the second export.
    click(viewer()->Option2);
    choose(dir.path() / "month.csv");
    actions().exportCsv();
    EXPECT_EQ(contents(dir.path() / "month.csv"), csvHeader + "2000-03-10 12:00:00;12:00:00;60;1,5;1.5;Mario\r\n");
}

// The file the viewer writes holds the bytes the command line writes for the
// same period.
TEST_F(ActionsTest, ExportWritesWhatTheCommandLineWrites) {
    fixture::LogBuilder log = threeEntries();
    // The added entries bring what is hardest to write alike twice: a separator and quotes inside
    // a user's name, letters outside ASCII, a cost with spaces around it and a time given as an
    // integer.
    log.add(fixture::entry(fixture::oleDate(2000, 1, 31, 23, 59, 59), 1.25, u" 7.125 ", u"Zoë; \"Z\"", std::int16_t{3}))
        .add(fixture::entry(fixture::oleDate(2000, 3, 1), 0, u"0", u"€ – Ünïcödé"));
    open(log);
    struct Case {
        const char* period;
        QRadioButton* button;
        report::Period asked;
    };
    // The numbers are the filter values behind the buttons: 3 for the last month, 1 for the whole
    // log.
    for (const Case& c : {Case{"Ultimo mese", viewer()->Option2, {3, 0}}, Case{"Tutti", viewer()->Option1, {1, 0}}}) {
        SCOPED_TRACE(c.period);
        click(c.button);
        choose(dir.path() / "viewer.csv");
        actions().exportCsv();
        const std::string exported = contents(dir.path() / "viewer.csv");
        std::string written;
        // The pieces are gathered in memory, so the comparison is between the file on disk and the
        // same bytes before they reach one.
        report::writePeriodCsv(c.asked, localetext::csvOptions(QLocale(), services.format),
                               [&written](std::string_view bytes) {
                                   written += bytes;
                                   return true;
                               });
        EXPECT_EQ(exported, written);
    }
}

TEST_F(ActionsTest, ExportTakesTheRowsTheGridHasNotRead) {
    open(manyEntries(120));
    // Part of the log must still be unread here for the test to say something.
    ASSERT_EQ(heldRows(), GridModel::firstPage);
    choose(dir.path() / "all.csv");
    actions().exportCsv();
    const std::string csv = contents(dir.path() / "all.csv");
    // 120 entries and the line of column names.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 121);
    EXPECT_NE(csv.find(";u119\r\n"), std::string::npos);
    // The export takes the entries without going through the grid, so the grid holds no more rows
    // than before.
    EXPECT_EQ(heldRows(), GridModel::firstPage);
}

TEST_F(ActionsTest, ExportOffersTheFolderOfTheLastExport) {
    open(threeEntries());
    fs::create_directory(dir.path() / "reports");
    choose(dir.path() / "reports" / "march.csv");
    actions().exportCsv();
    ASSERT_EQ(offered.size(), 1u);
    // At the first export the name proposed is that of the log, Registro.dat, with the ending of a
    // CSV file.
    EXPECT_EQ(QFileInfo(offered[0]).fileName(), "Registro.csv");

    choose({});  // cancelled
    actions().exportCsv();
    ASSERT_EQ(offered.size(), 2u);
    // The folder comes from the export that succeeded, but the file name is the standard one
    // again, not march.csv. Comparing paths instead of strings leaves the kind of separator aside.
    EXPECT_EQ(fs::path(offered[1].toStdU16String()), dir.path() / "reports" / "Registro.csv");
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(ActionsTest, ACancelledExportWritesNothing) {
    open(threeEntries());
    // Listed before the export, so the comparison catches a new file of whatever name, a temporary
    // one included.
    const std::vector<std::string> before = namesIn(dir.path());
    choose({});
    actions().exportCsv();
    EXPECT_EQ(namesIn(dir.path()), before);
    EXPECT_TRUE(services.messages.empty());
}

// A file that cannot be written: a message that says why, and no file at all,
// not even in part.
TEST_F(ActionsTest, AFailedExportSaysWhyAndLeavesNoFile) {
    open(threeEntries());
    // A regular file used as if it were a folder in the first case. Its text is checked after each
    // failure, to show that it has not been touched.
    std::ofstream(dir.path() / "plain.txt") << "a file, not a folder";
    struct Case {
        const char* name;
        fs::path target;
        std::string why;
    };
    // Three targets that fail for different reasons: a parent that is a file, a parent that does
    // not exist, and a target that is itself a folder. The message has to name the reason that
    // applies.
    for (const Case& c : {Case{"under a regular file", dir.path() / "plain.txt" / "out.csv",
                               (dir.path() / "plain.txt").string() + " è un file, non una cartella"},
                          Case{"in a missing folder", dir.path() / "missing" / "deeper" / "out.csv",
                               "la cartella " + (dir.path() / "missing" / "deeper").string() + " non esiste"},
                          Case{"onto a folder", dir.path(), "il nome scelto è quello di una cartella"}}) {
        SCOPED_TRACE(c.name);
        // The messages pile up over the test, so the list is emptied for each case to hold one
        // message at most.
        services.messages.clear();
        const std::vector<std::string> before = namesIn(dir.path());
        choose(c.target);
        actions().exportCsv();
        const std::u16string text = u16(QString::fromStdString("Impossibile esportare in " + c.target.string() + ": " +
                                                               c.why + ". Il file non è stato scritto."));
        EXPECT_EQ(services.messages, (std::vector<Message>{{text, u"Esporta in CSV"}}));
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(contents(dir.path() / "plain.txt"), "a file, not a folder");
    }
    // The folder of a failed export is not offered next time.
    choose({});
    actions().exportCsv();
    // Only an export that worked may set the folder proposed next; otherwise the user would be
    // sent back to one that does not exist.
    EXPECT_FALSE(offered.back().contains(QStringLiteral("missing")));
}

// A write that the system refuses is said with the system's reason, in
// Italian, never as "Unknown error".
TEST_F(ActionsTest, AWriteTheSystemRefusesGivesItsReason) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows sets no limit on the size of a process's files";
#else
    open(threeEntries());
    const std::vector<std::string> before = namesIn(dir.path());
    choose(dir.path() / "out.csv");
    {
        // The limit concerns the whole process, so the inner block ends it right after the export
        // and before the results are compared.
        const callog::testing::FileSizeLimit limit(64);
        actions().exportCsv();
    }
    const std::u16string text =
        u16(QString::fromStdString("Impossibile esportare in " + (dir.path() / "out.csv").string() +
                                   ": il file è troppo grande. Il file non è stato scritto."));
    EXPECT_EQ(services.messages, (std::vector<Message>{{text, u"Esporta in CSV"}}));
    EXPECT_EQ(namesIn(dir.path()), before);
#endif
}

TEST_F(ActionsTest, TheLogInUseIsNeverTheTarget) {
    open(threeEntries());
    const std::vector<std::byte> log = fixture::readBytes(dir.log());
    // The same file under two spellings: the second goes through "." and is not equal as text.
    std::vector<fs::path> targets{dir.log(), dir.path() / "." / "Registro.dat"};
    // Links where the system lets them be made.
    std::error_code error;
    // With the error code a system that refuses links does not throw; the target is simply left
    // out of the list.
    fs::create_symlink(dir.log(), dir.path() / "link.csv", error);
    if (!error) targets.push_back(dir.path() / "link.csv");
    // A hard link is the log itself under a second name, with no path leading from one to the
    // other, so only a comparison of the files themselves can recognise it.
    fs::create_hard_link(dir.log(), dir.path() / "hard.csv", error);
    if (!error) targets.push_back(dir.path() / "hard.csv");
#ifndef _WIN32
    // Away from Windows both links must have been made: two spellings and two links are four
    // targets.
    ASSERT_EQ(targets.size(), 4u);
#endif
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        services.messages.clear();
        choose(target);
        actions().exportCsv();
        EXPECT_EQ(services.messages,
                  (std::vector<Message>{{u"Il file scelto è il registro in uso e non può essere sostituito. Scegliere "
                                         u"un altro file.",
                                         u"Esporta in CSV"}}));
        // The message alone is not enough; the log's bytes must be the same after each attempt.
        EXPECT_EQ(fixture::readBytes(dir.log()), log);
    }
}

TEST_F(ActionsTest, ExportReplacesAnEarlierExportWhole) {
    open(threeEntries());
    // Far longer than the new export, so text left over from the old file would show at the end.
    // The stream is a temporary, closed at the end of this statement and so before the export.
    std::ofstream(dir.path() / "out.csv") << std::string(100000, 'x');
    choose(dir.path() / "out.csv");
    actions().exportCsv();
    EXPECT_EQ(contents(dir.path() / "out.csv"), csvAllThree);
    // No helper file may remain beside the result. Capitals sort before small letters, hence the
    // log's name first.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Registro.dat", "config", "out.csv"}));
}

// ---- Ricarica ----

TEST_F(ActionsTest, ReloadShowsTheEntriesAddedToTheLog) {
    open(threeEntries());
    fixture::LogBuilder grown = threeEntries();
    grown.add(fixture::entry(fixture::oleDate(2000, 3, 12, 9), 40, u"0,25", u"Anna", Date{0.375}))
        .add(fixture::entry(fixture::oleDate(1999, 5, 1, 9), 20, u"1", u"Piero", Date{0.375}));
    // The log is replaced on disk while the viewer shows the old entries, which is what the reload
    // has to pick up.
    grown.write(dir.log());
    press(viewer()->txtmesi, QKeySequence(Qt::Key_F5));
    EXPECT_EQ(numcollegamenti, 5);
    EXPECT_EQ(rows(), 5);
    // To the 100 seconds and 6,75 of the first three entries come 40 and 20 seconds, 160 in all or
    // 0:2:40, and the costs 0,25 and 1, which make 8.
    EXPECT_EQ(status(), "collegamenti: 5. Durata totale: 0:2:40. Costo totale: 8");
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(ActionsTest, ReloadKeepsTheSelectedPeriod) {
    open(threeEntries());
    click(viewer()->Option2);
    ASSERT_EQ(status(), currentMonth);
    fixture::LogBuilder grown = threeEntries();
    grown.add(fixture::entry(fixture::oleDate(2000, 3, 12, 9), 40, u"0,25", u"Anna", Date{0.375}))
        .add(fixture::entry(fixture::oleDate(2000, 1, 1, 9), 20, u"1", u"Piero", Date{0.375}));
    grown.write(dir.log());
    actions().reload();
    EXPECT_TRUE(viewer()->Option2->isChecked());
    EXPECT_EQ(tipofiltro, 3);
    // Of the two new entries, only the one of 12 March is in the last month: 60 and 40 seconds
    // make 0:1:40, and 1,5 and 0,25 make 1,75. The entry of January must not be counted.
    EXPECT_EQ(status(), "collegamenti: 2. Durata totale: 0:1:40. Costo totale: 1,75");
}

TEST_F(ActionsTest, ReloadAfterTheLogVanishedStartsOnANewEmptyLog) {
    open(threeEntries());
    fs::remove(dir.log());
    actions().reload();
    // The log at its usual place is made anew when it is missing, so this is no error and no
    // message appears. A log named by the user is treated otherwise, as a later test shows.
    EXPECT_TRUE(fs::exists(dir.log()));
    EXPECT_EQ(numcollegamenti, 0);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(status(), "collegamenti: 0. Durata totale: 0:0:0. Costo totale: 0");
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(ActionsTest, ReloadOfALogThatCannotBeOpenedSaysSoAndTheProgramGoesOn) {
    open(threeEntries());
    makeLogUnopenable();
    press(view(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(services.messages, std::vector<Message>{loaderOpenFailed});
    EXPECT_EQ(services.endCalls, 0);
    ASSERT_NE(viewer(), nullptr);
    // A reload that fails must leave the earlier entries whole: the count, the rows and the totals
    // still agree with one another.
    EXPECT_EQ(numcollegamenti, 3);
    EXPECT_EQ(rows(), 3);  // what was shown stays
    EXPECT_EQ(status(), allThree);
    // The failed attempt may not leave a file open.
    EXPECT_EQ(platform::openFileCount(), 0u);
}

// A log named on the command line is never created: gone, it cannot be opened.
TEST_F(ActionsTest, ReloadOfANamedLogThatVanishedSaysSoAndCreatesNothing) {
    // Puts the usual path back when the test is left, also when an ASSERT leaves it early;
    // otherwise the following tests would read the named log.
    struct FixedPathAfterwards {
        ~FixedPathAfterwards() { platform::useFixedLogPath(); }
    } restore;
    const fs::path named = dir.path() / "chiamate.dat";
    threeEntries().write(named);
    // Set before the program starts. The log handed to open() is empty, so the three rows below
    // can only come from the named file.
    platform::useLogFile(named);
    open(fixture::LogBuilder{});
    ASSERT_EQ(rows(), 3);
    fs::remove(named);
    press(view(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"impossibile aprire il file: " + platform::logPath(), u"Attenzione"}}));
    EXPECT_FALSE(fs::exists(named));
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(services.endCalls, 0);
}

TEST_F(ActionsTest, ReloadOfALogGrownDamagedClosesTheViewerAndTheProgramGoesOn) {
    open(threeEntries());
    fixture::LogBuilder grown = threeEntries();
    // The empty cost text is what the load refuses: first comes the message for the text, then the
    // one for a damaged log.
    grown.add(fixture::entry(fixture::oleDate(2000, 3, 12, 9), 40, u"", u"Anna"));
    grown.write(dir.log());
    actions().reload();
    EXPECT_EQ(services.messages, (std::vector<Message>{callog::testing::rejection(u""), callog::testing::damaged}));
    // Unlike a log that cannot be opened, a damaged one closes the viewer, and the start window
    // remains for the user to go on from.
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(services.endCalls, 0);
    settle();
}

// ---- the tab-separated form ----

TEST(TabSeparatedText, QuotesOnlyWhatWouldSplitACell) {
    struct Case {
        const char* field;
        const char* written;
    };
    // A tab, a line feed, a carriage return or a quote makes the field quoted, with inner quotes
    // doubled: say "hi" becomes "say ""hi""". A semicolon or a comma does not split a cell here
    // and stays bare.
    for (const Case& c :
         {Case{"plain", "plain"}, Case{"", ""}, Case{"a;b,c", "a;b,c"}, Case{"a\tb", "\"a\tb\""},
          Case{"two\nlines", "\"two\nlines\""}, Case{"cr\r", "\"cr\r\""}, Case{"say \"hi\"", "\"say \"\"hi\"\"\""}}) {
        SCOPED_TRACE(c.field);
        TabSeparatedText text;
        text.field(QString::fromUtf8(c.field));
        // A second field shows that the separator follows outside the quotes and that quoting one
        // field does not affect the next.
        text.field(u"next");
        text.endLine();
        EXPECT_EQ(text.text(), QString::fromUtf8(c.written) + QStringLiteral("\tnext\n"));
    }
}

}  // namespace
}  // namespace callog::ui::testing
