// Items, gold holdings and subscriptions: the extra object by kind, its typed
// accessors and defaults, and the map forms.
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/asset_log_bean.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

// Checks how an AssetBean turns its extra text column into a typed object, and how values go back
// into text and maps. The type number picks the class that extraInfo() hands out. That object is
// parsed on first use and kept, so a later write to extra doesn't reach it, while setExtraInfo()
// replaces the text and the object together. The extra classes are also built on their own, to
// read the defaults of an empty map and to pass values through map(). Key order and key count of
// the JSON forms are pinned, so reordering what toJson() writes breaks a test.
TEST(AssetBeanTest, ExtraObjectByKind)
{
    AssetBean gold;
    gold.type = 1;
    gold.extra = QStringLiteral("null");
    ASSERT_TRUE(dynamic_cast<GoldExtra *>(gold.extraInfo().get()));
    EXPECT_TRUE(gold.extraInfo()->map().empty());

    AssetBean item;
    item.type = 2;
    item.extra = QStringLiteral("null");
    EXPECT_TRUE(item.extraInfo()->map().empty());
    // The object built by the first extraInfo() call stays in use, so array text is parsed only by
    // the fresh bean below.
    item.extra = QStringLiteral("[1,2]");
    EXPECT_TRUE(item.extraInfo()->map().empty()) << "kept from the first parse";
    AssetBean list;
    list.type = 3;
    list.extra = QStringLiteral("[1,2]");
    ASSERT_TRUE(dynamic_cast<SubscriptionExtra *>(list.extraInfo().get()));
    EXPECT_TRUE(list.extraInfo()->map().empty());
    EXPECT_EQ(list.extra, QStringLiteral("[1,2]")) << "nothing written back";

    AssetBean phone;
    phone.type = 2;
    phone.extra = QStringLiteral(R"({"unit":"台","avg_mode":2})");
    EXPECT_EQ(phone.extraInfo()->unit(), QStringLiteral("台"));
    EXPECT_EQ(phone.extraInfo()->avgMode(), 2);

    AssetExtra empty;
    phone.setExtraInfo(empty);
    EXPECT_FALSE(phone.extra);
    AssetExtra changed;
    changed.setTargetMode(1);
    changed.setTargetAmount(2.5);
    // Keys are stored in the order the setters ran; sorted keys would put target_amount before
    // target_mode and fail the comparison.
    phone.setExtraInfo(changed);
    EXPECT_EQ(phone.extra, QStringLiteral(R"({"target_mode":1,"target_amount":2.5})"));
    EXPECT_EQ(phone.extraInfo()->targetAmount(), 2.5);
}

TEST(AssetBeanTest, DefaultsAndKindNames)
{
    const AssetExtra item;
    EXPECT_EQ(item.unit(), QStringLiteral("件"));
    EXPECT_EQ(item.avgMode(), 1);
    EXPECT_EQ(item.quickUseMode(), -1);
    EXPECT_EQ(item.quickUseStep(), 1.0);
    EXPECT_EQ(item.targetMode(), 0);
    EXPECT_EQ(item.assetType(), QStringLiteral("其他"));
    const GoldExtra gold;
    EXPECT_EQ(gold.mode(), 0);
    EXPECT_TRUE(gold.transactions().isEmpty());
    const SubscriptionExtra subscription;
    EXPECT_EQ(subscription.type(), 0);
    EXPECT_EQ(subscription.recycle(), 3);
    EXPECT_EQ(subscription.currency(), QStringLiteral("CNY"));
    EXPECT_FALSE(subscription.category());

    AssetBean named;
    // Type 4 takes its label from assetType in extra and falls back to 其他 when that is unset,
    // while type 6 is named without any extra.
    named.type = 4;
    EXPECT_EQ(named.typeName(), QStringLiteral("其他"));
    AssetBean custom;
    custom.type = 4;
    custom.extra = QStringLiteral(R"({"assetType":"乐器"})");
    EXPECT_EQ(custom.typeName(), QStringLiteral("乐器"));
    AssetBean medicine;
    medicine.type = 6;
    EXPECT_EQ(medicine.typeName(), QStringLiteral("药品"));
    EXPECT_EQ(AssetType::name(42), QStringLiteral("其他"));
}

TEST(AssetBeanTest, GoldAndSubscriptionValues)
{
    GoldExtra gold;
    GoldTransaction sale;
    sale.id = 1;
    sale.type = 1;
    sale.date = QDateTime::fromMSecsSinceEpoch(1700000000000);
    sale.amount = 800.0;
    sale.quantity = 2.0;
    gold.setTransactions({sale});
    gold.setGiver(QStringLiteral("奶奶"));
    const QList<GoldTransaction> back = GoldExtra(gold.map()).transactions();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first().date, sale.date);
    EXPECT_EQ(back.first().amount, 800.0);
    EXPECT_EQ(gold.map()["transactions"][0].begin().key(), "id");
    // Setting nullopt removes the key instead of storing a JSON null, which count() would still
    // report as 1.
    gold.setGiver(std::nullopt);
    EXPECT_EQ(gold.map().count("giver"), 0u);

    SubscriptionExtra subscription;
    subscription.setEndDate(QDateTime::fromMSecsSinceEpoch(1700000000000));
    subscription.setNotification(NotifyBean {QTime(9, 0), NotifyType::Before3, std::nullopt});
    subscription.setAutoRenew(true);
    EXPECT_EQ(subscription.map()["endDate"], 1700000000000);
    EXPECT_EQ(subscription.notification()->type, NotifyType::Before3);
    EXPECT_EQ(subscription.autoRenew(), true);
}

TEST(AssetBeanTest, MapFormsAndPhotos)
{
    AssetBean item;
    item.name = QStringLiteral("n");
    item.photos = QStringLiteral(",a.jpg,,b.jpg");
    EXPECT_EQ(item.photoUrls(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_TRUE(AssetBean().photoUrls().isEmpty());
    const nlohmann::ordered_json json = item.toJson();
    // Only name and photos were set, so the 22 keys show that unset columns are written as well.
    EXPECT_EQ(json.size(), 22u);
    EXPECT_EQ(std::next(json.begin(), 6).key(), "date");
    EXPECT_EQ(std::prev(json.end()).key(), "subcategory");

    AssetLog log;
    log.aid = 2;
    EXPECT_EQ(log.toJson()["cost"], 0);
    log.cost = true;
    EXPECT_EQ(log.toJson()["cost"], 1);
    EXPECT_EQ(std::prev(log.toJson().end()).key(), "cost");
}
