// The user's settings, kept through QSettings.

#include "ui/viewer/usersettings.h"

namespace callog::ui {

std::unique_ptr<QSettings> userSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("registro-viewer"),
                                       QStringLiteral("registro-viewer"));
}

}  // namespace callog::ui
