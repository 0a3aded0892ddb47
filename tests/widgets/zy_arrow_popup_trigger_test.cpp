/*
 * Opens an arrowed popup card from a control and checks where it lands, how it is painted, what
 * closes it and where the keyboard focus goes. Most tests go through a helper that keeps the
 * toggle and dismiss callbacks handed to the two builders, so they open and close the popup the
 * way a real control and content would. Placement may need several passes of the event loop, so
 * geometry is read only once the overlay reports itself settled. The last tests paint the arrow
 * alone, without a window.
 */
#include "widgets/zy_arrow_popup_trigger.h"

#include "support/click_sound_recorder.h"
#include "support/dialog_test_window.h"
#include "support/sized_widget.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"

#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace {

// Gives failure messages a readable rectangle, fractions included.
std::string describe(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// A trigger whose control and card content are plain boxes of given sizes.
struct Trigger
{
    // The callbacks set here replace any the caller put into options, since the counters depend on
    // them. Both capture this, so the object must stay where it was built.
    Trigger(QWidget *window, const QRect &controlPlace, QSize cardSize, ZyArrowPopupTrigger::Options options = {})
    {
        options.onOpened = [this] { ++opened; };
        options.onClosed = [this] { ++closed; };
        trigger = new ZyArrowPopupTrigger(
            [this](QWidget *, std::function<void()> toggleCallback) -> QWidget * {
                // Kept so that tests can press the control without a real button; the control
                // itself is a bare widget.
                toggle = std::move(toggleCallback);
                return new QWidget;
            },
            [this, cardSize](QWidget *, std::function<void()> dismissCallback) -> QWidget * {
                dismiss = std::move(dismissCallback);
                // Runs when the card's content is built, so content and dismiss are empty until
                // the popup has been opened.
                content = new SizedWidget(cardSize);
                return content;
            },
            std::move(options), window);
        trigger->setGeometry(controlPlace);
        trigger->show();
        QApplication::processEvents();
    }

    // Toggles rather than opens, so call it only while the popup is closed. The result of the wait
    // is not passed on: the overlay may be null, which is why callers assert on it before using
    // it.
    ZyArrowPopupOverlay *open()
    {
        toggle();
        processEventsUntil([this] { return trigger->overlay() && trigger->overlay()->isSettled(); });
        return trigger->overlay();
    }

    // The trigger's callbacks count into this object, which goes before the
    // window that owns the trigger: the trigger goes with it.
    ~Trigger() { delete trigger.data(); }

    // Guarded because tests delete the trigger themselves; the destructor then deletes null, which
    // does nothing.
    QPointer<ZyArrowPopupTrigger> trigger;
    // Empty until the control is built; calling an empty std::function throws.
    std::function<void()> toggle;
    std::function<void()> dismiss;
    QPointer<QWidget> content;
    int opened = 0;
    int closed = 0;
};

// One control and card in window coordinates, with the side, corner and arrow expected for them.
struct PlacementCase
{
    const char *name;
    QSize window;
    QRect control;
    QSize card;
    ZyArrowPopupPlacement placement;
    QPoint cardTopLeft;
    // Where the arrow's centre lies across; negative: no arrow.
    double arrowCentre;
    // The space between the control and the arrow's tip, or the card itself when there is no
    // arrow. A control ending at y 130 puts the card at 130 + 6 + 8 = 144 with the arrow, and at
    // 133 with a gap of 3 and none.
    double gap = 6;
    bool showArrow = true;
};

// The card's place for controls near every edge and corner of the window,
// in small windows, without room on either side, and wider than the window.
const PlacementCase kPlacements[] = {
    {"middle", {800, 600}, {380, 100, 40, 30}, {200, 100}, ZyArrowPopupPlacement::below, {300, 144}, 400},
    {"no arrow, gap 3",
     {800, 600},
     {380, 100, 40, 30},
     {200, 100},
     ZyArrowPopupPlacement::below,
     {300, 133},
     -1,
     3,
     false},
    {"near the bottom: above",
     {800, 600},
     {380, 520, 40, 30},
     {200, 100},
     ZyArrowPopupPlacement::above,
     {300, 406},
     400},
    {"near the top edge", {800, 600}, {380, 0, 40, 30}, {200, 100}, ZyArrowPopupPlacement::below, {300, 44}, 400},
    {"near the left edge", {800, 600}, {20, 100, 40, 30}, {200, 100}, ZyArrowPopupPlacement::below, {12, 144}, 40},
    {"near the right edge", {800, 600}, {720, 100, 40, 30}, {200, 100}, ZyArrowPopupPlacement::below, {588, 144}, 740},
    {"top left corner: arrow kept on the card",
     {800, 600},
     {0, 0, 30, 30},
     {200, 100},
     ZyArrowPopupPlacement::below,
     {12, 44},
     27},
    {"top right corner", {800, 600}, {770, 0, 30, 30}, {200, 100}, ZyArrowPopupPlacement::below, {588, 44}, 773},
    {"bottom left corner", {800, 600}, {0, 570, 30, 30}, {200, 100}, ZyArrowPopupPlacement::above, {12, 456}, 27},
    {"bottom right corner", {800, 600}, {770, 570, 30, 30}, {200, 100}, ZyArrowPopupPlacement::above, {588, 456}, 773},
    {"fits neither, more room above",
     {800, 300},
     {380, 160, 40, 30},
     {200, 200},
     ZyArrowPopupPlacement::above,
     {300, 12},
     400},
    {"fits neither, a tie goes below",
     {800, 300},
     {380, 135, 40, 30},
     {200, 200},
     ZyArrowPopupPlacement::below,
     {300, 88},
     400},
    {"small window", {240, 160}, {100, 70, 40, 20}, {150, 60}, ZyArrowPopupPlacement::below, {45, 88}, 120},
    {"wider than the window: left edge at the safe left",
     {400, 600},
     {180, 100, 40, 30},
     {500, 100},
     ZyArrowPopupPlacement::below,
     {12, 144},
     200},
};

// The card is centred on the control and then pushed inside a margin of 12. With the control's
// centre at 740, a card 200 wide would span 640 to 840; its right edge may reach 788, so it starts
// at 588 while the arrow stays at 740. When neither side has room, the roomier one wins and the
// card may cover the control: on a tie in a window 300 high, 165 + 14 = 179 is pulled up to 300 -
// 12 - 200 = 88.
TEST(ZyArrowPopupPlacement, TheCardLandsInsideTheWindowOnTheSideItsRoomGives)
{
    for (const PlacementCase &test : kPlacements) {
        SCOPED_TRACE(test.name);
        DialogTestWindow window(test.window);
        ZyArrowPopupTrigger::Options options;
        options.gap = test.gap;
        options.showArrow = test.showArrow;
        Trigger trigger(window.get(), test.control, test.card, options);
        ZyArrowPopupOverlay *overlay = trigger.open();
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->isSettled());
        EXPECT_EQ(overlay->placement(), test.placement);
        const QRectF card(overlay->card()->geometry());
        EXPECT_EQ(card.topLeft().toPoint(), test.cardTopLeft) << describe(card);
        EXPECT_EQ(card.size().toSize(), test.card);
        EXPECT_LE(overlay->shiftPasses(), ZyArrowPopupOverlay::kMaxShiftPasses);
        // These cards have a size from the start, so no pass may be spent waiting for one.
        EXPECT_EQ(overlay->retries(), 0);
        const QRectF safe = overlay->safeArea();
        // Inside the window's margin wherever it fits; a card wider than the
        // window starts at the margin and runs over on the right.
        EXPECT_GE(card.left(), safe.left());
        if (card.width() <= safe.width()) {
            EXPECT_LE(card.right(), safe.right());
        }
        // A card taller than the safe area cannot keep both edges inside, so it is not held to
        // either.
        if (card.height() <= safe.height()) {
            EXPECT_GE(card.top(), safe.top());
            EXPECT_LE(card.bottom(), safe.bottom());
        }
        const QRectF arrow = overlay->arrowRect();
        // The remaining checks need an arrow, so the case ends here.
        if (test.arrowCentre < 0) {
            EXPECT_TRUE(arrow.isEmpty());
            continue;
        }
        // The arrow follows the control's centre and not the card's, unless that would take it off
        // the card: in the top left corner the control's centre is 15 but the arrow stops at 27.
        EXPECT_DOUBLE_EQ(arrow.center().x(), test.arrowCentre) << describe(arrow);
        EXPECT_EQ(arrow.size(), QSizeF(ZyArrowPopupTrigger::kArrowWidth, ZyArrowPopupTrigger::kArrowHeight));
        // The arrow sits on the card's edge that faces the control.
        if (test.placement == ZyArrowPopupPlacement::below) {
            EXPECT_DOUBLE_EQ(arrow.bottom(), card.top());
        } else {
            EXPECT_DOUBLE_EQ(arrow.top(), card.bottom());
        }
        // Keeps the arrow on the straight part of the edge, clear of the rounded corners.
        EXPECT_GE(arrow.left(), card.left() + ZyArrowPopupTrigger::kRadius);
        EXPECT_LE(arrow.right(), card.right() - ZyArrowPopupTrigger::kRadius);
    }
}

// Compares painted pixels with the reported geometry, so a card drawn away from its rectangle
// fails even when the numbers agree.
TEST(ZyArrowPopupPlacement, AtTwiceThePixelsTheCardIsPaintedWhereItIsPlacedAndTheArrowPointsAtTheControl)
{
    // Fixes the appearance, so an earlier test's choice does not carry over into the colours.
    useDarkAppearance(false);
    struct Case
    {
        QRect control;
        bool pointsUp;
    };
    // The first card is pushed left by the window's edge, so its arrow sits off centre at 740
    // against the card's 688; the second goes above, so its arrow points down.
    for (const Case &test : {Case {{720, 100, 40, 30}, true}, Case {{380, 520, 40, 30}, false}}) {
        DialogTestWindow window({800, 600});
        Trigger trigger(window.get(), test.control, {200, 100});
        ZyArrowPopupOverlay *overlay = trigger.open();
        ASSERT_NE(overlay, nullptr);
        const QImage picture = paintedAlone(*window.get(), 2);
        ASSERT_EQ(picture.size(), QSize(1600, 1200));
        const QColor card = ZyArrowPopupTrigger::cardColor(overlay);
        const QRect box = overlay->card()->geometry();
        // Takes logical coordinates and doubles them, as the picture has two pixels for each
        // logical one.
        const auto pixel = [&](QPointF logical) { return picture.pixelColor((logical * 2).toPoint()); };
        EXPECT_EQ(pixel(QRectF(box).center()), card);
        // Just inside each corner's straight edges, and just beyond the
        // card's right edge.
        EXPECT_EQ(pixel(QPointF(box.left() + 10, box.top() + 0.75)), card);
        // QRect::bottom() is one less than the real edge, so adding 0.25 lands 0.75 inside the
        // card, matching the 0.75 used at the top.
        EXPECT_EQ(pixel(QPointF(box.right() - 10, box.bottom() + 0.25)), card);
        // For the same reason right() + 3 lies 2 beyond the real edge.
        EXPECT_NE(pixel(QPointF(box.right() + 3, box.center().y())), card);
        // The arrow's middle column is filled next to the card and clear at
        // its tip's far side.
        const QRectF arrow = overlay->arrowRect();
        // The base is the arrow's bottom when it points up and its top when it points down; one
        // unit in from it the arrow is near its widest.
        const double nearCard = test.pointsUp ? arrow.bottom() - 1 : arrow.top() + 1;
        const double beyondTip = test.pointsUp ? arrow.top() - 1.5 : arrow.bottom() + 1.5;
        EXPECT_EQ(pixel(QPointF(arrow.center().x(), nearCard)), card);
        EXPECT_NE(pixel(QPointF(arrow.center().x(), beyondTip)), card);
        // Level with the base but beside it, so a card painted too close to the control would show
        // here.
        EXPECT_NE(pixel(QPointF(arrow.left() - 2, nearCard)), card);
    }
}

// Below the control the card starts at 330 + 14 = 344 and has 600 - 12 - 344 = 244 left, too
// little for 250; above it there are 300 - 14 - 12 = 274.
TEST(ZyArrowPopupPlacement, ACardThatGrowsOrAWindowThatShrinksIsPlacedAgain)
{
    DialogTestWindow window({800, 600});
    Trigger trigger(window.get(), {380, 300, 40, 30}, {200, 100});
    ZyArrowPopupOverlay *overlay = trigger.open();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->placement(), ZyArrowPopupPlacement::below);

    // The content grows taller than the room below: the card flips above.
    trigger.content->setFixedSize(200, 250);
    // Waits for the new side and height as well as for settling, since the overlay is already
    // settled from the first placement and that alone could end the wait too early.
    EXPECT_TRUE(processEventsUntil([&] {
        return overlay->isSettled() && overlay->placement() == ZyArrowPopupPlacement::above
            && overlay->card()->height() == 250;
    }));
    EXPECT_EQ(overlay->card()->geometry().bottom() + 1, 300 - 14);

    // The window narrows past the card's right edge: the card moves left.
    window.get()->resize(450, 600);
    // Centred on 400 the card spans 300 to 500, which the old window allowed; now it must end by
    // 438, so it starts at 238. The old place does not meet this condition.
    EXPECT_TRUE(processEventsUntil(
        [&] { return overlay->isSettled() && overlay->card()->geometry().right() + 1 <= 450 - 12; }));
    EXPECT_EQ(overlay->card()->geometry().left(), 450 - 12 - 200);
}

// A card of no size cannot be placed, so the overlay tries again for a limited number of passes.
// The limit is what lets it settle at all here.
TEST(ZyArrowPopupPlacement, ACardWithoutSizeWaitsForItAtMostSixteenPassesThenStays)
{
    DialogTestWindow window({800, 600});
    Trigger trigger(window.get(), {380, 100, 40, 30}, {0, 0});
    // Toggles directly to show that the overlay exists at once, before any events are processed.
    trigger.toggle();
    ZyArrowPopupOverlay *overlay = trigger.trigger->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return overlay->isSettled(); }));
    EXPECT_EQ(overlay->retries(), ZyArrowPopupOverlay::kMaxRetries);
    // Shifting needs a size, so none of the passes counts as a shift.
    EXPECT_EQ(overlay->shiftPasses(), 0);
}

// Members are destroyed in reverse order, so the window goes before the recorder, and a Trigger
// local to a test goes before both.
class ZyArrowPopupTriggerTest : public ::testing::Test
{
protected:
    ClickSoundRecorder sounds;
    DialogTestWindow window {QSize(800, 600)};
};

// No events are processed between the calls and the checks: the open state, the overlay pointer
// and both counters must change within the call itself.
TEST_F(ZyArrowPopupTriggerTest, TogglingOpensAndClosesAndEachCallbackRunsOnce)
{
    Trigger trigger(window.get(), {380, 100, 40, 30}, {200, 100});
    EXPECT_FALSE(trigger.trigger->isOpen());
    trigger.toggle();
    EXPECT_TRUE(trigger.trigger->isOpen());
    EXPECT_EQ(trigger.opened, 1);
    EXPECT_EQ(trigger.closed, 0);
    trigger.toggle();
    EXPECT_FALSE(trigger.trigger->isOpen());
    EXPECT_EQ(trigger.trigger->overlay(), nullptr);
    EXPECT_EQ(trigger.opened, 1);
    EXPECT_EQ(trigger.closed, 1);
    // The content's dismiss closes it the same way.
    trigger.toggle();
    trigger.dismiss();
    // The second call finds the popup closed and must neither count again nor reopen it, unlike a
    // second toggle.
    trigger.dismiss();
    EXPECT_EQ(trigger.opened, 2);
    EXPECT_EQ(trigger.closed, 2);
}

// The clicks are sent straight to the card or the overlay, so the page button counts a tap only if
// the overlay passes one on.
TEST_F(ZyArrowPopupTriggerTest, ClicksOnTheCardAndItsArrowKeepItOpenAClickBesideClosesItAndReachesNothing)
{
    int pageTaps = 0;
    auto *pageButton = new ZyTextButton(new QLabel(QStringLiteral("page")), [&] { ++pageTaps; });
    pageButton->setParent(window.get());
    pageButton->setGeometry(600, 400, 100, 32);
    pageButton->show();
    Trigger trigger(window.get(), {380, 100, 40, 30}, {200, 100});
    ZyArrowPopupOverlay *overlay = trigger.open();
    ASSERT_NE(overlay, nullptr);
    ZyPopupLayer *layer = ZyPopupLayer::containing(overlay);
    ASSERT_NE(layer, nullptr);

    QTest::mouseClick(overlay->card(), Qt::LeftButton, {}, QPoint(5, 5));
    // The arrow is part of the overlay and not of the card. It points up here, so 2 below its
    // centre is a wider part of the triangle, well away from the sloping sides.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->arrowRect().center().toPoint() + QPoint(0, 2));
    EXPECT_TRUE(trigger.trigger->isOpen());

    // The button's place in the window serves as a place in the overlay, which holds because both
    // share the same origin.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, pageButton->geometry().center());
    EXPECT_FALSE(trigger.trigger->isOpen());
    EXPECT_EQ(trigger.closed, 1);
    EXPECT_EQ(pageTaps, 0);
}

// Each round uses a new trigger in the same window, so a popup left over from one would disturb
// the next.
TEST_F(ZyArrowPopupTriggerTest, TheControlOrTheTriggerGoingAwayOrHidingClosesThePopup)
{
    enum class Removal { control, trigger, hidden };
    for (const Removal removal : {Removal::control, Removal::trigger, Removal::hidden}) {
        Trigger trigger(window.get(), {380, 100, 40, 30}, {200, 100});
        trigger.toggle();
        ASSERT_TRUE(trigger.trigger->isOpen());
        // Guarded, so that the deletion itself can be watched below.
        QPointer<ZyArrowPopupOverlay> overlay = trigger.trigger->overlay();
        switch (removal) {
        case Removal::control:
            delete trigger.trigger->control();
            break;
        case Removal::trigger:
            delete trigger.trigger.data();
            break;
        case Removal::hidden:
            trigger.trigger->hide();
            break;
        }
        // The close is counted right away, while the overlay may live on until events are
        // processed.
        EXPECT_EQ(trigger.closed, 1);
        EXPECT_TRUE(processEventsUntil([&] { return !overlay; }));
        // Does nothing after the round that already deleted the trigger, as the guarded pointer is
        // null by then.
        delete trigger.trigger.data();
    }
}

// Uses real buttons for the control and the content, since focus and keys need widgets that react
// to them. The helper's plain boxes would not.
TEST_F(ZyArrowPopupTriggerTest, TheKeyboardOpensItMovesInsideAndEscapeGivesTheControlItsFocusBack)
{
    ZyTextButton *control = nullptr;
    QList<ZyTextButton *> choices;
    auto *trigger = new ZyArrowPopupTrigger(
        [&](QWidget *, std::function<void()> toggle) -> QWidget * {
            // The button runs the toggle as its action, so Return on it opens the popup.
            control = new ZyTextButton(new QLabel(QStringLiteral("筛选")), std::move(toggle));
            return control;
        },
        [&](QWidget *, std::function<void()> dismiss) -> QWidget * {
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            // Starts the list afresh for each build, so after the second opening it does not hold
            // buttons of the first popup.
            choices.clear();
            for (const QString &label : {QStringLiteral("本周"), QStringLiteral("本月")}) {
                choices.append(new ZyTextButton(new QLabel(label), dismiss));
                layout->addWidget(choices.last());
            }
            return column;
        },
        {}, window.get());
    trigger->setGeometry(100, 100, 80, 32);
    trigger->show();
    // A keyboard reason for the focus, as a user who tabs to the control would give it; the focus
    // mark is checked again after Escape.
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_Return);
    ASSERT_TRUE(trigger->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), choices.at(0));
    QTest::keyClick(choices.at(0), Qt::Key_Tab);
    // With two choices the second Tab would leave the popup if focus were not held inside; instead
    // it comes back to the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), choices.at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(trigger->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), control);
    EXPECT_TRUE(control->showsFocus());

    // Enter on a choice runs it: here it dismisses.
    QTest::keyClick(control, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), choices.at(1));
    QTest::keyClick(choices.at(1), Qt::Key_Return);
    EXPECT_FALSE(trigger->isOpen());
}

// Between the bounds the values follow the shadow's third number: 20 gives a sigma of 5.6, while
// 100 is held at 6 and 1 is raised to 1.5. Without shadows fixed values apply, and only the colour
// depends on the dark flag: white when dark, black when light.
TEST(ArrowPainter, ItsShadowFollowsTheFirstShadowWithinBoundsAndItsDefaults)
{
    struct Case
    {
        QList<BoxShadow> shadows;
        bool dark;
        double sigma;
        double stroke;
        double extent;
        QColor color;
    };
    const QColor white30 = QColor::fromRgba(0x30FFFFFF);
    const Case cases[] = {
        {{BoxShadow {white30, {0, 8}, 20}}, true, 5.6, 4.4, 7.8, white30},
        {{BoxShadow {Qt::black, {}, 100}}, false, 6, 6, 9, Qt::black},
        {{BoxShadow {Qt::black, {}, 1}}, false, 1.5, 2, 3, Qt::black},
        {{}, true, 2.5, 3, 4, QColor::fromRgba(0x66FFFFFF)},
        {{}, false, 2.5, 3, 4, QColor::fromRgba(0x59000000)},
    };
    for (const Case &test : cases) {
        const ArrowPainter painter(Qt::white, 14, 8, test.shadows, true, test.dark);
        EXPECT_NEAR(painter.sigma(), test.sigma, 1e-9);
        EXPECT_NEAR(painter.stroke(), test.stroke, 1e-9);
        EXPECT_NEAR(painter.extent(), test.extent, 1e-9);
        EXPECT_EQ(painter.shadowColor(), test.color);
    }
    // Equal values need no repaint, even from separate objects; each line after the first differs
    // from the base in one value: colour, direction or shadows.
    const ArrowPainter base(Qt::white, 14, 8, {}, true, false);
    EXPECT_FALSE(ArrowPainter(Qt::white, 14, 8, {}, true, false).shouldRepaint(base));
    EXPECT_TRUE(ArrowPainter(Qt::red, 14, 8, {}, true, false).shouldRepaint(base));
    EXPECT_TRUE(ArrowPainter(Qt::white, 14, 8, {}, false, false).shouldRepaint(base));
    EXPECT_TRUE(ArrowPainter(Qt::white, 14, 8, {BoxShadow {Qt::black, {}, 4}}, true, false).shouldRepaint(base));
}

// Coordinates are the arrow's own, 14 wide and 8 high: the base lies at y 8 when it points up and
// at y 0 when it points down, so each check has a mirrored pair.
TEST(ArrowPainter, PointingUpItsTipIsAtTheTopAndNoShadowFallsOnTheCardSide)
{
    const BoxShadow shadow {QColor(0, 0, 0, 200), {}, 20};
    for (const bool pointsUp : {true, false}) {
        // Leaves 40 on every side for the shadow, at two pixels a unit: 188 by 176 pixels.
        QImage picture(QSize(14 + 80, 8 + 80) * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        // A new QImage holds undefined pixels, and the alpha checks need a clear start.
        picture.fill(Qt::transparent);
        {
            // The block ends the painter before any pixel is read.
            QPainter painter(&picture);
            painter.translate(40, 40);
            ArrowPainter(Qt::white, 14, 8, {shadow}, pointsUp, false).paint(painter);
        }
        // Undoes the shift of 40 and doubles: (7, 7.5) reads pixel (94, 95).
        const auto at
            = [&](double x, double y) { return picture.pixelColor(QPoint(int((x + 40) * 2), int((y + 40) * 2))); };
        // Filled just inside the base's middle, clear beside the tip.
        EXPECT_EQ(at(7, pointsUp ? 7.5 : 0.5), QColor(Qt::white));
        EXPECT_EQ(at(1, pointsUp ? 1 : 7).alpha() < 255, true);
        // Beyond the base, on the card's side: no shadow at all.
        EXPECT_EQ(at(7, pointsUp ? 10 : -2).alpha(), 0);
        // Beyond the tip the sides' shadow shows.
        EXPECT_GT(at(7, pointsUp ? -2 : 10).alpha(), 0);
    }
}

} // namespace
