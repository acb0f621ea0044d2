// The event filter that presses a focused button on Return and Enter.

#include "ui/viewer/buttonkeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace callog::ui {
namespace {

// An event filter, owned by its button, that turns a plain Return or Enter into a click and hides
// it from the button.
class ReturnPresses final : public QObject {
public:
    explicit ReturnPresses(QAbstractButton& button) : QObject(&button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &button_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // The keypad's Enter carries KeypadModifier, so that flag is masked out first.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        // A repeat or a disabled button gives no click, but the key is still consumed.
        if (!key->isAutoRepeat() && button_.isEnabled()) button_.click();
        return true;
    }

private:
    QAbstractButton& button_;
};

}  // namespace

void pressOnReturn(QAbstractButton& button) { button.installEventFilter(new ReturnPresses(button)); }

}  // namespace callog::ui
