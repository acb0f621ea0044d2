#pragma once
// Return and Enter (keypad) press a focused button as Space does.

class QAbstractButton;

namespace callog::ui {

// From now on a Return or Enter without Shift, Ctrl, Alt or Meta that reaches
// `button` clicks it once; a key held down clicks it once, not on every repeat.
// Every other key keeps the button's own handling.
void pressOnReturn(QAbstractButton& button);

}  // namespace callog::ui
