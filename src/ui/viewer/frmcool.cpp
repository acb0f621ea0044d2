// `frmcool`: the viewer's controls, its load and its period handlers.

#include "ui/viewer/frmcool.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include "logfile/logfile.h"
#include "platform/logpath.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/trim.h"
#include "state/shared.h"
#include "table/leggicollegamenti.h"
#include "table/periodo.h"
#include "totals/totals.h"
#include "ui/grid/datagrid.h"
#include "ui/grid/rowprovider.h"
#include "ui/viewer/buttonkeys.h"
#include "ui/viewer/twips.h"

namespace callog::ui {
namespace {

// The box's palette with the window's color as its background.
QPalette onWindowColor(const QLineEdit& box) {
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, box.parentWidget()->palette().color(QPalette::Window));
    return palette;
}

}  // namespace

frmcool::frmcool(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    showLogName();
    resize(toPixels(7830), toPixels(3480));
    setFont(windowFont());

    DBtab = new DataGrid(this);
    DBtab->setHeight(2385);
    DBtab->setUnboundReadData(&dbtab_UnboundReadData);
    DBtab->setRowCounter(&providedRows);

    buildPeriodControls();
    buildStatusLine();
    setFocusOrder();
    connectHandlers();
}

void frmcool::showLogName() {
    // No title text. An empty title would make Qt show the program's name, so
    // the title is a single blank. A log named by the user gives its file name,
    // with each "[*]" (Qt's place of the modified mark) doubled, which Qt shows
    // as it is spelt.
    setWindowTitle(platform::logFileGiven() ? QString::fromStdU16String(platform::logNameText())
                                                  .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"))
                                            : QStringLiteral(" "));
}

void frmcool::buildPeriodControls() {
    Option1 = new QRadioButton(QStringLiteral("Tutti"), this);
    placeTwips(Option1, 120, 2640, 975, 255);
    Option2 = new QRadioButton(QStringLiteral("Ultimo mese"), this);
    placeTwips(Option2, 1440, 2640, 1335, 255);
    Option3 = new QRadioButton(QStringLiteral("Ultimi           mesi"), this);
    placeTwips(Option3, 3240, 2640, 1575, 255);
    for (QRadioButton* button : {Option1, Option2, Option3}) pressOnReturn(*button);

    txtmesi = new QLineEdit(QStringLiteral("2"), this);
    placeTwips(txtmesi, 3960, 2640, 375, 285);
    txtmesi->setPalette(onWindowColor(*txtmesi));
    // The box lies over the blank stretch of Option3's caption, so that the line
    // reads "Ultimi", the box, "mesi" whatever font the system gives.
    QStyleOptionButton option;
    option.initFrom(Option3);
    const int textLeft = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, Option3).left();
    const int blankLeft = Option3->x() + textLeft + Option3->fontMetrics().horizontalAdvance(QStringLiteral("Ultimi "));
    const int blankWidth = Option3->fontMetrics().horizontalAdvance(QStringLiteral("          "));
    txtmesi->move(std::max(txtmesi->x(), blankLeft + (blankWidth - txtmesi->width()) / 2), txtmesi->y());
    Option3->resize(std::max(Option3->width(), Option3->sizeHint().width()), Option3->height());
    txtmesi->raise();
}

// The status line: bold, read-only, on the window's color.
void frmcool::buildStatusLine() {
    txtbarra = new QLineEdit(QStringLiteral("Text1"), this);
    placeTwips(txtbarra, 0, 3120, 7815, 375);
    txtbarra->setFrame(false);
    txtbarra->setReadOnly(true);
    txtbarra->setFont(windowFont(true));
    txtbarra->setPalette(onWindowColor(*txtbarra));
}

void frmcool::setFocusOrder() {
    setTabOrder(txtmesi, Option1);
    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Option3);
    setTabOrder(Option3, txtbarra);
    setTabOrder(txtbarra, DBtab);
    txtmesi->setFocus();
}

// Selecting a button and changing the box's text notify synchronously and
// only on a real change.
void frmcool::connectHandlers() {
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option1_Click();
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option2_Click();
    });
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option3_Click();
    });
    connect(txtmesi, &QLineEdit::textChanged, this, [this] { txtmesi_Change(); });
}

void frmcool::Form_Load() {
    txtbarra->setText(QStringLiteral("collegamenti: ") + qstr(platform::formatInteger(numcollegamenti)));
    Option1->setChecked(true);
    if (closed_) return;
    tipofiltro = modes::tutti;
}

void frmcool::Form_Resize() {
    // Each step on its own: a failed one is skipped and the next still runs. A
    // resize can come while a message of a routine is on screen (the window
    // manager resizes a window a modal box blocks), so the error state of that
    // routine is kept.
    const int outerError = codiceerrore;
    codiceerrore = 0;
    const int outerPixels = frameGeometry().height();
    lastOuterHeight_ = outerPixels;
    const float outer = static_cast<float>(toTwips(outerPixels));
    if (!DBtab->setHeight(outer - 1100.0f)) codiceerrore = errors::invalidValue;
    const int optionsTop = toPixels(static_cast<int>(DBtab->Top() + DBtab->Height() + 50.0f));
    for (QWidget* w : {static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2), static_cast<QWidget*>(Option3),
                       static_cast<QWidget*>(txtmesi)}) {
        w->move(w->x(), optionsTop);
    }
    txtbarra->move(txtbarra->x(), toPixels(static_cast<int>(DBtab->Top() + DBtab->Height() + 450.0f)));
    codiceerrore = outerError;
}

void frmcool::Option1_Click() {
    tipofiltro = modes::tutti;
    loadAndTotal(modes::tutti);
}

void frmcool::Option2_Click() {
    tipofiltro = modes::recenti;
    mesiindietro = 0;
    loadAndTotal(modes::recenti);
}

void frmcool::Option3_Click() { applicamesi(); }

void frmcool::txtmesi_Change() { applicamesi(); }

void frmcool::applicamesi() {
    codiceerrore = 0;
    bool failed = true;
    std::u16string text = u16(txtmesi->text());
    platform::trimSpaces(text);
    const auto value = platform::parseNumber(text, platform::services().numberFormat());
    if (value) {
        const auto n = platform::roundToInt16(*value);
        if (n && *n > INT16_MIN) {
            mesiindietro = static_cast<std::int16_t>(*n - 1);
            failed = false;
        }
    }
    if (failed) codiceerrore = errors::typeMismatch;

    if (failed || mesiindietro < 0) {
        platform::services().messageBox(u"Dato immesso nel box indicante il numero di mesi errato.", u"Attenzione!");
        if (closed_) return;
        Option1->setChecked(true);
        if (closed_) return;
        leggicollegamenti(modes::tutti);
        if (closed_) return;
        txtmesi->setText(QStringLiteral("2"));
        return;
    }
    tipofiltro = modes::recenti;
    loadAndTotal(modes::recenti);
}

void frmcool::loadSelectedPeriod() {
    if (!closed_) loadAndTotal(tipofiltro);
}

void frmcool::loadAndTotal(std::int16_t filtro) {
    leggicollegamenti(filtro);
    if (closed_) return;  // the recovery closed the viewer
    aggiornabarra();
}

void frmcool::aggiornabarra() {
    std::u16string text = u"collegamenti: " + platform::formatInteger(righecaricate) + u". Durata totale: ";
    text += duratatotale(logPath(), tipofiltro);
    if (closed_) return;
    text += u". Costo totale: ";
    const double costo = costototale(logPath(), tipofiltro);
    if (closed_) return;  // the recovery closed the viewer
    text += platform::formatGeneral(costo, platform::services().numberFormat());
    txtbarra->setText(qstr(text));
    emit periodShown();
}

void frmcool::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!closed_) Form_Resize();
}

void frmcool::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager adds the frame after the first layout: the outer height
    // changes then without a resize of the window itself.
    if (!closed_ && frameGeometry().height() != lastOuterHeight_) Form_Resize();
}

void frmcool::closeViewer() { finishClosing(true); }

void frmcool::closeEvent(QCloseEvent* event) {
    event->accept();
    QWidget::closeEvent(event);
    finishClosing(false);
}

// Once only, whichever way the viewer was closed. The program's close hides the
// window itself; a close event hides it on its return.
void frmcool::finishClosing(bool hideWindow) {
    if (closed_) return;
    closed_ = true;
    if (hideWindow) hide();
    emit closed();
    deleteLater();
}

}  // namespace callog::ui
