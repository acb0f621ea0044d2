/*
 * Checks that Return, keypad Enter and Space act on a focused button as a click does, and that
 * some near misses do not. Each parameterised test runs once for each key of the instantiation:
 * press() focuses a widget and sends the key, then the test reads the viewer, the checked button
 * and the status line. The last test takes no parameter and sends keys that must leave everything
 * as it was.
 */
#include <QApplication>
#include <QKeyEvent>

#include "ui/viewer/windows_fixture.h"

namespace callog::ui::testing {
namespace {

struct PressKey {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PressKey's namespace; a
// failure then names the key, such as "Return", instead of dumping bytes.
void PrintTo(const PressKey& k, std::ostream* os) { *os << k.what; }

class ButtonKeys : public WindowsTest, public ::testing::WithParamInterface<PressKey> {
protected:
    // Gives `widget` the focus in its active window, then presses and releases the key.
    void press(QWidget* widget) {
        // focusWidget() looks only in the active window, so the activation has to come before the
        // check below.
        QApplication::setActiveWindow(widget->window());
        widget->setFocus();
        // A failed ASSERT leaves press() only; the calling test goes on without the key sent.
        ASSERT_EQ(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, GetParam().key, GetParam().modifiers);
    }
};

TEST_P(ButtonKeys, PressTheFocusedMostra) {
    start(threeEntries());
    press(form().Command1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(viewer()->isVisible());
    EXPECT_EQ(status(), allThree);
    // One press and release must make one load, not two.
    EXPECT_EQ(program->viewer().loads(), 1);
}

TEST_P(ButtonKeys, PressTheFocusedOptionButton) {
    start(threeEntries());
    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    press(viewer()->Option2);
    EXPECT_TRUE(viewer()->Option2->isChecked());
    EXPECT_EQ(tipofiltro, 3);
    EXPECT_EQ(status(), currentMonth);
    press(viewer()->Option3);
    EXPECT_TRUE(viewer()->Option3->isChecked());
    EXPECT_EQ(status(), lastTwoMonths);
    press(viewer()->Option1);
    EXPECT_TRUE(viewer()->Option1->isChecked());
    EXPECT_EQ(status(), allThree);
    EXPECT_TRUE(services.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeys,
                         ::testing::Values(PressKey{"Return", Qt::Key_Return, Qt::NoModifier},
                                           PressKey{"Enter", Qt::Key_Enter, Qt::KeypadModifier},
                                           PressKey{"Space", Qt::Key_Space, Qt::NoModifier}));

// Keys that press nothing: with a modifier, on the months box (not a button),
// and the repeats of a key held down after its first press.
TEST_F(WindowsTest, ReturnPressesNothingElse) {
    start(threeEntries());
    QApplication::setActiveWindow(&form());
    form().Command1->setFocus();
    for (auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(form().Command1, Qt::Key_Return, modifier);
    EXPECT_EQ(viewer(), nullptr);

    // keyClick cannot mark a key as repeated, so the event is built by hand; the final true is the
    // auto-repeat flag.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(form().Command1, &repeat);
    EXPECT_EQ(viewer(), nullptr);

    clickMostra();
    ASSERT_NE(viewer(), nullptr);
    QApplication::setActiveWindow(viewer());
    viewer()->txtmesi->setFocus();
    QTest::keyClick(viewer()->txtmesi, Qt::Key_Return);
    QTest::keyClick(viewer()->txtmesi, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(viewer()->Option1->isChecked());
    EXPECT_EQ(status(), allThree);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(program->viewer().loads(), 1);
}

}  // namespace
}  // namespace callog::ui::testing
