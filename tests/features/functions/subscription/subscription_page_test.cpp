// The subscription page: the list and grid sizes by width, the status of a
// card, the grey of an expired icon, and the page over a real database in
// both header modes, with its chips, empty view and archived link.
#include "features/functions/subscription/subscription_manager_page.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "features/functions/subscription/subscription_database_test.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "platform/key_value_store.h"
#include "support/manager_test_support.h"
#include "support/scoped_time_zone.h"
#include "support/widget_actions.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_icon_button.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QDateTime pageAt(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

AssetBean subscriptionRow(const QString &extra, std::optional<QDateTime> date = pageAt(2025, 4, 1))
{
    AssetBean bean;
    bean.type = 3;
    bean.name = QStringLiteral("row");
    bean.unitPrice = 10;
    bean.date = date;
    bean.extra = extra;
    return bean;
}

TEST(SubscriptionLayoutTest, GridAndListSizesByWidth)
{
    const struct
    {
        double width;
        int perRow;
        double tileWidth;
        double height;
    } grid[] = {{500, 4, 125, 125.0 * 128 / 92},
                {200, 1, 200, 200.0 * 128 / 92},
                {119, 1, 119, 119.0 * 128 / 92},
                {70, 1, 70, 106}};
    for (const auto &c : grid) {
        SCOPED_TRACE(c.width);
        const SubscriptionLayout::GridTiles tiles = SubscriptionLayout::gridTiles(c.width);
        EXPECT_EQ(tiles.perRow, c.perRow);
        EXPECT_DOUBLE_EQ(tiles.width, c.tileWidth);
        EXPECT_NEAR(tiles.height, c.height, 1e-9);
    }
    const struct
    {
        double width;
        int columns;
        double cardWidth;
    } list[] = {{1000, 3, 328}, {599, 1, 599}, {1400, 4, 344}, {900, 3, (900.0 - 16) / 3}};
    for (const auto &c : list) {
        SCOPED_TRACE(c.width);
        const SubscriptionLayout::ListColumns columns = SubscriptionLayout::listColumns(c.width);
        EXPECT_EQ(columns.columns, c.columns);
        EXPECT_DOUBLE_EQ(columns.width, c.cardWidth);
    }
}

TEST(SubscriptionStatusTest, TextsByKindAndDaysLeft)
{
    const ScopedTimeZone zone("Europe/Berlin");
    const QDateTime now = pageAt(2025, 5, 20);
    const qint64 in7 = pageAt(2025, 5, 27).toMSecsSinceEpoch();
    const qint64 in8 = pageAt(2025, 5, 28).toMSecsSinceEpoch();
    // Stopped renewal whose last paid period ended yesterday.
    const QString stopped = QStringLiteral(R"({"auto":true,"endDate":%1,"stopDate":%2})")
                                .arg(pageAt(2025, 4, 19).toMSecsSinceEpoch())
                                .arg(pageAt(2025, 4, 20).toMSecsSinceEpoch());
    const struct
    {
        const char *name;
        AssetBean row;
        QString text;
        QColor color;
    } cases[] = {
        {"permanent", subscriptionRow(R"({"type":1})"), QStringLiteral("永久有效"), QColor(0xFF4CAF50)},
        {"one-off in 7 days", subscriptionRow(QStringLiteral(R"({"auto":false,"endDate":%1})").arg(in7)),
         QStringLiteral("2025-05-27 到期"), QColor(0xFFF44336)},
        {"one-off in 8 days", subscriptionRow(QStringLiteral(R"({"auto":false,"endDate":%1})").arg(in8)),
         QStringLiteral("2025-05-28 到期"), QColor(0xFF4CAF50)},
        {"stopped, ended yesterday", subscriptionRow(stopped, pageAt(2025, 3, 19)), QStringLiteral("已过期"),
         QColor(0xFF9E9E9E)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SubscriptionStatus::Text> text = SubscriptionStatus::text(c.row, now);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->color, c.color);
    }
    EXPECT_FALSE(SubscriptionStatus::text(subscriptionRow(R"({"auto":false})"), now));
    EXPECT_FALSE(SubscriptionStatus::text(subscriptionRow(R"({"type":5})"), now));

    QImage red(2, 1, QImage::Format_ARGB32);
    red.setPixel(0, 0, qRgba(255, 0, 0, 255));
    red.setPixel(1, 0, qRgba(0, 0, 255, 128));
    const QImage grey = SubscriptionStatus::greyed(red);
    EXPECT_EQ(qRed(grey.pixel(0, 0)), 54);
    EXPECT_EQ(qGreen(grey.pixel(0, 0)), 54);
    EXPECT_EQ(qBlue(grey.pixel(1, 0)), 18);
    EXPECT_EQ(qAlpha(grey.pixel(1, 0)), 128);
}

class SubscriptionPageTest : public SubscriptionDatabaseTest
{
protected:
    static void store(AssetBean row) { dbInstance().dao<AssetBeanDao>().insertFn(row); }
};

TEST_F(SubscriptionPageTest, EmptyThenRowsInBothHeaderModesAndViews)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    auto page = std::make_unique<SubscriptionManagerPage>();
    page->resize(1000, 800);
    page->show();
    processEventsUntil([&] { return page->emptyView() != nullptr; });
    EXPECT_EQ(page->chips(), nullptr);
    EXPECT_EQ(page->archivedLink(), nullptr);
    ASSERT_NE(page->findChild<QWidget *>(QStringLiteral("SubscriptionEmptyAdd")), nullptr);

    AssetBean music = subscriptionRow(R"({"type":1,"category":"Music"})");
    music.name = QStringLiteral("Music");
    store(music);
    AssetBean archived = subscriptionRow(R"({"type":1})");
    archived.del = 1;
    store(archived);
    AssetBean video = subscriptionRow(
        QStringLiteral(R"({"auto":true,"endDate":%1,"category":"Video"})").arg(pageAt(2025, 5, 1).toMSecsSinceEpoch()),
        pageAt(2025, 4, 24, 12));
    video.name = QStringLiteral("Video");
    store(video);
    processEventsUntil([&] { return page->cells().size() == 2 && page->archivedLink() != nullptr; });
    ASSERT_NE(page->chips(), nullptr);
    EXPECT_EQ(page->chips()->height(), 44);
    // Next renewal of "Video" is 24 May: expiring soon.
    auto *soon = page->findChild<QLabel *>(QStringLiteral("SubscriptionExpiringSoon"));
    ASSERT_NE(soon, nullptr);
    EXPECT_TRUE(soon->text().contains(QStringLiteral("1")));
    auto *total = page->findChild<QLabel *>(QStringLiteral("SubscriptionTotalValue"));
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->text().contains(QStringLiteral("20")));

    // The reorder action shows with two rows; Enter opens the card.
    EXPECT_EQ(page->cells().first()->actionButtons().size(), 3);
    std::optional<QString> opened;
    SubscriptionPageHooks::instance().openDetail = [&](QWidget *, const AssetBean &row) { opened = row.name; };
    QTest::keyClick(page->cells().first(), Qt::Key_Return);
    SubscriptionPageHooks::instance().openDetail = {};
    EXPECT_TRUE(opened.has_value());

    clickCentre(page->modeButton());
    processEventsUntil([&] { return page->findChild<QWidget *>(QStringLiteral("SubscriptionPieRow")) != nullptr; });
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("SubscriptionPieRow"))->height(), 200);
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(SubscriptionManagerController::kTabIndexKey)), 1);

    page->controller().viewType.set(2);
    processEventsUntil([&] { return page->tiles().size() == 2; });
    EXPECT_TRUE(page->cells().isEmpty());

    // The chip of "Music" filters; Right moves to the next chip.
    page->controller().currentCategory.set(QStringLiteral("Music"));
    processEventsUntil([&] { return page->tiles().size() == 1; });
    QTest::keyClick(page->chips(), Qt::Key_Right);
    EXPECT_EQ(page->controller().currentCategory.get(), QStringLiteral("Video"));
}

TEST_F(SubscriptionPageTest, ASecondPageLeavesTheFirstDrawingNothing)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    dbInstance().dao<AssetBeanDao>().insertFn(subscriptionRow(R"({"type":1,"category":"Music"})"));
    auto first = std::make_unique<SubscriptionManagerPage>();
    first->resize(800, 600);
    first->show();
    processEventsUntil([&] { return !first->cells().isEmpty(); });
    // The More page builds a new one for another width before the old goes.
    auto second = std::make_unique<SubscriptionManagerPage>();
    second->resize(1200, 600);
    second->show();
    processEventsUntil([&] { return !second->cells().isEmpty(); });
    EXPECT_TRUE(first->cells().isEmpty());
    EXPECT_EQ(first->header(), nullptr);
    first->resize(900, 600);
    first->rebuild();
    first->openMenu();
    EXPECT_TRUE(first->cells().isEmpty());
    first.reset();
    EXPECT_EQ(PageControllerRegistry::instance().find<SubscriptionManagerController>(), &second->controller());
}

TEST_F(SubscriptionPageTest, AStopRedrawsItsCardAndTheHeaderAndKeepsTheOtherCards)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    for (int i = 0; i < 3; ++i) {
        AssetBean row = subscriptionRow(QStringLiteral(R"({"auto":true,"recycle":1,"category":"Video"})"),
                                        pageAt(2025, 4, 24 - i, 12));
        row.name = QStringLiteral("row %1").arg(i);
        row.sort = i;
        store(row);
    }
    auto page = std::make_unique<SubscriptionManagerPage>();
    page->resize(1000, 800);
    page->show();
    page->controller().sortType.set(SubscriptionManagerController::custom);
    ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 3; }));
    QCoreApplication::processEvents();
    auto cellOf = [&](int i) {
        return page->findChild<SwipeActionCell *>(
            QStringLiteral("SubscriptionCell_%1").arg(*page->controller().availables.get().at(i).aid));
    };
    QList<QPointer<SwipeActionCell>> before;
    for (int i = 0; i < 3; ++i)
        before.append(cellOf(i));
    ASSERT_FALSE(before.contains(nullptr));
    QPointer<QWidget> header = page->header();
    auto autoCount = [&] {
        auto *value = page->findChild<QLabel *>(QStringLiteral("SubscriptionAutoValue"));
        return value ? value->text() : QString();
    };
    EXPECT_EQ(autoCount(), QStringLiteral("3"));

    const AssetBean stopped = page->controller().availables.get().at(1);
    SubscriptionManagerController::stopRenewal(stopped, Clock::now());
    ASSERT_TRUE(processEventsUntil([&] { return page->header() != header.data(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(autoCount(), QStringLiteral("2")) << "the header counts the stop";
    ASSERT_EQ(page->cells().size(), 3);
    EXPECT_EQ(cellOf(0), before.at(0).data()) << "an unchanged card stays";
    EXPECT_EQ(cellOf(2), before.at(2).data()) << "an unchanged card stays";
    EXPECT_FALSE(before.at(1) && before.at(1)->isVisible()) << "the stopped card is drawn again";
    SwipeActionCell *redrawn = cellOf(1);
    ASSERT_NE(redrawn, nullptr);
    EXPECT_TRUE(redrawn->isVisible());
    QWidget *previous = redrawn->previousInFocusChain();
    EXPECT_TRUE(previous == before.at(0).data() || before.at(0)->isAncestorOf(previous))
        << "the new card keeps its place in the keyboard order";
    // The new card opens the stored row, not the one drawn before the stop.
    std::optional<AssetBean> opened;
    SubscriptionPageHooks::instance().openDetail = [&](QWidget *, const AssetBean &row) { opened = row; };
    QTest::keyClick(redrawn, Qt::Key_Return);
    SubscriptionPageHooks::instance().openDetail = {};
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->extra.value_or(QString()).contains(QStringLiteral("stopDate")));

    // A new row changes the places: the page is built again.
    store(subscriptionRow(R"({"type":1})"));
    ASSERT_TRUE(processEventsUntil([&] { return page->cells().size() == 4; }));
    EXPECT_FALSE(before.at(0) && before.at(0)->isVisible());
}

} // namespace
