// Another log while the program runs, through the real program: "Apri…", a
// drop, the recent logs, a choice that cannot be opened, and the starts that
// name the log (a LOG argument, --recente).

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTableView>
#include <QUrl>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/qtstrings.h"
#include "report/summary.h"
#include "ui/summary/summarywindow.h"
#include "ui/viewer/openlog.h"
#include "ui/viewer/vieweractions.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

namespace fs = std::filesystem;
using callog::testing::PipeWaitGuard;
using platform::logPath;

// `count` entries of 10 March 2000 (today is 15 March 2000), 1 s and cost "1" each.
fixture::LogBuilder marchEntries(int count) {
    // With one second and a cost of 1 for each entry, count, total duration and total cost show
    // the same number: marchEntries(5) gives "collegamenti: 5. Durata totale: 0:0:5. Costo totale:
    // 5". The date lies in the current month, so "Ultimo mese" keeps them all.
    fixture::LogBuilder log;
    for (int i = 0; i < count; ++i) log.add(fixture::entry(fixture::oleDate(2000, 3, 10, 9), 1, u"1", u"Anna"));
    return log;
}

// The path as the user is shown it, with the platform's separators; the expected messages, recent
// logs and dialog folders are all written this way.
QString text(const fs::path& file) { return QDir::toNativeSeparators(qstr(platform::pathText(file))); }

// Every file under `folder` with its bytes, the settings left out.
std::map<fs::path, std::string> snapshot(const fs::path& folder) {
    // Keys are relative to `folder` and a map compares by key and value, so two snapshots differ
    // when a file is added, removed, renamed or changed.
    std::map<fs::path, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == "config") {
            // Without this the iterator would still go down into the skipped folder and list the
            // settings files.
            it.disable_recursion_pending();
            continue;
        }
        std::string bytes = "<not a regular file>";
        // symlink_status does not follow links, and only regular files are read: opening a pipe
        // here would block the test. Folders, pipes and the like keep the marker text, so their
        // presence still counts.
        if (it->symlink_status().type() == fs::file_type::regular) {
            std::ifstream in(it->path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        files[fs::relative(it->path(), folder)] = bytes;
    }
    return files;
}

// Runs the program with its settings in the test's own folder and with the file dialog replaced by
// a queue. A test puts answers in with choose(), acts, then reads in `offered` which folders the
// dialog was opened on. Recent logs therefore start empty in each test and no real dialog waits
// for a user.
class OpenLogTest : public WindowsTest {
protected:
    OpenLogTest() {
        // The folder is named "config" because snapshot() skips that name; the two must change
        // together.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString((dir.path() / "config").string()));
        previous_ = installOpenFileChooser([this](QWidget*, const QString& folder) {
            offered.push_back(folder);
            // No answer left counts as a cancelled dialog, so a test that wants a cancel just
            // queues nothing.
            if (answers.empty()) return QString();
            const QString answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    ~OpenLogTest() override {
        // The installed chooser captures this object, so it has to be replaced before the object
        // is gone.
        installOpenFileChooser(previous_);
        // Tests name logs through useLogFile or by opening them, and that choice outlives the
        // program object; without the reset the next test would start on this one's log.
        platform::useFixedLogPath();
    }

    // The viewer on the default log, "Ultimo mese" selected.
    void openOnLastMonth() {
        start(threeEntries());
        clickMostra();
        // An ASSERT here ends this helper only, not the test that called it.
        ASSERT_NE(viewer(), nullptr);
        click(viewer()->Option2);
        ASSERT_EQ(status(), currentMonth);
    }
    // The dialog answers `file` the next time it is asked.
    void choose(const fs::path& file) { answers.push_back(qstr(platform::pathText(file))); }
    // Dereferenced unchecked; the tests call it once "Mostra" has opened the viewer.
    LogOpening& opening() { return *program->viewer().opening(); }
    // "Apri…" by its shortcut, as the user presses it on the active viewer.
    void pressCtrlO() {
        viewer()->activateWindow();
        QApplication::setActiveWindow(viewer());
        // The key goes to the grid, where the focus usually is, so the test also shows that the
        // grid does not swallow the shortcut.
        viewer()->DBtab->view()->setFocus();
        QTest::keyClick(viewer()->DBtab->view(), Qt::Key_O, Qt::ControlModifier);
    }
    // A file dragged from a file manager and dropped on `target`; the
    // program opens it once the drop has returned.
    Qt::DropAction drop(QWidget* target, const fs::path& file) {
        // As file managers give it: its address, and its path as text.
        QMimeData data;
        // Address and text together matter for the months box: a line edit accepts plain text, so
        // it would take the path as typed text if the address were not looked at first.
        data.setUrls({QUrl::fromLocalFile(qstr(platform::pathText(file)))});
        data.setText(qstr(platform::pathText(file)));
        const QPoint at(target->width() / 2, target->height() / 2);
        const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, {});
        // The drag proposes a move, as a file manager may. The handler has to turn it into a copy,
        // and the action returned at the end lets the caller check that; a source told "move" may
        // delete its file.
        enter.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), possible, &data, Qt::LeftButton, {});
        dropped.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(target, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        // Delivers the queued calls, among them the opening left for after the drop, so the caller
        // can check the result at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return dropped.dropAction();
    }
    std::vector<std::string> recentTexts() {
        std::vector<std::string> texts;
        // The submenu is filled on request, so it is refreshed before its texts are read. Entries
        // that are disabled get a prefix, which lets one list check order and state together.
        opening().fillRecentMenu();
        for (QAction* a : opening().recentMenu()->actions())
            texts.push_back((a->isEnabled() ? "" : "(disabled) ") + a->text().toStdString());
        return texts;
    }
    // The text expected for entry n. A single & marks the shortcut digit, and those in the path
    // are doubled so that the menu shows them: "log5 & co.dat" in fifth place becomes "&5 " and a
    // path ending in "log5 && co.dat".
    static std::string item(int n, const fs::path& file) {
        return "&" + std::to_string(n) + " " + text(file).replace(QLatin1Char('&'), QStringLiteral("&&")).toStdString();
    }

    // Paths the dialog will give, first in first out.
    std::vector<QString> answers;
    // The folder passed at each opening of the dialog, cancelled ones included; its size tells how
    // often the user was asked.
    std::vector<QString> offered;

private:
    // The chooser found at construction, put back by the destructor.
    OpenFileChooser previous_;
};

// ---- Apri… ----

TEST_F(OpenLogTest, ApriReplacesTheLogKeepingThePeriodAndTheSummaryFollows) {
    openOnLastMonth();
    // Kept to prove later that the same window was reused and not closed and rebuilt.
    frmcool* const before = viewer();
    SummaryWindow* summary = SummaryWindow::showFor(viewer());
    ASSERT_NE(summary, nullptr);
    // Of the three entries only one is in the current month. The change from 1 to 5 below shows
    // that the summary, opened before, follows the new log.
    EXPECT_EQ(summary->summary(report::Grouping::month).total.count, 1);

    const fs::path other = dir.path() / "altrove" / "chiamate 2000.dat";
    fs::create_directories(other.parent_path());
    marchEntries(5).write(other);  // more entries than the first log: the count is read anew
    choose(other);
    pressCtrlO();

    EXPECT_EQ(offered, std::vector<QString>{text(dir.path())});  // the folder of the log in use
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(viewer(), before);
    EXPECT_EQ(fs::path(logPath()), other);
    EXPECT_EQ(numcollegamenti, 5);
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 5. Durata totale: 0:0:5. Costo totale: 5"));
    EXPECT_TRUE(viewer()->Option2->isChecked());
    // These two globals hold the period behind Option2; they must survive the change of log along
    // with the checked button.
    EXPECT_EQ(tipofiltro, 3);
    EXPECT_EQ(mesiindietro, 0);
    EXPECT_EQ(viewer()->windowTitle(), QStringLiteral("chiamate 2000.dat"));
    EXPECT_EQ(summary->summary(report::Grouping::month).total.count, 5);
    // The first log is absent although it was in use: it was the default and nobody had chosen it.
    // Once chosen below, it enters the list in front.
    EXPECT_EQ(recentLogs(), QStringList{text(other)});

    // Back to the first log through the menu's item, the dialog now on the other log's folder.
    choose(dir.log());
    opening().openAction()->trigger();
    EXPECT_EQ(offered.back(), text(other.parent_path()));
    EXPECT_EQ(status(), currentMonth);
    EXPECT_EQ(numcollegamenti, 3);
    // Chosen by hand, the default log now shows its name, whereas a viewer that merely starts on
    // it has a title of one blank.
    EXPECT_EQ(viewer()->windowTitle(), QStringLiteral("Registro.dat"));
    EXPECT_EQ(recentLogs(), (QStringList{text(dir.log()), text(other)}));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(fs::exists(dir.log()) && fs::exists(other));
}

TEST_F(OpenLogTest, ApriIsInTheMenuFirstWithItsShortcut) {
    openOnLastMonth();
    std::vector<std::string> texts;
    // Separators are left out, so the list fixes the order of the commands but not their grouping.
    for (QAction* a : program->viewer().actions()->menu()->actions())
        if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Apri\u2026", "Registri recenti", "Copia", "Seleziona tutto",
                                               "Esporta in CSV\u2026", "Riepilogo\u2026", "Ricarica", "Filtro\u2026",
                                               "Ordina per", "Ordine del registro"}));
    EXPECT_EQ(opening().openAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(viewer()->actions().contains(opening().openAction()));
}

TEST_F(OpenLogTest, ACancelledDialogChangesNothing) {
    openOnLastMonth();
    pressCtrlO();
    // One request proves that the shortcut did reach the dialog and that the rest is unchanged
    // because of the cancel.
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_EQ(logPath(), u"c:Registro.dat");
    EXPECT_EQ(status(), currentMonth);
    EXPECT_EQ(viewer()->windowTitle(), QStringLiteral(" "));
    EXPECT_TRUE(recentLogs().isEmpty());
    EXPECT_TRUE(services.messages.empty());
}

// A damaged log chosen is handled as at a start with it: set aside, the viewer
// closed; the log used before is left alone.
TEST_F(OpenLogTest, ADamagedLogChosenIsSetAsideAsAtAStartWithIt) {
    openOnLastMonth();
    const fs::path damagedLog = dir.path() / "rotto.dat";
    // The cost ",5" is what makes this log count as damaged; date and duration are ordinary.
    fixture::LogBuilder().add(fixture::entry(fixture::oleDate(2000, 3, 1), 1, u",5")).write(damagedLog);
    // Read before the choice, to prove that setting the other file aside did not touch this one.
    const auto firstBytes = fixture::readBytes(dir.log());
    choose(damagedLog);
    opening().chooseAndOpen();
    settle();
    EXPECT_EQ(viewer(), nullptr);
    ASSERT_FALSE(services.messages.empty());
    EXPECT_EQ(services.messages.back(), callog::testing::damaged);
    // Set aside means renamed in its own folder, with ".danneggiato" added after the full name.
    EXPECT_FALSE(fs::exists(damagedLog));
    EXPECT_TRUE(fs::exists(dir.path() / "rotto.dat.danneggiato"));
    EXPECT_EQ(fixture::readBytes(dir.log()), firstBytes);
    EXPECT_TRUE(form().isVisible());
}

// ---- what cannot be opened ----

TEST_F(OpenLogTest, ALogThatCannotBeOpenedLeavesTheViewerAsItWas) {
    openOnLastMonth();
    fs::create_directories(dir.path() / "cartella");
    // Each case pairs a path with the reason expected in the message. A missing parent folder
    // gives the same reason as a missing file.
    std::vector<std::pair<fs::path, std::u16string>> cases = {
        {dir.path() / "manca.dat", u"il file non esiste"},
        {dir.path() / "cartella", u"è una cartella, non un file"},
        {dir.path() / "cartella" / "manca" / "Registro.dat", u"il file non esiste"},
    };
    // Opening a pipe for reading blocks until a writer comes, so the guard stands before any case
    // tries it. Its count must still be 0 at the end: the program has to recognise the pipe
    // without opening it. The guard stays empty where pipes have no paths.
    std::optional<PipeWaitGuard> guard;
    if (callog::testing::pipesAtPaths) {
        callog::testing::makePipe(dir.path() / "tubo");
        guard.emplace(dir.path() / "tubo");
        cases.emplace_back(dir.path() / "tubo", u"è una pipe, non un file");
        cases.emplace_back("/dev/null", u"è un dispositivo, non un file");
    }
#ifndef _WIN32
    fixture::LogBuilder().write(dir.path() / "segreto.dat");
    fs::permissions(dir.path() / "segreto.dat", fs::perms::none);
    // A superuser can read the file whatever its permissions, and the refusal would never come;
    // the case is added only if the denial really holds.
    if (::access((dir.path() / "segreto.dat").c_str(), R_OK) != 0)  // binding for this user
        cases.emplace_back(dir.path() / "segreto.dat", u"manca il permesso di leggerlo");
#endif
    // Taken after all the cases are set up, so that any difference found at the end comes from the
    // program.
    const auto files = snapshot(dir.path());
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file.string());
        services.messages.clear();
        // Every path goes through the dialog and then through a drop. Both must end in the same
        // message, hence the two equal entries expected after this loop.
        for (bool dropped : {false, true}) {
            frmcool* const before = viewer();
            if (dropped) {
                drop(viewer(), file);
            } else {
                choose(file);
                opening().chooseAndOpen();
            }
            settle();
            // ASSERT, since the lines below use the viewer and a closed one would be null.
            ASSERT_EQ(viewer(), before);
            EXPECT_TRUE(viewer()->isVisible());
            EXPECT_EQ(logPath(), u"c:Registro.dat");
            EXPECT_EQ(numcollegamenti, 3);
            EXPECT_EQ(status(), currentMonth);
            EXPECT_EQ(viewer()->windowTitle(), QStringLiteral(" "));
            EXPECT_TRUE(recentLogs().isEmpty());
        }
        const Message refused{u"Impossibile aprire il registro " + u16(text(file)) + u": " + why +
                                  u". Resta in uso il registro precedente.",
                              u"Apri registro"};
        EXPECT_EQ(services.messages, (std::vector<Message>{refused, refused}));
    }
    EXPECT_EQ(snapshot(dir.path()), files);  // nothing created, moved or set aside
    if (guard) {
        EXPECT_EQ(guard->releases(), 0);
    }
#ifndef _WIN32
    fs::permissions(dir.path() / "segreto.dat", fs::perms::owner_all);
#endif
    // A period change afterwards still reads the log in use.
    click(viewer()->Option1);
    EXPECT_EQ(status(), allThree);
}

// A log named before keeps being the one in use after a refused choice.
TEST_F(OpenLogTest, ARefusedChoiceKeepsANamedLogInUse) {
    const fs::path named = dir.path() / "mio.dat";
    marchEntries(2).write(named);
    // Named before the start, as a LOG argument would be; start() gets no entries, so no default
    // log is written.
    platform::useLogFile(named);
    start();
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    choose(dir.path() / "manca.dat");
    opening().chooseAndOpen();
    EXPECT_EQ(fs::path(logPath()), named);
    // Naming a log also turns off creating it when missing. A refused choice must leave that
    // setting as it was, not only the path.
    EXPECT_FALSE(platform::logCreatedWhenMissing());
    EXPECT_EQ(viewer()->windowTitle(), QStringLiteral("mio.dat"));
    EXPECT_EQ(services.messages.size(), 1u);
    // Editing the months makes the viewer work out its status again; the two entries of "mio.dat"
    // show that the refused path was not left behind.
    viewer()->txtmesi->setText(QStringLiteral("1"));
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 2. Durata totale: 0:0:2. Costo totale: 2"));
    EXPECT_FALSE(fs::exists(dir.log()));
}

// ---- a drop ----

// Dropped on the window, on the months box (which would take the path as
// text), on the status line or on the grid, which pass it to the window.
TEST_F(OpenLogTest, AFileDroppedAnywhereOnTheViewerOpensIt) {
    openOnLastMonth();
    // The counts all differ, so a drop that did nothing would leave the previous number and fail.
    // The target pointers are taken once, before the loop, so the viewer must survive each
    // opening.
    const struct {
        QWidget* target;
        fs::path file;
        int entries;
    } cases[] = {{viewer(), dir.path() / "chiamate.dat", 4},
                 {viewer()->txtmesi, dir.path() / "altre.dat", 6},
                 {viewer()->txtbarra, dir.path() / "ancora.dat", 7},
                 {viewer()->DBtab->view()->viewport(), dir.path() / "griglia.dat", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->metaObject()->className());
        marchEntries(c.entries).write(c.file);
        EXPECT_EQ(drop(c.target, c.file), Qt::CopyAction);  // never moved away from the file manager
        EXPECT_EQ(fs::path(logPath()), c.file);
        EXPECT_EQ(numcollegamenti, c.entries);
        // arg() replaces every %1 at once: 4 gives "collegamenti: 4. Durata totale: 0:0:4. Costo
        // totale: 4".
        EXPECT_EQ(status(), QStringLiteral("collegamenti: %1. Durata totale: 0:0:%1. Costo totale: %1").arg(c.entries));
        EXPECT_EQ(viewer()->txtmesi->text(), QStringLiteral("2"));  // the box took no text
        EXPECT_EQ(viewer()->windowTitle(), QString::fromStdString(c.file.filename().string()));
        EXPECT_TRUE(fs::exists(c.file));
    }
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(offered.empty());
}

TEST_F(OpenLogTest, TextDraggedOnTheMonthsBoxIsLeftToTheBox) {
    openOnLastMonth();
    QMimeData data;
    // Text without any address, so it is not a file; the box must keep its normal behaviour and
    // the window must refuse the same data.
    data.setText(QStringLiteral("5"));
    QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewer()->txtmesi, &enter);
    EXPECT_TRUE(enter.isAccepted());  // by the box itself
    QDragEnterEvent onWindow(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewer(), &onWindow);
    EXPECT_FALSE(onWindow.isAccepted());
}

// ---- the recent logs ----

TEST_F(OpenLogTest, TheRecentLogsHoldTheLastEightLatestFirstAndOpenFromTheMenu) {
    openOnLastMonth();
    EXPECT_TRUE(recentTexts().empty());
    // Entry 1 is "Registri recenti", disabled as long as it has nothing to offer.
    EXPECT_FALSE(program->viewer().actions()->menu()->actions().at(1)->isEnabled());

    std::vector<fs::path> logs;
    // logs[i - 1] holds "log i" with i entries, so a status tells which log is open. The ninth
    // opening pushes log1 out of the list; the fifth name has an ampersand for the menu text.
    for (int i = 1; i <= 9; ++i) {
        logs.push_back(dir.path() / ("log" + std::to_string(i) + (i == 5 ? " & co.dat" : ".dat")));
        marchEntries(i).write(logs.back());
        ASSERT_TRUE(opening().open(logs.back()));
    }
    // Opened again under another spelling of its path: once, first.
    ASSERT_TRUE(opening().open(dir.path() / "." / logs[6].filename()));
    // A vanished log keeps its place and is only disabled, as the fifth text below expects.
    fs::remove(logs[4]);  // no longer there
    EXPECT_EQ(recentTexts(), (std::vector<std::string>{item(1, logs[6]), item(2, logs[8]), item(3, logs[7]),
                                                       item(4, logs[5]), "(disabled) " + item(5, logs[4]),
                                                       item(6, logs[3]), item(7, logs[2]), item(8, logs[1])}));
    EXPECT_TRUE(program->viewer().actions()->menu()->actions().at(1)->isEnabled());

    // Kept in the settings: a new viewer offers the same.
    viewer()->close();
    settle();
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    const std::vector<std::string> again = recentTexts();
    ASSERT_EQ(again.size(), 8u);
    EXPECT_EQ(again[1], item(2, logs[8]));

    // Chosen in the submenu as the menu shows it.
    QMenu* menu = program->viewer().actions()->menu();
    // popup() returns at once, unlike exec(), so the test can go on with the menu open.
    menu->popup(viewer()->mapToGlobal(QPoint(10, 10)));
    ASSERT_EQ(opening().recentMenu()->actions().size(), 8);
    // Counting from 0, entry 3 of 7 9 8 6 is log6, which is logs[5] with six entries.
    opening().recentMenu()->actions().at(3)->trigger();  // log6
    menu->hide();
    settle();
    EXPECT_EQ(fs::path(logPath()), logs[5]);
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 6. Durata totale: 0:0:6. Costo totale: 6"));
    EXPECT_EQ(recentLogs().first(), text(logs[5]));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(OpenLogTest, ALongPathIsShortenedInItsMiddleAndWholeInItsTooltip) {
    openOnLastMonth();
    // Two folders of 60 letters make the path too long to be shown whole. The angle brackets in
    // the name check that the tooltip, which is rich text, shows them instead of reading them as
    // bold.
    const fs::path deep = dir.path() / std::string(60, 'a') / std::string(60, 'b') /
#ifdef _WIN32  // no '<' in a name there
                          "fine.dat";
#else
                          "<b>fine.dat";
#endif
    fs::create_directories(deep.parent_path());
    marchEntries(1).write(deep);
    ASSERT_TRUE(opening().open(deep));
    opening().fillRecentMenu();
    ASSERT_EQ(opening().recentMenu()->actions().size(), 1);
    const QAction* shown = opening().recentMenu()->actions().constFirst();
    // Start, file name and ellipsis are checked apart, so the exact place and length of the cut
    // stay free.
    EXPECT_TRUE(shown->text().startsWith(QStringLiteral("&1 ") + text(dir.path()).left(4)))
        << shown->text().toStdString();
    EXPECT_TRUE(shown->text().endsWith(qstr(deep.filename().u16string())));
    EXPECT_TRUE(shown->text().contains(QChar(0x2026)));
    EXPECT_LT(shown->text().size(), text(deep).size());
    EXPECT_EQ(shown->toolTip(), "<p style=\"white-space:pre\">" + text(deep).toHtmlEscaped() + "</p>");
    // A QMenu shows no tooltips for its entries unless told to, so setting them would not be
    // enough.
    EXPECT_TRUE(opening().recentMenu()->toolTipsVisible());
}

// ---- the starts that name the log ----

TEST_F(OpenLogTest, AStartWithALogOpensTheViewerOnItOverTheStartWindow) {
    const fs::path named = dir.path() / "doppio clic.dat";
    marchEntries(2).write(named);
    platform::useLogFile(named);
    start();
    // The order matters: the log is named first, the program starts, and only then is the viewer
    // asked for.
    showViewerOnNamedLog(*program);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->isVisible());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(program->viewer().loads(), 1);
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 2. Durata totale: 0:0:2. Costo totale: 2"));
    EXPECT_EQ(viewer()->windowTitle(), QStringLiteral("doppio clic.dat"));
    // A log named at the start is remembered like one chosen in the dialog.
    EXPECT_EQ(recentLogs(), QStringList{text(named)});
    clickMostra();  // the same viewer
    // Still one load: "Mostra" brings back the viewer already there instead of reading the log
    // again.
    EXPECT_EQ(program->viewer().loads(), 1);
    EXPECT_FALSE(fs::exists(dir.log()));
}

TEST_F(OpenLogTest, AStartFromTheMenuOpensTheLastLogWithoutAsking) {
    const fs::path last = dir.path() / "ultimo.dat";
    marchEntries(3).write(last);
    // This file is never created; being older than the last one it must not even be tried, or a
    // message would appear.
    rememberLog(dir.path() / "prima.dat");
    rememberLog(last);
    EXPECT_EQ(recentLogAtStart(), std::optional<fs::path>(last));
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(services.messages.empty());
    EXPECT_FALSE(fs::exists(dir.log()));
}

TEST_F(OpenLogTest, AStartFromTheMenuWithoutALastLogAsksAndCreatesNothing) {
    const auto files = snapshot(dir.path());
    // Cancelled: nothing to open, nothing created.
    EXPECT_EQ(recentLogAtStart(), std::nullopt);
    // With no last log to take a folder from, the dialog opens on the home folder.
    EXPECT_EQ(offered, std::vector<QString>{QDir::homePath()});
    EXPECT_EQ(snapshot(dir.path()), files);

    // A choice that cannot be opened is answered and asked again.
    const fs::path chosen = dir.path() / "scelto.dat";
    marchEntries(1).write(chosen);
    // Two answers are queued: the first is refused, the second ends the asking.
    choose(dir.path() / "manca.dat");
    choose(chosen);
    offered.clear();
    EXPECT_EQ(recentLogAtStart(), std::optional<fs::path>(chosen));
    // No log is in use yet, so the message ends by asking for another one instead of saying that
    // the previous log stays.
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"Impossibile aprire il registro " + u16(text(dir.path() / "manca.dat")) +
                                         u": il file non esiste. Sceglierne un altro.",
                                     u"Apri registro"}}));
    // The second request starts in the folder of the refused choice, not in the home folder again.
    EXPECT_EQ(offered, (std::vector<QString>{QDir::homePath(), text(dir.path())}));

    // The start then goes on as with that log named.
    platform::useLogFile(chosen);
    start();
    showViewerOnNamedLog(*program);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(status(), QStringLiteral("collegamenti: 1. Durata totale: 0:0:1. Costo totale: 1"));
    EXPECT_EQ(recentLogs(), QStringList{text(chosen)});
    EXPECT_FALSE(fs::exists(dir.log()));
}

TEST_F(OpenLogTest, ALastLogNoLongerThereIsSaidAndTheDialogOpensOnItsFolder) {
    const fs::path gone = dir.path() / "vecchi" / "sparito.dat";
    // Only the folder exists; the log in it does not, so the dialog still has somewhere to open.
    fs::create_directories(gone.parent_path());
    rememberLog(gone);
    // Nothing is queued, so the dialog that follows the message is cancelled and the start has no
    // log.
    EXPECT_EQ(recentLogAtStart(), std::nullopt);
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"Impossibile aprire l'ultimo registro usato, " + u16(text(gone)) +
                                         u": il file non esiste. Sceglierne un altro.",
                                     u"Apri registro"}}));
    EXPECT_EQ(offered, std::vector<QString>{text(gone.parent_path())});
    EXPECT_FALSE(fs::exists(gone));
}

}  // namespace
}  // namespace callog::ui::testing
