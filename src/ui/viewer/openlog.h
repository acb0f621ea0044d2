#pragma once
// Another log while the program runs: "Apri…" and "Registri recenti" in the
// viewer's menu and a file dropped on the viewer; and the log a start names.
// The chosen log replaces the one in use as a start with it would: the entry
// count read anew, the selected period loaded from it, its name in the title.

#include <filesystem>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

namespace callog::ui {

class frmcool;
class Program;
class ViewerActions;

// Asks the user for a log to open, in a dialog that opens on `folder`.
// Returns the chosen path, empty when the user cancelled.
using OpenFileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

// Installs the chooser "Apri…" uses (tests answer in place of the dialog); an
// empty one brings the dialog back. Returns the one installed before.
OpenFileChooser installOpenFileChooser(OpenFileChooser chooser);

// The logs opened last, the latest first, kept in the user's settings.
inline constexpr int maxRecentLogs = 8;
QStringList recentLogs();
// Puts `file` first in the recent logs (once), dropping the oldest beyond maxRecentLogs.
void rememberLog(const std::filesystem::path& file);

// Why `file` cannot be the log in use ("il file non esiste", "è una cartella,
// non un file", ...); nothing when it can. Never waits on a named pipe and
// creates nothing.
std::optional<QString> whyNotOpenable(const std::filesystem::path& file);

// The open viewer's ways to another log: "Apri…" (Ctrl+O) and "Registri
// recenti" in its menu, and a file dropped on it. Made by the viewer's host,
// owned by the viewer.
class LogOpening final : public QObject {
    Q_OBJECT
public:
    LogOpening(frmcool& viewer, ViewerActions& actions);

    QAction* openAction() const { return open_; }
    QMenu* recentMenu() const { return recent_; }

    // "Apri…": asks for a log in the folder of the log in use and opens it.
    void chooseAndOpen();
    // Makes `file` the log in use and loads the selected period from it. When
    // it cannot be opened, says why and returns false: the viewer goes on with
    // the log it had, as it was.
    bool open(const std::filesystem::path& file);
    // The recent logs as the submenu's items, one no longer there disabled.
    void fillRecentMenu();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmcool& viewer_;
    QAction* open_ = nullptr;
    QAction* recentItem_ = nullptr;
    QMenu* recent_ = nullptr;
};

// A start that named the log: remembers it and opens the viewer on it at
// once, over the start window, as "Mostra" does.
void showViewerOnNamedLog(Program& program);

// The log of a start from the desktop's menu: the last one opened when it can
// be opened; otherwise (after saying why) the one the user chooses in the
// "Apri…" dialog, asked again after a choice that cannot be opened. Nothing
// when the user cancelled. Creates nothing.
std::optional<std::filesystem::path> recentLogAtStart();

}  // namespace callog::ui
