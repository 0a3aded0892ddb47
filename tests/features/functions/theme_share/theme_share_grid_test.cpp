// The market's painted grid against the theme card widgets: the same pixels
// for covers of two shapes, a liked theme, a bill-type set and a theme
// without a picture, in the light and the dark appearance, also after the
// appearance changed with the grid open; and a like, from the heart or from
// elsewhere, repainting its card alone.
#include "features/functions/theme_share/theme_share_card.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_list_view.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/digests.h"
#include "common/file_util_fixture.h"
#include "support/theme_appearance.h"
#include "support/theme_market_test.h"
#include "widgets/image_loader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The rectangles repainted on one widget.
class ThemeGridPaints : public QObject
{
public:
    explicit ThemeGridPaints(QWidget *watched)
        : watched_(watched)
    {
        watched->installEventFilter(this);
    }
    QRegion painted;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == watched_ && event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *watched_;
};

class ThemeShareGridTest : public ThemeMarketTest
{
protected:
    void SetUp() override
    {
        ThemeMarketTest::SetUp();
        ImageLoader::instance().clear();
        ASSERT_TRUE(QDir().mkpath(ImageLoader::cacheFolder()));
        const QSize shapes[] = {{270, 480}, {300, 300}};
        for (int index = 0; index < 6; ++index) {
            ThemeShareBean theme;
            theme.id = index + 1;
            theme.title = QStringLiteral("主题%1").arg(index);
            theme.user = ThemeShareUser {QStringLiteral("作者%1").arg(index), QString(), index + 100};
            theme.likeCount = index * 3;
            theme.isLiked = index == 1;
            if (index == 3) {
                QList<ThemeShareBillType> types;
                for (int type = 0; type < 7; ++type)
                    types.append(
                        {QStringLiteral("类别%1").arg(type), true, std::nullopt, QString::number(type), {}, 2});
                theme.billTypes = types;
                theme.onlyBillTypes = true;
                theme.hasBillTypes = true;
            } else if (index != 4) {
                const QString address = QStringLiteral("https://cos.example.com/grid/%1.png").arg(index);
                QImage cover(shapes[index % 2], QImage::Format_RGB32);
                cover.fill(QColor::fromHsv(index * 50, 150, 220));
                QPainter painter(&cover);
                painter.fillRect(QRect(10, 10, 120, 90), QColor::fromHsv(index * 70 % 360, 90, 250));
                painter.end();
                QFile file(QDir(ImageLoader::cacheFolder()).filePath(generateMD5(address)));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(encodedImage(cover));
                theme.previewImages = QList<QString> {address};
            }
            themes.append(theme);
        }
        controller.hasMore = false;
        controller.themes.replace(themes);
    }

    void TearDown() override
    {
        useDarkAppearance(false);
        ThemeMarketTest::TearDown();
    }

    ThemeShareListView *showGrid()
    {
        auto *view = new ThemeShareListView(&controller, {}, window.get());
        view->setGeometry(0, 0, 600, 800);
        view->show();
        const auto covered = [this] {
            for (const ThemeShareBean &theme : themes) {
                const QString address = ThemeShareCard::pictureAddress(theme);
                if (!address.isEmpty()
                    && ImageLoader::instance().state(
                           AppNetworkImageProvider::source(address, ThemeShareCard::kPictureRetries))
                        != ImageLoadState::loaded)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(processEventsUntil([&] { return view->grid()->width() > 0 && covered(); }));
        drainEvents();
        return view;
    }

    // A region of a widget painted onto a clear picture, without the
    // background of what lies behind.
    static QImage shotOf(QWidget *widget, const QRect &region)
    {
        // At the screen's pixels, so that a scaled screen is compared at its
        // own pixels.
        const qreal ratio = widget->devicePixelRatioF();
        QImage shot(region.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::transparent);
        widget->render(&shot, QPoint(), QRegion(region), QWidget::DrawChildren);
        return shot;
    }

    // Each painted card against a card widget of the same theme at the same
    // size in the same window: the number of pixels that differ.
    void expectCardsAsTheWidgets(ThemeShareGridView *grid, const char *when)
    {
        ASSERT_EQ(grid->count(), int(themes.size()));
        for (int row = 0; row < grid->count(); ++row) {
            const QRect cell = grid->cellRect(row).toAlignedRect();
            ThemeShareCardOptions options = grid->optionsOf(row);
            // A saved theme's card takes the delete mark for an action.
            if (options.onDelete)
                options.onDelete = [] {};
            ThemeShareCard card(options, window.get());
            card.setGeometry(QRect(QPoint(0, 0), cell.size()));
            card.show();
            drainEvents();
            const QImage expected = shotOf(&card, card.rect());
            const QImage painted = shotOf(grid->viewport(), cell);
            int differing = 0;
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x)
                    differing += expected.pixel(x, y) != painted.pixel(x, y);
            }
            EXPECT_EQ(differing, 0) << when << ": card " << row;
        }
    }

    QList<ThemeShareBean> themes;
    ThemeShareController controller {ThemeShareSourceType::market, 0};
};

TEST_F(ThemeShareGridTest, PaintedCardsLookAsTheCardWidgetsInBothAppearancesAndFollowASwitch)
{
    ThemeShareListView *view = showGrid();
    expectCardsAsTheWidgets(view->grid(), "light");
    const QImage light = shotOf(view->grid()->viewport(), view->grid()->cellRect(0).toAlignedRect());

    // The appearance changes with the grid open: the cards repaint in the
    // dark colours, as fresh widget cards paint them.
    ThemeGridPaints paints(view->grid()->viewport());
    useDarkAppearance(true);
    ASSERT_TRUE(processEventsUntil([&] {
        return paints.painted.contains(view->grid()->cellRect(0).toAlignedRect())
            && paints.painted.contains(view->grid()->cellRect(5).toAlignedRect());
    })) << "the open grid repaints its cards";
    drainEvents();
    expectCardsAsTheWidgets(view->grid(), "dark");
    EXPECT_NE(shotOf(view->grid()->viewport(), view->grid()->cellRect(0).toAlignedRect()), light);
}

// The themes saved on the device: the saving time and the delete mark.
TEST_F(ThemeShareGridTest, SavedThemesPaintAsTheirCardWidgetsAndTheMarkDeletesWithoutOpening)
{
    for (ThemeShareBean &theme : themes)
        theme.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
    auto *grid = new ThemeShareGridView(window.get());
    ThemeShareGridView::Look look;
    look.saved = true;
    grid->setLook(look);
    grid->setColumns(2);
    grid->setThemes(themes);
    grid->setGeometry(0, 0, 500, grid->heightForWidth(500));
    grid->show();
    ASSERT_TRUE(processEventsUntil([&] {
        return ImageLoader::instance().state(AppNetworkImageProvider::source(ThemeShareCard::pictureAddress(themes[0]),
                                                                             ThemeShareCard::kPictureRetries))
            == ImageLoadState::loaded;
    }));
    drainEvents();
    EXPECT_TRUE(grid->heartRect(0).isNull());
    expectCardsAsTheWidgets(grid, "saved");

    QList<int> deleted;
    QList<int> opened;
    QObject::connect(grid, &ThemeShareGridView::deleteTapped, grid, [&](int row) { deleted.append(row); });
    QObject::connect(grid, &PaintedGridView::cellActivated, grid, [&](int row) { opened.append(row); });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->deleteRect(1).center().toPoint());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->previewRect(2).center().toPoint());
    EXPECT_EQ(deleted, QList<int> {1});
    EXPECT_EQ(opened, QList<int> {2});
    // From the keyboard: Delete on the keyboard's card asks for its deletion.
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(deleted, (QList<int> {1, grid->currentRow()}));
    EXPECT_GE(grid->currentRow(), 0);
}

TEST_F(ThemeShareGridTest, ALikeFromTheHeartOrFromElsewhereRepaintsOnlyItsCard)
{
    ThemeShareListView *view = showGrid();
    ThemeShareGridView *grid = view->grid();
    const int row = 2;
    const QRect cell = grid->cellRect(row).toAlignedRect();
    const QRect heart = grid->heartRect(row).toAlignedRect();
    const double reach = LikeButton::burstReach(ThemeShareCard::kHeartSize);
    // The card, and the heart's burst where it flies beyond the card.
    const QRegion allowed = QRegion(cell.adjusted(-1, -1, 1, 1))
        + QRegion(heart.adjusted(-int(reach) - 2, -int(reach) - 2, int(reach) + 2, int(reach) + 2));

    {
        ThemeGridPaints paints(grid->viewport());
        AppEventBus::instance().post(EventThemeShareLike {themes[row].id, themes[row].likeCount + 1, true});
        ASSERT_TRUE(processEventsUntil([&] { return grid->heartOf(row).liked && !paints.painted.isEmpty(); }));
        drainEvents();
        EXPECT_EQ(grid->heartOf(row).count, themes[row].likeCount + 1);
        EXPECT_TRUE(allowed.contains(paints.painted.boundingRect())) << "a like from elsewhere repaints its card";
        EXPECT_TRUE(paints.painted.intersects(cell));
        for (int other = 0; other < grid->count(); ++other) {
            if (other != row)
                EXPECT_FALSE(paints.painted.intersects(grid->cellRect(other).toAlignedRect().adjusted(1, 1, -1, -1)))
                    << other;
        }
    }
    // The grid takes the focus at the click; its own repaint is not the like's.
    grid->setFocus(Qt::MouseFocusReason);
    drainEvents();
    {
        ThemeGridPaints paints(grid->viewport());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->heartRect(row).center().toPoint());
        EXPECT_FALSE(grid->heartOf(row).liked) << "the heart answers at once";
        ASSERT_TRUE(processEventsUntil([&] { return !paints.painted.isEmpty(); }));
        drainEvents();
        EXPECT_TRUE(allowed.contains(paints.painted.boundingRect())) << "a tapped heart repaints its card";
        EXPECT_FALSE(paints.painted.intersects(grid->cellRect(0).toAlignedRect().adjusted(1, 1, -1, -1)));
        EXPECT_FALSE(paints.painted.intersects(grid->cellRect(5).toAlignedRect().adjusted(1, 1, -1, -1)));
    }
}

} // namespace
