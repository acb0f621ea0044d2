#pragma once
// The user's settings of the program (the folder of the last export, ...): an
// INI file in the user's configuration folder.

#include <memory>

#include <QSettings>

namespace callog::ui {

std::unique_ptr<QSettings> userSettings();

}  // namespace callog::ui
