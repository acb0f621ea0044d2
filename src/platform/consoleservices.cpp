#include "platform/consoleservices.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QLocale>
#include <QString>

#include "platform/clock.h"
#include "platform/files.h"

namespace callog::platform {

void ConsoleServices::messageBox(std::u16string_view text, std::u16string_view title) {
    QString line = QString::fromStdU16String(std::u16string(title)) + QStringLiteral(": ") +
                   QString::fromStdU16String(std::u16string(text));
    // One line each: a text from the log may hold line breaks.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

CivilDate ConsoleServices::today() { return systemToday(); }

NumberFormat ConsoleServices::numberFormat() {
    const QLocale locale = QLocale::system();
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    NumberFormat format;
    format.decimal = decimal.isEmpty() ? u'.' : decimal.at(0).unicode();
    format.group = group.isEmpty() ? format.decimal : group.at(0).unicode();
    return format;
}

std::int32_t ConsoleServices::openDocument(std::u16string_view) { return 0; }

void ConsoleServices::endProgram() {
    closeAllFiles();
    std::fflush(stdout);
    std::exit(2);
}

}  // namespace callog::platform
