/*
 * Drives LayoutCardOverlay with real clicks and keys and checks its veil: opening, closing,
 * sliding halves and the two action buttons. The fixture puts overlays in a row in one window, and
 * their callbacks write to a shared list of actions. Which card is open is held by the
 * LayoutCardOverlayController singleton, so opening one card shuts another. isShown() changes at
 * once while opacity and slide are animated, so cases wait for settled() before they rely on final
 * positions or colours.
 */
#include "support/test_environment.h"
#include "widgets/layout_card_overlay.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>

#include <memory>

namespace {

using Card = LayoutCardOverlay::Card;

// A white card of a fixed size.
class WhiteCard : public QWidget
{
public:
    explicit WhiteCard(QSize size)
        : size_(size)
    {
        // The fill has to be plain white, because a later case works out the veil's strength from
        // the darkened colour.
        setAutoFillBackground(true);
        QPalette colors = palette();
        colors.setColor(QPalette::Window, Qt::white);
        setPalette(colors);
    }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

class LayoutCardOverlayTest : public ::testing::Test
{
protected:
    // The controller outlives each test, and several cases end with a veil open; without this the
    // next one would start with a card already current.
    void TearDown() override { LayoutCardOverlayController::instance().hideOverlay(); }

    LayoutCardOverlay *add(const Card &card, QSize size = QSize(200, 120))
    {
        // A veil still open when the config action runs is recorded as "config, open", so a case
        // that expects plain "config" also checks the order.
        auto *overlay = new LayoutCardOverlay(
            card, new WhiteCard(size), [this] { actions.append(QStringLiteral("exchange")); },
            [this] {
                // The veil is closed before the action runs.
                actions.append(LayoutCardOverlayController::instance().current().get() ? QStringLiteral("config, open")
                                                                                       : QStringLiteral("config"));
            });
        row->addWidget(overlay);
        return overlay;
    }
    // Has to run before tap(), which needs the native window behind windowHandle(). The width of
    // 460 leaves room for two 200-wide cards side by side.
    void show()
    {
        window.resize(460, 160);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Through the window, to whatever lies under the point.
    void tap(QWidget *widget, QPoint at = QPoint(10, 10))
    {
        // The default point (10, 10) is in the card's corner, clear of both buttons, so tapping
        // there toggles the veil without running an action.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, at));
    }
    static bool settled(const LayoutCardOverlay *overlay)
    {
        // The comparison is exact, so both animations must have ended on precisely 0 or 1.
        const double goal = overlay->isShown() ? 1 : 0;
        return overlay->opacityNow() == goal && overlay->slideNow() == goal;
    }

    // Declared before row, whose initialiser uses it as parent; overlays added to the row become
    // the window's children and are deleted with it.
    QWidget window;
    QHBoxLayout *row = new QHBoxLayout(&window);
    QStringList actions;
};

TEST_F(LayoutCardOverlayTest, ATapOpensTheVeilAtTheCardsSizeAndAnotherClosesIt)
{
    const Card card = std::make_shared<HomeCardBean>();
    LayoutCardOverlay *overlay = add(card);
    show();
    // Nothing of the veil shows before the first tap.
    EXPECT_DOUBLE_EQ(overlay->measuredWidth(), 0);
    EXPECT_FALSE(overlay->exchangeButton()->isVisibleTo(overlay));

    tap(overlay);
    EXPECT_TRUE(overlay->isShown());
    EXPECT_EQ(LayoutCardOverlayController::instance().current().get(), card);
    EXPECT_DOUBLE_EQ(overlay->measuredWidth(), overlay->child()->width());
    EXPECT_DOUBLE_EQ(overlay->measuredHeight(), overlay->child()->height());
    ASSERT_TRUE(processEventsUntil([&] { return settled(overlay); }));

    // The halves meet in the middle; the veil darkens the white card to 30 %.
    const QRect exchange = overlay->exchangeButton()->geometry();
    const QWidget *exchangeHalf = overlay->exchangeButton()->parentWidget();
    const QWidget *configHalf = overlay->configButton()->parentWidget();
    EXPECT_EQ(exchangeHalf->x(), 0);
    EXPECT_EQ(configHalf->x(), overlay->child()->width() / 2);
    EXPECT_NEAR(exchange.center().x(), exchangeHalf->width() / 2, 1);
    const QImage picture = overlay->grab().toImage();
    // A point on the seam between the halves and near the top, away from the buttons. White at 30
    // % is 255 × 0.3 = 76.5, hence 77 give or take 2.
    const QColor veil = picture.pixelColor(overlay->child()->width() / 2, 4);
    EXPECT_NEAR(veil.red(), 77, 2);
    EXPECT_NEAR(veil.blue(), 77, 2);

    tap(overlay);
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(LayoutCardOverlayController::instance().current().get(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return settled(overlay); }));
    EXPECT_FALSE(overlay->exchangeButton()->isVisibleTo(overlay));
    EXPECT_TRUE(actions.isEmpty());
}

TEST_F(LayoutCardOverlayTest, OpeningAnotherCardClosesTheFirst)
{
    LayoutCardOverlay *first = add(std::make_shared<HomeCardBean>());
    LayoutCardOverlay *second = add(std::make_shared<HomeCardBean>());
    show();
    tap(first);
    ASSERT_TRUE(processEventsUntil([&] { return settled(first); }));
    tap(second);
    EXPECT_FALSE(first->isShown());
    EXPECT_TRUE(second->isShown());
    // Half way: the first fades out and its halves slide outwards while the
    // second comes in.
    ASSERT_TRUE(processEventsUntil([&] { return first->opacityNow() < 0.8 && second->opacityNow() > 0.2; }));
    EXPECT_LT(first->exchangeButton()->parentWidget()->x(), 0);
    // An x above minus half the card's width means that the second card's left half has begun to
    // slide in; it ends at 0.
    EXPECT_GT(second->exchangeButton()->parentWidget()->x(), -second->measuredWidth() / 2);
    ASSERT_TRUE(processEventsUntil([&] { return settled(first) && settled(second); }));
    EXPECT_DOUBLE_EQ(first->opacityNow(), 0);
    EXPECT_DOUBLE_EQ(second->opacityNow(), 1);
}

TEST_F(LayoutCardOverlayTest, AnActionClosesTheVeilThenRuns)
{
    LayoutCardOverlay *overlay = add(std::make_shared<HomeCardBean>());
    show();
    tap(overlay);
    // The buttons move with their halves, so their place is final only once the slide has ended.
    ASSERT_TRUE(processEventsUntil([&] { return settled(overlay); }));
    tap(overlay->configButton(), overlay->configButton()->rect().center());
    EXPECT_EQ(actions, QStringList({QStringLiteral("config")}));
    EXPECT_FALSE(overlay->isShown());

    // The closing animation has not been waited for, so this tap may reopen the veil in the middle
    // of its fade.
    tap(overlay);
    ASSERT_TRUE(processEventsUntil([&] { return settled(overlay); }));
    tap(overlay->exchangeButton(), overlay->exchangeButton()->rect().center());
    EXPECT_EQ(actions, QStringList({QStringLiteral("config"), QStringLiteral("exchange")}));
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(LayoutCardOverlayTest, CardsAreToldApartByIdentity)
{
    const auto bean = std::make_shared<HomeCardBean>();
    LayoutCardOverlay *overlay = add(bean);
    show();
    tap(overlay);
    // An equal card of a later editor is another card.
    LayoutCardOverlay *later = add(std::make_shared<HomeCardBean>(*bean));
    EXPECT_TRUE(overlay->isShown());
    EXPECT_FALSE(later->isShown());
}

TEST_F(LayoutCardOverlayTest, TheKeyboardOpensAndClosesTheVeil)
{
    LayoutCardOverlay *overlay = add(std::make_shared<HomeCardBean>());
    show();
    // TabFocus lets the Tab key reach the area, while a click does not move the focus there.
    EXPECT_EQ(overlay->tapArea()->focusPolicy(), Qt::TabFocus);
    QTest::keyClick(overlay->tapArea(), Qt::Key_Space);
    EXPECT_TRUE(overlay->isShown());
    QTest::keyClick(overlay->tapArea(), Qt::Key_Escape);
    EXPECT_FALSE(overlay->isShown());
}

TEST_F(LayoutCardOverlayTest, AnOpenVeilFollowsTheCardWhenItResizes)
{
    LayoutCardOverlay *overlay = add(std::make_shared<HomeCardBean>());
    show();
    tap(overlay);
    const double opened = overlay->measuredWidth();
    window.resize(300, 160);
    // The layout may resize the card only later, through the event loop, so the case waits for the
    // width to change before comparing.
    ASSERT_TRUE(processEventsUntil([&] { return overlay->child()->width() != opened; }));
    EXPECT_DOUBLE_EQ(overlay->measuredWidth(), overlay->child()->width());
}

} // namespace
