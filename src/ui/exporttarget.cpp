#include "ui/exporttarget.h"

#include <filesystem>

#include "platform/logpath.h"

namespace callog::ui {

std::optional<QString> refusedExportTarget(const QString& file) {
    if (!platform::isLogInUse(std::filesystem::path(file.toStdU16String()))) return std::nullopt;
    return QStringLiteral("Il file scelto è il registro in uso e non può essere sostituito. Scegliere un altro file.");
}

}  // namespace callog::ui
