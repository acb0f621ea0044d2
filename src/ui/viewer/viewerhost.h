#pragma once
// Holds the single viewer window and lets the core act on it.

#include <QObject>
#include <QPointer>

#include "state/viewer.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/openlog.h"
#include "ui/viewer/vieweractions.h"

namespace callog::ui {

class ViewerHost : public QObject, public Viewer {
    Q_OBJECT
public:
    ViewerHost();
    ~ViewerHost() override;

    // Creates the viewer and runs its load handler, unless one is open already.
    void load();
    // Shows the loaded viewer, not modal and with no owner, and brings it forward;
    // nothing when it was closed while it loaded.
    void showLoaded();
    bool isOpen() const { return window_ && !window_->isClosed(); }
    frmcool* window() const { return isOpen() ? window_.data() : nullptr; }
    // The open viewer's context menu and shortcuts.
    ViewerActions* actions() const { return isOpen() ? actions_.data() : nullptr; }
    // The open viewer's ways to another log.
    LogOpening* opening() const { return isOpen() ? opening_.data() : nullptr; }
    // How many times a viewer was created and loaded.
    int loads() const { return loads_; }

    void ensureCreated() override;
    void clearGridSelection() override;
    void show() override;
    void repaint() override;
    void close() override;
    int columnCount() override;
    bool removeColumn(int index) override;
    bool addColumn(int index) override;
    bool setColumnCaption(int index, std::u16string_view caption) override;
    bool setColumnVisible(int index, bool visible) override;
    void refreshGrid() override;

signals:
    void closed();

private:
    QPointer<frmcool> window_;
    QPointer<ViewerActions> actions_;
    QPointer<LogOpening> opening_;
    Viewer* previous_ = nullptr;
    int loads_ = 0;
};

}  // namespace callog::ui
