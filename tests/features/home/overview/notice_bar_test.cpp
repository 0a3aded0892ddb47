/*
 * Builds a NoticeBar from a small hand-made notice, lays it out without a window on screen, and
 * compares its geometry, painted pixels and tap count with fixed numbers. The notice's optional
 * fields drive the cases: the address and the announcement decide about the arrow, the colour text
 * decides fill and text colour. Expected positions rest on the bar's default width of 500 and on
 * the height from its own size hint.
 */
#include "features/home/overview/notice_bar.h"

#include "support/click_sound_recorder.h"
#include "support/widget_pixels.h"

#include "features/home/overview/marquee_text.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

// An absent field and an empty text are different inputs here: std::nullopt leaves the field
// unset, while QString() sets it to an empty text.
NoticeBean notice(std::optional<QString> bgColor = std::nullopt, std::optional<QString> url = std::nullopt,
                  std::optional<QString> announceId = std::nullopt)
{
    NoticeBean bean;
    bean.show = true;
    bean.text = QStringLiteral("新版本已上线");
    bean.bgColor = std::move(bgColor);
    bean.url = std::move(url);
    bean.announceId = std::move(announceId);
    return bean;
}

std::unique_ptr<NoticeBar> shownBar(
    const NoticeBean &bean, std::function<void()> onTap = [] {}, int width = 500)
{
    auto bar = std::make_unique<NoticeBar>(bean, std::move(onTap));
    bar->setAttribute(Qt::WA_DontShowOnScreen);
    // The height must come from the size hint, as the layout test takes it as 2 * 8 + 24 = 40.
    bar->resize(width, bar->sizeHint().height());
    bar->show();
    return bar;
}

TEST(NoticeBar, LaysOutPictureTextAndArrowInsideItsPadding)
{
    struct Case
    {
        const char *what;
        std::optional<QString> url, announceId;
        bool arrow;
    };
    const Case cases[] = {
        {"address", QStringLiteral("https://example.com"), std::nullopt, true},
        {"announcement", std::nullopt, QStringLiteral("5"), true},
        {"neither", std::nullopt, std::nullopt, false},
        {"empty texts", QString(), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = shownBar(notice(std::nullopt, c.url, c.announceId));
        EXPECT_EQ(bar->showsArrow(), c.arrow);
        EXPECT_EQ(bar->height(), 2 * NoticeBar::kPadding + NoticeBar::kPictureHeight);
        const NoticeBar::Parts parts = bar->partsFor(bar->size());
        EXPECT_EQ(parts.picture, QRectF(8, 8, 24, 24));
        const QRect text = bar->marquee()->geometry();
        EXPECT_EQ(text, parts.text);
        // Padding, picture width and gap add up to 36. QRect::right() is the last column inside
        // the rectangle, so the checks below add 1 to get the edge: 500 - 8 - 12 - 8 = 472 with
        // the arrow, 492 without it.
        EXPECT_EQ(text.left(), 8 + 24 + 4);
        EXPECT_EQ(text.height(), 20);
        EXPECT_EQ(text.center().y(), bar->rect().center().y());
        if (c.arrow) {
            EXPECT_EQ(parts.arrow, QRectF(500 - 8 - 12, 14, 12, 12));
            EXPECT_EQ(text.right() + 1, 500 - 8 - 12 - 8);
        } else {
            EXPECT_EQ(text.right() + 1, 500 - 8);
        }
        EXPECT_EQ(bar->marquee()->font().pixelSize(), 13);
        EXPECT_EQ(bar->marquee()->font().weight(), QFont::DemiBold);
    }
}

TEST(NoticeBar, FillsWithTheNoticeColourAndKeepsItsTextReadable)
{
    struct Case
    {
        const char *bgColor;
        QRgb fill;
        bool darkText;
    };
    const Case cases[] = {
        {"#0F0", 0xFF00FF00, true},
        {"FF0000", 0xFFFF0000, true},
        // Unreadable colour texts fill black: the text turns light.
        {"garbage", 0xFF000000, false},
        {"", 0xFF000000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bgColor);
        auto bar = shownBar(notice(QString::fromUtf8(c.bgColor)));
        const QImage picture = paintedAlone(*bar);
        // Right of the text, clear of the picture and the letters.
        EXPECT_EQ(picture.pixel(bar->width() - 3, 3), c.fill);
        // The text is black or white at alpha 0xDE, about 87 percent, so some of the fill shows
        // through.
        EXPECT_EQ(bar->foreground().rgba(), c.darkText ? 0xDE000000 : 0xDEFFFFFF);
        EXPECT_EQ(bar->marquee()->color(), bar->foreground());
    }

    // Half-transparent red over the page.
    auto half = shownBar(notice(QStringLiteral("80FF0000")));
    EXPECT_EQ(half->background().rgba(), 0x80FF0000u);
}

TEST(NoticeBar, TheWholeStripIsOneTapTarget)
{
    ClickSoundRecorder sounds;
    int taps = 0;
    auto bar = shownBar(notice(), [&taps] { ++taps; });
    ZyGestureDetector *area = bar->tapArea();
    // The area starts at the bar's own origin, so points taken from the bar can be clicked on the
    // area unchanged.
    EXPECT_EQ(area->geometry(), bar->rect());
    EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(area->focusPolicy() & Qt::TabFocus);

    // On the running text as much as on the picture.
    QTest::mouseClick(area, Qt::LeftButton, {}, bar->marquee()->geometry().center());
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(12, 20));
    EXPECT_EQ(taps, 2);
    area->setFocus(Qt::TabFocusReason);
    QTest::keyClick(area, Qt::Key_Space);
    EXPECT_EQ(taps, 3);
    // Two clicks and one key press: the keyboard path sounds just like the mouse.
    EXPECT_EQ(sounds.events.count(QStringLiteral("sound")), 3);
}

} // namespace
