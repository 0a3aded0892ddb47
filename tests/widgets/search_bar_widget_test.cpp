/*
 * Drives a search field with real key and mouse events in a shown window and compares the field,
 * its controller, the callbacks and the clear button. Each test fills in the options, builds the
 * window from them and, where it types, first moves the focus into the field by Tab. The window
 * also records keys the field leaves unhandled, which shows whether Enter and Escape stop at the
 * field. Controllers and focus nodes are handed over as plain pointers, so the tests declare them
 * before the window and they outlive it.
 */
#include "support/test_environment.h"
#include "widgets/focus_node.h"
#include "widgets/search_bar_widget.h"
#include "widgets/text_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A shown window holding the field and a control before it, which also
// counts the keys that get past the field.
class SearchBarWindow : public QWidget
{
public:
    explicit SearchBarWindow(SearchBarWidget::Options options)
    {
        auto *column = new QVBoxLayout(this);
        // Created and added before the search bar, so that Tab leads from here into the field.
        before = new QLineEdit(this);
        column->addWidget(before);
        bar = new SearchBarWidget(std::move(options), this);
        column->addWidget(bar);
        column->addStretch();
        resize(400, 200);
        show();
        // A widget only gets the keyboard focus in the active window, so the window is activated
        // and the events are processed before a test sends keys.
        activateWindow();
        QApplication::setActiveWindow(this);
        QApplication::processEvents();
    }

    QLineEdit *before;
    SearchBarWidget *bar;
    QList<int> keysReachingWindow;

protected:
    // Qt passes a key event on to the parent when the child with the focus ignores it, so an entry
    // here means that the field did not consume the key. Accepting it ends its way at this window.
    void keyPressEvent(QKeyEvent *event) override
    {
        keysReachingWindow.append(event->key());
        event->accept();
    }
};

// A failed ASSERT only leaves this helper. The calling test goes on, with the failure recorded.
void focusBar(SearchBarWindow &window)
{
    window.before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window.before, Qt::Key_Tab);
    ASSERT_TRUE(window.bar->editor()->hasFocus()) << "the field takes the focus from the keyboard";
}

TEST(SearchBarWidget, EditsReportTheTextAndShowTheClearButton)
{
    TextController controller;
    QStringList changes;
    SearchBarWidget::Options options;
    options.controller = &controller;
    options.onChanged = [&changes](const QString &text) { changes.append(text); };
    SearchBarWindow window(options);
    focusBar(window);
    EXPECT_FALSE(window.bar->clearButton()->isVisible());

    QTest::keyClicks(window.bar->editor(), QStringLiteral("ab"));
    // One report for each key, with the whole text so far and not just the new character.
    EXPECT_EQ(changes, (QStringList {QStringLiteral("a"), QStringLiteral("ab")}));
    EXPECT_EQ(controller.text(), QStringLiteral("ab"));
    EXPECT_TRUE(window.bar->clearButton()->isVisible());
    EXPECT_EQ(window.bar->clearButton()->size(), QSize(30, 25));
    EXPECT_EQ(window.bar->clearButton()->cursor().shape(), Qt::PointingHandCursor);

    // Clearing by the button empties the field, reports "" and hides it.
    QTest::mouseClick(window.bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(controller.text(), QString());
    EXPECT_EQ(window.bar->text(), QString());
    EXPECT_EQ(changes.last(), QString());
    EXPECT_FALSE(window.bar->clearButton()->isVisible());
    // The click on the button must not take the keyboard away, so that a new search can be typed
    // at once.
    EXPECT_TRUE(window.bar->editor()->hasFocus());

    // Only spaces count as nothing to clear.
    QTest::keyClicks(window.bar->editor(), QStringLiteral("  "));
    // The text is now two spaces: not empty, yet the button stays hidden.
    EXPECT_FALSE(window.bar->showClose());
    EXPECT_FALSE(window.bar->clearButton()->isVisible());
}

// The button needs a controller, and besides that either a change callback or a controller that
// held text when the field was built. Typing alone is not enough, as the second case shows.
TEST(SearchBarWidget, ClearButtonDependsOnTheControllerAndTheChangeCallback)
{
    struct Case
    {
        const char *name;
        bool withController;
        QString startText;
        bool withOnChanged;
        bool clearShowsAfterTyping;
    };
    const Case cases[] = {
        {"no controller", false, {}, true, false},
        {"controller, no callback, empty at first", true, {}, false, false},
        {"controller, no callback, text at first", true, QStringLiteral("taxi"), false, true},
        {"controller and callback", true, {}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built in every case but connected only in some. Without the connection the field must
        // start empty whatever the controller holds.
        TextController controller(c.startText);
        SearchBarWidget::Options options;
        if (c.withController)
            options.controller = &controller;
        if (c.withOnChanged)
            options.onChanged = [](const QString &) {};
        SearchBarWindow window(options);
        EXPECT_EQ(window.bar->text(), c.withController ? c.startText : QString());
        focusBar(window);
        // Entering a line edit by Tab selects its text. Moving to the end without marking drops
        // that selection, so "taxi" becomes "taxix" and is not replaced by "x".
        window.bar->editor()->end(false);
        QTest::keyClicks(window.bar->editor(), QStringLiteral("x"));
        EXPECT_EQ(window.bar->clearButton()->isVisible(), c.clearShowsAfterTyping);
    }
}

TEST(SearchBarWidget, EnterSubmitsAndStopsThere)
{
    QStringList submitted;
    SearchBarWidget::Options options;
    options.onSubmitted = [&submitted](const QString &text) { submitted.append(text); };
    SearchBarWindow window(options);
    focusBar(window);
    QTest::keyClicks(window.bar->editor(), QStringLiteral("taxi"));
    QTest::keyClick(window.bar->editor(), Qt::Key_Return);
    QTest::keyClick(window.bar->editor(), Qt::Key_Enter);
    // Return and the keypad's Enter are separate key codes and both submit. The second report
    // still reads "taxi", so submitting does not empty the field.
    EXPECT_EQ(submitted, (QStringList {QStringLiteral("taxi"), QStringLiteral("taxi")}));
    EXPECT_TRUE(window.keysReachingWindow.isEmpty()) << "a default button around the field must not act too";
}

// Escape has two stages: with text in the field it is consumed to clear it, and with an empty
// field it gives up the focus and travels on to the parent.
TEST(SearchBarWidget, EscapeClearsFirstThenLeavesTheField)
{
    TextController controller;
    QStringList changes;
    SearchBarWidget::Options options;
    options.controller = &controller;
    options.onChanged = [&changes](const QString &text) { changes.append(text); };
    FocusNode node;
    options.focusNode = &node;
    SearchBarWindow window(options);
    focusBar(window);
    // The node mirrors the editor's focus in both directions: set here after Tab, and gone again
    // once the second Escape has released the field.
    EXPECT_TRUE(node.hasFocus());
    QTest::keyClicks(window.bar->editor(), QStringLiteral("bus"));

    QTest::keyClick(window.bar->editor(), Qt::Key_Escape);
    EXPECT_EQ(controller.text(), QString());
    EXPECT_EQ(changes.last(), QString());
    EXPECT_TRUE(window.bar->editor()->hasFocus());
    EXPECT_TRUE(window.keysReachingWindow.isEmpty());

    // With nothing to clear, the field lets go and the key goes on, so that
    // a dialog holding the field can close on it.
    QTest::keyClick(window.bar->editor(), Qt::Key_Escape);
    EXPECT_FALSE(window.bar->editor()->hasFocus());
    EXPECT_FALSE(node.hasFocus());
    // Exactly one entry: the first Escape was used up by clearing.
    EXPECT_EQ(window.keysReachingWindow, (QList<int> {Qt::Key_Escape}));
}

TEST(SearchBarWidget, FollowsTheControllerAndKeepsToItsSize)
{
    TextController controller;
    SearchBarWidget::Options options;
    options.controller = &controller;
    // With a controller and a callback, typed text would show the button. That it stays hidden
    // below is therefore due to the text coming from the controller.
    options.onChanged = [](const QString &) {};
    options.size = QSize(250, 32);
    options.placeholder = QStringLiteral("搜索");
    SearchBarWindow window(options);
    controller.setText(QStringLiteral("from the page"));
    EXPECT_EQ(window.bar->text(), QStringLiteral("from the page"));
    // A text set from outside does not change whether the button may show.
    EXPECT_FALSE(window.bar->clearButton()->isVisible());

    // The box is at most the given size; the view adds only its shadow's room.
    EXPECT_EQ(window.bar->boxRect().size(), QSizeF(250, 32));
    // Allows 2 px in all beyond the box's 250.
    EXPECT_LE(window.bar->width() - 250, 2);
    // Narrower than the preferred 250, to see that the width gives way while the box keeps its
    // height of 32 and the editor stays within it.
    window.bar->resize(180, window.bar->height());
    EXPECT_EQ(window.bar->boxRect().height(), 32);
    EXPECT_GE(window.bar->editor()->geometry().left(), 10 + 14);
    EXPECT_LE(window.bar->editor()->geometry().right(), window.bar->boxRect().right());
}

} // namespace
