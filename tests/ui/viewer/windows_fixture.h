#pragma once
// The whole program on the offscreen platform, on a fixture log in a temporary
// folder, with a fixed today's date and recorded message boxes.

#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "ui/grid/datagrid.h"
#include "ui/viewer/form1.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/program.h"
#include "ui/viewer/viewerhost.h"

namespace callog::ui::testing {

using callog::testing::Message;
using callog::testing::RecordingServices;
using callog::testing::TempFolder;

// Today is 15 March 2000. Entries: 10 March 2000 (60 s, "1.5"), 20 February 2000
// (30 s, "2,25"), 5 November 1999 (10 s, "3").
inline fixture::LogBuilder threeEntries() {
    fixture::LogBuilder log;
    log.add(fixture::entry(fixture::oleDate(2000, 3, 10, 12), 60, u"1.5", u"Mario", Date{0.5}))
        .add(fixture::entry(fixture::oleDate(2000, 2, 20, 8, 30), 30, u"2,25", u"Giulia", Date{0.3541666666666667}))
        .add(fixture::entry(fixture::oleDate(1999, 11, 5, 18), 10, u"3", u"Luca", Date{0.75}));
    return log;
}

inline const QString allThree = QStringLiteral("collegamenti: 3. Durata totale: 0:1:40. Costo totale: 6,75");
inline const QString currentMonth = QStringLiteral("collegamenti: 1. Durata totale: 0:1:0. Costo totale: 1,5");
inline const QString lastTwoMonths = QStringLiteral("collegamenti: 2. Durata totale: 0:1:30. Costo totale: 3,75");

inline const Message monthsMessage{u"Dato immesso nel box indicante il numero di mesi errato.", u"Attenzione!"};
inline const Message loaderOpenFailed{u"impossibile aprire il file: c:Registro.dat", u"Attenzione"};
inline const Message durationOpenFailed{u"impossibile aprire il file: c:Registro.dat", u"Attenzione"};
inline const Message costOpenFailed{u"Impossibile aprire il file c:Registro.dat", u"Attenzione!"};

class WindowsTest : public ::testing::Test {
protected:
    WindowsTest() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    ~WindowsTest() override {
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void start(const fixture::LogBuilder& log) {
        log.write(dir.log());
        start();
    }
    void start() {
        program = std::make_unique<Program>();
        program->start();
    }

    Form1& form() { return program->startWindow(); }
    frmcool* viewer() { return program->viewer().window(); }

    void clickMostra() { QTest::mouseClick(form().Command1, Qt::LeftButton); }
    void click(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }
    // Replaces the months box's text by typing over it.
    void typeMonths(const QString& text) {
        viewer()->txtmesi->setFocus();
        viewer()->txtmesi->selectAll();
        QTest::keyClicks(viewer()->txtmesi, text);
    }
    QString status() { return viewer()->txtbarra->text(); }
    // Deletes the windows that were closed, as the event loop would.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // From now on the log can neither be opened nor created.
    void makeLogUnopenable() {
        std::filesystem::remove(dir.log());
        std::filesystem::create_directory(dir.log());
    }

    TempFolder dir;
    RecordingServices services;
    std::unique_ptr<Program> program;
};

}  // namespace callog::ui::testing
