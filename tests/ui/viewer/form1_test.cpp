/*
 * Checks the fixed look of the start window and of the viewer: positions, captions, fonts, window
 * flags and tab order. Most tests start the program on three entries and inspect the form it
 * shows, while the viewer is built on its own so that its state before loading can be seen.
 * Designed measures pass through toPixels before they are compared with Qt's geometry. The
 * remaining tests cover the sample text, the movement of the focus and the call that the link
 * makes to the shell.
 */
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

#include "ui/viewer/twips.h"
#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

TEST_F(WindowsTest, StartWindowHasItsDesignedControls) {
    start(threeEntries());
    Form1& f = form();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Esempio di visualizzazione records");
    EXPECT_TRUE(f.windowFlags() & Qt::Tool);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(f.minimumSize(), f.maximumSize());  // not resizable
    EXPECT_EQ(f.size(), QSize(toPixels(4680), toPixels(3855)));

    // One row of the layout, in design units. Left and top count from the container's corner, as
    // geometry() does from the parent's: Command1 at 3000, 2640 in Frame1, itself at 120, 0, lies
    // at 3120, 2640 in the form. A control moved to another parent needs new numbers here.
    struct Place {
        QWidget* widget;
        QWidget* container;
        int left, top, width, height;
    };
    const Place places[] = {{f.Frame1, &f, 120, 0, 4455, 3495},
                            {f.Text1, f.Frame1, 120, 240, 4215, 2055},
                            {f.Command1, f.Frame1, 3000, 2640, 1335, 495},
                            {f.Label1, f.Frame1, 120, 2400, 2775, 1095},
                            {f.Label11, &f, 840, 3600, 3015, 255}};
    for (const Place& p : places) {
        EXPECT_EQ(p.widget->parentWidget(), p.container) << p.widget->metaObject()->className();
        // Each measure is converted by itself, so the expected rounding is that of four separate
        // toPixels calls and not of a converted right or bottom edge.
        EXPECT_EQ(p.widget->geometry(), QRect(toPixels(p.left), toPixels(p.top), toPixels(p.width), toPixels(p.height)))
            << p.widget->metaObject()->className();
    }
    EXPECT_EQ(f.Command1->text(), "Mostra");
    EXPECT_EQ(f.Label1->text(),
              "N.B. copiare il file registro.dat in C: , oppure specificare un altro percorso. Per la procedura di "
              "inserimento dei records, vedere il sub: scrivicollegamenti");
    EXPECT_EQ(f.Label1->textFormat(), Qt::PlainText);
    EXPECT_TRUE(f.Label1->font().bold());
    EXPECT_TRUE(f.Label1->wordWrap());
}

TEST_F(WindowsTest, StartWindowTextLinesEndInCrLf) {
    start(threeEntries());
    ASSERT_TRUE(testoesempio.ends_with(u"\r\n"));
    EXPECT_TRUE(testoesempio.starts_with(u"Questo è un esempio di gestione di un database, \r\n"));
    EXPECT_NE(testoesempio.find(u"\r\ndbgrid nel secondo Form, chiamandolo: dbtab.  Questo \r\n"),
              std::u16string::npos);
    std::size_t lines = 0;
    // The search resumes two characters on, past the pair just found, so each line ending counts
    // once.
    for (std::size_t at = testoesempio.find(u"\r\n"); at != std::u16string::npos;
         at = testoesempio.find(u"\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 14u);
    EXPECT_EQ(testoesempio.find(u'\n'), testoesempio.find(u"\r\n") + 1);  // no bare line feed
    // The box shows the same lines.
    QString shown = form().Text1->toPlainText();
    // The text box gives its line ends back as a single line feed, whatever was put in. Widening
    // them to pairs makes the strings comparable, and a bare line feed anywhere in testoesempio
    // would show up as a difference.
    shown.replace("\n", "\r\n");
    EXPECT_EQ(u16(shown), testoesempio);
    EXPECT_FALSE(form().Text1->isReadOnly());
}

TEST_F(WindowsTest, MostraHasTheFocusAndTabGoesToTheTextOnly) {
    start(threeEntries());
    form().activateWindow();
    QApplication::setActiveWindow(&form());
    // Nothing has set the focus by hand here, so this is the focus the window starts with.
    EXPECT_EQ(QApplication::focusWidget(), form().Command1);
    QTest::keyClick(form().Command1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().Text1);
    // Tab must leave the text box instead of typing a tab character into it. Two presses come back
    // to the button, so the loop holds these two controls and no other.
    QTest::keyClick(form().Text1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().Command1);
}

TEST_F(WindowsTest, TheLinkLooksLikeOneAndPassesItsCaptionToTheShell) {
    start(threeEntries());
    QLabel* link = form().Label11;
    EXPECT_EQ(link->toolTip(), "Clic per aprire la pagina.");
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->font().bold());
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 0xC0));
    EXPECT_EQ(link->textFormat(), Qt::PlainText);

    services.openResult = 2;  // the shell fails: nothing is shown
    QTest::mouseClick(link, Qt::LeftButton);
    // ASSERT, because the next lines index the first element.
    ASSERT_EQ(services.opened.size(), 1u);
    EXPECT_EQ(services.opened[0], u16(link->text()));
    EXPECT_EQ(services.opened[0], indirizzopagina);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(form().isVisible());
}

TEST_F(WindowsTest, ViewerHasItsDesignedControlsBeforeItLoads) {
    // Built without the program and never shown, so the values below are those of the constructor
    // alone.
    frmcool v;
    EXPECT_TRUE(v.windowTitle().trimmed().isEmpty());
    EXPECT_TRUE(v.windowFlags() & Qt::Tool);
    EXPECT_FALSE(v.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(v.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(v.size(), QSize(toPixels(7830), toPixels(3480)));
    // No period is chosen yet; a button checked this early would fail here.
    EXPECT_FALSE(v.Option1->isChecked() || v.Option2->isChecked() || v.Option3->isChecked());
    EXPECT_EQ(v.Option1->text(), "Tutti");
    EXPECT_EQ(v.Option2->text(), "Ultimo mese");
    // The run of blanks is the gap in which the months box sits, measured further down.
    EXPECT_EQ(v.Option3->text(), "Ultimi           mesi");
    EXPECT_EQ(v.txtmesi->text(), "2");
    EXPECT_EQ(v.txtbarra->text(), "Text1");
    EXPECT_TRUE(v.txtbarra->isReadOnly());
    EXPECT_FALSE(v.txtbarra->hasFrame());
    EXPECT_TRUE(v.txtbarra->font().bold());
    EXPECT_EQ(v.DBtab->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(v.DBtab->width(), v.width());
    EXPECT_EQ(v.Option1->geometry(), QRect(toPixels(120), toPixels(2640), toPixels(975), toPixels(255)));
    EXPECT_EQ(v.Option2->geometry(), QRect(toPixels(1440), toPixels(2640), toPixels(1335), toPixels(255)));
    // The months box lies inside Option3's caption, between "Ultimi" and "mesi".
    const QRect option3 = v.Option3->geometry();
    const QRect box = v.txtmesi->geometry();
    // Both bounds use the text widths in the button's own font, so they follow the font of the
    // machine that runs the test. Shortening the gap in the caption or widening the box can break
    // the second one.
    EXPECT_GT(box.left(), option3.left() + v.Option3->fontMetrics().horizontalAdvance("Ultimi"));
    EXPECT_LT(box.right(), option3.right() - v.Option3->fontMetrics().horizontalAdvance("mesi"));
    EXPECT_EQ(box.top(), toPixels(2640));
    // Tab order: the box, the three buttons, the status line, the grid.
    EXPECT_EQ(v.txtmesi->nextInFocusChain(), v.Option1);
}

}  // namespace
}  // namespace callog::ui::testing
