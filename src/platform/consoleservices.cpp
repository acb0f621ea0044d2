// The services of a report run: messages on standard error, no window.

#include "platform/consoleservices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QLocale>
#include <QString>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/streamtext.h"

namespace callog::platform {

QString terminalText(const QString& text) {
    auto control = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    auto nameByte = [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; };
    // Texts with nothing to escape return here unchanged. The test ignores pairing, so U+1F4DE
    // (D83D DCDE) takes the loop below, where its low half is seen to be paired and is copied as
    // it is.
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return control(c.unicode()) || nameByte(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A low surrogate after a high one is half of a character, not a byte.
        const bool paired = i > 0 && text.at(i - 1).isHighSurrogate();
        if (control(c) || (nameByte(c) && !paired)) {
            // The mask drops the 0xDC00 offset of a name byte: U+DCE9 gives "\xe9". The zero fill
            // keeps two digits, so a tab gives "\x09".
            out += QStringLiteral("\\x%1").arg(c & 0xFF, 2, 16, QLatin1Char('0'));
        } else {
            out += QChar(c);
        }
    }
    return out;
}

void ConsoleServices::messageBox(std::u16string_view text, std::u16string_view title) {
    // One line each, escaped: a text from the log may hold line breaks and
    // terminal commands.
    const QString line = QString::fromStdU16String(std::u16string(title)) + QStringLiteral(": ") +
                         QString::fromStdU16String(std::u16string(text));
    // The line feed is added after the escaping, which would otherwise turn it into "\x0a".
    const QByteArray bytes = terminalText(line).toUtf8() + '\n';
    writeText(stderr, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool windowsCanBeShown() {
    // A variable set to an empty string counts as not set.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    // A platform named here decides alone, before any display is looked at. The names are matched
    // as prefixes, so "offscreen:" with options counts too.
    if (set("QT_QPA_PLATFORM")) {
        const std::string platform = std::getenv("QT_QPA_PLATFORM");
        return platform.rfind("offscreen", 0) != 0 && platform.rfind("minimal", 0) != 0;
    }
#ifdef _WIN32
    return true;
#else
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

// Must stay the same date as systemToday(): todayIsSystemToday() returns true, so servicesToday()
// may read the clock without calling this.
CivilDate ConsoleServices::today() { return systemToday(); }

NumberFormat ConsoleServices::numberFormat() {
    const QLocale locale = QLocale::system();
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    NumberFormat format;
    format.decimal = decimal.isEmpty() ? u'.' : decimal.at(0).unicode();
    // A locale without a group separator gets the decimal character for both fields.
    format.group = group.isEmpty() ? format.decimal : group.at(0).unicode();
    return format;
}

std::int32_t ConsoleServices::openDocument(std::u16string_view) { return 0; }

void ConsoleServices::endProgram() {
    // std::exit does not unwind the stack, so no destructor of a caller's local runs; the files
    // open by number are closed here first.
    closeAllFiles();
    std::fflush(stdout);
    std::exit(2);
}

}  // namespace callog::platform
