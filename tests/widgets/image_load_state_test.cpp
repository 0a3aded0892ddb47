#include "app/app_theme.h"
#include "support/test_environment.h"
#include "support/widget_pixels.h"
#include "widgets/image_load_state.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include <memory>

namespace {

TEST(ExtendImageLoadState, PlaceholdersKeepTheirAspectRatio)
{
    EXPECT_EQ(extendImageLoadState(ImageLoadState::loaded), nullptr);
    EXPECT_EQ(extendImageLoadState(ImageLoadState::loaded, 1.5), nullptr);

    QWidget page;
    page.setFixedWidth(150);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget *loading = extendImageLoadState(ImageLoadState::loading, 1.5);
    column->addWidget(loading);
    column->addStretch();
    page.resize(150, 400);
    page.show();
    drainEvents();
    // 3 : 2 in the width it is given.
    EXPECT_EQ(loading->size(), QSize(150, 100));

    std::unique_ptr<QWidget> square(extendImageLoadState(ImageLoadState::loading));
    EXPECT_EQ(square->heightForWidth(80), 80);
}

TEST(ExtendImageLoadState, FailureShowsTheBrokenPictureOnTheDivider)
{
    std::unique_ptr<QWidget> failed(extendImageLoadState(ImageLoadState::failed, 2));
    failed->resize(200, 100);
    const QImage picture = paintedAlone(*failed);
    const QColor divider = AppTheme::instance().isAppAppearanceDark()
        ? AppTheme::instance().buildMaterialDarkTheme().divider
        : AppTheme::instance().buildMaterialLightTheme().divider;
    EXPECT_EQ(picture.pixelColor(2, 2), divider);
    // The mark sits in the middle at its own size: its frame crosses the
    // centre column somewhere between 24 points above and below the middle.
    int marked = 0;
    for (int y = 26; y < 74; ++y)
        marked += picture.pixelColor(100, y) != divider;
    EXPECT_GT(marked, 0);
    EXPECT_EQ(picture.pixelColor(100, 20), divider);

    // While loading, only the small indicator is drawn, in the middle.
    std::unique_ptr<QWidget> loading(extendImageLoadState(ImageLoadState::loading, 2));
    loading->resize(200, 100);
    const QImage waiting = paintedAlone(*loading);
    EXPECT_EQ(waiting.pixelColor(2, 2).alpha(), 0);
    int drawn = 0;
    for (int x = 80; x < 120; ++x)
        drawn += waiting.pixelColor(x, 50 - 8).alpha() > 0 || waiting.pixelColor(x, 50 + 8).alpha() > 0;
    EXPECT_GT(drawn, 0);
}

} // namespace
