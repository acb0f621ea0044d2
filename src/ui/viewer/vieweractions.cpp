// The viewer's context menu and shortcuts, and what each of them does.

#include "ui/viewer/vieweractions.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableView>

#include "localetext/csvoptions.h"
#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/qtstrings.h"
#include "platform/services.h"
#include "platform/systemerror.h"
#include "report/entriescsv.h"
#include "report/shownrows.h"
#include "state/shared.h"
#include "table/leggicollegamenti.h"
#include "ui/exporttarget.h"
#include "ui/grid/datagrid.h"
#include "ui/grid/gridmodel.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/tabtext.h"
#include "ui/viewer/usersettings.h"

namespace callog::ui {
namespace {

const QString exportTitle = QStringLiteral("Esporta in CSV");
const QString folderKey = QStringLiteral("export/folder");

QString askInDialog(QWidget* parent, const QString& proposed) {
    const QFileInfo offered(proposed);
    QFileDialog dialog(parent, exportTitle, offered.absolutePath(),
                       QStringLiteral("File CSV (*.csv);;Tutti i file (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(offered.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

SaveFileChooser& chooser() {
    static SaveFileChooser installed;
    return installed;
}

// The folder of the last export, or the user's documents.
QString exportFolder() {
    QString folder = userSettings()->value(folderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return folder;
}

// Why `target` could not be written, in the user's words where the cause can
// be seen on disk; the system's own text otherwise (a full disk, ...).
QString whyNotWritten(const QString& target, const QString& systemText) {
    const QFileInfo file(target);
    if (file.isDir()) return QStringLiteral("il nome scelto è quello di una cartella");
    // The nearest folder of the path that exists.
    QFileInfo folder(file.absolutePath());
    while (!folder.exists() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath())
        folder = QFileInfo(folder.absolutePath());
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("%1 è un file, non una cartella")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (folder.absoluteFilePath() != file.absolutePath())
        return QStringLiteral("la cartella %1 non esiste").arg(QDir::toNativeSeparators(file.absolutePath()));
    if (!folder.isWritable())
        return QStringLiteral("non è permesso scrivere nella cartella %1")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return systemText;
}

void tell(const QString& text) { platform::services().messageBox(u16(text), u16(exportTitle)); }

}  // namespace

SaveFileChooser installSaveFileChooser(SaveFileChooser installed) {
    return std::exchange(chooser(), std::move(installed));
}

ViewerActions::ViewerActions(frmcool& viewer) : QObject(&viewer), viewer_(viewer) {
    menu_ = new QMenu(&viewer);
    for (QAction*& end : groupEnds_) end = menu_->addSeparator();

    copy_ = addAction(Group::edit, QStringLiteral("Copia"), QKeySequence(QKeySequence::Copy), [this] { copy(); });
    copy_->setShortcuts(QKeySequence::Copy);
    selectAll_ = addAction(Group::edit, QStringLiteral("Seleziona tutto"), QKeySequence(QKeySequence::SelectAll),
                           [this] { selectAll(); });
    export_ = addAction(Group::reports, QStringLiteral("Esporta in CSV\u2026"), QKeySequence(Qt::CTRL | Qt::Key_E),
                        [this] { exportCsv(); });
    reload_ = addAction(Group::view, QStringLiteral("Ricarica"), QKeySequence(Qt::Key_F5), [this] { reload(); });

    viewer.installEventFilter(this);
    // The keys a control of the viewer would take for itself reach the
    // application first (see leftToViewer).
    QCoreApplication::instance()->installEventFilter(this);
    trackSelection();
}

QAction* ViewerActions::addAction(Group group, const QString& text, const QKeySequence& shortcut,
                                  std::function<void()> run) {
    auto* action = new QAction(text, &viewer_);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    const auto index = static_cast<std::size_t>(group);
    if (index < groupEnds_.size())
        menu_->insertAction(groupEnds_[index], action);
    else
        menu_->addAction(action);
    viewer_.addAction(action);
    return action;
}

QTableView& ViewerActions::view() const { return *viewer_.DBtab->view(); }

// "Seleziona tutto" holds until the selection changes otherwise or the grid
// drops its rows.
void ViewerActions::trackSelection() {
    QTableView& grid = view();
    connect(grid.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selecting_) allRows_ = false;
    });
    connect(viewer_.DBtab->model(), &QAbstractItemModel::modelReset, this, [this] { allRows_ = false; });
}

void ViewerActions::selectAll() {
    selecting_ = true;
    view().selectAll();
    selecting_ = false;
    allRows_ = true;
}

std::vector<int> ViewerActions::rowsToCopy() const {
    std::vector<int> rows;
    if (allRows_) {
        rows.resize(static_cast<std::size_t>(report::shownView().count()));
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<int>(r);
        return rows;
    }
    for (const QItemSelectionRange& range : view().selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty() && view().currentIndex().isValid()) rows.push_back(view().currentIndex().row());
    return rows;
}

QString ViewerActions::copyText() const {
    const std::vector<int> rows = rowsToCopy();
    if (rows.empty()) return {};
    // The export's columns and forms, tab-separated: costs as numbers in the
    // user's form, so that a paste into a spreadsheet adds them up. Grid row k
    // shows the k-th row shown: table row k without a filter or a sort.
    std::vector<int> tableRows;
    tableRows.reserve(rows.size());
    report::ShownRows& shown = report::shownView();
    for (const int r : rows)
        if (r < shown.count()) tableRows.push_back(shown.row(r));
    report::CsvOptions options = localetext::csvOptions(QLocale(), platform::services().numberFormat(), '\t');
    options.lineEnd = "\n";
    const std::string text = report::rowsText(tabella, tableRows, options);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ViewerActions::copy() {
    if (const QString text = copyText(); !text.isEmpty()) copyToClipboard(text);
}

void ViewerActions::exportCsv() {
    const QString proposed = QDir(exportFolder()).filePath(QStringLiteral("Registro.csv"));
    const QString chosen = chooser() ? chooser()(&viewer_, proposed) : askInDialog(&viewer_, proposed);
    if (chosen.isEmpty()) return;
    if (const auto refused = refusedExportTarget(chosen)) {
        tell(*refused);
        return;
    }

    // Written whole or not at all: QSaveFile writes beside the target and
    // puts the file in its place only when every byte was written.
    QSaveFile file(chosen);
    const auto failed = [&chosen](const QString& systemText) {
        tell(QStringLiteral("Impossibile esportare in %1: %2. Il file non è stato scritto.")
                 .arg(QDir::toNativeSeparators(chosen), whyNotWritten(chosen, systemText)));
    };
    platform::clearSystemError();
    if (!file.open(QIODevice::WriteOnly)) {
        failed(fileFailureText(platform::lastSystemError(), file));
        return;
    }
    const report::CsvOptions options = localetext::csvOptions(QLocale(), platform::services().numberFormat());
    std::error_code error;
    const auto toFile = [&file, &error](std::string_view bytes) {
        platform::clearSystemError();
        if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()))
            return true;
        error = platform::lastSystemError();
        return false;
    };
    report::ShownRows& shown = report::shownView();
    const bool written = shown.plain() ? report::writeTableCsv(tabella, numrighe, options, toFile)
                                       : report::writeTableCsv(tabella, shown.rows(), options, toFile);
    // The bytes still in the file's buffer are written here, where a failure
    // is seen: QSaveFile's commit would put a file cut short in place.
    platform::clearSystemError();
    if (written && !file.flush()) error = platform::lastSystemError();
    if (!written || error || file.error() != QFileDevice::NoError) {
        const QString why = fileFailureText(error, file);
        file.cancelWriting();
        failed(why);
        return;
    }
    platform::clearSystemError();
    if (!file.commit()) {
        failed(fileFailureText(platform::lastSystemError(), file));
        return;
    }
    userSettings()->setValue(folderKey, QFileInfo(chosen).absolutePath());
}

void ViewerActions::reload() {
    const std::optional<std::int16_t> count = readEntryCount(logPath());
    if (!count) {
        // The log cannot be opened: the loader says so with its own message
        // and leaves the rows shown as they are; the program goes on. The
        // totals, which could only add their own messages, are not taken.
        leggicollegamenti(tipofiltro);
        return;
    }
    numcollegamenti = std::max<std::int16_t>(*count, 0);
    viewer_.loadSelectedPeriod();
}

// A control of the viewer asks for a key before it is taken as a shortcut.
// Every shortcut of the viewer's actions is left to the viewer, wherever the
// focus is; the text boxes keep only the keys of their own text menu (the
// months box would otherwise take Ctrl+E for the end of its line).
bool ViewerActions::leftToViewer(QObject* watched, const QKeyEvent& key) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || widget->window() != &viewer_ || viewer_.isClosed()) return false;
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    const QList<QAction*> actions = viewer_.actions();
    const bool ours = std::any_of(actions.begin(), actions.end(), [&pressed](const QAction* a) {
        return a->isEnabled() && a->shortcuts().contains(pressed);
    });
    if (!ours) return false;
    if (qobject_cast<const QLineEdit*>(widget) == nullptr) return true;
    for (const QKeySequence::StandardKey text :
         {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
          QKeySequence::Delete, QKeySequence::SelectAll})
        if (key.matches(text)) return false;
    return true;
}

bool ViewerActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        if (!leftToViewer(watched, *static_cast<QKeyEvent*>(event))) return QObject::eventFilter(watched, event);
        event->ignore();
        return true;
    }
    // A context menu asked for on the window or on any of its controls that
    // has none of its own (the grid, the option buttons).
    if (watched != &viewer_ || event->type() != QEvent::ContextMenu || viewer_.isClosed())
        return QObject::eventFilter(watched, event);
    const auto* asked = static_cast<QContextMenuEvent*>(event);
    QPoint at = asked->globalPos();
    // From the keyboard on the grid: at its current cell, where it can be seen.
    const QTableView& grid = view();
    if (asked->reason() == QContextMenuEvent::Keyboard && grid.hasFocus() && grid.currentIndex().isValid()) {
        const QRect cell = grid.visualRect(grid.currentIndex());
        if (grid.viewport()->rect().intersects(cell)) at = grid.viewport()->mapToGlobal(cell.center());
    }
    menu_->popup(at);
    event->accept();
    return true;
}

}  // namespace callog::ui
