// The check every export makes of the file it is to write: never the log in use.
#include "ui/exporttarget.h"

#include <filesystem>

#include "platform/logpath.h"

namespace callog::ui {

std::optional<QString> refusedExportTarget(const QString& file) {
    if (!platform::isLogInUse(std::filesystem::path(file.toStdU16String()))) return std::nullopt;
    return QStringLiteral("Il file scelto è il registro in uso e non può essere sostituito. Scegliere un altro file.");
}

}  // namespace callog::ui
