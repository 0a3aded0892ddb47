#include "widgets/sheet/bill_type_choose_sheet.h"

#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "features/functions/recycle_bill/bill_type_choose_sheet.h"
#include "support/dialog_test_window.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"

#include <gtest/gtest.h>

namespace {

BillTypeBean type(qint64 tid, const QString &name, qint64 income, std::optional<qint64> father = std::nullopt)
{
    BillTypeBean bean;
    bean.tid = tid;
    bean.name = name;
    bean.icon = QStringLiteral("qita");
    bean.income = income;
    bean.fatherTid = father;
    return bean;
}

void cacheTypes()
{
    BillTypeBean gone = type(5, QStringLiteral("旧"), 2);
    gone.del = 1;
    BillTypeBean system = type(505, QStringLiteral("手续费"), 2);
    system.del = 2;
    BillTypeManager::instance().setTypesForTest({type(3, QStringLiteral("餐饮"), 2), type(31, QStringLiteral("早餐"), 2, 3),
                                                 type(14, QStringLiteral("水果"), 2), gone, system,
                                                 type(201, QStringLiteral("礼金"), 1)});
}

QList<qint64> tids(const QList<BillTypeBean> &types)
{
    QList<qint64> ids;
    for (const BillTypeBean &bean : types)
        ids.append(bean.tid.value_or(0));
    return ids;
}

TEST(BillTypeChooseSheet, GridGeometryFollowsTheWindow)
{
    using Geometry = BillTypeChooseGrid::Geometry;
    EXPECT_EQ(BillTypeChooseGrid::geometryFor(400), (Geometry {5, 75, 12.5}));
    EXPECT_EQ(BillTypeChooseGrid::geometryFor(824), (Geometry {11, 72, 16}));
    EXPECT_EQ(BillTypeChooseGrid::geometryFor(1237), (Geometry {17, 71, 15}));
    EXPECT_EQ(BillTypeChooseGrid::geometryFor(200), (Geometry {5, 35, 12.5}));
}

TEST(BillTypeChooseSheet, ListsTheKindsTypesOfTheBook)
{
    cacheTypes();
    BillBookBean local;
    local.bid = 1;
    BillBookBean subset;
    subset.bid = 2;
    subset.types = QStringLiteral("14");
    BillBookBean shared;
    shared.bid = 3;
    shared.sBid = QStringLiteral("sb-3");
    BookManager::instance().setBookListForTest({local, subset, shared});

    EXPECT_EQ(tids(BillTypeChooseSheet::listedTypes(2, std::nullopt, false)), (QList<qint64> {3, 31, 14}));
    EXPECT_EQ(tids(BillTypeChooseSheet::listedTypes(2, std::nullopt, true)), (QList<qint64> {3, 31, 14, 505}));
    EXPECT_EQ(tids(BillTypeChooseSheet::listedTypes(2, 2, false)), QList<qint64> {14});
    EXPECT_EQ(tids(BillTypeChooseSheet::listedTypes(1, 1, false)), QList<qint64> {201});
    EXPECT_EQ(BillTypeChooseSheet::titleOf(2), QStringLiteral("选择支出分类"));
    EXPECT_EQ(BillTypeChooseSheet::titleOf(1), QStringLiteral("选择收入分类"));

    // The simple chooser: top-level types only; a shared book without
    // types of the kind lists none, a local one falls back to all.
    EXPECT_EQ(tids(RecycleBill::BillTypeChooseSheet::listedTypes(2, std::nullopt)), (QList<qint64> {3, 14}));
    EXPECT_EQ(tids(RecycleBill::BillTypeChooseSheet::listedTypes(1, 2)), QList<qint64> {201});
    EXPECT_TRUE(RecycleBill::BillTypeChooseSheet::listedTypes(2, 3).isEmpty());
}

TEST(BillTypeChooseSheet, PickingATypeClosesTheDialogWithIt)
{
    cacheTypes();
    DialogTestWindow window(QSize(400, 700));
    QCoro::Task<std::optional<BillTypeBean>> chosen = BillTypeChooseSheet::show(window.get(), 2, std::nullopt, false, 14);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *grid = route->content()->findChild<BillTypeChooseGrid *>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->types().size(), 3);
    grid->pick(2);
    const std::optional<BillTypeBean> result = awaitTask(std::move(chosen));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->tid, std::optional<qint64>(14));
    window.waitUntilClear();

    BillBookBean shared;
    shared.bid = 3;
    shared.sBid = QStringLiteral("sb-3");
    BookManager::instance().setBookListForTest({shared});
    QCoro::Task<std::optional<BillTypeBean>> none = RecycleBill::BillTypeChooseSheet::show(window.get(), 2, 3);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    EXPECT_NE(route->content()->findChild<EmptyView *>(), nullptr) << "没有符合条件的分类";
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(none)), std::nullopt);
}

TEST(BillTypeIconChooseSheet, CallbackHearsOncePerOpening)
{
    DialogTestWindow window;
    std::function<void(QVariantMap)> choose;
    BillTypeIconChooseSheet::setViewBuilder([&choose](std::function<void(QVariantMap)> relay) {
        choose = relay;
        return new QWidget;
    });
    QList<std::optional<QVariantMap>> heard;
    const auto callback = [&heard](std::optional<QVariantMap> icon) { heard.append(icon); };

    QCoro::Task<std::optional<QVariantMap>> closed = BillTypeIconChooseSheet::show(window.get(), callback);
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(closed)), std::nullopt);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first(), std::nullopt) << "closed without a choice: nothing, once";

    heard.clear();
    QCoro::Task<std::optional<QVariantMap>> picked = BillTypeIconChooseSheet::show(window.get(), callback);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    const QVariantMap icon {{QStringLiteral("icon"), QStringLiteral("canyin")}, {QStringLiteral("name"), QStringLiteral("餐饮")},
                            {QStringLiteral("useWord"), false}};
    choose(icon);
    choose(QVariantMap {{QStringLiteral("icon"), QStringLiteral("later")}});
    closeZyDialog(route->content(), icon);
    EXPECT_EQ(awaitTask(std::move(picked)), std::optional<QVariantMap>(icon));
    ASSERT_EQ(heard.size(), 1) << "the first choice alone, and nothing more on close";
    EXPECT_EQ(heard.first(), std::optional<QVariantMap>(icon));
    BillTypeIconChooseSheet::setViewBuilder({});
    window.waitUntilClear();
}

} // namespace
