/*
 * Checks a popup card that hangs from an anchor widget by a small tab: where it lands, how its
 * outline is cut, what closes it and where the keyboard focus goes. The placement test runs a
 * table of window and anchor rectangles, with a fresh window per row, and compares the card's
 * geometry and painted pixels with it. The other popup tests share a fixture window and ask
 * ZyPopupLayer which layers are open over it. Card content comes from a callback, and the tests
 * read pointers caught there only after show() has filled them.
 */
#include "widgets/popup_widget.h"

#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"
#include "support/sized_widget.h"
#include "support/widget_pixels.h"

#include "app/zy_context_extensions.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include <memory>

namespace {

constexpr QSizeF kMenuSize(200, 150);

// The window owns the anchor as its parent. Qt keeps a child hidden when it is added to a window
// already on screen, hence the show().
QWidget *anchorAt(QWidget *window, const QRect &place)
{
    auto *anchor = new QWidget(window);
    anchor->setGeometry(place);
    anchor->show();
    return anchor;
}

// Each call makes a new widget, so a popup shown twice does not get one widget for two cards.
// `built`, if given, must outlive the builder, which keeps the bare pointer.
PopupWidget::Builder boxOf(QSize size, QWidget **built = nullptr)
{
    return [size, built](QWidget *, std::function<void()>) -> QWidget * {
        QWidget *content = new SizedWidget(size);
        if (built)
            *built = content;
        return content;
    };
}

// One row of the placement table. For "middle" the anchor's centre is x = 300 + 30 = 330, so a 200
// wide card starts at 230, and its top is 100 + 30 + 6 = 136. The side turns on the room below the
// anchor: a top of 364 leaves 600 - 394 = 206 = 150 + 56, just enough, while 365 leaves 205 and
// sends the card up to 365 - 156 = 209.
struct OffsetCase
{
    const char *name;
    QSize window;
    QRect anchor;
    QPoint cardTopLeft;
    bool isAbove;
};

// Where the card goes for anchors at the edges: 10 from the sides, above an
// anchor less than its height + 56 above the bottom.
const OffsetCase kOffsets[] = {
    {"middle", {800, 600}, {300, 100, 60, 30}, {230, 136}, false},
    {"left edge: 10 from the left", {800, 600}, {0, 100, 40, 30}, {10, 136}, false},
    {"right edge: ends 10 from the right", {800, 600}, {760, 100, 40, 30}, {590, 136}, false},
    {"right edge of a narrow window keeps its left", {205, 600}, {150, 100, 40, 30}, {70, 136}, false},
    {"less than height + 56 above the bottom: above", {800, 600}, {300, 365, 60, 30}, {300 + 30 - 100, 209}, true},
    {"exactly height + 56 above the bottom: below", {800, 600}, {300, 364, 60, 30}, {230, 400}, false},
    {"near the bottom right corner", {800, 600}, {760, 560, 40, 30}, {590, 404}, true},
    {"top left corner", {800, 600}, {0, 0, 40, 30}, {10, 36}, false},
    {"bottom left corner", {800, 600}, {0, 570, 40, 30}, {10, 414}, true},
    {"top right corner", {800, 600}, {760, 0, 40, 30}, {590, 36}, false},
    {"small window", {300, 260}, {250, 20, 40, 30}, {90, 56}, false},
    {"above would leave a low window: below", {800, 200}, {300, 40, 60, 30}, {230, 76}, false},
};

// Locals of a test die before these members, so a popup made in a test body goes while its window
// still exists.
class PopupWidgetTest : public ::testing::Test
{
protected:
    ClickSoundRecorder sounds;
    DialogTestWindow window {QSize(800, 600)};
};

TEST(PopupWidgetPlacement, TheCardKeepsToTheWindowAndItsTabPointsAtTheAnchorsCentre)
{
    for (const OffsetCase &test : kOffsets) {
        SCOPED_TRACE(test.name);
        DialogTestWindow window(test.window);
        QWidget *anchor = anchorAt(window.get(), test.anchor);
        PopupWidget popup(window.get(), kMenuSize, boxOf(kMenuSize.toSize()));
        popup.show(anchor);
        ASSERT_TRUE(popup.isShowing());
        ASSERT_NE(popup.card(), nullptr);
        const QRect card = popup.card()->geometry();
        EXPECT_EQ(card.topLeft(), test.cardTopLeft);
        // The content's 150 plus 6 for the tab, which belongs to the card's rectangle on either
        // side.
        EXPECT_EQ(card.size(), QSize(200, 150 + 6));
        EXPECT_EQ(popup.isAbove(), test.isAbove);
        // The tab's tip touches the anchor from above, and stands 6 below
        // it from below.
        if (test.isAbove) {
            // QRect::bottom() is the last row inside, so the edge is one further: a card at 209
            // and 156 high has bottom() 364, and 365 is the anchor's top.
            EXPECT_EQ(card.bottom() + 1, test.anchor.top());
        } else {
            EXPECT_EQ(card.top(), test.anchor.bottom() + 1 + 6);
        }

        // The tab is painted over the anchor's centre, at twice the pixels.
        const QImage picture = paintedAlone(*window.get(), 2);
        // QRectF gives the true middle: an anchor at 0 and 40 wide has its centre at 20, where
        // QRect would round to 19. In that row the card starts at 10, so the tab sits near its
        // left end and not at its middle.
        const double centre = QRectF(test.anchor).center().x();
        const double tabY = test.isAbove ? card.bottom() + 1 - 2 : card.top() + 2;
        const QColor fill = popup.background();
        EXPECT_EQ(picture.pixelColor(QPointF(centre * 2, tabY * 2).toPoint()), fill);
        // Two from the tip the tab is still narrow, so 5 to the side must show something else. For
        // "middle" the two samples are the pixels (660, 276) and (670, 276).
        EXPECT_NE(picture.pixelColor(QPointF((centre + 5) * 2, tabY * 2).toPoint()), fill);
    }
}

// The second argument counts leftwards from the card's middle: 20 puts the tip at 50 - 20 = 30,
// and -10 puts it at 60. With the tab on top, the first 6 rows hold nothing but the tab, so (50,
// 1) is outside and (50, 8) inside.
TEST(PopupMenuClipper, TheOutlineIsTheRoundedCardWithTheTabOnTheAnchorsSide)
{
    const QSizeF size(100, 50);
    const PopupMenuClipper below(false, 20);
    const QPainterPath down = below.getClip(size);
    // The tab's tip at the top, over x = 100 / 2 - 20.
    EXPECT_TRUE(down.contains(QPointF(30, 1)));
    EXPECT_FALSE(down.contains(QPointF(50, 1)));
    EXPECT_TRUE(down.contains(QPointF(50, 8)));
    EXPECT_FALSE(down.contains(QPointF(0.5, 6.5)));
    EXPECT_FALSE(down.contains(QPointF(99, 49)));
    EXPECT_TRUE(down.contains(QPointF(90, 45)));

    const PopupMenuClipper above(true, -10);
    const QPainterPath up = above.getClip(size);
    EXPECT_TRUE(up.contains(QPointF(60, 49)));
    EXPECT_FALSE(up.contains(QPointF(40, 49)));
    EXPECT_TRUE(up.contains(QPointF(40, 2)));
    // The two clippers differ in side and offset, and still no new clip is asked for.
    EXPECT_FALSE(above.shouldReclip(below));
}

TEST_F(PopupWidgetTest, DismissBeforeShowOrTwiceDoesNothingAndAnotherShowReplacesTheCard)
{
    QWidget *anchor = anchorAt(window.get(), {300, 100, 60, 30});
    PopupWidget popup(window.get(), kMenuSize, boxOf(kMenuSize.toSize()));
    popup.dismiss();
    EXPECT_FALSE(popup.isShowing());
    popup.show(anchor);
    // The second show() takes the first card's place, so one open layer is counted and not two.
    popup.show(anchor);
    EXPECT_EQ(ZyPopupLayer::openOver(window.get()).size(), 1);
    popup.dismiss();
    popup.dismiss();
    EXPECT_FALSE(popup.isShowing());
    EXPECT_EQ(popup.card(), nullptr);
    EXPECT_TRUE(ZyPopupLayer::openOver(window.get()).isEmpty());
    EXPECT_EQ(popup.background(), ZyContextExtensions::popupBackgroundColor(window.get()));
}

TEST_F(PopupWidgetTest, AControlInsideRunsAClickElsewhereADragOrEscapeClosesAndNothingBeneathIsReached)
{
    int pageTaps = 0;
    auto *pageButton = new ZyTextButton(new QLabel(QStringLiteral("page")), [&] { ++pageTaps; });
    pageButton->setParent(window.get());
    pageButton->setGeometry(600, 500, 100, 32);
    pageButton->show();
    QWidget *anchor = anchorAt(window.get(), {300, 100, 60, 30});
    int actions = 0;
    ZyTextButton *action = nullptr;
    // The builder fills `action` and `dismiss` by reference, so both are declared before the
    // popup.
    std::function<void()> dismiss;
    PopupWidget popup(window.get(), kMenuSize, [&](QWidget *, std::function<void()> close) -> QWidget * {
        dismiss = close;
        auto *content = new SizedWidget(kMenuSize.toSize());
        action = new ZyTextButton(new QLabel(QStringLiteral("编辑")), [&] { ++actions; });
        action->setParent(content);
        action->setGeometry(10, 10, 100, 32);
        return content;
    });

    enum class Way { emptyPartOfCard, beside, dragFromAction, escape, content };
    for (const Way way : {Way::emptyPartOfCard, Way::beside, Way::dragFromAction, Way::escape, Way::content}) {
        popup.show(anchor);
        ASSERT_TRUE(popup.isShowing());
        QTest::mouseClick(action, Qt::LeftButton);
        EXPECT_TRUE(popup.isShowing());
        ZyPopupLayer *layer = ZyPopupLayer::containing(popup.card());
        ASSERT_NE(layer, nullptr);
        switch (way) {
        case Way::emptyPartOfCard:
            // The button covers 10 to 110 across and 10 to 42 down in the content, so this point
            // hits bare card.
            QTest::mouseClick(popup.card(), Qt::LeftButton, {}, QPoint(150, 120));
            break;
        case Way::beside:
            QTest::mouseClick(layer, Qt::LeftButton, {}, pageButton->geometry().center());
            break;
        case Way::dragFromAction: {
            QTest::mousePress(action, Qt::LeftButton, {}, QPoint(5, 5));
            // Two pixels past the drag distance, so the press becomes a drag and no longer counts
            // as a tap.
            const QPoint moved(5, 5 + QApplication::startDragDistance() + 2);
            QMouseEvent move(QEvent::MouseMove, QPointF(moved), QPointF(action->mapToGlobal(moved)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(action, &move);
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(1, 1));
            break;
        }
        case Way::escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Way::content:
            dismiss();
            break;
        }
        EXPECT_FALSE(popup.isShowing()) << int(way);
        window.waitUntilClear();
    }
    // One tap in each of the five rounds; the press that became a drag would make it six if it ran
    // the action.
    EXPECT_EQ(actions, 5);
    EXPECT_EQ(pageTaps, 0);
}

TEST_F(PopupWidgetTest, GoingAwayClosesTheCardItShows)
{
    QWidget *anchor = anchorAt(window.get(), {300, 100, 60, 30});
    auto popup = std::make_unique<PopupWidget>(window.get(), kMenuSize, boxOf(kMenuSize.toSize()));
    popup->show(anchor);
    // value(0) gives null for an empty list, so the check below can report it.
    QPointer<ZyPopupLayer> layer = ZyPopupLayer::openOver(window.get()).value(0);
    ASSERT_TRUE(layer);
    popup.reset();
    EXPECT_TRUE(ZyPopupLayer::openOver(window.get()).isEmpty());
    // The layer stops counting as open at once but may be deleted only later, from the event loop.
    EXPECT_TRUE(processEventsUntil([&] { return !layer; }));
}

TEST_F(PopupWidgetTest, OpenedFromTheKeyboardTheArrowKeysWalkItsRowsAndEscapeReturnsToTheAnchor)
{
    QList<ZyTextButton *> rows;
    // The anchor and the popup need each other, so the button starts with no handler and gets one
    // once the popup exists.
    auto *anchor = new ZyTextButton(new QLabel(QStringLiteral("更多")), {});
    PopupWidget popup(window.get(), kMenuSize, [&](QWidget *, std::function<void()> dismiss) -> QWidget * {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        for (const QString &label : {QStringLiteral("编辑"), QStringLiteral("复制"), QStringLiteral("删除")}) {
            rows.append(new ZyTextButton(new QLabel(label), dismiss));
            layout->addWidget(rows.last());
        }
        return column;
    });
    anchor->setOnTap([&] { popup.show(anchor); });
    anchor->setParent(window.get());
    anchor->setGeometry(300, 100, 80, 32);
    anchor->show();
    anchor->setFocus(Qt::TabFocusReason);
    QTest::keyClick(anchor, Qt::Key_Space);
    ASSERT_TRUE(popup.isShowing());
    // Opened by a key, the card gives its first row the focus straight away; two Downs then reach
    // the third.
    EXPECT_EQ(QApplication::focusWidget(), rows.at(0));
    QTest::keyClick(rows.at(0), Qt::Key_Down);
    QTest::keyClick(rows.at(1), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), rows.at(2));
    QTest::keyClick(rows.at(2), Qt::Key_Escape);
    EXPECT_FALSE(popup.isShowing());
    EXPECT_EQ(QApplication::focusWidget(), anchor);
}

} // namespace
