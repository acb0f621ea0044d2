#pragma once
// Qt's own texts (the file dialogs and the questions they ask, the text
// boxes' right-click menus) in the user's language.

#include <QLocale>

class QTranslator;

namespace callog::ui {

// Installs Qt's translation for `locale`'s languages for the rest of the run,
// read from the folder "translations" beside the program (where the Windows
// build ships it) or else from Qt's own folder of translations. Returns the
// translator, owned by the application; null when no translation was found
// (Qt's texts stay English). Called once, after the application is made.
QTranslator* installQtTranslations(const QLocale& locale);

}  // namespace callog::ui
