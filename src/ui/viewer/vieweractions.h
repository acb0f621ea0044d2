#pragma once
// The viewer's actions beyond its own controls: a context menu on the grid and
// on the window (right click or the Menu key), and the same actions on
// standard shortcuts while the viewer is the active window, wherever its focus
// is. The months box and the status line keep their own text menus and the
// shortcuts of those menus.

#include <array>
#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class QAction;
class QKeyEvent;
class QKeySequence;
class QMenu;
class QTableView;
class QWidget;

namespace callog::ui {

class frmcool;

// Asks the user for the file an export is written to; `proposed` is the path
// offered (the folder of the last export and a file name). Returns the chosen
// path, empty when the user cancelled.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

// Installs the chooser the exports use (tests answer in place of the dialog);
// an empty one brings the save dialog back. Returns the one installed before.
SaveFileChooser installSaveFileChooser(SaveFileChooser chooser);

class ViewerActions final : public QObject {
    Q_OBJECT
public:
    // The menu's groups, in this order, a line between two of them.
    enum class Group { file, edit, reports, view };

    // Made by the viewer's host for `viewer`, which owns it.
    explicit ViewerActions(frmcool& viewer);

    // Adds an action at the end of `group`, with its shortcut on the viewer;
    // `run` runs when it is chosen. The action belongs to the viewer.
    QAction* addAction(Group group, const QString& text, const QKeySequence& shortcut, std::function<void()> run);

    QMenu* menu() const { return menu_; }
    QAction* copyAction() const { return copy_; }
    QAction* selectAllAction() const { return selectAll_; }
    QAction* exportAction() const { return export_; }
    QAction* reloadAction() const { return reload_; }

    // "Copia": the rows Copia takes (rowsToCopy) on the clipboard as
    // tab-separated text: the columns of the CSV export in its forms, under
    // their names.
    void copy();
    // "Seleziona tutto": every row of the period, also those the grid has not
    // read, until the selection changes.
    void selectAll();
    // "Esporta in CSV…": the entries of the period, as CSV, into the file the
    // user chooses, written whole or not at all; never into the log in use.
    void exportCsv();
    // "Ricarica": reads the entry count again and loads the selected period
    // again, so that entries added to the log since appear.
    void reload();

    // Whether "Seleziona tutto" holds.
    bool allRowsSelected() const { return allRows_; }
    // The rows Copia takes, in order: every row of the period after "Seleziona
    // tutto", otherwise the rows that hold a selected cell, otherwise the
    // current row; none when the grid has none of these.
    std::vector<int> rowsToCopy() const;
    // What Copia puts on the clipboard, empty when it takes no row.
    QString copyText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trackSelection();
    bool leftToViewer(QObject* watched, const QKeyEvent& key) const;
    QTableView& view() const;

    frmcool& viewer_;
    QMenu* menu_ = nullptr;
    // The line that ends each group but the last.
    std::array<QAction*, 3> groupEnds_{};
    QAction* copy_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* export_ = nullptr;
    QAction* reload_ = nullptr;
    bool allRows_ = false;
    bool selecting_ = false;  // the selection is being changed by this class
};

}  // namespace callog::ui
