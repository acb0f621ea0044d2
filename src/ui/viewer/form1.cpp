// `Form1`: the start window's controls, its load and its handlers.

#include "ui/viewer/form1.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "logfile/logfile.h"
#include "platform/services.h"
#include "state/shared.h"
#include "ui/viewer/buttonkeys.h"
#include "ui/viewer/twips.h"
#include "ui/viewer/viewerhost.h"

namespace callog::ui {

// Builds the fixed-size start window and passes its actions on. Form_Load puts the log's entry
// count into the shared numcollegamenti, "Mostra" has the viewer host load and then show, and a
// click on the link label opens the address it displays. The label's clicks arrive through an
// event filter that the window installs on it. Closing the window is announced with closed().
const std::u16string indirizzopagina = u"http://example.com/registro";

const std::u16string testoesempio =
    u"Questo è un esempio di gestione di un database, \r\n"
    u"utilizza un oggetto dbgrid, quale visualizzatore dei vari \r\n"
    u"records. é necessario collocare il file registro.dat nella \r\n"
    u"radice del disco c. Potrebbe essere visualizzato un \r\n"
    u"errore all'apertura di questo programma, dovuta ad una \r\n"
    u"diversa registrazione della libreria contenente l'oggetto \r\n"
    u"DbGrid. Qualora si presentasse questo inconveniente \r\n"
    u"è necessario inserire manualmente un altro oggetto \r\n"
    u"dbgrid nel secondo Form, chiamandolo: dbtab.  Questo \r\n"
    u"esempio è una porzione del codice del programma \r\n"
    u"Registro Chiamate, scaricabile gratuitamente \r\n"
    u"all'indirizzo seguente: \r\n"
    u"http://example.com/registro.\r\n"
    u"Per ulteriori informazioni scrivere a info@example.com\r\n";

std::int32_t apripagina(std::u16string address) { return platform::services().openDocument(address); }

Form1::Form1(ViewerHost& viewer, QWidget* parent) : QWidget(parent), viewer_(viewer) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Esempio di visualizzazione records"));
    setFixedSize(toPixels(4680), toPixels(3855));
    setFont(windowFont());

    // The order matters: buildNote places its label inside Frame1, and setFocusOrder uses the
    // controls of all three steps before it.
    buildFrame();
    buildNote();
    buildLink();
    setFocusOrder();
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
}

// The frame with the sample's text and "Mostra".
void Form1::buildFrame() {
    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    placeTwips(Frame1, 120, 0, 4455, 3495);

    Text1 = new QPlainTextEdit(Frame1);
    placeTwips(Text1, 120, 240, 4215, 2055);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines wrap at the box's width, so the text can be read without the horizontal scroll bar
    // turned off above.
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setPlainText(qstr(testoesempio));

    Command1 = new QPushButton(QStringLiteral("Mostra"), Frame1);
    placeTwips(Command1, 3000, 2640, 1335, 495);
    pressOnReturn(*Command1);
}

// The bold note beside "Mostra".
void Form1::buildNote() {
    Label1 = new QLabel(Frame1);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(
        QStringLiteral("N.B. copiare il file registro.dat in C: , oppure specificare un altro percorso. "
                       "Per la procedura di inserimento dei records, vedere il sub: scrivicollegamenti"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setFont(windowFont(true));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    placeTwips(Label1, 120, 2400, 2775, 1095);
    // Comes last, once the text, the font and the place it has to fit are set.
    shrinkToFit(Label1);
}

// The web page's address under the frame, drawn as a link.
void Form1::buildLink() {
    Label11 = new QLabel(this);
    Label11->setTextFormat(Qt::PlainText);
    Label11->setText(qstr(indirizzopagina));
    Label11->setAlignment(Qt::AlignCenter);
    QFont link = windowFont(true);
    link.setUnderline(true);
    Label11->setFont(link);
    // A changed copy of the label's own palette, so that only the text color differs.
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    Label11->setPalette(palette);
    Label11->setToolTip(QStringLiteral("Clic per aprire la pagina."));
    Label11->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the window watches the label's events in eventFilter.
    Label11->installEventFilter(this);
    placeTwips(Label11, 840, 3600, 3015, 255);
    shrinkToFit(Label11);
}

// Only the button and the text box take the focus: "Mostra" first, then the text.
void Form1::setFocusOrder() {
    Frame1->setFocusPolicy(Qt::NoFocus);
    Label1->setFocusPolicy(Qt::NoFocus);
    Label11->setFocusPolicy(Qt::NoFocus);
    Command1->setFocusPolicy(Qt::StrongFocus);
    Text1->setFocusPolicy(Qt::StrongFocus);
    // Without this the text box would take Tab as input, and the focus could not leave it by that
    // key.
    Text1->setTabChangesFocus(true);
    QWidget::setTabOrder(Command1, Text1);
    Command1->setFocus();
    // Focus given to the window itself goes to "Mostra".
    setFocusProxy(Command1);
}

void Form1::Form_Load() {
    numcollegamenti = contacollegamenti(logPath());
    // A negative count is stored as 0, so numcollegamenti is not left below zero here.
    if (numcollegamenti < 0) numcollegamenti = 0;
}

void Form1::Command1_Click() {
    // The load comes first, so the viewer is shown with its rows already requested.
    viewer_.load();
    viewer_.showLoaded();
}

// The address is read from the label, so what is opened is what is displayed.
void Form1::Label11_Click() { apripagina(u16(Label11->text())); }

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // A click counts when the left button is released inside the label; dragging off it before the
    // release opens nothing. The position is in the label's own coordinates, as is rect().
    if (watched == Label11 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        Label11->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        Label11_Click();
        // The handled release stops here; other events go on to the label as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Sent only when the close is accepted, so a refused close does not announce the window as
    // gone.
    if (event->isAccepted()) emit closed();
}

}  // namespace callog::ui
