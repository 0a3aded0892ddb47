// The common-group cache (projects, contacts, shopping lists, merchants) over
// table common_group.
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/common_group_manager.h"

#include "common/errors.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Reads the keys of plain groups and of contacts alike, with -1 for an item that has no key.
template<class T> QList<qint64> cmgidsOf(const QList<T> &items)
{
    QList<qint64> ids;
    for (const T &item : items) {
        // The branch has to be chosen at compile time: a contact keeps its bean behind group(),
        // and the branch not taken is not compiled for the given type.
        if constexpr (std::is_same_v<T, CommonGroupBean>)
            ids.append(item.cmgid.value_or(-1));
        else
            ids.append(item.group().cmgid.value_or(-1));
    }
    return ids;
}

// Eight rows cover the four types, with active and archived ones mixed, and their sort values
// differ from the order of their keys so that sorting by the wrong column shows.
class CommonGroupManagerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        // (cmgid, type, name, sort, del)
        sql().execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name, sort, del) VALUES "
                                     "(1, 1, 'trip', 5, NULL), (2, 1, 'done', 6, 1), "
                                     "(3, 2, 'Bob', 1, NULL), (4, 2, 'Ann', 2, 1), "
                                     "(5, 3, 'weekly', 3, NULL), "
                                     "(6, 4, 'Shop', 0, NULL), (7, 4, ' Cafe ', 4, 1), (8, 4, 'Bakery', 7, NULL)"));
        // The rows were written by SQL behind the manager's back, so init() has to follow the
        // insert for the cache to contain them.
        awaitTask(CommonGroupManager::instance().init());
        // Pending events and announcements of the set-up are used up here, so a test that expects
        // no announcement starts from an empty list.
        drainEvents();
        announced();
    }
};

// The views filter the cache by type and by the archive mark del, and keep its order.
TEST_F(CommonGroupManagerTest, ViewsOfEachKind)
{
    CommonGroupManager &manager = CommonGroupManager::instance();
    // The order follows sort: row 6 has 0, row 3 has 1, and so on up to row 8 with 7. Archived
    // rows are included.
    EXPECT_EQ(cmgidsOf(manager.groups()), (QList<qint64> {6, 3, 4, 5, 7, 1, 2, 8}));
    // The reimburse view contains row 2 although it is archived; the other kinds with archived
    // rows have separate views for them.
    const struct
    {
        const char *name;
        QList<qint64> ids;
        QList<qint64> expected;
    } cases[] = {
        {"reimburseGroups", cmgidsOf(manager.reimburseGroups()), {1, 2}},
        {"activeMerchants", cmgidsOf(manager.activeMerchants()), {6, 8}},
        {"archivedMerchants", cmgidsOf(manager.archivedMerchants()), {7}},
        {"activeContacts", cmgidsOf(manager.activeContacts()), {3}},
        {"archivedContacts", cmgidsOf(manager.archivedContacts()), {4}},
        {"allContacts", cmgidsOf(manager.allContacts()), {3, 4}},
        {"shoppingGroups", cmgidsOf(manager.shoppingGroups()), {5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.ids, c.expected) << c.name;
    EXPECT_FALSE(manager.allContacts().first().isGroupHeader());

    EXPECT_EQ(manager.groupOf(5)->name, QStringLiteral("weekly"));
    EXPECT_EQ(manager.groupOf(std::nullopt), std::nullopt);
    EXPECT_EQ(manager.groupOf(99), std::nullopt);

    // The name must match exactly, so a trailing space is enough to miss, and so is the wrong
    // type.
    EXPECT_TRUE(manager.exist(QStringLiteral("Bob"), 2));
    EXPECT_FALSE(manager.exist(QStringLiteral("Bob "), 2));
    EXPECT_FALSE(manager.exist(QStringLiteral("Bob"), 4));

    // This search is looser about spaces but sees merchants only. Outer spaces are ignored on both
    // sides, so "Cafe" finds the stored " Cafe ". Case still counts, a contact's name finds
    // nothing, and neither does a blank one.
    const struct
    {
        const char *name;
        std::optional<qint64> cmgid;
    } names[] = {{"Cafe", 7}, {"  Shop ", 6}, {"Bob", std::nullopt}, {"   ", std::nullopt}, {"shop", std::nullopt}};
    for (const auto &n : names) {
        const std::optional<CommonGroupBean> found = manager.groupOfName(QString::fromLatin1(n.name));
        EXPECT_EQ(found ? found->cmgid : std::nullopt, n.cmgid) << n.name;
    }
}

// The name leads to one of four outcomes: an active merchant is returned without a write, an
// archived one is restored, an unknown one is added at the end, and a blank one gives nothing.
TEST_F(CommonGroupManagerTest, FindOrCreateGroupRestoresOrAppendsAMerchant)
{
    CommonGroupManager &manager = CommonGroupManager::instance();
    const std::optional<CommonGroupBean> active = manager.findOrCreateGroup(QStringLiteral("Shop"));
    ASSERT_TRUE(active);
    EXPECT_EQ(active->cmgid, 6);
    EXPECT_TRUE(announced().isEmpty());

    const std::optional<CommonGroupBean> restored = manager.findOrCreateGroup(QStringLiteral("  Cafe  "));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->cmgid, 7);
    EXPECT_FALSE(restored->del);
    // The -1 stands for NULL: restoring removes the archive mark instead of storing 0.
    EXPECT_EQ(integers(QStringLiteral("SELECT del FROM common_group WHERE cmgid = 7")), (QList<qint64> {-1}));
    EXPECT_EQ(announced(), (QStringList {"common_group"}));
    // Row 7 returns to the place its sort value 4 gives it, between 0 for row 6 and 7 for row 8.
    EXPECT_EQ(cmgidsOf(manager.activeMerchants()), (QList<qint64> {6, 7, 8})) << "the cache followed";

    EXPECT_EQ(manager.findOrCreateGroup(QStringLiteral("   ")), std::nullopt);
    const qint64 rows = integers(QStringLiteral("SELECT count(*) FROM common_group")).first();

    // Three merchants, so the new one gets sort 3.
    const std::optional<CommonGroupBean> created = manager.findOrCreateGroup(QStringLiteral(" Deli "));
    ASSERT_TRUE(created && created->cmgid);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM common_group")).first(), rows + 1);
    const SqlArgs key {*created->cmgid};
    EXPECT_EQ(integers(QStringLiteral("SELECT type FROM common_group WHERE cmgid = ?1"), key), (QList<qint64> {4}));
    EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM common_group WHERE cmgid = ?1"), key), (QList<qint64> {3}));
    // The name is stored without its outer spaces.
    EXPECT_EQ(text(QStringLiteral("SELECT name FROM common_group WHERE cmgid = ?1"), key), QStringLiteral("Deli"));
    const qint64 stamp = integers(QStringLiteral("SELECT date FROM common_group WHERE cmgid = ?1"), key).first();
    // The date is in milliseconds, and five seconds of slack allow for a slow run.
    EXPECT_LE(qAbs(stamp - QDateTime::currentMSecsSinceEpoch()), 5000);
    // groupOf reads the cache, which may learn of the new row only after events have been
    // processed.
    ASSERT_TRUE(processEventsUntil([&] { return manager.groupOf(*created->cmgid).has_value(); }));
}

// The target index counts positions before the row is taken out, so moving down lands one place
// earlier than the number suggests.
TEST_F(CommonGroupManagerTest, OnReorderMovesTheRowAndRenumbersTheList)
{
    // Moving index 0 to 3 in 6, 3, 5, 8 takes out 6 and puts it back at index 2, giving 3, 5, 6,
    // 8. The target 4 equals the length and means the end of the list.
    const struct
    {
        qsizetype from;
        qsizetype to;
        QList<qint64> order;
    } cases[] = {
        {0, 3, {3, 5, 6, 8}},
        {3, 0, {8, 6, 3, 5}},
        {1, 1, {6, 3, 5, 8}},
        {0, 4, {3, 5, 8, 6}},
    };
    CommonGroupManager &manager = CommonGroupManager::instance();
    for (const auto &c : cases) {
        QList<CommonGroupBean> shown;
        // The shown list is built in the same order for each case, although earlier cases have
        // changed the stored sort values. The positions in the list passed in decide the result.
        for (const qint64 id : {6, 3, 5, 8})
            shown.append(*manager.groupOf(id));
        manager.onReorder(shown, c.from, c.to);
        EXPECT_EQ(integers(QStringLiteral("SELECT cmgid FROM common_group WHERE cmgid IN (3, 5, 6, 8) ORDER BY sort")),
                  c.order)
            << c.from << " to " << c.to;
        // The whole list is renumbered from 0 without gaps, not just the row that moved.
        EXPECT_EQ(integers(QStringLiteral("SELECT sort FROM common_group WHERE cmgid IN (3, 5, 6, 8) ORDER BY sort")),
                  (QList<qint64> {0, 1, 2, 3}));
    }
}

TEST_F(CommonGroupManagerTest, SavesArchivesAndDeletesReachTheCache)
{
    CommonGroupManager &manager = CommonGroupManager::instance();
    CommonGroupBean unsaved;
    unsaved.type = 1;
    unsaved.name = QStringLiteral("new");
    // A group without a key has no row to change, so these calls do nothing and announce nothing.
    EXPECT_FALSE(manager.archiveGroup(unsaved));
    EXPECT_FALSE(manager.unarchiveGroup(unsaved));
    manager.deleteGroup(unsaved);
    EXPECT_TRUE(announced().isEmpty());

    const CommonGroupBean saved = manager.updateGroup(unsaved);
    ASSERT_TRUE(saved.cmgid);
    EXPECT_TRUE(manager.archiveGroup(*manager.groupOf(3)));
    EXPECT_TRUE(manager.unarchiveGroup(*manager.groupOf(4)));
    // Seeing only row 3 among the archived contacts needs both writes, the archiving of 3 and the
    // restoring of 4, to have reached the cache.
    ASSERT_TRUE(processEventsUntil([&] { return cmgidsOf(manager.archivedContacts()) == QList<qint64> {3}; }));
    EXPECT_EQ(cmgidsOf(manager.activeContacts()), (QList<qint64> {4}));
    EXPECT_TRUE(manager.groupOf(saved.cmgid));

    Emissions<std::optional<CommonGroupBean>> watched(manager.groupOfStream(5));
    ASSERT_TRUE(watched.latest());
    // The bill refers to group 5, and it must still do so after the group has been deleted.
    sql().execute(QStringLiteral("INSERT INTO bill_record (income, contact) VALUES (2, '5')"));
    manager.deleteGroup(*manager.groupOf(5));
    ASSERT_TRUE(processEventsUntil([&] { return !manager.groupOf(5); }));
    // The stream reports the deletion as an empty value.
    EXPECT_FALSE(watched.latest());
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_record WHERE contact = 5")), (QList<qint64> {1}));
}

// A plain TEST without the fixture, so nothing here opens the database.
TEST(CommonGroupManagerClosed, OperationsNeedAnOpenDatabase)
{
    CommonGroupManager &manager = CommonGroupManager::instance();
    EXPECT_THROW(awaitTask(manager.init()), StateError);
    EXPECT_THROW(manager.findOrCreateGroup(QStringLiteral("x")), StateError);
    // A blank name returns before the database is needed, so it gives an empty result instead of
    // an error.
    EXPECT_EQ(manager.findOrCreateGroup(QStringLiteral(" ")), std::nullopt);
}

} // namespace
