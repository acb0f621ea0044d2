// The single viewer window, and the core's acts on it.

#include "ui/viewer/viewerhost.h"

#include <QKeySequence>

#include "table/leggicollegamenti.h"
#include "ui/grid/datagrid.h"
#include "ui/summary/summarywindow.h"
#include "ui/viewer/shownrowsactions.h"
#include "ui/viewer/twips.h"

namespace callog::ui {

ViewerHost::ViewerHost() : previous_(installViewer(this)) {}

ViewerHost::~ViewerHost() {
    installViewer(previous_);
    delete window_.data();
}

void ViewerHost::load() {
    if (window_ && !window_->isClosed()) return;
    // The log read into the table beside while the window is made.
    startLoadAhead();
    window_ = new frmcool();
    actions_ = new ViewerActions(*window_);
    // The summary of the period shown, which follows the viewer from then on.
    actions_->addAction(ViewerActions::Group::reports, QStringLiteral("Riepilogo\u2026"),
                        QKeySequence(Qt::CTRL | Qt::Key_R),
                        [viewer = window_.data()] { SummaryWindow::showFor(viewer); });
    // Another log: "Apri…", the recent logs, a file dropped on the viewer.
    opening_ = new LogOpening(*window_, *actions_);
    new ShownRowsActions(*window_, *actions_);
    ++loads_;
    connect(window_.data(), &frmcool::closed, this, &ViewerHost::closed);
    window_->Form_Load();
}

void ViewerHost::showLoaded() {
    if (!isOpen()) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ViewerHost::ensureCreated() {
    if (!window_) load();
}

void ViewerHost::clearGridSelection() {
    if (isOpen()) window_->DBtab->clearSelection();
}

void ViewerHost::show() {
    if (isOpen()) window_->show();
}

void ViewerHost::repaint() {
    // Asks for a paint of the whole window, which Qt makes once control is back
    // in the event loop: one paint per period change shows the new rows and the
    // new status line together.
    if (isOpen()) window_->update();
}

void ViewerHost::close() {
    if (isOpen()) window_->closeViewer();
}

int ViewerHost::columnCount() { return isOpen() ? window_->DBtab->Columns().Count() : 0; }

bool ViewerHost::removeColumn(int index) { return isOpen() && window_->DBtab->Columns().Remove(index); }

bool ViewerHost::addColumn(int index) { return isOpen() && window_->DBtab->Columns().Add(index); }

bool ViewerHost::setColumnCaption(int index, std::u16string_view caption) {
    return isOpen() && window_->DBtab->Columns().setCaption(index, caption);
}

bool ViewerHost::setColumnVisible(int index, bool visible) {
    return isOpen() && window_->DBtab->Columns().setVisible(index, visible);
}

void ViewerHost::refreshGrid() {
    if (isOpen()) window_->DBtab->Refresh();
}

}  // namespace callog::ui
