#include "platform/consoleservices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QLocale>
#include <QString>

#include "platform/clock.h"
#include "platform/files.h"

namespace callog::platform {

QString terminalText(const QString& text) {
    auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); };
    if (std::none_of(text.begin(), text.end(), control)) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (control(c)) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

void ConsoleServices::messageBox(std::u16string_view text, std::u16string_view title) {
    // One line each, escaped: a text from the log may hold line breaks and
    // terminal commands.
    const QString line = QString::fromStdU16String(std::u16string(title)) + QStringLiteral(": ") +
                         QString::fromStdU16String(std::u16string(text));
    const QByteArray bytes = terminalText(line).toUtf8() + '\n';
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
