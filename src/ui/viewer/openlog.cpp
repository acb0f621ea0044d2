// Opening another log: the dialog, the recent logs, a drop, the starts that name the log.

#include "ui/viewer/openlog.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/qtstrings.h"
#include "platform/services.h"
#include "state/shared.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/program.h"
#include "ui/viewer/usersettings.h"
#include "ui/viewer/vieweractions.h"

namespace callog::ui {
namespace {

namespace fs = std::filesystem;

const QString openTitle = QStringLiteral("Apri registro");
const QString recentKey = QStringLiteral("recent/logs");

QString askInDialog(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, openTitle, folder,
                       QStringLiteral("Registro (Registro.dat *.dat *.danneggiato*);;Tutti i file (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

OpenFileChooser& chooser() {
    static OpenFileChooser installed;
    return installed;
}

QString askForLog(QWidget* parent, const QString& folder) {
    if (chooser()) return chooser()(parent, folder);
    return askInDialog(parent, folder);
}

// A path as the system's own dialogs write it.
QString nativePathText(const fs::path& file) { return QDir::toNativeSeparators(qstr(platform::pathText(file))); }

// A path of the file dialog, of a drop or of the settings.
fs::path pathOf(const QString& text) { return platform::resolvePath(u16(text)); }

void tell(const QString& text) { platform::services().messageBox(u16(text), u16(openTitle)); }

// The first local file of what is dragged, if any.
std::optional<QString> draggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
    return std::nullopt;
}

// The log in use, to be put back when a new one fails to open.
class LogInUse {
public:
    LogInUse() : given_(platform::logFileGiven()), path_(platform::logPath()) {}
    void restore() const {
        if (given_)
            platform::useLogFile(platform::resolvePath(path_));
        else
            platform::useFixedLogPath();
    }

private:
    bool given_;
    std::u16string path_;
};

}  // namespace

OpenFileChooser installOpenFileChooser(OpenFileChooser installed) {
    return std::exchange(chooser(), std::move(installed));
}

QStringList recentLogs() {
    QStringList logs = userSettings()->value(recentKey).toStringList();
    logs.removeAll(QString());
    if (logs.size() > maxRecentLogs) logs.resize(maxRecentLogs);
    return logs;
}

void rememberLog(const fs::path& file) {
    const QString text = qstr(platform::pathText(file));
    QStringList logs = recentLogs();
    // Once, under whatever name it was opened before.
    logs.removeIf([&](const QString& earlier) {
        std::error_code error;
        return earlier == text || (fs::equivalent(pathOf(earlier), file, error) && !error);
    });
    logs.prepend(text);
    if (logs.size() > maxRecentLogs) logs.resize(maxRecentLogs);
    userSettings()->setValue(recentKey, logs);
}

std::optional<QString> whyNotOpenable(const fs::path& file) {
    const platform::FoundLog found = platform::checkLogFile(file);
    switch (found.check) {
        case platform::LogCheck::ok: return std::nullopt;
        case platform::LogCheck::missing: return QStringLiteral("il file non esiste");
        case platform::LogCheck::notRegular: {
            std::error_code error;
            switch (fs::status(file, error).type()) {
                case fs::file_type::directory: return QStringLiteral("è una cartella, non un file");
                case fs::file_type::fifo: return QStringLiteral("è una pipe, non un file");
                case fs::file_type::block:
                case fs::file_type::character: return QStringLiteral("è un dispositivo, non un file");
                case fs::file_type::socket: return QStringLiteral("è un socket, non un file");
                default: return QStringLiteral("non è un file regolare");
            }
        }
        case platform::LogCheck::ambiguous:  // a file checked by itself is never ambiguous
        case platform::LogCheck::unreadable:
            if (found.error == std::errc::permission_denied || found.error == std::errc::operation_not_permitted)
                return QStringLiteral("manca il permesso di leggerlo");
            return QStringLiteral("il file non si può leggere");
    }
    return QStringLiteral("il file non si può leggere");
}

LogOpening::LogOpening(frmcool& viewer, ViewerActions& actions) : QObject(&viewer), viewer_(viewer) {
    open_ = actions.addAction(ViewerActions::Group::file, QStringLiteral("Apri\u2026"),
                              QKeySequence(Qt::CTRL | Qt::Key_O), [this] { chooseAndOpen(); });
    recent_ = new QMenu(QStringLiteral("Registri recenti"), &viewer);
    recentItem_ =
        actions.addAction(ViewerActions::Group::file, QStringLiteral("Registri recenti"), QKeySequence(), [] {});
    recentItem_->setMenu(recent_);
    // Filled as the menu opens: the settings and the logs are looked at then,
    // not while the viewer opens.
    connect(actions.menu(), &QMenu::aboutToShow, this, &LogOpening::fillRecentMenu);

    // A file dropped anywhere on the viewer; the months box takes only text.
    viewer.setAcceptDrops(true);
    viewer.installEventFilter(this);
    viewer.txtmesi->installEventFilter(this);
}

void LogOpening::chooseAndOpen() {
    if (viewer_.isClosed()) return;
    const QString chosen = askForLog(&viewer_, qstr(platform::logFolderText()));
    if (chosen.isEmpty() || viewer_.isClosed()) return;
    open(pathOf(chosen));
}

bool LogOpening::open(const fs::path& file) {
    if (viewer_.isClosed()) return false;
    const auto refuse = [&file](const QString& why) {
        tell(QStringLiteral("Impossibile aprire il registro %1: %2. Resta in uso il registro precedente.")
                 .arg(nativePathText(file), why));
        return false;
    };
    if (const auto why = whyNotOpenable(file)) return refuse(*why);

    const LogInUse previous;
    platform::useLogFile(file);
    const std::optional<std::int16_t> count = readEntryCount(logPath());
    if (!count) {
        // Gone or changed since it was checked.
        previous.restore();
        return refuse(whyNotOpenable(file).value_or(QStringLiteral("il file non si può leggere")));
    }
    numcollegamenti = std::max<std::int16_t>(*count, 0);
    rememberLog(platform::resolvePath(logPath()));
    viewer_.showLogName();
    viewer_.loadSelectedPeriod();
    return true;
}

void LogOpening::fillRecentMenu() {
    // Items are deleted later: one of them may be the one being chosen.
    for (QAction* item : recent_->actions()) {
        recent_->removeAction(item);
        item->deleteLater();
    }
    const QStringList logs = recentLogs();
    // A long path shortened in its middle, whole in the item's tooltip.
    const int widest = recent_->fontMetrics().averageCharWidth() * 80;
    recent_->setToolTipsVisible(true);
    for (int i = 0; i < logs.size(); ++i) {
        const fs::path file = pathOf(logs[i]);
        const QString whole = nativePathText(file);
        QString label = recent_->fontMetrics().elidedText(whole, Qt::ElideMiddle, widest);
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label), recent_);
        // Rich text, so that a name holding markup shows as it is spelt.
        item->setToolTip(QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(whole.toHtmlEscaped()));
        std::error_code error;
        item->setEnabled(fs::status(file, error).type() == fs::file_type::regular);
        connect(item, &QAction::triggered, this, [this, file] { open(file); });
        recent_->addAction(item);
    }
    recentItem_->setEnabled(!logs.isEmpty());
}

bool LogOpening::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<QString> file = draggedFile(drop->mimeData());
    if (!file || viewer_.isClosed()) return QObject::eventFilter(watched, event);
    // Opened, never moved: the source keeps its file.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // Opened once the drop has returned: the source of the drag is not
        // held while the load runs and its messages wait for the user.
        QMetaObject::invokeMethod(
            this, [this, path = pathOf(*file)] { open(path); }, Qt::QueuedConnection);
    }
    return true;
}

void showViewerOnNamedLog(Program& program) {
    rememberLog(platform::resolvePath(logPath()));
    program.showViewer();
}

std::optional<fs::path> recentLogAtStart() {
    // The messages and the dialog come before any window of the program: the
    // end of the last one is not the end of the program.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList logs = recentLogs();
    QString folder = QDir::homePath();
    if (!logs.isEmpty()) {
        const fs::path last = pathOf(logs.constFirst());
        const auto why = whyNotOpenable(last);
        if (!why) return last;
        tell(QStringLiteral("Impossibile aprire l'ultimo registro usato, %1: %2. Sceglierne un altro.")
                 .arg(nativePathText(last), *why));
        std::error_code error;
        if (fs::is_directory(last.parent_path(), error)) folder = nativePathText(last.parent_path());
    }
    for (;;) {
        const QString chosen = askForLog(nullptr, folder);
        if (chosen.isEmpty()) return std::nullopt;
        const fs::path file = pathOf(chosen);
        const auto why = whyNotOpenable(file);
        if (!why) return file;
        tell(QStringLiteral("Impossibile aprire il registro %1: %2. Sceglierne un altro.")
                 .arg(nativePathText(file), *why));
        folder = nativePathText(file.parent_path());
    }
}

}  // namespace callog::ui
