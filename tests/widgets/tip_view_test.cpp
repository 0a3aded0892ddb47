/*
 * Drives a dismissible hint band the way a user does and checks what stays behind. A small page
 * puts the band above a block of content, so the content's y shows how much room the band takes.
 * Closing goes through one helper for mouse, keyboard and a caller's own control, and the result
 * is read from the band, the key-value store and a recorder that keeps the order of events. The
 * store is shared by the whole process, so tests that depend on remembered closings erase it
 * first. Further tests check the row's geometry and its painted colours.
 */
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "platform/key_value_store.h"
#include "support/click_sound_recorder.h"
#include "support/sized_widget.h"
#include "support/widget_pixels.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// The layout test relies on this length: the hint fits one line in a band 360 wide and needs more
// at 150.
const QString kHint = QStringLiteral("侧滑列表项可以修改、删除或排序");

// How a user closes a band.
struct CloseWay
{
    const char *name;
    // Read by optionsFor(), which then swaps the icon for a caller's widget; byKeyboard is read by
    // closeBy().
    bool withCloseWidget;
    bool byKeyboard;
};

const CloseWay kCloseWays[] = {
    {"close icon, clicked", false, false},
    {"close icon, Space", false, true},
    {"action view, clicked", true, false},
};

// The ASSERT inside ends this helper alone, not the test that called it, so the caller's checks
// still run after a missing control.
void closeBy(TipView &tip, const CloseWay &way)
{
    ZyGestureDetector *control = tip.closeControl();
    ASSERT_NE(control, nullptr);
    if (way.byKeyboard) {
        // Focus is given as if by Tab, matching the control's Tab-only focus policy, before Space
        // is sent to it.
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
    } else {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
}

TipView::Options optionsFor(const CloseWay &way, const QString &key, std::function<void()> onClose = {})
{
    TipView::Options options;
    options.dismissKey = key;
    options.onClose = std::move(onClose);
    if (way.withCloseWidget) {
        // An action in place of the close icon, as the backup reminder has.
        options.closable = false;
        // A new label is made on each call, so the options of one call should serve one band;
        // pages built from separate calls never share a label.
        options.closeWidget = new QLabel(QStringLiteral("立即备份"));
    }
    return options;
}

// A page holding a band above its content, as management pages do.
struct Page
{
    // Adding the widgets to the layout makes them children of root, which deletes them with the
    // page. The two raw pointers are therefore good for as long as the page lives.
    explicit Page(TipView::Options options)
    {
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        tip = new TipView(kHint, std::move(options));
        content = new SizedWidget(QSize(300, 100));
        layout->addWidget(tip);
        layout->addWidget(content);
        root.resize(360, 300);
        // Showing root also shows its children, so a band that was closed earlier has to stay
        // hidden against this call.
        root.show();
    }
    QWidget root;
    TipView *tip;
    QWidget *content;
};

} // namespace

TEST(TipView, WithAKeyAClosedBandStaysClosedOnEveryLaterPage)
{
    for (const CloseWay &way : kCloseWays) {
        SCOPED_TRACE(way.name);
        // Every pass closes a band under the same key, so without erasing, the second pass would
        // start with its band already gone.
        KeyValueStore::instance().erase();
        ClickSoundRecorder recorder;
        {
            Page first(optionsFor(way, QStringLiteral("recycle_bill_list_page"),
                                  [&] { recorder.events.append(QStringLiteral("onClose")); }));
            EXPECT_TRUE(first.tip->isVisible());
            EXPECT_GT(first.content->y(), 0);
            closeBy(*first.tip, way);
            // Qt layouts rearrange on a posted event; until it is handled the content would still
            // sit at its old y.
            QApplication::processEvents();
            EXPECT_FALSE(first.tip->isShown());
            EXPECT_FALSE(first.tip->isVisible());
            // Remembered first, then the band's own callback.
            EXPECT_EQ(recorder.events, QStringList({QStringLiteral("sound"), QStringLiteral("onClose")}));
            // The stored name is the prefix tip_key_ followed by the dismiss key.
            EXPECT_TRUE(KeyValueStore::instance().readBool(QStringLiteral("tip_key_recycle_bill_list_page")));
            // The closed band gives its room to the page.
            EXPECT_EQ(first.content->y(), 0);
            EXPECT_EQ(first.tip->sizeHint(), QSize(0, 0));
        }
        // Another page showing the same tip (the account installments page
        // shares this key) opens without it, whoever shows it.
        Page second(optionsFor(way, QStringLiteral("recycle_bill_list_page")));
        // An explicit show comes on top of the one from the page, and neither may bring the band
        // back.
        second.tip->show();
        EXPECT_FALSE(second.tip->isShown());
        EXPECT_FALSE(second.tip->isVisible());
        EXPECT_EQ(second.content->y(), 0);
        // A band under another key still shows.
        Page other(optionsFor(way, QStringLiteral("book_manager_tip")));
        EXPECT_TRUE(other.tip->isVisible());
    }
}

TEST(TipView, WithoutAKeyAClosedBandComesBackWithItsNextPage)
{
    for (const QString &key : {QString(), QStringLiteral("")}) {
        KeyValueStore::instance().erase();
        int closes = 0;
        {
            Page first(optionsFor(kCloseWays[0], key, [&] { ++closes; }));
            closeBy(*first.tip, kCloseWays[0]);
            EXPECT_FALSE(first.tip->isVisible());
            EXPECT_EQ(closes, 1);
            // Closed for the rest of this page's life.
            first.tip->show();
            EXPECT_FALSE(first.tip->isVisible());
        }
        // The bare prefix is the name that a band with an empty key would have written, so its
        // absence shows that nothing was remembered.
        EXPECT_FALSE(KeyValueStore::instance().hasData(QStringLiteral("tip_key_")));
        Page next(optionsFor(kCloseWays[0], key));
        EXPECT_TRUE(next.tip->isShown());
        EXPECT_TRUE(next.tip->isVisible());
    }
}

TEST(TipView, OnlyTheCloseControlClosesAndABandWithoutOneStays)
{
    ClickSoundRecorder recorder;
    TipView::Options fixed;
    fixed.dismissKey = QStringLiteral("tag_manager_tip");
    fixed.closable = false;
    Page page(fixed);
    // With closable off and no widget supplied there is no control at all, so callers must expect
    // null here.
    EXPECT_EQ(page.tip->closeControl(), nullptr);
    // The last spot is where the icon would be: in a band 360 wide it is x = 340, inside the
    // icon's span from 325 to 345.
    for (const QPoint &spot : {QPoint(5, 5), page.tip->rect().center(), QPoint(page.tip->width() - 20, 18)})
        QTest::mouseClick(page.tip, Qt::LeftButton, {}, spot);
    QTest::keyClick(page.tip, Qt::Key_Space);
    EXPECT_TRUE(page.tip->isVisible());
    EXPECT_EQ(recorder.sounds(), 0);
    EXPECT_EQ(page.tip->cursor().shape(), Qt::ArrowCursor);

    // With a close control, a click on the text leaves the band too.
    Page closable(TipView::Options {});
    QTest::mouseClick(closable.tip, Qt::LeftButton, {}, QPoint(60, closable.tip->height() / 2));
    EXPECT_TRUE(closable.tip->isVisible());
    // The hand cursor and the Tab stop belong to the control, while the band around it keeps the
    // arrow and takes no part in closing.
    EXPECT_EQ(closable.tip->closeControl()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(closable.tip->closeControl()->focusPolicy(), Qt::TabFocus);
}

TEST(TipView, LaysOutPictureTextAndCloseIconInOnePaddedRow)
{
    Page page(TipView::Options {});
    const TipView &tip = *page.tip;
    const TipView::Parts parts = tip.partsFor(tip.width());
    EXPECT_EQ(tip.width(), 360);
    EXPECT_EQ(parts.picture.left(), 15);
    EXPECT_EQ(parts.picture.height(), 18);
    EXPECT_EQ(parts.text.left(), parts.picture.right() + 8);
    // Counted from the right edge: 360 less 15 of padding less 20 of icon puts its left at 325,
    // and the text then ends at 320.
    EXPECT_EQ(parts.close, QRect(360 - 15 - 20, parts.close.top(), 20, 20));
    EXPECT_EQ(parts.text.right(), parts.close.left() - 5);
    EXPECT_EQ(tip.closeControl()->geometry(), parts.close);
    // One line of text, with 8 above and below the tallest part.
    const int row = std::max(20, int(std::ceil(parts.text.height())));
    EXPECT_EQ(tip.height(), row + 16);
    EXPECT_EQ(page.content->y(), tip.height());
    // Centred in the row.
    EXPECT_NEAR(parts.close.center().y(), tip.height() / 2.0, 1);
    EXPECT_NEAR(parts.picture.center().y(), tip.height() / 2.0, 1);

    // A narrow band wraps the hint onto more lines and grows to show them.
    EXPECT_GT(tip.heightForWidth(150), tip.heightForWidth(360));
    page.root.resize(150, 300);
    QApplication::processEvents();
    EXPECT_EQ(tip.width(), 150);
    // The layout must give the band the height it asks for at its new width, otherwise the wrapped
    // lines would be cut off.
    EXPECT_EQ(tip.height(), tip.heightForWidth(150));
    EXPECT_EQ(page.content->y(), tip.height());

    // A view of the caller's takes the picture's place.
    TipView::Options withIcon;
    // The options are copied into the band, but the pointer kept here still names the same widget,
    // so its geometry can be read below.
    withIcon.icon = new SizedWidget(QSize(30, 30));
    withIcon.closable = false;
    TipView iconTip(kHint, withIcon);
    iconTip.resize(iconTip.sizeHint());
    iconTip.show();
    const TipView::Parts iconParts = iconTip.partsFor(iconTip.width());
    EXPECT_TRUE(iconParts.picture.isEmpty());
    EXPECT_EQ(withIcon.icon->geometry(), QRect(15, 8, 30, 30));
    // That is 53: padding, the 30 wide view and the gap. The view is also taller than a line of
    // text, so it sets the band's height to 46.
    EXPECT_EQ(iconParts.text.left(), 15 + 30 + 8);
    EXPECT_EQ(iconTip.height(), 30 + 16);
}

TEST(TipView, FillsTheBandWithItsTintAtFifteenPercent)
{
    const QColor custom = QColor::fromRgb(0x4C, 0xAF, 0x50);
    // Without a colour the band falls back to the tint of the app's theme; with one, the given
    // colour wins.
    for (const std::optional<QColor> &color : {std::optional<QColor>(), std::optional<QColor>(custom)}) {
        TipView::Options options;
        options.color = color;
        TipView tip(kHint, options);
        tip.resize(360, tip.heightForWidth(360));
        const QColor expected = color.value_or(ZyContextExtensions::tintColor(&tip));
        EXPECT_EQ(tip.tint(), expected);
        // The pixel at (2, 2) lies in the padding, clear of picture and text, so it holds the
        // background alone. At 15 percent its alpha is about 38 of 255.
        const QColor corner = paintedAlone(tip).pixelColor(2, 2);
        EXPECT_NEAR(corner.alphaF(), 0.15, 0.01);
        EXPECT_NEAR(corner.red(), expected.red(), 2);
        EXPECT_NEAR(corner.green(), expected.green(), 2);
        EXPECT_NEAR(corner.blue(), expected.blue(), 2);
        // The picture takes the tint at full strength.
        const TipView::Parts parts = tip.partsFor(tip.width());
        const QImage picture = paintedAlone(tip).copy(parts.picture.toRect());
        bool fullTint = false;
        for (int y = 0; y < picture.height() && !fullTint; ++y)
            for (int x = 0; x < picture.width() && !fullTint; ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // The picture's edges are blended, so one fully opaque pixel is looked for, and it
                // is compared by hue with a small allowance.
                fullTint = pixel.alpha() == 255 && std::abs(pixel.hue() - expected.hue()) <= 2;
            }
        EXPECT_TRUE(fullTint);
    }
}
