#pragma once
// What the loader and the damaged-log recovery do to the viewer window and its
// grid. The core owns this interface; the user interface implements it.

#include <string_view>

namespace callog {

class Viewer {
public:
    virtual ~Viewer() = default;

    // Creates the window if it does not exist yet (there is one viewer).
    virtual void ensureCreated() = 0;
    // The grid's argument-less call made first in every load: it clears the
    // grid's selection.
    virtual void clearGridSelection() = 0;
    // Shows the window, not modal and with no owner.
    virtual void show() = 0;
    // Repaints the window.
    virtual void repaint() = 0;
    // Closes the window (the recovery does this while one of its handlers runs).
    virtual void close() = 0;

    // The grid's columns collection. Each operation returns false when it failed.
    virtual int columnCount() = 0;
    virtual bool removeColumn(int index) = 0;
    virtual bool addColumn(int index) = 0;
    virtual bool setColumnCaption(int index, std::u16string_view caption) = 0;
    virtual bool setColumnVisible(int index, bool visible) = 0;
    // Drops every row the grid holds and asks the row provider again.
    virtual void refreshGrid() = 0;
};

// The viewer the core acts on; set by the user interface (or a test).
Viewer& viewer();
Viewer* installViewer(Viewer* v);

}  // namespace callog
