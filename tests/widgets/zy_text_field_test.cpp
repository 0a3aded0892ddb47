/*
 * Checks the text field together with the objects around it: a text controller holds the text, a
 * focus node carries the focus, and an inner editor, a line edit or a text edit depending on the
 * number of lines, takes the keys. Typing runs from the editor through the filters to the
 * controller and the change callback, while text set on the controller goes to the editor without
 * a report. Controllers and nodes may be swapped or belong to the caller, so several tests follow
 * their lifetimes. Most tests need an active window, since focus decides what the field shows.
 */
#include "app/zy_context_extensions.h"
#include "support/test_environment.h"
#include "widgets/focus_node.h"
#include "widgets/text_controller.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A window holding the field under test and a second input to move the
// focus to, shown and active so that focus changes really happen.
struct FieldWindow
{
    // The layout hands field and other to window, which deletes them with itself. The controller
    // is not owned here; the tests declare it before the view so that it outlives the field.
    explicit FieldWindow(TextController *controller)
    {
        auto *layout = new QVBoxLayout(&window);
        field = new ZyTextField(controller);
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(300, 140);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Visibility is asked relative to the field, so the answer does not depend on the window being
    // shown. The button must exist under its object name even while hidden, as the lookup result
    // is used without a null check.
    bool clearShown() const { return clearButton()->isVisibleTo(field); }
    QWidget *clearButton() const { return field->findChild<QWidget *>(QStringLiteral("clearButton")); }
    void focusField() const
    {
        // Asks through the focus node, the way an owner would, so each use also checks that the
        // node reaches the editor.
        field->focusNode()->requestFocus();
        EXPECT_TRUE(field->isFocused());
    }

    QWidget window;
    ZyTextField *field = nullptr;
    QLineEdit *other = nullptr;
};

TEST(ZyTextField, ClearButtonShowsOnlyWhileFocusedWithTextAndTheSuffixOtherwise)
{
    TextController controller;
    FieldWindow view(&controller);
    auto *suffix = new QLabel(QStringLiteral("CNY"));
    view.field->setSuffix(suffix);
    EXPECT_FALSE(view.clearShown());
    EXPECT_TRUE(suffix->isVisibleTo(view.field));

    // Focused but empty: still the suffix.
    view.focusField();
    EXPECT_FALSE(view.clearShown());
    QTest::keyClicks(view.field->editor(), QStringLiteral("12"));
    EXPECT_TRUE(view.clearShown());
    EXPECT_FALSE(suffix->isVisibleTo(view.field));

    // Text but no focus.
    view.other->setFocus();
    EXPECT_FALSE(view.field->isFocused());
    EXPECT_FALSE(view.clearShown());
    EXPECT_TRUE(suffix->isVisibleTo(view.field));

    // The owner empties the text while the field is focused.
    view.focusField();
    EXPECT_TRUE(view.clearShown());
    controller.clear();
    EXPECT_FALSE(view.clearShown());
    EXPECT_TRUE(suffix->isVisibleTo(view.field));

    // With the clear button switched off, focus and text together no longer replace the suffix.
    view.field->setShowClear(false);
    QTest::keyClicks(view.field->editor(), QStringLiteral("3"));
    EXPECT_TRUE(view.field->isFocused());
    EXPECT_FALSE(view.clearShown());
    EXPECT_TRUE(suffix->isVisibleTo(view.field));
}

TEST(ZyTextField, TypingReportsEveryEditAndClearingReportsOneEmptyText)
{
    TextController controller;
    FieldWindow view(&controller);
    QStringList reported;
    view.field->setOnChanged([&reported](const QString &text) { reported.append(text); });
    view.focusField();
    QTest::keyClicks(view.field->editor(), QStringLiteral("abc"));
    // Each report carries the whole text after the edit, not just the typed character.
    EXPECT_EQ(reported, (QStringList {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}));
    EXPECT_EQ(controller.text(), QStringLiteral("abc"));

    ASSERT_TRUE(view.clearShown());
    EXPECT_EQ(view.clearButton()->size(), QSize(36, 44));
    EXPECT_EQ(view.clearButton()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(view.clearButton(), Qt::LeftButton);
    // Three reports from typing and one from clearing: emptying the text by the button counts as a
    // single edit.
    EXPECT_EQ(reported.size(), 4);
    EXPECT_EQ(reported.last(), QString());
    EXPECT_TRUE(controller.text().isEmpty());
    EXPECT_TRUE(qobject_cast<QLineEdit *>(view.field->editor())->text().isEmpty());
    // The press did not take the focus away from the text.
    EXPECT_TRUE(view.field->isFocused());
    EXPECT_FALSE(view.clearShown());

    // The owner's own changes are not edits.
    controller.setText(QStringLiteral("preset"));
    EXPECT_EQ(reported.size(), 4);
    EXPECT_EQ(qobject_cast<QLineEdit *>(view.field->editor())->text(), QStringLiteral("preset"));
}

TEST(ZyTextField, OneLineIsExactly44HighAndMoreLinesGrowUpToTheirMaximum)
{
    TextController controller;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *single = new ZyTextField(&controller);
    auto *spaced = new ZyTextField(&controller);
    spaced->setMargin(QMargins(0, 6, 0, 4));
    spaced->setPadding(QMargins(12, 8, 12, 8));
    TextController notes;
    auto *multi = new ZyTextField(&notes);
    multi->setMaxLines(3);
    multi->setPadding(QMargins(12, 8, 12, 8));
    layout->addWidget(single);
    layout->addWidget(spaced);
    layout->addWidget(multi);
    window.resize(240, 300);
    window.show();
    // Layout work is posted as events, so heights are read only after these have run; the same
    // holds after each change of text below.
    drainEvents();

    EXPECT_EQ(single->height(), 44);
    EXPECT_EQ(single->sizeHint().height(), 44);
    // The margin lies outside the 44-high box; the padding inside it.
    EXPECT_EQ(spaced->height(), 54);

    auto *editor = qobject_cast<QTextEdit *>(multi->editor());
    ASSERT_NE(editor, nullptr);
    const int oneLine = multi->height();
    EXPECT_EQ(oneLine, 44);
    notes.setText(QStringLiteral("first\nsecond"));
    drainEvents();
    const int twoLines = multi->height();
    EXPECT_GT(twoLines, oneLine);
    notes.setText(QStringLiteral("first\nsecond\nthird"));
    drainEvents();
    const int threeLines = multi->height();
    EXPECT_GT(threeLines, twoLines);
    // Every line shows, inside the padding.
    EXPECT_GE(editor->height(), int(editor->document()->size().height()));
    // The 16 is the padding, 8 above and 8 below, so the editor takes up the rest of the height.
    EXPECT_EQ(threeLines, editor->height() + 16);
    notes.setText(QStringLiteral("first\nsecond\nthird\nfourth\nfifth"));
    drainEvents();
    // Five lines in a field of at most three keep the three-line height.
    EXPECT_EQ(multi->height(), threeLines);
    // A long line wraps and counts as the lines it takes.
    notes.setText(QString(200, QLatin1Char('w')));
    drainEvents();
    EXPECT_EQ(multi->height(), threeLines);

    // Back to one line: the editor becomes a line edit again.
    multi->setMaxLines(1);
    EXPECT_NE(qobject_cast<QLineEdit *>(multi->editor()), nullptr);
    drainEvents();
    EXPECT_EQ(multi->height(), 44);
}

// Follows who deletes a focus node: a node the field made goes with the field or when another
// replaces it, while a caller's node is merely detached and can be used again.
TEST(ZyTextField, DisposesOnlyTheFocusNodeItMade)
{
    TextController controller;
    auto field = std::make_unique<ZyTextField>(&controller);
    // QPointer turns null when its object is deleted, which lets the test see the deletion without
    // touching freed memory.
    QPointer<FocusNode> made = field->focusNode();
    ASSERT_TRUE(made);
    field.reset();
    EXPECT_FALSE(made);

    FocusNode owners;
    field = std::make_unique<ZyTextField>(&controller);
    made = field->focusNode();
    // Handing the field its own node back keeps it.
    field->setFocusNode(made);
    ASSERT_TRUE(made);
    EXPECT_EQ(field->focusNode(), made);
    field->setFocusNode(&owners);
    // Taking the owner's node disposes the one the field had made.
    EXPECT_FALSE(made);
    EXPECT_EQ(field->focusNode(), &owners);
    EXPECT_EQ(owners.attachedWidget(), field->editor());
    field.reset();
    // The node outlives the field, so it must let go of the deleted editor and must not go on
    // reporting focus.
    EXPECT_EQ(owners.attachedWidget(), nullptr);
    EXPECT_FALSE(owners.hasFocus());

    // The owner's node serves the next field it is given to.
    FieldWindow view(&controller);
    view.field->setFocusNode(&owners);
    owners.requestFocus();
    EXPECT_TRUE(view.field->editor()->hasFocus());
    EXPECT_TRUE(view.field->isFocused());
    view.other->setFocus();
    EXPECT_FALSE(owners.hasFocus());
    EXPECT_FALSE(view.field->isFocused());

    // Back to a node of its own, which starts from the editor's state.
    view.field->setFocusNode(nullptr);
    // Passing null does not leave the field without a node: it makes a new one, and the caller's
    // is detached.
    EXPECT_NE(view.field->focusNode(), &owners);
    EXPECT_EQ(owners.attachedWidget(), nullptr);
    view.field->focusNode()->requestFocus();
    EXPECT_TRUE(view.field->isFocused());
    EXPECT_FALSE(owners.hasFocus());
}

TEST(ZyTextField, AnOwnerDeletingItsNodeLeavesTheFieldWorking)
{
    TextController controller(QStringLiteral("kept"));
    FieldWindow view(&controller);
    auto *owners = new FocusNode;
    view.field->setFocusNode(owners);
    // The field still holds this node when it is deleted. It must notice and provide another, so
    // the test asks for focusNode() again instead of using the old pointer.
    delete owners;
    ASSERT_NE(view.field->focusNode(), nullptr);
    view.field->focusNode()->requestFocus();
    EXPECT_TRUE(view.field->isFocused());
    // The controller started with text, so gaining focus through the replacement node is enough to
    // show the button.
    EXPECT_TRUE(view.clearShown());
}

TEST(ZyTextField, SwappingTheControllerKeepsTheClearButtonInStep)
{
    TextController first(QStringLiteral("abc"));
    TextController second;
    FieldWindow view(&first);
    view.focusField();
    EXPECT_TRUE(view.clearShown());

    view.field->setController(&second);
    // The focus has not moved; the button goes because the new controller is empty.
    EXPECT_FALSE(view.clearShown());
    EXPECT_TRUE(qobject_cast<QLineEdit *>(view.field->editor())->text().isEmpty());
    second.setText(QStringLiteral("x"));
    EXPECT_TRUE(view.clearShown());
    // The old controller is no longer listened to, nor written.
    first.clear();
    // Emptying the first controller would hide the button if the field still listened to it; it
    // stays because the second one holds "x".
    EXPECT_TRUE(view.clearShown());
    QTest::keyClicks(view.field->editor(), QStringLiteral("y"));
    EXPECT_EQ(second.text(), QStringLiteral("xy"));
    EXPECT_TRUE(first.text().isEmpty());
}

// Renders the widget into an image and reads one pixel. The position is in image pixels, which
// match widget coordinates at a device pixel ratio of 1.
QColor pixel(QWidget &widget, const QPoint &at)
{
    return widget.grab().toImage().pixelColor(at);
}

TEST(ZyTextField, FillAndCornersFollowTheLookAndTheDecoration)
{
    TextController controller;
    QWidget window;
    // The window goes through showing and layout without appearing on screen; grab() paints the
    // widgets itself.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto *layout = new QVBoxLayout(&window);
    const auto add = [&](bool outlined) {
        auto *field = new ZyTextField(&controller);
        field->setDecorationMode(outlined);
        field->setFixedWidth(200);
        layout->addWidget(field);
        return field;
    };
    ZyTextField *capsule = add(false);
    ZyTextField *coloured = add(false);
    coloured->setBackgroundColor(QColor(10, 200, 30));
    coloured->setBorderRadius(CornerRadii::all(0));
    ZyTextField *directional = add(true);
    const QColor blue(30, 60, 240);
    directional->setDecoration(ZyTextFieldDecoration {blue, DirectionalCornerRadii {12, 12, 12, 12}});
    ZyTextField *directionalRow = add(false);
    directionalRow->setDecoration(ZyTextFieldDecoration {blue, DirectionalCornerRadii {12, 12, 12, 12}});
    ZyTextField *plain = add(true);
    plain->setDecoration(ZyTextFieldDecoration {blue, CornerRadii::all(12)});
    ZyTextField *clearDecoration = add(false);
    clearDecoration->setBackgroundColor(QColor(10, 200, 30));
    // An empty decoration still counts as one: it replaces the green fill set just before instead
    // of falling back to it.
    clearDecoration->setDecoration(ZyTextFieldDecoration {});
    auto *darkPlace = new QWidget;
    // The mark is set on the parent and not on the field, so the field has to take its dark look
    // from the place it sits in.
    ZyContextExtensions::setPlaceDark(darkPlace, true);
    auto *darkLayout = new QVBoxLayout(darkPlace);
    auto *dark = new ZyTextField(&controller);
    darkLayout->addWidget(dark);
    layout->addWidget(darkPlace);
    window.show();
    drainEvents();

    // The middle of a field 200 wide and 44 high, clear of its corners and, with no text, of any
    // glyphs.
    const QPoint inside(100, 22);
    // Outside a rounded corner of radius 12: the arc's centre is at (12, 12), and this point is
    // about 15.6 away from it. A square corner covers it.
    const QPoint corner(1, 1);
    EXPECT_EQ(pixel(*capsule, inside), QColor::fromRgba(0xFFEEEEEE));
    EXPECT_NE(pixel(*capsule, corner), QColor::fromRgba(0xFFEEEEEE));
    EXPECT_EQ(pixel(*coloured, inside), QColor(10, 200, 30));
    EXPECT_EQ(pixel(*coloured, corner), QColor(10, 200, 30));
    // Corners named by reading direction: square in the outlined look,
    // painted as given in the row look.
    EXPECT_EQ(pixel(*directional, corner), blue);
    EXPECT_NE(pixel(*directionalRow, corner), blue);
    EXPECT_EQ(pixel(*directionalRow, inside), blue);
    EXPECT_NE(pixel(*plain, corner), blue);
    EXPECT_EQ(pixel(*plain, inside), blue);
    // A decoration without a colour paints nothing, whatever the fill.
    EXPECT_NE(pixel(*clearDecoration, inside), QColor(10, 200, 30));
    EXPECT_EQ(pixel(*dark, inside), QColor::fromRgba(0xFF111111));
}

TEST(ZyTextField, OutlinedLookHasSquareIconSlotsAndPaddedText)
{
    TextController controller;
    ZyTextField field(&controller);
    field.setDecorationMode(true);
    auto *prefix = new QLabel(QStringLiteral("P"));
    field.setPrefix(prefix);
    field.resize(240, field.sizeHint().height());
    field.show();
    drainEvents();
    EXPECT_EQ(field.height(), 44);
    // The label's parent is the slot around it, so the minimum of 44 by 44 is checked there and
    // not on the label.
    EXPECT_GE(prefix->parentWidget()->width(), 44);
    EXPECT_GE(prefix->parentWidget()->height(), 44);
    EXPECT_EQ(qobject_cast<QLineEdit *>(field.editor())->textMargins(), QMargins(8, 8, 8, 8));

    field.setContentPadding(QMargins(2, 3, 4, 5));
    EXPECT_EQ(qobject_cast<QLineEdit *>(field.editor())->textMargins(), QMargins(2, 3, 4, 5));
    field.setDecorationMode(false);
    field.setContentPadding(std::nullopt);
    // Without a padding of its own the field uses that of its look: 8 on each side when outlined,
    // none in the row look.
    EXPECT_EQ(qobject_cast<QLineEdit *>(field.editor())->textMargins(), QMargins());
}

TEST(ZyTextField, EnterSubmitsAndThenLeavesOrMovesOnByTheAction)
{
    TextController controller;
    FieldWindow view(&controller);
    QStringList submitted;
    view.field->setOnSubmitted([&submitted](const QString &text) { submitted.append(text); });
    view.focusField();
    QTest::keyClicks(view.field->editor(), QStringLiteral("tea"));
    QTest::keyClick(view.field->editor(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList {QStringLiteral("tea")});
    // With no action chosen, submitting a one-line field gives up the focus, which is why the test
    // focuses it again before the next key.
    EXPECT_FALSE(view.field->isFocused());

    view.field->setTextInputAction(ZyTextField::TextInputAction::next);
    view.focusField();
    // Key_Enter is the keypad's key and Key_Return the main one; both have to submit.
    QTest::keyClick(view.field->editor(), Qt::Key_Enter);
    EXPECT_EQ(submitted.size(), 2);
    EXPECT_TRUE(view.other->hasFocus());

    // Several lines: Enter breaks the line unless an action is chosen.
    view.field->setTextInputAction(ZyTextField::TextInputAction::unspecified);
    // More than one line swaps the line edit for a text edit, so editor() is called afresh for
    // each key and never kept across this change.
    view.field->setMaxLines(4);
    view.focusField();
    // Moves to the end of the text, so that the break falls after "tea" wherever the cursor was.
    QTest::keyClick(view.field->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view.field->editor(), Qt::Key_Return);
    QTest::keyClicks(view.field->editor(), QStringLiteral("x"));
    EXPECT_EQ(controller.text(), QStringLiteral("tea\nx"));
    EXPECT_EQ(submitted.size(), 2);
    view.field->setTextInputAction(ZyTextField::TextInputAction::done);
    QTest::keyClick(view.field->editor(), Qt::Key_Return);
    // With an action chosen, Return submits the whole text and adds no line break to it.
    EXPECT_EQ(submitted.size(), 3);
    EXPECT_EQ(submitted.last(), QStringLiteral("tea\nx"));
}

TEST(ZyTextField, DecimalKindAndFiltersKeepOutWhatTheyRefuse)
{
    TextController controller;
    FieldWindow view(&controller);
    view.field->setKeyboardType(ZyTextField::KeyboardType::decimal);
    view.focusField();
    QTest::keyClicks(view.field->editor(), QStringLiteral("12a.5.3"));
    // The letter and the second point are refused one by one while the keys around them pass, so
    // "12a.5.3" leaves "12.53".
    EXPECT_EQ(controller.text(), QStringLiteral("12.53"));

    // The owner's filter applies on top: at most two decimals.
    controller.clear();
    // The pattern has to accept each step of typing, not just the finished number: "7." passes
    // because the decimals may be missing, and the third decimal in "7.259" is refused.
    QRegularExpressionValidator twoDecimals(QRegularExpression(QStringLiteral("^\\d*(\\.\\d{0,2})?$")));
    view.field->setInputFormatters({&twoDecimals});
    QTest::keyClicks(view.field->editor(), QStringLiteral("7.259"));
    EXPECT_EQ(controller.text(), QStringLiteral("7.25"));

    // A multi-line field takes back a refused edit itself.
    view.field->setKeyboardType(ZyTextField::KeyboardType::number);
    // Also ends the field's use of twoDecimals, which is destroyed before view at the end of the
    // test.
    view.field->setInputFormatters({});
    view.field->setMaxLines(2);
    controller.clear();
    view.focusField();
    QTest::keyClicks(view.field->editor(), QStringLiteral("4x2"));
    EXPECT_EQ(controller.text(), QStringLiteral("42"));
    // Both sides are compared, since a refused character must neither reach the controller nor
    // stay visible in the editor.
    EXPECT_EQ(qobject_cast<QTextEdit *>(view.field->editor())->toPlainText(), QStringLiteral("42"));
}

TEST(ZyTextField, AutofocusTakesTheFocusWhenShownAndADisabledFieldNever)
{
    TextController controller;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Another input comes first, so the field cannot have got the focus merely by being the first
    // in the window.
    layout->addWidget(new QLineEdit);
    auto *field = new ZyTextField(&controller);
    field->setAutofocus(true);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(field->isFocused());

    field->setEnabled(false);
    EXPECT_FALSE(field->isFocused());
    // Disabling has already dropped the focus; a request through the node must not bring it back.
    field->focusNode()->requestFocus();
    EXPECT_FALSE(field->isFocused());
}

TEST(ZyTextField, DrawsItsCursorInTheCursorColour)
{
    TextController controller(QStringLiteral("ab"));
    FieldWindow view(&controller);
    const QColor red(230, 0, 0);
    view.field->setCursorColor(red);
    view.focusField();
    const QImage picture = view.field->editor()->grab().toImage();
    int redPixels = 0;
    int redColumns = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Only the exact colour counts, so blended edge pixels stay out of the average.
            if (picture.pixelColor(x, y) == red) {
                ++redPixels;
                // Sums the x positions, so dividing by the count gives the mean column of the bar:
                // columns 20 and 21 in equal number give 20.5.
                redColumns += x;
            }
        }
    }
    // A 2-point bar about one line high, right after the text (the line
    // edit keeps 2 pixels before its text).
    ASSERT_GE(redPixels, 20);
    const double textEnd = 2 + QFontMetricsF(view.field->editor()->font()).horizontalAdvance(QStringLiteral("ab"));
    EXPECT_NEAR(double(redColumns) / redPixels, textEnd, 1.5);
}

} // namespace
