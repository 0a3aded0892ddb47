/*
 * Drives a ZyPopupLayer over a test window with simulated keys and clicks, and checks when it
 * closes, where the keyboard focus goes and how often `closed` fires. OpenPopup supplies a layer
 * with three buttons and a spy on its signal; the cases then move focus inside, send events and
 * compare the focused widget with the expected one. Closing and deletion are separate moments:
 * `closed` is reported at once, while the layer object goes later through the event loop, so a
 * case that needs it gone waits until its QPointer is null.
 */
#include "widgets/dialogs/zy_popup_layer.h"

#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"

#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

namespace {

// The parent owns the new button, so callers keep plain pointers. `place` is in the parent's
// coordinates, and `taps`, if given, has to stay valid for as long as the button can be clicked.
ZyTextButton *button(const QString &label, QWidget *parent, const QRect &place, int *taps = nullptr)
{
    auto *made = new ZyTextButton(new QLabel(label), [taps] {
        if (taps)
            ++*taps;
    });
    made->setObjectName(label);
    made->setParent(parent);
    made->setGeometry(place);
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden button could not take the focus.
    made->show();
    return made;
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

void pressKey(Qt::Key key)
{
    QWidget *target = focused();
    // A failed ASSERT returns from this helper alone; the calling case still runs on.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}

// A pop-up with three buttons in a column over the test window.
struct OpenPopup
{
    explicit OpenPopup(QWidget *context, ZyPopupLayer::Options options = {})
        : layer(new ZyPopupLayer(context, options))
        , closed(layer, &ZyPopupLayer::closed)
    {
        for (int index = 0; index < 3; ++index)
            buttons.append(button(QStringLiteral("item%1").arg(index), layer, QRect(100, 100 + 40 * index, 120, 32)));
    }

    // Declared before `closed`, whose initialiser uses it. It turns null when the layer is
    // deleted, but the plain pointers in `buttons` do not, and those buttons are the layer's
    // children: use them just while `layer` is set.
    QPointer<ZyPopupLayer> layer;
    QSignalSpy closed;
    QList<ZyTextButton *> buttons;
};

class ZyPopupLayerTest : public ::testing::Test
{
protected:
    ClickSoundRecorder sounds;
    DialogTestWindow window;
};

TEST_F(ZyPopupLayerTest, AClickBesideThePopupClosesItWithoutReachingThePageAndTheFieldGetsTheKeyboardBack)
{
    int pageTaps = 0;
    ZyTextButton *pageButton = button(QStringLiteral("page"), window.get(), QRect(400, 400, 100, 32), &pageTaps);
    // The field must hold the focus before the pop-up opens, or the later check that it gets it
    // back would prove nothing.
    ASSERT_EQ(focused(), window.pageField);
    OpenPopup popup(window.get());
    popup.layer->takeFocusInside();
    EXPECT_EQ(ZyPopupLayer::openOver(window.get()), QList<ZyPopupLayer *> {popup.layer.data()});
    EXPECT_FALSE(popup.layer->wasOpenedByKeyboard());
    // A pointer-opened pop-up holds the keyboard without marking a control.
    EXPECT_EQ(focused(), popup.layer.data());

    // A press and release on a control inside does not close it.
    QTest::mouseClick(popup.buttons.at(1), Qt::LeftButton);
    EXPECT_EQ(popup.closed.count(), 0);

    // The layer covers the window from its origin, so the page button's window coordinates serve
    // as a point on the layer. The click lands at (449, 415), well away from the column of buttons
    // at x 100 to 219.
    QTest::mouseClick(popup.layer, Qt::LeftButton, {}, pageButton->geometry().center());
    EXPECT_EQ(popup.closed.count(), 1);
    EXPECT_EQ(pageTaps, 0);
    EXPECT_EQ(focused(), window.pageField);
    EXPECT_TRUE(ZyPopupLayer::openOver(window.get()).isEmpty());
    EXPECT_TRUE(processEventsUntil([&] { return !popup.layer; }));
    // With the pop-up gone the page takes clicks again.
    QTest::mouseClick(pageButton, Qt::LeftButton);
    EXPECT_EQ(pageTaps, 1);
}

TEST_F(ZyPopupLayerTest, TabAndTheArrowKeysGoRoundItsControlsAndEscapeClosesIt)
{
    OpenPopup popup(window.get());
    popup.layer->takeFocusInside();
    const QList<ZyTextButton *> &items = popup.buttons;
    struct Step
    {
        Qt::Key key;
        int expected;
    };
    // The steps run on from each other. Focus starts on the layer itself, so the first Tab enters
    // at item 0; the fourth Tab and the third Down wrap from 2 to 0, and Up wraps from 0 to 2.
    const Step steps[] = {
        {Qt::Key_Tab, 0},     {Qt::Key_Tab, 1},  {Qt::Key_Tab, 2},  {Qt::Key_Tab, 0},
        {Qt::Key_Down, 1},    {Qt::Key_Down, 2}, {Qt::Key_Down, 0}, {Qt::Key_Up, 2},
        {Qt::Key_Backtab, 1}, {Qt::Key_Home, 0}, {Qt::Key_End, 2},
    };
    for (const Step &step : steps) {
        pressKey(step.key);
        ASSERT_EQ(focused(), items.at(step.expected)) << "after key " << step.key;
        EXPECT_TRUE(items.at(step.expected)->showsFocus());
    }
    EXPECT_EQ(popup.closed.count(), 0);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(popup.closed.count(), 1);
    EXPECT_EQ(focused(), window.pageField);
}

TEST_F(ZyPopupLayerTest, OpenedFromAControlTheKeyboardReachedItsFirstControlShowsFocusAndThatControlGetsItBack)
{
    ZyTextButton *opener = button(QStringLiteral("opener"), window.get(), QRect(20, 400, 100, 32));
    // The reason matters as much as the focus: with TabFocusReason the opener shows its focus, and
    // the layer then starts on its first button instead of on itself.
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(opener->showsFocus());
    OpenPopup popup(window.get());
    popup.layer->takeFocusInside();
    EXPECT_TRUE(popup.layer->wasOpenedByKeyboard());
    EXPECT_EQ(focused(), popup.buttons.first());
    EXPECT_TRUE(popup.buttons.first()->showsFocus());
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(focused(), opener);
    EXPECT_TRUE(opener->showsFocus());
}

TEST_F(ZyPopupLayerTest, APopupOverADialogKeepsTheKeyboardAndEscapeClosesOnlyThePopup)
{
    auto *content = new FixedContent({300, 120});
    ZyTextButton *inDialog = button(QStringLiteral("dialog"), content, QRect(10, 10, 100, 32));
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
    window.settledTop();
    inDialog->setFocus(Qt::OtherFocusReason);

    OpenPopup popup(window.get());
    popup.layer->takeFocus(popup.buttons.at(1), Qt::TabFocusReason);
    // Gives the dialog underneath a chance to react to losing the focus; the pop-up's button must
    // still hold it afterwards.
    QApplication::processEvents();
    EXPECT_EQ(focused(), popup.buttons.at(1));
    // The pop-up lies above the dialog: a click on it reaches its control.
    int taps = 0;
    ZyTextButton *extra = button(QStringLiteral("extra"), popup.layer, QRect(300, 300, 100, 32), &taps);
    QTest::mouseClick(extra, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    pressKey(Qt::Key_Escape);
    EXPECT_EQ(popup.closed.count(), 1);
    // One route left means that the Escape closed the pop-up and did not reach the dialog. The
    // next Escape ends the dialog, whose task then yields no value.
    EXPECT_EQ(window.routes().size(), 1);
    EXPECT_EQ(focused(), inDialog);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
}

TEST_F(ZyPopupLayerTest, TheStartOfADragClosesItOnlyWhenAsked)
{
    for (const bool closesOnDrag : {false, true}) {
        ZyPopupLayer::Options options;
        options.closesOnDrag = closesOnDrag;
        OpenPopup popup(window.get(), options);
        QWidget *target = popup.buttons.at(0);
        const QPoint start = target->rect().center();
        QTest::mousePress(target, Qt::LeftButton, {}, start);
        // Four pixels past the platform's drag distance, so the movement counts as a drag and not
        // as a shaky click.
        const QPoint moved = start + QPoint(0, QApplication::startDragDistance() + 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(moved), QPointF(target->mapToGlobal(moved)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        EXPECT_EQ(popup.closed.count(), closesOnDrag ? 1 : 0) << "closesOnDrag " << closesOnDrag;
        // The release goes to the window because in the second round the pop-up, and `target` with
        // it, is already closing.
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(1, 1));
        if (popup.layer)
            popup.layer->close(false);
        window.waitUntilClear();
    }
}

TEST_F(ZyPopupLayerTest, ItsMotionRunsBothWaysAndClosingReportsAtOnce)
{
    ZyPopupLayer::Options options;
    options.transitionMs = 80;
    options.barrierColor = QColor(0, 0, 0, 100);
    OpenPopup popup(window.get(), options);
    EXPECT_LT(popup.layer->transition(), 1);
    EXPECT_TRUE(processEventsUntil([&] { return popup.layer->isSettled(); }));
    EXPECT_DOUBLE_EQ(popup.layer->transition(), 1);
    popup.layer->close();
    popup.layer->close();
    EXPECT_EQ(popup.closed.count(), 1);
    EXPECT_TRUE(popup.layer->isClosing());
    // A closing layer no longer counts as containing its buttons, although they still exist until
    // the layer is deleted.
    EXPECT_EQ(ZyPopupLayer::containing(popup.buttons.first()), nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return !popup.layer; }));
}

TEST_F(ZyPopupLayerTest, AWindowThatGoesTellsItsPopupClosedOnceAndAResizeIsFollowed)
{
    auto other = std::make_unique<QWidget>();
    other->resize(300, 200);
    other->show();
    auto *layer = new ZyPopupLayer(other.get());
    QSignalSpy closed(layer, &ZyPopupLayer::closed);
    QSignalSpy resized(layer, &ZyPopupLayer::areaResized);
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 300, 200));
    other->resize(500, 260);
    EXPECT_EQ(layer->size(), QSize(500, 260));
    EXPECT_GE(resized.count(), 1);
    // Deleting the window deletes its child layer too. The spy keeps its own records, so the count
    // can be read after the layer is gone.
    other.reset();
    EXPECT_EQ(closed.count(), 1);
}

} // namespace
