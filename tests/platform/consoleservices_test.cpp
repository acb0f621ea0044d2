// What the command line's reports write to a terminal.
#include <gtest/gtest.h>

#include <QString>

#include "platform/consoleservices.h"

namespace callog::platform {
namespace {

// Expected escapes are a backslash, x and two lower-case hex digits, for code units 0x00 to 0x1f
// and 0x7f to 0x9f. The last two cases sit on the edges: 0x20, 0x7e and 0xa0 stay as they are. A
// backslash already in the text is not doubled, so a Windows path reads unchanged.
TEST(TerminalText, EscapesEveryControlCharacterAndNothingElse) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Mario Rossi"), QStringLiteral("Mario Rossi")},
        {QStringLiteral("Nicolò € ¤ \u00A0 \u203A C:\\percorso\\Registro.dat"),
         QStringLiteral("Nicolò € ¤ \u00A0 \u203A C:\\percorso\\Registro.dat")},
        {QString(), QString()},
        {QStringLiteral("\x1b[2J\x1b]0;titolo\a"), QStringLiteral("\\x1b[2J\\x1b]0;titolo\\x07")},
        {QStringLiteral("riga\r\nsotto\ttab"), QStringLiteral("riga\\x0d\\x0asotto\\x09tab")},
        {QString(QChar(0)) + QStringLiteral("a") + QChar(0x1f) + QChar(0x20), QStringLiteral("\\x00a\\x1f ")},
        {QString(QChar(0x7e)) + QChar(0x7f) + QChar(0x80) + QChar(0x9b) + QChar(0x9f) + QChar(0xa0),
         QStringLiteral("~\\x7f\\x80\\x9b\\x9f\u00A0")},
    };
    // Compared as UTF-8 std::string, which GoogleTest prints as text on a mismatch.
    for (const auto& c : cases) EXPECT_EQ(terminalText(c.text).toStdString(), c.shown.toStdString());
}

}  // namespace
}  // namespace callog::platform
