/*
 * Installs Qt's own catalogue for a locale, wrapped in a translator that fills a few Italian gaps.
 */
#include "ui/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace callog::ui {
namespace {

// Qt's translation, with the few Italian texts its catalogue lacks (the file
// dialogs' "Tipo" column names a folder through a context newer than it).
class QtTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        // Qt's catalogue wins: the fixed texts apply only where it returned nothing and the loaded
        // catalogue is Italian, so another language is not mixed with Italian words.
        if (text.isEmpty() && italian_ && qstrcmp(context, "QAbstractFileIconProvider") == 0) {
            if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Cartella");
            if (qstrcmp(source, "File Folder") == 0) return QStringLiteral("Cartella di file");  // on Windows
            if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Unità");
            if (qstrcmp(source, "Unknown") == 0) return QStringLiteral("Sconosciuto");
        }
        return text;
    }

    // Set after load() from the language of the catalogue found, not from the locale asked for;
    // until then no fixed text is given.
    bool italian_ = false;
};

}  // namespace

QTranslator* installQtTranslations(const QLocale& locale) {
    auto* translator = new QtTexts(QCoreApplication::instance());
    const QString folders[] = {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) continue;
        translator->italian_ = translator->language().startsWith(QLatin1String("it"));
        if (QCoreApplication::installTranslator(translator)) return translator;
    }
    // The application is the parent, so without this delete an unused translator would stay in
    // memory until exit.
    delete translator;
    return nullptr;
}

}  // namespace callog::ui
