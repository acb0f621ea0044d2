// What the command line says on the standard streams.

#include "app/cliconsole.h"

#include <string_view>

#include "platform/consoleservices.h"
#include "platform/files.h"
#include "platform/streamtext.h"
#include "platform/systemerror.h"

namespace callog::app {

// Encodes texts as UTF-8 and writes them to a C stream; complain puts the program's name before
// its line and sends it through writeOut to stderr.
const QString programName = QStringLiteral("registro-viewer");

bool writeOut(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return platform::writeText(stream, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void complain(const QString& line) {
    // The line break is added after the escaping, so that terminalText does not treat it as a
    // quoted control character.
    writeOut(stderr, platform::terminalText(programName + QStringLiteral(": ") + line) + QLatin1Char('\n'));
}

QString shownPath(const std::filesystem::path& path) { return QString::fromStdU16String(platform::pathText(path)); }

QString reasonOf(std::error_code error) { return QString::fromStdU16String(platform::reasonText(error)); }

}  // namespace callog::app
