// Qt's own texts translated while one of its dialogs is open.

#include "ui/viewer/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace callog::ui {

QString withQtTexts(const std::function<QString()>& ask) {
    QTranslator qtTexts;
    const bool translated = qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                            QCoreApplication::installTranslator(&qtTexts);
    const QString answer = ask();
    if (translated) QCoreApplication::removeTranslator(&qtTexts);
    return answer;
}

}  // namespace callog::ui
