/*
 * Lays out CustomCupertinoPageBar with views of known sizes and reads back their places, then
 * checks the title's colour and font in light and dark.
 */
#include "support/sized_widget.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/custom_cupertino_page_bar.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

namespace {

TEST(CustomCupertinoPageBar, AsksForFiftyWhateverItsHeight)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *leading = new SizedWidget(QSize(30, 20));
    auto *trailing = new SizedWidget(QSize(40, 24));
    auto *middle = new SizedWidget(QSize(100, 30));
    auto *bar = new CustomCupertinoPageBar(
        {.title = QStringLiteral("设置"), .middle = middle, .leading = leading, .trailing = trailing, .height = 80});
    layout->addWidget(bar);
    layout->addStretch();
    page.resize(400, 300);
    page.show();
    // The size hint stays at 50 although the given height of 80 decides the real one.
    EXPECT_EQ(bar->sizeHint().height(), 50);
    EXPECT_EQ(bar->height(), 80);
    EXPECT_EQ(bar->width(), 400);
    // Each view is centred in the height of 80: (80 - 20) / 2 = 30, (80 - 24) / 2 = 28 and (80 -
    // 30) / 2 = 25. The middle one is also centred across: (400 - 100) / 2 = 150.
    EXPECT_EQ(leading->geometry(), QRect(8, 30, 30, 20));
    EXPECT_EQ(trailing->geometry(), QRect(400 - 8 - 40, 28, 40, 24));
    EXPECT_EQ(middle->geometry(), QRect(150, 25, 100, 30));
    // The side views lie over the middle view where they meet.
    EXPECT_EQ(bar->childAt(10, 40), leading);
}

TEST(CustomCupertinoPageBar, TitleIsNearBlackInLightAndTheStyleColourInDark)
{
    useDarkAppearance(false);
    CustomCupertinoPageBar light({.title = QStringLiteral("设置")});
    // Alpha 221 of 255 is black at about 87 percent.
    EXPECT_EQ(light.titleColor(), QColor(0, 0, 0, 221));
    EXPECT_EQ(light.titleFont().pixelSize(), AppTheme::instance().desktopThemeData().subtitle.size);
    useDarkAppearance(true);
    CustomCupertinoPageBar dark({.title = QStringLiteral("设置")});
    EXPECT_EQ(dark.titleColor(), AppTheme::instance().fluentDarkThemeData().subtitle.color);
}

} // namespace
