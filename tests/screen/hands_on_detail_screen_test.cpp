// The side ledgers' detail pages as a person meets them in a real window:
// a page left open while the record it shows is changed from another page,
// or while the theme is switched from the title bar, must look as the same
// page opened afresh afterwards.
#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/gold/gold_sheets.h"
#include "features/functions/item/item_detail_page.h"
#include "features/functions/subscription/subscription_detail_sheet.h"
#include "features/functions/target_day/target_day_detail_page.h"
#include "support/test_environment.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

const QDateTime kHandsOnDay(QDate(2026, 3, 2), QTime(9, 30));

// One detail page: how it opens over the window and how it is found.
struct HandsOnDetail
{
    QString name;
    std::function<QCoro::Task<>(QWidget *)> show;
    std::function<QWidget *(QWidget *)> find;
    // A change to the shown record, as another page makes it.
    std::function<void()> changeElsewhere;
};

template<class Page> std::function<QWidget *(QWidget *)> handsOnFind()
{
    return [](QWidget *window) -> QWidget * { return visibleChild<Page>(window); };
}

class HandsOnDetailScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (IsSkipped())
            return;
        installResponsiveDialogOpener();
    }

    void TearDown() override
    {
        opening_.clear();
        setResponsiveDialogOpener({});
        AppearanceScreenTest::TearDown();
    }

    static AssetBean storeAsset(qint64 type, const QString &name, double price, const QString &extra = QString())
    {
        AssetBean asset;
        asset.type = type;
        asset.name = name;
        asset.quantity = type == 1 ? 10 : 1;
        asset.unitPrice = price;
        asset.totalCost = price * asset.quantity;
        asset.date = kHandsOnDay;
        asset.createTime = kHandsOnDay;
        asset.bid = 1;
        asset.remark = QStringLiteral("出差常用");
        if (!extra.isEmpty())
            asset.extra = extra;
        asset.aid = dbInstance().dao<AssetBeanDao>().insertFn(asset);
        return asset;
    }

    // Another page renames the asset and changes its price.
    static std::function<void()> renameAsset(qint64 aid)
    {
        return [aid] {
            AssetBean asset = *dbInstance().dao<AssetBeanDao>().assetOf(aid);
            asset.name = QStringLiteral("改名之后");
            asset.remark = QStringLiteral("新的备注");
            dbInstance().dao<AssetBeanDao>().updateFn(asset);
        };
    }

    QList<HandsOnDetail> seedDetails()
    {
        QList<HandsOnDetail> details;
        const AssetBean gold = storeAsset(1, QStringLiteral("手镯"), 500);
        details.append({QStringLiteral("gold-detail"),
                        [gold](QWidget *over) { return GoldDetailSheet::show(over, gold); },
                        handsOnFind<GoldDetailSheet>(), renameAsset(*gold.aid)});
        const AssetBean item = storeAsset(2, QStringLiteral("降噪耳机"), 1299);
        details.append({QStringLiteral("item-detail"),
                        [item](QWidget *over) { return ItemDetailPage::show(over, item); },
                        handsOnFind<ItemDetailPage>(), renameAsset(*item.aid)});
        const AssetBean subscription
            = storeAsset(3, QStringLiteral("Notes"), 98, QStringLiteral(R"({"type":1,"category":"生产力"})"));
        details.append({QStringLiteral("subscription-detail"),
                        [subscription](QWidget *over) { return SubscriptionDetailSheet::show(over, subscription); },
                        handsOnFind<SubscriptionDetailSheet>(), renameAsset(*subscription.aid)});
        TargetDayBean day;
        day.name = QStringLiteral("旅行出发");
        day.date = QDateTime(QDate::currentDate().addDays(45), QTime(0, 0));
        day.createDate = day.date;
        day.isNongli = false;
        day = TargetDayManager::instance().updateTargetDay(day);
        details.append({QStringLiteral("target-day-detail"),
                        [day](QWidget *over) { return TargetDayDetailPage::show(over, day); },
                        handsOnFind<TargetDayDetailPage>(),
                        [id = day.targetId] {
                            for (TargetDayBean stored : TargetDayManager::instance().targetDays().get()) {
                                if (stored.targetId != id)
                                    continue;
                                stored.name = QStringLiteral("改名之后");
                                TargetDayManager::instance().updateTargetDay(stored);
                            }
                        }});
        return details;
    }

    std::vector<QCoro::Task<>> opening_;

    QWidget *open(const HandsOnDetail &detail)
    {
        QWidget *over = shownMorePage();
        if (!over)
            return nullptr;
        // The page lives as long as its task.
        opening_.push_back(detail.show(over));
        QWidget *page = detail.find(app.get());
        drainEvents();
        return page;
    }

    void close(QWidget *page)
    {
        const QPointer<QWidget> closing(page);
        QTest::keyClick(page, Qt::Key_Escape);
        processEventsUntil([closing] { return !closing || !closing->isVisible(); });
        drainEvents();
    }

    // What `page` paints once two grabs in a row are alike.
    static QImage settled(QWidget *page)
    {
        QImage last = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int attempt = 0; attempt < 40; ++attempt) {
            QTest::qWait(75);
            const QImage next = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (next == last)
                return next;
            last = next;
        }
        return last;
    }

    // The share of pixels in which the live page differs from a fresh one;
    // both are kept when they differ.
    static double differs(const QImage &live, const QImage &fresh, const QString &what)
    {
        const double share = live.size() == fresh.size() ? differingShare(live, fresh, live.rect()) : 1.0;
        if (share >= 0.002) {
            keepPicture(live, QStringLiteral("hands-on-") + what + QStringLiteral("-live"));
            keepPicture(fresh, QStringLiteral("hands-on-") + what + QStringLiteral("-fresh"));
        }
        return share;
    }

    // The page open while `change` runs, against the page opened afresh.
    void expectLiveAsFresh(const HandsOnDetail &detail, const QString &what, const std::function<void()> &change)
    {
        SCOPED_TRACE((detail.name + QLatin1Char(' ') + what).toStdString());
        QWidget *page = open(detail);
        ASSERT_NE(page, nullptr);
        settled(page);
        change();
        drainEvents();
        page = detail.find(app.get());
        ASSERT_NE(page, nullptr);
        const QImage live = settled(page);
        close(page);
        page = open(detail);
        ASSERT_NE(page, nullptr);
        const QImage fresh = settled(page);
        close(page);
        EXPECT_LT(differs(live, fresh, detail.name + QLatin1Char('-') + what), 0.002);
    }
};

TEST_P(HandsOnDetailScreenTest, ADetailPageOpenWhileTheThemeSwitchesLooksAsOpenedInIt)
{
    const QList<HandsOnDetail> details = seedDetails();
    openMainWindow();
    for (const HandsOnDetail &detail : details) {
        expectLiveAsFresh(detail, QStringLiteral("switched"), [this] { clickThemeSwitch(app.get()); });
        expectLiveAsFresh(detail, QStringLiteral("switched-back"), [this] { clickThemeSwitch(app.get()); });
    }
}

TEST_P(HandsOnDetailScreenTest, ADetailPageOpenWhileAnotherPageChangesItsRecordShowsTheChange)
{
    const QList<HandsOnDetail> details = seedDetails();
    openMainWindow();
    for (const HandsOnDetail &detail : details)
        expectLiveAsFresh(detail, QStringLiteral("changed"), detail.changeElsewhere);
}

INSTANTIATE_TEST_SUITE_P(Appearance, HandsOnDetailScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
