// The running application's services: Qt message boxes, the system clock, the locale's numbers, the shell.

#include "platform/qtservices.h"

#include <cstdlib>

#include <QDesktopServices>
#include <QLocale>
#include <QMessageBox>
#include <QString>
#include <QUrl>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/qtstrings.h"

namespace callog::platform {

void QtServices::messageBox(std::u16string_view text, std::u16string_view title) {
    QMessageBox box(QMessageBox::Critical, qstr(title), qstr(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

CivilDate QtServices::today() { return systemToday(); }

NumberFormat QtServices::numberFormat() {
    // The default locale: the system's, unless the program sets another, and
    // the one the grid writes its cells in.
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    NumberFormat format;
    format.decimal = decimal.isEmpty() ? u'.' : decimal.at(0).unicode();
    format.group = group.isEmpty() ? format.decimal : group.at(0).unicode();
    return format;
}

std::int32_t QtServices::openDocument(std::u16string_view address) {
    const QUrl url = QUrl::fromUserInput(qstr(address));
    if (!url.isValid()) return 2;                     // as the shell's "file not found"
    return QDesktopServices::openUrl(url) ? 42 : 31;  // above 32 is success; 31: no association
}

void QtServices::endProgram() {
    closeAllFiles();
    std::exit(EXIT_FAILURE);
}

}  // namespace callog::platform
