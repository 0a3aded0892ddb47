// The item list's state over a real database file: groups from the live rows
// in their saved order, the type renames written in one batch, filters, the
// sixteen sorts, the current type for the editor, quick use's hook, the used
// count and the header picture.
#include "features/functions/item/item_manager_controller.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/app_folders.h"
#include "common/clock.h"
#include "common/file_util.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/asset_log_bean.h"
#include "core/db/change_stream.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/asset_value_store.h"
#include "features/functions/item/item_database_test.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_extra_reading.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/color_picker_sheet.h"
#include "widgets/sheet/option_choose_sheet.h"

#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_image_store.h"
#include "support/fake_server.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "core/http/http_controller.h"
#include "features/functions/item/asset_location_rows.h"
#include "features/functions/item/asset_location_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include <QImage>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ItemManagerControllerTests {

using Json = nlohmann::ordered_json;
using Sort = ItemManagerController::SortType;

// Describes one row to insert. Designated initialisers let a test name just the fields it cares
// about, and C++ wants them in the order declared here. What is left out makes a plain food row:
// type 7, one unit, no cost, no dates.
struct Item
{
    qint64 type = 7;
    QString name = QStringLiteral("物品");
    QString customType;
    bool archived = false;
    std::optional<QString> channel;
    std::optional<QString> location;
    std::optional<QDateTime> date;
    // Ends up in the bean's `updateTime`, which is the column the expiry sorts are checked
    // against.
    std::optional<QDateTime> expires;
    double quantity = 1;
    std::optional<double> consumed;
    double totalCost = 0;
    // Raw JSON text for the `extra` column, so a test can also store a mistyped value there.
    std::optional<QString> extra;
};

// The controller under test lives in the page registry, not in the test body, so the fixture has
// to take it down. Tests talk to it through started(), prepare rows with add(), and read results
// back through the store or plain SQL so that the check does not depend on the controller's own
// memory.
class ItemManagerControllerTest : public ItemDatabaseTest
{
protected:
    // The order matters: the controller goes first, while the database it follows is still open,
    // then the hooks, whose lambdas refer to locals of the finished test, and last the database.
    // It also runs after tests that registered no controller.
    void TearDown() override
    {
        PageControllerRegistry::instance().remove<ItemManagerController>();
        ItemManagerHooks::instance() = {};
        ItemDatabaseTest::TearDown();
    }

    // Inserts through the DAO, as the app's own writes do, and returns the new row's id. `sort` is
    // apart from the spec because it sets the saved order of the row, not what the item is; rows
    // left at 0 tie.
    static qint64 add(const Item &spec, qint64 sort = 0)
    {
        AssetBean item;
        item.type = spec.type;
        item.name = spec.name;
        item.sort = sort;
        item.channel = spec.channel;
        item.location = spec.location;
        item.date = spec.date;
        item.updateTime = spec.expires;
        item.quantity = spec.quantity;
        item.consumed = spec.consumed;
        item.totalCost = spec.totalCost;
        if (spec.archived)
            item.del = 1;
        // The kind is set on the parsed extra object, and flushExtra() then brings it into the
        // `extra` text that the row stores. Without the flush the row would be written without its
        // custom kind.
        if (!spec.customType.isEmpty()) {
            item.extraInfo()->setAssetType(spec.customType);
            item.flushExtra();
        }
        // Comes after the custom kind and replaces the whole text, so a spec giving both
        // `customType` and `extra` keeps just the latter.
        if (spec.extra)
            item.extra = spec.extra;
        return dbInstance().dao<AssetBeanDao>().insertFn(item);
    }

    // Registers a controller as the page does and waits for its groups.
    ItemManagerController &started()
    {
        // The registry owns the controller. The reference returned from here is dead once remove()
        // has been called, so tests that start a second controller must take a new one.
        ItemManagerController &controller
            = PageControllerRegistry::instance().put(std::make_unique<ItemManagerController>());
        // The groups are never empty once the first read is in, since a database without items
        // still yields the built-in tabs. EXPECT is used because a gtest ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(processEventsUntil([&] { return !controller.groups.get().isEmpty(); }));
        // One more turn of the event loop, so that work queued behind the groups' change is done
        // before the test's first step.
        QCoreApplication::processEvents();
        return controller;
    }

    static QStringList names(const QList<ItemGroup> &groups)
    {
        QStringList list;
        for (const ItemGroup &group : groups)
            list.append(group.name);
        return list;
    }
    static QStringList names(const QList<AssetBean> &items)
    {
        QStringList list;
        for (const AssetBean &item : items)
            list.append(item.name);
        return list;
    }
    // The Chinese source text is the translation key. Expected names go through translate() too,
    // so the checks do not depend on which language is active.
    static QString tr(const char16_t *text) { return translate(QString::fromUtf16(text)); }
    // A stored null and a missing key both read back as null here, and is_null() holds for either.
    static Json stored(const char *key) { return KeyValueStore::instance().read(QString::fromLatin1(key)); }
    // Reads the kinds from the table itself, in id order, which is the order of insertion in these
    // tests. Archived rows are included. A row without `assetType` gives an empty string, but the
    // column must hold valid JSON, as parse() throws otherwise.
    static QStringList customTypesInRows()
    {
        QStringList types;
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("SELECT extra FROM assets WHERE type = 4 ORDER BY aid")))
            types.append(QString::fromStdString(
                Json::parse(row.text(QStringLiteral("extra")).toStdString()).value("assetType", std::string())));
        return types;
    }
};

// With no rows there is no first item to take a tab from, so the list falls back to a fixed set
// behind the all-items tab. The stored sort and view are absent as well, which shows their
// defaults.
TEST_F(ItemManagerControllerTest, WithoutItemsTheBuiltInKindsAreTheTabs)
{
    ItemManagerController &controller = started();
    EXPECT_EQ(names(controller.groups.get()),
              (QStringList {tr(u"全部"), tr(u"数码家电"), tr(u"优惠券"), tr(u"药品"), tr(u"食品"), tr(u"书籍")}));
    EXPECT_EQ(controller.currentAssetType(), 4) << "the all-items page adds custom items";
    EXPECT_EQ(controller.currentAssetTypeName(), std::nullopt);
    EXPECT_EQ(controller.sortType.get(), Sort::CreateDateDesc);
    EXPECT_EQ(controller.viewType.get(), 1);
}

// Tabs come from the rows, active before archived, and a saved order is then laid over them. The
// test goes through both stages and ends with a live insert.
TEST_F(ItemManagerControllerTest, GroupsFollowTheFirstItemsAndTheSavedOrder)
{
    // An archived custom kind sorts first by `sort` but active items come first.
    add({.type = 4, .name = QStringLiteral("旧药箱"), .customType = QStringLiteral("收藏"), .archived = true}, 0);
    // The active rows give 食品 (sort 1) and 外设 (sort 2). The milk at sort 3 belongs to a kind
    // already seen and adds no tab, and 收藏 comes last although its row has sort 0.
    add({.type = 7, .name = QStringLiteral("面包")}, 1);
    add({.type = 4, .name = QStringLiteral("键盘"), .customType = QStringLiteral("外设")}, 2);
    add({.type = 7, .name = QStringLiteral("牛奶")}, 3);
    {
        ItemManagerController &controller = started();
        EXPECT_EQ(names(controller.groups.get()),
                  (QStringList {tr(u"全部"), tr(u"食品"), QStringLiteral("外设"), QStringLiteral("收藏")}));
        EXPECT_EQ(controller.specialItemGroups().size(), 2);
        // The saved order is read when a controller starts, so this one has to go before the key
        // is written. The inner block keeps its dead reference out of reach.
        PageControllerRegistry::instance().remove<ItemManagerController>();
    }
    // A saved order that lacks a kind (a new one, or a built-in name of
    // another language) puts it after the listed ones.
    KeyValueStore::instance().write(QString::fromLatin1(ItemManagerController::kGroupsKey),
                                    Json::array({"外设", "", "Food"}));
    // In the saved list "" stands for the all-items tab and "Food" matches no group here. That
    // leaves 外设 and 全部 in the saved order, followed by the two unlisted kinds in their natural
    // order.
    ItemManagerController &controller = started();
    EXPECT_EQ(names(controller.groups.get()),
              (QStringList {QStringLiteral("外设"), tr(u"全部"), tr(u"食品"), QStringLiteral("收藏")}));

    // A new kind appears live, after the listed ones in the order of first items.
    add({.type = 6, .name = QStringLiteral("感冒药")}, 4);
    // Five groups show that the live query has delivered the new row. 药品 lands before 收藏 because
    // its row is active, though its sort of 4 is the highest.
    ASSERT_TRUE(processEventsUntil([&] { return controller.groups.get().size() == 5; }));
    EXPECT_EQ(names(controller.groups.get()), (QStringList {QStringLiteral("外设"), tr(u"全部"), tr(u"食品"),
                                                            tr(u"药品"), QStringLiteral("收藏")}));
}

// The current tab is stored by name and the tab order as a list of names, so both survive a
// reorder. The test then moves tabs while one of them is current and follows the page requests.
TEST_F(ItemManagerControllerTest, PageChangesAndReordersAreStored)
{
    add({.type = 7, .name = QStringLiteral("面包")}, 0);
    add({.type = 8, .name = QStringLiteral("小说")}, 1);
    ItemManagerController &controller = started();
    ASSERT_EQ(names(controller.groups.get()), (QStringList {tr(u"全部"), tr(u"食品"), tr(u"书籍")}));

    controller.onPageChanged(tr(u"书籍"));
    EXPECT_EQ(stored(ItemManagerController::kCurrentGroupKey), Json(tr(u"书籍").toStdString()));
    // The tabs are 全部 (0), 食品 (1) and 书籍 (2), so the index is derived from the group's place in
    // the list.
    EXPECT_EQ(controller.pageIndex.get(), 2);
    EXPECT_EQ(controller.currentAssetType(), 8);
    EXPECT_EQ(controller.currentAssetTypeName(), tr(u"书籍"));
    controller.onPageChanged(std::nullopt);
    EXPECT_TRUE(stored(ItemManagerController::kCurrentGroupKey).is_null()) << "all items store null";
    EXPECT_EQ(stored(ItemManagerController::kGroupsKey),
              Json::array({"", tr(u"食品").toStdString(), tr(u"书籍").toStdString()}));

    // Makes 食品 at index 1 the current tab, so that both moves below shift it and the page has to
    // follow.
    controller.onPageChanged(tr(u"食品"));
    QList<int> requested;
    QObject::connect(&controller, &ItemManagerController::pageRequested,
                     [&](int index, bool) { requested.append(index); });
    // Moving down counts the removed group: 0 → 2 lands between the two.
    controller.onReorderGroups(0, 2);
    // Worked through: taking 全部 out of index 0 leaves two tabs, and target 2 becomes 1 because the
    // removed tab was counted. It lands between 食品 and 书籍.
    EXPECT_EQ(names(controller.groups.get()), (QStringList {tr(u"食品"), tr(u"全部"), tr(u"书籍")}));
    // Moving up needs no such correction: nothing before the target was removed, so 书籍 goes from 2
    // straight to 0.
    controller.onReorderGroups(2, 0);
    EXPECT_EQ(names(controller.groups.get()), (QStringList {tr(u"书籍"), tr(u"食品"), tr(u"全部")}));
    EXPECT_EQ(stored(ItemManagerController::kGroupsKey),
              Json::array({tr(u"书籍").toStdString(), tr(u"食品").toStdString(), ""}));
    // 食品 sits at 0 after the first move and at 1 after the second, and each move asks the view for
    // that page without changing the current group.
    EXPECT_EQ(requested, (QList<int> {0, 1})) << "the shown page stays the current group";
}

// A custom kind exists only as text inside its rows, so renaming it means rewriting them. The test
// checks the refusals first, then a rename and a reorder given in one call, both right after the
// call and after the live query has answered.
TEST_F(ItemManagerControllerTest, RenamingACustomKindWritesEveryRowAndFollowsTheCurrentGroup)
{
    // These rows give the tabs 全部, 外设, 器材, 食品 at 0 to 3. The mouse is archived, so a rename that
    // covered just the listed rows would leave it behind with the old kind.
    add({.type = 4, .name = QStringLiteral("键盘"), .customType = QStringLiteral("外设")}, 0);
    add({.type = 4, .name = QStringLiteral("鼠标"), .customType = QStringLiteral("外设"), .archived = true}, 1);
    add({.type = 4, .name = QStringLiteral("相机"), .customType = QStringLiteral("器材")}, 2);
    add({.type = 7, .name = QStringLiteral("面包")}, 3);
    ItemManagerController &controller = started();
    controller.onPageChanged(QStringLiteral("外设"));

    // Both names are padded with blanks: the check works on the trimmed text, so "  " counts as
    // empty and " 器材 " as a duplicate of the existing kind.
    struct Refusal
    {
        QString name;
        const char16_t *toast;
    };
    for (const Refusal &refusal : {Refusal {QStringLiteral("  "), u"分类名称不能为空"},
                                   Refusal {QStringLiteral(" 器材 "), u"分类名称不能重复"}}) {
        // Taken anew for each refusal, so the name refused before is not carried into the next
        // attempt.
        QList<ManagedItemGroup> managed = controller.managedGroups();
        managed[1].name = refusal.name;
        EXPECT_FALSE(controller.applyManagedGroups(managed));
        EXPECT_EQ(toasts.messages.last(), tr(refusal.toast));
    }
    EXPECT_EQ(customTypesInRows(), (QStringList {"外设", "外设", "器材"})) << "refusals write nothing";
    // An empty list is refused as well, rather than being taken as a wish to drop the groups.
    EXPECT_FALSE(controller.applyManagedGroups({}));

    QList<ManagedItemGroup> managed = controller.managedGroups();
    // `oldName` ties an edited entry to the kind in the rows. It stays the same while `name` is
    // edited and entries are moved, which is how the call can tell a rename from a reorder.
    ASSERT_EQ(managed.at(1).oldName, QStringLiteral("外设"));
    EXPECT_EQ(managed.at(0).oldName, QString()) << "the all-items group";
    managed[1].name = QStringLiteral(" 键鼠 ");
    // Swaps 器材 and 食品, so the same call must both rename index 1 and save a new order.
    std::swap(managed[2], managed[3]);
    int reads = 0;
    QObject::connect(&controller.assets, &ObservableBase::changed, [&] { ++reads; });
    ASSERT_TRUE(controller.applyManagedGroups(managed));
    EXPECT_EQ(customTypesInRows(), (QStringList {"键鼠", "键鼠", "器材"})) << "archived rows too";
    EXPECT_EQ(controller.currentGroup.get(), QStringLiteral("键鼠"));
    EXPECT_EQ(stored(ItemManagerController::kCurrentGroupKey), Json("键鼠"));
    // Checked before the event loop runs again: the new names and order are already in the held
    // groups, without waiting for the database to report back.
    EXPECT_EQ(names(controller.groups.get()), (QStringList {tr(u"全部"), "键鼠", tr(u"食品"), "器材"}));
    // The live query reads the renamed rows back, in the order just saved.
    EXPECT_EQ(ItemExtraReading::assetType(controller.archivedAssets.get().value(0)), QStringLiteral("键鼠"))
        << "the held rows are renamed at once";
    // The count as it stands after the call itself. The wait that follows needs a change beyond
    // it, or it could be satisfied by the in-memory rename and prove nothing about the read from
    // the table.
    const int renamedInMemory = reads;
    ASSERT_TRUE(processEventsUntil([&] { return reads > renamedInMemory; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(names(controller.groups.get()), (QStringList {tr(u"全部"), "键鼠", tr(u"食品"), "器材"}));
    EXPECT_EQ(controller.pageIndex.get(), 1) << "the page stays on the renamed group";
    // The mouse carries the new name too but is archived, so the active list of the group holds
    // just the keyboard.
    EXPECT_EQ(names(controller.assetsOfGroup(controller.groups.get().at(1), {})), (QStringList {"键盘"}));
}

// A group's list is narrowed by channel, location path and keyword. The rows mix two kinds, a
// missing channel and a nested location, so that each condition has something to leave out.
TEST_F(ItemManagerControllerTest, FiltersAndKeywordNarrowTheGroup)
{
    add({.type = 7,
         .name = QStringLiteral("面包"),
         .channel = QStringLiteral("超市"),
         .location = QStringLiteral("厨房/冰箱/上层")});
    add({.type = 7,
         .name = QStringLiteral("牛奶"),
         .channel = QStringLiteral("网购"),
         .location = QStringLiteral("厨房")});
    add({.type = 7, .name = QStringLiteral("鸡蛋")});
    add({.type = 8,
         .name = QStringLiteral("菜谱"),
         .channel = QStringLiteral("超市"),
         .location = QStringLiteral("书房")});
    ItemManagerController &controller = started();
    const ItemGroup all = controller.groups.get().at(0);
    const ItemGroup food = controller.groups.get().at(1);
    // Fixes the order of the results, so the lists below can be compared as they are: 牛奶 comes
    // before 面包.
    controller.sortType.set(Sort::NameAsc);

    ItemFliter byChannel;
    byChannel.channel = QStringList {QStringLiteral("超市")};
    EXPECT_EQ(names(controller.assetsOfGroup(food, byChannel)), (QStringList {"面包"})) << "no channel is hidden";
    // An entry without text in the channel list picks the rows that have no channel, here the
    // eggs.
    byChannel.channel = QStringList {QString()};
    EXPECT_EQ(names(controller.assetsOfGroup(food, byChannel)), (QStringList {"鸡蛋"})) << "none counts as \"\"";
    ItemFliter byLocation;
    // 厨房 matches itself (milk) and 厨房/冰箱/上层 (bread), while 书房 is another path. The cookbook stays
    // out even though the all-items group is asked.
    byLocation.location = QStringLiteral("厨房");
    EXPECT_EQ(names(controller.assetsOfGroup(all, byLocation)), (QStringList {"牛奶", "面包"}))
        << "a parent path matches below it";
    // copyWith() takes the channel first and the location second. A nullopt argument leaves that
    // part as it was, so it cannot be used to clear one.
    ItemFliter keyword = byLocation.copyWith(std::nullopt, QStringLiteral("书房"));
    EXPECT_EQ(keyword.location, QStringLiteral("书房"));
    controller.onFliterKeywordTap(QStringLiteral("菜"));
    // Keyword and channel must both hold: the bread has the channel 超市 but not 菜 in its name, the
    // cookbook has both.
    keyword = controller.fliter.get().copyWith(QStringList {QStringLiteral("超市")});
    EXPECT_EQ(keyword.keyword, QStringLiteral("菜")) << "copyWith keeps the keyword";
    EXPECT_EQ(names(controller.assetsOfGroup(all, keyword)), (QStringList {"菜谱"}));
    // Empty text removes the keyword part altogether instead of filtering by an empty string.
    controller.onFliterKeywordTap(QString());
    EXPECT_EQ(controller.fliter.get().keyword, std::nullopt);

    // Read from the table, not from the controller's lists. The eggs without a channel add no
    // option and 超市 appears once for its two rows; the sets leave the order of the options open.
    const QStringList channels = ItemManagerController::columnOptions(QStringLiteral("channel"));
    EXPECT_EQ(QSet<QString>(channels.begin(), channels.end()), (QSet<QString> {"超市", "网购"}));
}

// The same sheet is opened twice: once to set the channel filter and once, after a rename, to
// reset it. In between, the filter has to follow a renamed value, or it would go on asking for one
// that no row holds.
TEST_F(ItemManagerControllerTest, TheChannelChooserSetsFollowsRenamesAndResetsTheFilter)
{
    add({.type = 7, .name = QStringLiteral("面包"), .channel = QStringLiteral("超市")});
    add({.type = 8, .name = QStringLiteral("小说"), .archived = true, .channel = QStringLiteral("书店")});
    ItemManagerController &controller = started();
    DialogTestWindow window;
    // Runs one round of the chooser: start the task, wait for its sheet, let the caller act on it,
    // then finish the task. The ASSERT leaves just this lambda, so a missing sheet is reported
    // without stopping the test body.
    const auto choose = [&](const std::function<void(OptionChooseSheet &)> &answer) {
        QCoro::Task<> choosing = controller.onFliterChannelTap(window.get());
        OptionChooseSheet *sheet = window.settledView<OptionChooseSheet>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->offersRenaming());
        answer(*sheet);
        awaitTask(std::move(choosing));
        // The closing sheet has to be gone before the next round, otherwise settledView() could
        // find the old one.
        window.waitUntilClear();
    };
    choose([](OptionChooseSheet &sheet) {
        const QStringList options = sheet.options();
        EXPECT_EQ(QSet<QString>(options.begin(), options.end()), (QSet<QString> {"超市", "书店"}))
            << "archived rows' values too";
        sheet.tapOption(QStringLiteral("超市"));
        sheet.tapOption(QStringLiteral("书店"));
        sheet.confirm();
    });
    EXPECT_EQ(controller.fliter.get().channel, (QStringList {"超市", "书店"}));

    // A rename takes two steps: the store rewrites the rows, and the controller is then told the
    // same mapping so that its filter keeps up.
    AssetValueStore::applyColumnRenames(OptionRenameColumn::channel,
                                        {{QStringLiteral("超市"), QStringLiteral("商场")}});
    controller.onColumnValuesRenamed(OptionRenameColumn::channel, {{QStringLiteral("超市"), QStringLiteral("商场")}});
    EXPECT_EQ(controller.fliter.get().channel, (QStringList {"商场", "书店"}));
    // The filter does hold 书店, so this shows that the column is compared before the value is.
    controller.onColumnValuesRenamed(OptionRenameColumn::subcategory, {{QStringLiteral("书店"), QStringLiteral("X")}});
    EXPECT_EQ(controller.fliter.get().channel, (QStringList {"商场", "书店"})) << "another column's rename";

    choose([](OptionChooseSheet &sheet) {
        // The reopened sheet starts from the current filter, already under the new name.
        EXPECT_EQ(sheet.selected(), (QStringList {"商场", "书店"}));
        // The reset answers the sheet by itself; no confirm() is needed for the task to finish.
        sheet.reset();
    });
    EXPECT_EQ(controller.fliter.get().channel, std::nullopt) << "the reset clears the part";
}

// Three rows are enough to tell the sorts apart, because their costs, stock, dates and averages
// rank them differently. C lacks both dates and has an unusable average, so it also shows where
// missing keys go: last when descending, first when ascending.
TEST_F(ItemManagerControllerTest, EverySortOrdersByItsKey)
{
    // The daily cost counts the days up to now, both ends included, so the clock has to stand
    // still: 1 to 10 March makes 10 days, 5 to 10 March makes 6.
    const ScopedFixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    const QDateTime day1(QDate(2026, 3, 1), QTime(9, 0));
    const QDateTime day5(QDate(2026, 3, 5), QTime(9, 0));
    // A: 2 held + 3 consumed; B: 4 held; C: no dates, a mistyped count_avg.
    add({.name = QStringLiteral("A"),
         .date = day1,
         .expires = day5,
         .quantity = 2,
         .consumed = 3,
         .totalCost = 100,
         .extra = QStringLiteral(R"({"count_avg": 7})")});
    add({.name = QStringLiteral("B"),
         .date = day5,
         .expires = day1,
         .quantity = 4,
         .totalCost = 60,
         .extra = QStringLiteral(R"({"count_avg": 2})")});
    add({.name = QStringLiteral("C"),
         .quantity = 1,
         .totalCost = 80,
         .extra = QStringLiteral(R"({"count_avg": "x"})")});
    ItemManagerController &controller = started();
    const ItemGroup all = controller.groups.get().at(0);

    // The stock cases expect held plus consumed: A 2 + 3 = 5, B 4, C 1. Going by the held quantity
    // alone, B would come before A.
    struct Case
    {
        Sort type;
        QStringList order;
    };
    // Daily cost: A 100 / 10 days = 10, B 60 / 6 days = 10 (a tie keeps the
    // query order), C has no purchase date: 0.
    const Case cases[] = {
        {Sort::CreateDateDesc, {"C", "B", "A"}}, {Sort::CreateDateAsc, {"A", "B", "C"}},
        {Sort::BuyDateDesc, {"B", "A", "C"}},    {Sort::BuyDateAsc, {"C", "A", "B"}},
        {Sort::ExpireDateDesc, {"A", "B", "C"}}, {Sort::ExpireDateAsc, {"C", "B", "A"}},
        {Sort::AmountDesc, {"A", "C", "B"}},     {Sort::AmountAsc, {"B", "C", "A"}},
        {Sort::StockDesc, {"A", "B", "C"}},      {Sort::StockAsc, {"C", "B", "A"}},
        {Sort::AvgCostDesc, {"A", "B", "C"}},    {Sort::AvgCostAsc, {"C", "A", "B"}},
        {Sort::AvgCountDesc, {"A", "B", "C"}},   {Sort::AvgCountAsc, {"C", "B", "A"}},
        {Sort::NameDesc, {"C", "B", "A"}},       {Sort::NameAsc, {"A", "B", "C"}},
    };
    // A sort type added without a case here makes this fail.
    ASSERT_EQ(std::size(cases), ItemManagerController::allSortTypes().size());
    // The first case is also the default sort. Starting from another one makes setting it a real
    // change, which is what gets it stored.
    controller.sortType.set(Sort::NameAsc);
    for (const Case &c : cases) {
        controller.sortType.set(c.type);
        EXPECT_EQ(names(controller.assetsOfGroup(all, {})), c.order)
            << ItemManagerController::sortTypeName(c.type).toStdString();
        // Stored under its name, not as a number.
        EXPECT_EQ(stored(ItemManagerController::kSortTypeKey),
                  Json(ItemManagerController::sortTypeName(c.type).toStdString()));
    }
    EXPECT_EQ(ItemManagerController::sortTypeDesc(Sort::AvgCountAsc), tr(u"次均成本"));

    // The stored order comes back; an unknown name falls back.
    PageControllerRegistry::instance().remove<ItemManagerController>();
    // The last case above was NameAsc, so that is what a new controller has to find in the store.
    EXPECT_EQ(started().sortType.get(), Sort::NameAsc);
    PageControllerRegistry::instance().remove<ItemManagerController>();
    KeyValueStore::instance().write(QString::fromLatin1(ItemManagerController::kSortTypeKey), "Sideways");
    EXPECT_EQ(started().sortType.get(), Sort::CreateDateDesc);
}

// Tabs are told apart by their shown name, so two kinds with the same name give one tab, and that
// tab keeps the kind of the first item.
TEST_F(ItemManagerControllerTest, ACustomKindNamedLikeABuiltInOneSharesItsTab)
{
    add({.type = 6, .name = QStringLiteral("感冒药")}, 0);
    add({.type = 4, .name = QStringLiteral("维生素"), .customType = tr(u"药品")}, 1);
    ItemManagerController &controller = started();
    EXPECT_EQ(names(controller.groups.get()), (QStringList {tr(u"全部"), tr(u"药品")}));
    EXPECT_EQ(controller.groups.get().at(1).type, 6) << "the first item's kind";
    // The list goes by the tab's type 6, so the vitamin row of type 4 is not in it despite the
    // shared name.
    EXPECT_EQ(names(controller.assetsOfGroup(controller.groups.get().at(1), {})), (QStringList {"感冒药"}));
}

// After the database has been opened again, a query tied to the earlier connection would report
// nothing more, so the event must make the controller follow the rows anew.
TEST_F(ItemManagerControllerTest, AReopenedDatabaseIsReadAgain)
{
    add({.type = 7, .name = QStringLiteral("面包")});
    ItemManagerController &controller = started();
    int reads = 0;
    QObject::connect(&controller.assets, &ObservableBase::changed, [&] { ++reads; });
    // No row is written between here and the check, so a change of `assets` can come just from
    // reading again.
    AppEventBus::instance().post(EventDBReopened {});
    ASSERT_TRUE(processEventsUntil([&] { return reads > 0; })) << "the rows are followed afresh";
    EXPECT_EQ(names(controller.assets.get()), (QStringList {"面包"}));
}

// The colour goes through the real picker into the key-value store. The header reads it from there
// and learns of the change through the profile, which is why the refreshes are counted.
TEST_F(ItemManagerControllerTest, TheHeaderColourIsStoredAsArgbAndTheResetRemovesIt)
{
    ItemManagerController &controller = started();
    DialogTestWindow window;
    int profileRefreshes = 0;
    // The context object of the connection. The DataCenter outlives this test, and the connection
    // ends with this local, which is destroyed before the counter that the lambda writes to.
    const QObject listening;
    QObject::connect(&DataCenter::instance().profile(), &ObservableBase::changed, &listening,
                     [&] { ++profileRefreshes; });
    // One round with the picker: open it, act on the view inside the dialog, await the task and
    // wait until the window is clear for the next round.
    const auto pick = [&](const std::function<void(ColorPickerView &)> &answer) {
        QCoro::Task<> choosing = controller.onItemColorTap(window.get());
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        auto *view = route->findChild<ColorPickerView *>();
        ASSERT_NE(view, nullptr);
        answer(*view);
        awaitTask(std::move(choosing));
        window.waitUntilClear();
    };
    pick([](ColorPickerView &view) {
        // Right moves within the preset grid and Space takes the colour there; confirm() then
        // closes the dialog with it.
        QTest::keyClick(view.presetGrid(), Qt::Key_Right);
        QTest::keyClick(view.presetGrid(), Qt::Key_Space);
        view.confirm();
    });
    ASSERT_TRUE(stored(ItemManagerController::kBgColorKey).is_number_integer());
    // Read as 64 bits and then narrowed: as an unsigned number 0xFFF44336 is 4294198070, beyond
    // the range of a signed 32-bit integer.
    EXPECT_EQ(quint32(stored(ItemManagerController::kBgColorKey).get<qint64>()), 0xFFF44336u);
    EXPECT_EQ(ItemManagerController::itemColor(), QColor::fromRgba(0xFFF44336u));
    EXPECT_EQ(profileRefreshes, 1) << "the header rebuilds";

    pick([](ColorPickerView &view) { view.reset(); });
    EXPECT_TRUE(stored(ItemManagerController::kBgColorKey).is_null()) << "the reset removes the key";
    EXPECT_EQ(ItemManagerController::itemColor(), std::nullopt);
    EXPECT_EQ(profileRefreshes, 2);
}

// The used count comes from an item's logs of type 2, as a whole number. It is asked per item, so
// the tea's log must not show up in the coffee's count.
TEST_F(ItemManagerControllerTest, UsedCountRoundsEachUse)
{
    const qint64 aid = add({.name = QStringLiteral("咖啡豆")});
    const qint64 other = add({.name = QStringLiteral("茶叶")});
    // An item without logs counts as 0.
    EXPECT_EQ(ItemManagerController::assetUsedCount(aid), 0);
    for (double uses : {1.4, 1.6}) {
        AssetLog log;
        log.aid = aid;
        log.type = 2;
        log.quantity = uses;
        dbInstance().dao<AssetLogDao>().insertFn(log);
    }
    // A log of another type for the same item. Had it been counted, the result would be 8 and not
    // 3.
    AssetLog stock;
    stock.aid = aid;
    stock.type = 1;
    stock.quantity = 5;
    dbInstance().dao<AssetLogDao>().insertFn(stock);
    AssetLog half;
    half.aid = other;
    half.type = 2;
    // Exactly half, to pin the direction: rounding to the nearest even number would give 2.
    half.quantity = 2.5;
    dbInstance().dao<AssetLogDao>().insertFn(half);
    EXPECT_EQ(ItemManagerController::assetUsedCount(aid), 3) << "1 + 2, stock logs left out";
    EXPECT_EQ(ItemManagerController::assetUsedCount(other), 3) << "halves round away from zero";
}

// The controller does not open editors itself but calls functions set in ItemManagerHooks.
// Replacing them lets the test see what would be opened without a window, which is why a null
// parent is passed.
TEST_F(ItemManagerControllerTest, QuickUseAndAddOpenTheirEditorsThroughTheHooks)
{
    const qint64 aid = add({.type = 5, .name = QStringLiteral("优惠券A")});
    ItemManagerController &controller = started();
    // A bean that was never inserted has no id, and useItem() turns it down with a toast and
    // false.
    AssetBean unsaved;
    EXPECT_FALSE(awaitTask(controller.useItem(nullptr, unsaved)));
    EXPECT_EQ(toasts.messages.last(), tr(u"物品不存在"));

    AssetBean item = controller.assets.get().at(0);
    // An empty hook means that no editor is available. The call still returns true: the item was
    // found, and the user gets a notice instead.
    ItemManagerHooks::instance().openLogEditor = {};
    EXPECT_TRUE(awaitTask(controller.useItem(nullptr, item)));
    EXPECT_EQ(toasts.messages.last(), tr(u"该功能即将推出")) << "while the editor is not there";

    std::optional<AssetLog> opened;
    // Takes a copy of the prepared log and returns at once, so useItem() finishes without anybody
    // closing an editor.
    ItemManagerHooks::instance().openLogEditor = [&](QWidget *, AssetBean, AssetLog log) -> QCoro::Task<> {
        opened = log;
        co_return;
    };
    EXPECT_TRUE(awaitTask(controller.useItem(nullptr, item)));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->aid, aid);
    EXPECT_EQ(opened->type, 1);
    // One unit taken out, written as a stock log of type 1 with a negative quantity. The editor
    // gets it filled in but not yet saved.
    EXPECT_EQ(opened->quantity, -1.0);
    EXPECT_EQ(opened->reason, tr(u"使用"));
    EXPECT_FALSE(opened->alid) << "a new log";

    std::optional<std::pair<qint64, std::optional<QString>>> editor;
    ItemManagerHooks::instance().openItemEditor
        = [&](QWidget *, qint64 type, std::optional<QString> name) -> QCoro::Task<> {
        editor = {type, name};
        co_return;
    };
    // Adding starts from the current tab, so the editor should receive that tab's type and name.
    controller.onPageChanged(tr(u"优惠券"));
    awaitTask(controller.onAddTap(nullptr));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->first, 5);
    EXPECT_EQ(editor->second, tr(u"优惠券"));
}

// First the arithmetic alone, then a real scroll area, to show that the controller feeds it the
// right geometry when the page changes.
TEST_F(ItemManagerControllerTest, TheTabStripCentresTheCurrentTab)
{
    struct Case
    {
        int offset, left, width, viewport, minimum, maximum, expected;
    };
    const Case cases[] = {
        {0, 300, 60, 200, 0, 1000, 230}, // p + x − (W − w) / 2
        {100, 10, 60, 200, 0, 1000, 40}, // from a scrolled strip
        {0, 20, 60, 200, 0, 1000, 0}, // clamped at the start
        {0, 900, 60, 200, 0, 500, 500}, // and at the end
    };
    // In numbers: 0 + 300 − 70 = 230 and 100 + 10 − 70 = 40. Then 20 − 70 = −50 is raised to the
    // minimum 0, and 900 − 70 = 830 is cut to the maximum 500.
    for (const Case &c : cases)
        EXPECT_EQ(ItemManagerController::centredTabOffset(c.offset, c.left, c.width, c.viewport, c.minimum, c.maximum),
                  c.expected);

    // Five kinds and the all-items tab make six tabs of 100 pixels. The row is 600 wide in a
    // 200-wide view and can scroll from 0 to 400.
    for (qint64 type : {2, 5, 6, 7, 8})
        add({.type = type, .name = QStringLiteral("x")});
    ItemManagerController &controller = started();
    QScrollArea strip;
    // No frame, margins or spacing, so that the viewport is exactly 200 wide and tab n starts at n
    // × 100. Otherwise the expected offset would depend on the style.
    strip.setFrameShape(QFrame::NoFrame);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip.setFixedSize(200, 40);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<QWidget *> tabs;
    for (const ItemGroup &group : controller.groups.get()) {
        auto *tab = new QPushButton(group.name);
        tab->setFixedSize(100, 30);
        layout->addWidget(tab);
        tabs.append(tab);
    }
    // The layout must be filled before the row is handed to the scroll area, which takes ownership
    // of the row here.
    strip.setWidget(row);
    // Until the strip has been shown and its layout has run, the tabs have no positions to scroll
    // to.
    strip.show();
    QCoreApplication::processEvents();
    // The tabs are matched to the groups by index, so the list must be built in the order of
    // `groups`, as the loop above does.
    controller.attachTabStrip(&strip, tabs);
    // 0 + 300 − (200 − 100) / 2 = 250, inside the scroll range, so no clamping hides a wrong
    // result. The scroll need not have arrived when the call returns, hence the wait.
    controller.onPageChanged(controller.groups.get().at(3).key());
    // Tab 3 spans 300–400: centred in a 200-wide view from 250.
    EXPECT_TRUE(processEventsUntil([&] { return strip.horizontalScrollBar()->value() == 250; }));
}

// The header picture is a reference kept in the profile, which may hold any text. Of the
// references tried here, the https address comes back as it is, while a local path, a file:
// reference and a javascript: one give nothing.
TEST_F(ItemManagerControllerTest, OnlySafeHeaderPicturesAreShown)
{
    DataCenter &center = DataCenter::instance();
    // Puts the reference into a copy of the profile, sets that copy as the current one and returns
    // what the header would show for it.
    const auto showing = [&](std::optional<QString> reference) {
        ProfileBean profile = center.profile().get();
        profile.ext_setting.itemBg = reference;
        center.profile().set(profile);
        return ItemManagerController::itemBgPicture();
    };
    EXPECT_EQ(showing(QStringLiteral("https://img.example/bg.jpg")), QStringLiteral("https://img.example/bg.jpg"));
    EXPECT_EQ(showing(std::nullopt), std::nullopt);
    EXPECT_EQ(showing(QStringLiteral("/etc/passwd")), std::nullopt);
    EXPECT_EQ(showing(QStringLiteral("file:../../etc/passwd")), std::nullopt);
    EXPECT_EQ(showing(QStringLiteral("javascript:alert(1)")), std::nullopt);

    // A picture that cannot be read is not stored, and the old one stays.
    showing(QStringLiteral("https://img.example/old.jpg"));
    QDir().mkpath(appTemporaryPath());
    const QString broken = QDir(appTemporaryPath()).filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .jpg but the bytes are plain text, so the refusal has to come from the
    // content, not from the suffix.
    file.write("not a picture");
    // Closing writes out the buffered bytes, so storeItemBg() finds them in the file.
    file.close();
    EXPECT_FALSE(awaitTask(ItemManagerController::storeItemBg(broken)));
    EXPECT_EQ(toasts.messages.last(), tr(u"图片处理失败"));
    EXPECT_EQ(center.profile().get().ext_setting.itemBg, QStringLiteral("https://img.example/old.jpg"));
}


// Drives the real location sheet by key and click. A location is a path, and picking a parent must
// keep what lies below it.
TEST_F(ItemManagerControllerTest, TheLocationFilterComesFromTheRealChooser)
{
    add({.name = QStringLiteral("外套"), .location = QStringLiteral("卧室/衣柜")});
    add({.name = QStringLiteral("围巾"), .location = QStringLiteral("卧室/抽屉")});
    add({.name = QStringLiteral("锅"), .location = QStringLiteral("厨房")});
    ItemManagerController &controller = started();
    DialogTestWindow window;
    QCoro::Task<> choosing = controller.onFliterLocationTap(window.get());
    auto *sheet = window.settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->customButton(), nullptr) << "the filter only picks";
    // The top level: 卧室 (with children) before 厨房; Enter opens 卧室.
    ASSERT_EQ(sheet->panel()->rowButtons().size(), 2);
    // The three stored paths share 卧室, so the top level has two rows and not three. The assertion
    // before this line also guards first() against an empty list.
    QTest::keyClick(sheet->panel()->rowButtons().first(), Qt::Key_Return);
    // Confirming takes the level that is open at that moment, so the walk must have reached 卧室
    // before the button is clicked.
    ASSERT_TRUE(processEventsUntil([&] { return sheet->choice().walk().breadcrumb() == QStringList {QStringLiteral("卧室")}; }));
    clickCentre(sheet->confirmButton());
    awaitTask(std::move(choosing));
    EXPECT_EQ(controller.fliter.get().location, QStringLiteral("卧室"));
    const QList<ItemGroup> groups = controller.groups.get();
    // The coat and the scarf lie in 卧室/衣柜 and 卧室/抽屉 and both match the parent; the pot in 厨房 does
    // not.
    EXPECT_EQ(names(controller.assetsOfGroup(groups.first(), controller.fliter.get())).size(), 2);
    window.waitUntilClear();

    // "重置" clears the filter.
    QCoro::Task<> clearing = controller.onFliterLocationTap(window.get());
    // The second opening has a sheet of its own, so the pointer is fetched again instead of using
    // the one from the closed sheet.
    sheet = window.settledView<AssetLocationSheet>();
    ASSERT_NE(sheet, nullptr);
    clickCentre(sheet->resetButton());
    awaitTask(std::move(clearing));
    EXPECT_EQ(controller.fliter.get().location, std::nullopt);
}

// Replacing the picture touches three places: the image store, the profile and the old image. The
// order protects the user's picture: upload, then switch the profile, then delete. The test fails
// the upload first and then lets it through.
TEST_F(ItemManagerControllerTest, AHeaderPictureIsUploadedAndTheOldOneDeletedAfter)
{
    FakeServer server;
    FakeImageStore store {server, 42};
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://img.example.com")};
    HttpController::instance().setBaseUrl(server.baseUrl());
    // The reply for the delete call has to be in place before the upload that will trigger it.
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
    // The same id as in the image store and in the old picture's path, since uploads go into a
    // folder named after the user.
    signInForTest(42);
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    const QString earlier = QStringLiteral("https://img.example.com/42/itemBg/old.jpg");
    profile.ext_setting.itemBg = earlier;
    center.profile().set(profile);
    QDir().mkpath(appTemporaryPath());
    const QString picked = QDir(appTemporaryPath()).filePath(QStringLiteral("header.png"));
    // Twice the allowed size with the same 3:1 shape, so fitting it has to halve both sides: 1800
    // × 600 becomes 900 × 300.
    QImage image(1800, 600, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    ASSERT_TRUE(image.save(picked, "PNG"));

    // A refused upload keeps the old picture and deletes nothing.
    store.putStatus = [](int) { return 500; };
    EXPECT_FALSE(awaitTask(ItemManagerController::storeItemBg(picked)));
    EXPECT_EQ(toasts.messages.last(), tr(u"图片上传失败"));
    EXPECT_EQ(center.profile().get().ext_setting.itemBg, earlier);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty());

    store.putStatus = [](int) { return 200; };
    EXPECT_TRUE(awaitTask(ItemManagerController::storeItemBg(picked)));
    // The refused upload left nothing behind, so this one object is the picture just stored.
    ASSERT_EQ(store.objects().size(), 1);
    const QString path = store.objects().firstKey();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/42/itemBg/"))) << path.toStdString();
    EXPECT_EQ(center.profile().get().ext_setting.itemBg, store.objectUrl(path));
    // What was stored is a JPEG fitted into 900 × 300, read back by Qt's reader.
    QImage uploaded;
    ASSERT_TRUE(uploaded.loadFromData(store.objects().first().bytes, "JPG"));
    EXPECT_LE(uploaded.width(), 900);
    EXPECT_LE(uploaded.height(), 300);
    // The deletion may still be on its way when storeItemBg() returns, so its request is waited
    // for rather than expected at once.
    ASSERT_TRUE(processEventsUntil(
        [&] { return !server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty(); }));
    EXPECT_TRUE(QString::fromUtf8(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).first().body)
                    .contains(QStringLiteral("old.jpg")));
    // Leaves user 42 again, so that the id does not carry over into the next test.
    signInForTest(0);
}

// A second controller, not registered, that reads every row afresh: what the
// one under test must show after each write.
class FreshItemReader : public ItemManagerController
{
public:
    // Nothing registers this object, so it starts and closes itself. onClose() has to run in this
    // destructor, before the base class is taken apart.
    FreshItemReader() { onInit(); }
    ~FreshItemReader() override { onClose(); }
};

// Makes lists of rows comparable by the fields toJson() writes, and by order too, as JSON arrays
// are equal just when their elements match in sequence.
Json rowsJson(const QList<AssetBean> &rows)
{
    Json list = Json::array();
    for (const AssetBean &row : rows)
        list.push_back(row.toJson());
    return list;
}

// The held rows, the groups and every group's filtered, sorted list against
// a controller that has just read everything.
::testing::AssertionResult showsWhatAFullReadShows(const ItemManagerController &shown)
{
    // Its rows arrive through the event loop. Waiting for them also gives the shown controller the
    // chance to handle its own pending changes.
    FreshItemReader fresh;
    if (!processEventsUntil([&] { return !fresh.groups.get().isEmpty(); }))
        return ::testing::AssertionFailure() << "the full read never came";
    if (rowsJson(shown.assets.get()) != rowsJson(fresh.assets.get()))
        return ::testing::AssertionFailure() << "active rows differ:\n"
                                             << rowsJson(shown.assets.get()).dump() << "\n"
                                             << rowsJson(fresh.assets.get()).dump();
    if (rowsJson(shown.archivedAssets.get()) != rowsJson(fresh.archivedAssets.get()))
        return ::testing::AssertionFailure() << "archived rows differ";
    if (shown.groups.get() != fresh.groups.get())
        return ::testing::AssertionFailure() << "the groups differ";
    for (const ItemGroup &group : shown.groups.get()) {
        // The expected list is built from the fresh rows but with the shown controller's filter
        // and sort, so the two lists differ only if the rows or the way they are kept do.
        const QList<AssetBean> expected
            = ItemManagerController::filterAssets(fresh.assets.get(), group, shown.fliter.get(), shown.sortType.get());
        if (rowsJson(shown.assetsOfGroup(group, shown.fliter.get())) != rowsJson(expected))
            return ::testing::AssertionFailure() << "the list of " << group.name.toStdString() << " differs";
        // The counts are enough here, since the archived rows themselves were compared above.
        if (shown.assetsOfGroupArchived(group).size() != fresh.assetsOfGroupArchived(group).size())
            return ::testing::AssertionFailure() << "the archived link of " << group.name.toStdString() << " differs";
    }
    return ::testing::AssertionSuccess();
}

// The controller patches its held rows instead of reading the table after each write, and this
// test guards that shortcut. It goes through many kinds of writes, announced and unannounced, and
// after each step compares the lists with a full read.
TEST_F(ItemManagerControllerTest, EveryWriteShowsWhatAFullReadShowsWhoeverWroteIt)
{
    const QString quick = QStringLiteral(R"({"quick_use_mode":1,"quick_use_step":1})");
    QList<qint64> ids;
    // Even rows are custom items of kind 外设, odd rows are food with quick use. Quantities run from
    // 10 to 17 and costs from 100 down to 93, so the order by either is known and free of ties.
    for (int i = 0; i < 8; ++i)
        ids.append(add({.type = i % 2 ? 7 : 4,
                        .name = QStringLiteral("物品%1").arg(i),
                        .customType = i % 2 ? QString() : QStringLiteral("外设"),
                        .location = QStringLiteral("家/柜子"),
                        .quantity = double(10 + i),
                        .totalCost = double(100 - i),
                        .extra = i % 2 ? std::optional<QString>(quick) : std::nullopt},
                       i));
    ItemManagerController &controller = started();
    // Sorting by stock makes the quick use below change a sort key, not just a shown value.
    controller.sortType.set(Sort::StockDesc);
    ASSERT_TRUE(showsWhatAFullReadShows(controller));
    AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
    ChangeStream &stream = dbInstance().changeListener();
    // Polls until the lists agree, then compares once more: the poll reduces the result to a bool,
    // and the second comparison is the one that prints what differs.
    const auto settles = [&](const char *step) {
        // Whatever the write was, the list ends as a full read shows it.
        EXPECT_TRUE(processEventsUntil([&] { return bool(showsWhatAFullReadShows(controller)); })) << step;
        EXPECT_TRUE(showsWhatAFullReadShows(controller)) << step;
    };
    // Reads the row from the database and dereferences the result, so the id must still have a
    // row.
    const auto rowOf = [&](qint64 aid) { return *dao.assetOf(aid); };

    // A quick use rewrites one row: its stock, a sort key here, falls. The
    // other rows stay where they are held.
    const AssetBean *heldRows = controller.assets.get().constData();
    // The row starts without a consumed amount, read as 0 here. A value below zero therefore marks
    // the moment the use has reached the held rows. The address of the list is compared after
    // that: a list read anew would lie elsewhere.
    ItemDetailController::quickUseAddOne(rowOf(ids.at(1)));
    ASSERT_TRUE(processEventsUntil([&] {
        for (const AssetBean &row : controller.assets.get())
            if (row.aid == ids.at(1))
                return row.consumed.value_or(0) < 0;
        return false;
    }));
    EXPECT_EQ(controller.assets.get().constData(), heldRows) << "patched, not read again";
    settles("quick use");

    // An edit through the DAO that moves the row to the other end of the order.
    controller.sortType.set(Sort::AmountDesc);
    // This row has the lowest cost, 93. With 1000 it goes from the last place to the first.
    AssetBean edited = rowOf(ids.at(7));
    edited.totalCost = 1000;
    edited.name = QStringLiteral("改名");
    dao.updateFn(edited);
    settles("edit of the sort key");

    // A renamed custom kind in one row makes a group of its own.
    AssetBean retyped = rowOf(ids.at(0));
    // Rows 2, 4 and 6 keep 外设, so the old group stays and a new one appears next to it.
    retyped.extraInfo()->setAssetType(QStringLiteral("收藏"));
    retyped.flushExtra();
    dao.updateFn(retyped);
    settles("new kind");

    // Archive, a batch move and a raw edit of another writer (sync, restore of
    // rows), committed in one batch and announced once after it.
    sql().execute(QStringLiteral("UPDATE assets SET del = 1 WHERE aid = ?1"), {ids.at(2)});
    // A statement run directly tells nobody about its change, unlike the DAO calls, so the table
    // is announced by hand.
    stream.announce(QStringLiteral("assets"));
    settles("archive");
    {
        SqlBatch batch = sql().batch();
        for (qint64 aid : {ids.at(3), ids.at(4), ids.at(5)})
            batch.execute(QStringLiteral("UPDATE assets SET location = ?1 WHERE aid = ?2"),
                          {QStringLiteral("车库"), aid});
        batch.execute(QStringLiteral("UPDATE assets SET quantity = 99, channel = '网店' WHERE aid = ?1"), {ids.at(6)});
        // The rows become visible to other readers with the commit. The announcement comes after
        // the block, when the batch is finished, so a reader it wakes finds the new values.
        batch.commit();
    }
    stream.announce(QStringLiteral("assets"));
    settles("batch move and raw edit");

    // Rows that come and go, through the DAO and by raw statements.
    dao.deleteFn(rowOf(ids.at(3)));
    settles("delete");
    // Sort 20 and the 21 below lie behind the first eight rows, which have 0 to 7.
    add({.type = 8, .name = QStringLiteral("小说")}, 20);
    settles("insert by the DAO");
    sql().execute(QStringLiteral("INSERT INTO assets (type, name, quantity, unitPrice, totalCost, sort) "
                                 "VALUES (6, '感冒药', 2, 0, 30, 21)"));
    stream.announce(QStringLiteral("assets"));
    settles("insert by another writer");

    // Another kind's row (a subscription) changes nothing here.
    AssetBean subscription;
    subscription.type = 3;
    subscription.name = QStringLiteral("视频会员");
    dao.insertFn(subscription);
    settles("another kind");

    // A write announced late, after another one, still shows.
    sql().execute(QStringLiteral("UPDATE assets SET name = '未宣布' WHERE aid = ?1"), {ids.at(5)});
    // Only this update is announced. The renamed row 5 must come along with it, which works
    // because the written rows are recorded by id whether or not somebody announces them.
    AssetBean later = rowOf(ids.at(6));
    later.remark = QStringLiteral("备注");
    dao.updateFn(later);
    settles("an unannounced write before an announced one");

    // When the record of written rows is lost (its triggers gone with a
    // rebuilt table), everything is read again, and recorded afresh after.
    for (const SqlRow &row : sql().rawQuery(QStringLiteral(
             "SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND name LIKE 'asset_rows_written_%'")))
        sql().execute(QStringLiteral("DROP TRIGGER temp.%1").arg(row.text(QStringLiteral("name"))));
    // With the triggers dropped this update leaves no record, so patching by id would miss it. The
    // controller has to notice the loss and read the whole table.
    sql().execute(QStringLiteral("UPDATE assets SET name = '无记录' WHERE aid = ?1"), {ids.at(4)});
    stream.announce(QStringLiteral("assets"));
    settles("lost record");
    // A further write after that full read: the cost falls from 96 to 5, which also moves the row
    // in the order by amount.
    sql().execute(QStringLiteral("UPDATE assets SET totalCost = 5 WHERE aid = ?1"), {ids.at(4)});
    stream.announce(QStringLiteral("assets"));
    settles("recorded again");
}

// The log behind the patched list is tested by itself. It collects the ids of written rows through
// temporary triggers, whichever code wrote them, and take() hands them over and empties it.
TEST_F(ItemManagerControllerTest, TheRowLogRecordsEveryWriterOnceUntilTaken)
{
    AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
    const qint64 first = add({.name = QStringLiteral("面包")});
    // Recording starts when the log is created, so the row inserted just before is not in it.
    std::unique_ptr<AssetRowChangeLog> log = dao.rowChangeLog();
    EXPECT_EQ(log->take(), QList<qint64>()) << "what was written before it is not recorded";

    const qint64 second = add({.name = QStringLiteral("牛奶")});
    sql().execute(QStringLiteral("UPDATE assets SET name = '吐司' WHERE aid = ?1"), {first});
    sql().execute(QStringLiteral("UPDATE assets SET quantity = 3 WHERE aid = ?1"), {first});
    dao.deleteFn(*dao.assetOf(second));
    // `second` was inserted first and later deleted, `first` was updated twice in between. A
    // deleted row's id is reported too, since a reader must learn that the row has gone.
    EXPECT_EQ(log->take(), (QList<qint64> {second, first})) << "each written row once, in the order first written";
    EXPECT_EQ(log->take(), QList<qint64>()) << "taken is gone";

    // A rolled-back write leaves no record; the new id of an insert is there.
    EXPECT_ANY_THROW(sql().transaction([&] {
        sql().execute(QStringLiteral("UPDATE assets SET name = '回滚' WHERE aid = ?1"), {first});
        // The exception leaves transaction() after the rollback. The triggers wrote their record
        // inside the same transaction, so it is undone together with the update.
        throw std::runtime_error("rolled back");
    }));
    EXPECT_EQ(log->take(), QList<qint64>());
    // `second` was deleted and 999 was never inserted, which leaves the one row.
    EXPECT_EQ(dao.assetsOfIds({first, second, 999}).size(), 1) << "ids without a row are left out";

    // A second log records on its own; a log whose triggers went (a rebuilt
    // table) says so once and then records again.
    std::unique_ptr<AssetRowChangeLog> other = dao.rowChangeLog();
    sql().execute(QStringLiteral("UPDATE assets SET name = '贝果' WHERE aid = ?1"), {first});
    // Taking from one log does not empty the other: the same write is still waiting in `log`, even
    // after `other` and its triggers are gone.
    EXPECT_EQ(other->take(), (QList<qint64> {first}));
    other.reset();
    EXPECT_EQ(log->take(), (QList<qint64> {first})) << "the other log's end leaves this one";
    for (const SqlRow &row : sql().rawQuery(QStringLiteral(
             "SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND name LIKE 'asset_rows_written_%'")))
        sql().execute(QStringLiteral("DROP TRIGGER temp.%1").arg(row.text(QStringLiteral("name"))));
    // nullopt is not the same as an empty list: empty means nothing was written, nullopt means
    // that writes may have been missed and the caller must read everything.
    EXPECT_EQ(log->take(), std::nullopt) << "the record cannot be trusted";
    // The take() that reported the loss has also set the recording up again, so this write is
    // caught without creating a new log.
    sql().execute(QStringLiteral("UPDATE assets SET name = '可颂' WHERE aid = ?1"), {first});
    EXPECT_EQ(log->take(), (QList<qint64> {first}));
}

} // namespace ItemManagerControllerTests
