#pragma once
// Qt's own texts (a dialog's labels and buttons, its questions) in the user's
// language, for the dialogs of Qt that the program opens.

#include <functional>

#include <QString>

namespace callog::ui {

// Runs `ask` with Qt's texts translated, while it runs only: every other
// window stays as it is. Returns what `ask` returns.
QString withQtTexts(const std::function<QString()>& ask);

}  // namespace callog::ui
