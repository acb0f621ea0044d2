// The viewer interface's default: no viewer open.

#include "state/viewer.h"

namespace callog {
namespace {

// Stands in until a real viewer is installed: does nothing.
class NoViewer final : public Viewer {
public:
    void ensureCreated() override {}
    void clearGridSelection() override {}
    void show() override {}
    void repaint() override {}
    void close() override {}
    int columnCount() override { return 0; }
    bool removeColumn(int) override { return false; }
    bool addColumn(int) override { return false; }
    bool setColumnCaption(int, std::u16string_view) override { return false; }
    bool setColumnVisible(int, bool) override { return false; }
    void refreshGrid() override {}
};

NoViewer noViewer;
Viewer* current = &noViewer;

}  // namespace

Viewer& viewer() { return *current; }

Viewer* installViewer(Viewer* v) {
    Viewer* previous = current == &noViewer ? nullptr : current;
    current = v != nullptr ? v : &noViewer;
    return previous;
}

}  // namespace callog
