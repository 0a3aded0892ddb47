// The tag cache over table tag, tag saves and the bill-to-tag links.
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/tag_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/tag_manager.h"

#include "common/errors.h"
#include "support/await_task.h"
#include "support/manager_test_support.h"

#include <gtest/gtest.h>

namespace {

// Sets no tagId, so the tests use the result as a tag that is not saved yet. Without a father the
// tag is top-level, and without an sBid it belongs to no shared book.
TagBean makeTag(const QString &name, std::optional<qint64> father = std::nullopt,
                std::optional<QString> sBid = std::nullopt)
{
    TagBean tag(name);
    tag.father = father;
    tag.sBid = sBid;
    return tag;
}

QStringList namesOf(const QList<TagBean> &tags)
{
    QStringList names;
    for (const TagBean &tag : tags)
        names.append(tag.name);
    return names;
}

class TagManagerTest : public ManagerDatabaseTest
{
protected:
    // Seeds the rows before init(), so the first load already finds them: 7 sits in group 3, while
    // 3 and 9 are top-level and 9 belongs to the book s1. The ids and the sort values run in
    // different orders on purpose of the checks below. The last call throws away the announcements
    // of the setup, so a test sees just its own.
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name, sort, father, sBid) VALUES "
                                     "(3, 1, 'trip', 2, NULL, NULL), (7, 1, 'team', 1, 3, NULL), "
                                     "(9, 1, 'home', 3, NULL, 's1')"));
        awaitTask(TagManager::instance().init());
        drainEvents();
        announced();
    }

    // Asks the table and not the manager, and sorts by bill so that the lists can be compared
    // directly.
    static QList<qint64> linksOf(qint64 tagId)
    {
        return integers(QStringLiteral("SELECT billId FROM bill_tag_rel WHERE tagId = ?1 ORDER BY billId"), {tagId});
    }
    // Writes the link row alone. The tags text in bill_record is a second record of the same fact
    // and has to be given to insertBill() separately.
    static void link(qint64 rid, qint64 tagId)
    {
        sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, ?2)"), {rid, tagId});
    }
    // Gives nullopt for a NULL column, which the tests tell apart from a text.
    static std::optional<QString> tagsText(qint64 rid)
    {
        return text(QStringLiteral("SELECT tags FROM bill_record WHERE rid = ?1"), {rid});
    }
};

TEST_F(TagManagerTest, LoadsInSortOrderAndFollowsOtherWriters)
{
    TagManager &manager = TagManager::instance();
    // Sorted by sort (1, 2, 3), which puts tag 7 before tag 3; order by id would start with
    // "trip".
    EXPECT_EQ(namesOf(manager.tags()), (QStringList {"team", "trip", "home"}));
    EXPECT_EQ(manager.tagOf(9)->name, QStringLiteral("home"));
    EXPECT_EQ(manager.tagOf(4), std::nullopt);

    int notified = 0;
    QObject context;
    manager.observableTags().listen(&context, [&](const QList<TagBean> &) { ++notified; });
    TagBean shared = makeTag(QStringLiteral("shared"));
    shared.sort = 0;
    shared.sTagId = QStringLiteral("st-5");
    // Goes through the DAO and past the manager, so the new tag can reach the cache only by way of
    // the table's change stream. Its sort of 0 should then place it first.
    DB::instance().database().dao<TagDao>().insertFn(shared);
    ASSERT_TRUE(processEventsUntil([&] { return manager.tags().size() == 4; }));
    // A lower bound, because the number of notifications for one change is not fixed here.
    EXPECT_GE(notified, 1);
    EXPECT_EQ(manager.tags().first().name, QStringLiteral("shared"));
    ASSERT_TRUE(manager.tagOfSTagId(QStringLiteral("st-5")));
    EXPECT_EQ(manager.tagOfSTagId(QStringLiteral("st-5"))->tagId, manager.tags().first().tagId);
    EXPECT_EQ(manager.tagOfSTagId(QStringLiteral("st-6")), std::nullopt);

    // A raw write is seen once it is announced.
    sql().execute(QStringLiteral("DELETE FROM tag WHERE tagId = 3"));
    // The raw SQL above does not pass through the DAO, so the table name is announced by hand to
    // make the cache reload.
    DB::instance().streamController().announce(QStringLiteral("tag"));
    ASSERT_TRUE(processEventsUntil([&] { return !manager.tagOf(3); }));
}

TEST_F(TagManagerTest, UpdateTagRefusesANameTakenInTheSameGroupAndBook)
{
    TagManager &manager = TagManager::instance();
    const struct
    {
        // A name is taken when father and sBid match as well. "team" under 3 collides with row 7,
        // but under 9 it does not; "trip" under 3 is free because row 3 is top-level, and "trip"
        // in book s1 is free because row 3 has no book.
        const char *name;
        TagBean tag;
        bool saved;
    } cases[] = {
        {"same name, group and book", makeTag(QStringLiteral("team"), 3), false},
        {"same name in another group", makeTag(QStringLiteral("team"), 9), true},
        {"same name as a group, inside a group", makeTag(QStringLiteral("trip"), 3), true},
        {"same name in a shared book", makeTag(QStringLiteral("trip"), std::nullopt, QStringLiteral("s1")), true},
        {"same top-level name, no book", makeTag(QStringLiteral("trip")), false},
    };
    for (const auto &c : cases) {
        // Counted anew for each case, since the rows saved by earlier cases stay in the table.
        const qsizetype before = integers(QStringLiteral("SELECT count(*) FROM tag")).first();
        const std::optional<TagBean> saved = manager.updateTag(c.tag);
        EXPECT_EQ(saved.has_value(), c.saved) << c.name;
        EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM tag")).first(), before + (c.saved ? 1 : 0)) << c.name;
        if (saved) {
            ASSERT_TRUE(saved->tagId) << c.name;
            // The cache is current when the save returns.
            EXPECT_TRUE(manager.tagOf(*saved->tagId)) << c.name;
        }
    }

    // A tag keeps its own name when renamed in place.
    TagBean team = *manager.tagOf(7);
    // Row 7 itself holds the name "team" in group 3, so the check for taken names has to leave out
    // the tag being saved.
    team.sort = 5;
    ASSERT_TRUE(manager.updateTag(team));
    EXPECT_EQ(manager.tagOf(7)->sort, 5);

    // An empty list must be accepted without an error.
    manager.updateTags({});
    TagBean a = makeTag(QStringLiteral("a"));
    TagBean b = makeTag(QStringLiteral("b"));
    manager.updateTags({a, b});
    EXPECT_TRUE(namesOf(manager.tags()).contains(QStringLiteral("b")));
}

TEST_F(TagManagerTest, TagsOfReadsTheTableInTheGivenOrder)
{
    TagManager &manager = TagManager::instance();
    // Id 4 has no row and is skipped. The result follows the argument, 9 before 3, where the sort
    // order would give "trip" first.
    EXPECT_EQ(namesOf(manager.tagsOf({9, 4, 3})), (QStringList {"home", "trip"}));
    EXPECT_TRUE(manager.tagsOf({}).isEmpty());
    // Not the cache: a row written behind its back is read.
    sql().execute(QStringLiteral("INSERT INTO tag (tagId, type, name) VALUES (4, 1, 'new')"));
    EXPECT_EQ(namesOf(manager.tagsOf({4})), (QStringList {"new"}));

    // Two stages of closing: with just the stream controller closed the read answers with an empty
    // list, although row 3 still exists, and with the database closed it throws.
    DB::instance().streamController().close();
    EXPECT_TRUE(manager.tagsOf({3}).isEmpty());
    DB::instance().close();
    EXPECT_THROW(manager.tagsOf({3}), StateError);
}

TEST_F(TagManagerTest, BillLinksAreRewrittenInTheCallersBatchAndRemovedByBill)
{
    TagManager &manager = TagManager::instance();
    const qint64 rid = insertBill(QStringLiteral("3"));
    link(rid, 3);
    EXPECT_TRUE(manager.isTagUsing(*manager.tagOf(3)));
    EXPECT_FALSE(manager.isTagUsing(*manager.tagOf(9)));

    // The list below mixes in what must not become a link: a tag without id, a tag with id 0, and
    // tag 7 a second time. Links to 7 and 9 are what remains.
    TagBean unsaved = makeTag(QStringLiteral("x"));
    TagBean zero = makeTag(QStringLiteral("zero"));
    zero.tagId = 0;
    SqlBatch batch = sql().batch();
    manager.recreateBillTagRel({*manager.tagOf(7), unsaved, zero, *manager.tagOf(9), *manager.tagOf(7)}, rid, batch);
    // The old link is still there, because the batch has collected the statements without running
    // them.
    EXPECT_EQ(linksOf(3), (QList<qint64> {rid})) << "nothing runs before the caller commits";
    batch.commit();
    EXPECT_TRUE(linksOf(3).isEmpty());
    EXPECT_EQ(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?1 ORDER BY tagId"), {rid}),
              (QList<qint64> {7, 9}));

    SqlBatch emptying = sql().batch();
    // An empty list still clears the old links, so a bill can lose its last tag this way.
    manager.recreateBillTagRel({}, rid, emptying);
    emptying.commit();
    EXPECT_TRUE(integers(QStringLiteral("SELECT tagId FROM bill_tag_rel WHERE billId = ?1"), {rid}).isEmpty());

    // A second bill with the same tag shows that the removal goes by bill: the link of the other
    // one has to survive.
    const qint64 other = insertBill(QStringLiteral("7"));
    link(rid, 7);
    link(other, 7);
    announced();
    // No ids means no write, and so no announcement that would make listeners reload for nothing.
    manager.deleteTagRels({});
    EXPECT_TRUE(announced().isEmpty());
    manager.deleteTagRels({rid});
    EXPECT_EQ(linksOf(7), (QList<qint64> {other}));
    EXPECT_EQ(announced(), (QStringList {"bill_tag_rel"}));
}

TEST_F(TagManagerTest, DeleteTagRemovesTheRowItsLinksAndItsIdFromTheBillsTogether)
{
    const struct
    {
        const char *tags;
        // The text expected afterwards, with nullopt for NULL. Removing 7 from "7" leaves no id
        // and gives NULL, "7,3,7" loses just its first 7, and in "x,7" the part that is no number
        // comes back as 0.
        std::optional<QString> after;
    } cases[] = {
        {"3,7,9", QStringLiteral("3,9")},
        {"7", std::nullopt},
        {"7,3,7", QStringLiteral("3,7")},
        {"x,7", QStringLiteral("0")},
    };
    QList<qint64> rids;
    for (const auto &c : cases) {
        rids.append(insertBill(QString::fromLatin1(c.tags)));
        link(rids.last(), 7);
    }
    const qint64 untouched = insertBill(QStringLiteral("3"));
    link(untouched, 3);
    // Starts all bills at 0, so that a bill marked by the deletion would show up in the count
    // below.
    sql().execute(QStringLiteral("UPDATE bill_record SET unsync = 0"));
    // The deletion has to cope with a link that leads to no bill, and still remove it.
    link(4242, 7); // a link whose bill is gone
    announced();

    TagManager &manager = TagManager::instance();
    manager.deleteTag(*manager.tagOf(7));

    for (qsizetype i = 0; i < rids.size(); ++i)
        EXPECT_EQ(tagsText(rids[i]), cases[i].after) << cases[i].tags;
    EXPECT_EQ(tagsText(untouched), QStringLiteral("3"));
    EXPECT_TRUE(linksOf(7).isEmpty());
    EXPECT_EQ(linksOf(3), (QList<qint64> {untouched}));
    // IS NOT also counts NULL, which a plain comparison with <> would pass over.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_record WHERE unsync IS NOT 0")).first(), 0);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM tag WHERE tagId = 7")).first(), 0);
    EXPECT_FALSE(manager.tagOf(7));
    // The raw writes are announced by the manager, after the commit.
    QStringList tables = announced();
    // Sorted because the order of the announcements is not part of the check, while their number
    // is: each table appears once.
    tables.sort();
    EXPECT_EQ(tables, (QStringList {"bill_record", "bill_tag_rel", "tag"}));

    // A tag no bill uses only goes itself.
    manager.deleteTag(*manager.tagOf(9));
    EXPECT_FALSE(manager.tagOf(9));
    // With no bill to rewrite and no link to remove, the other two tables stay unannounced.
    EXPECT_EQ(announced(), (QStringList {"tag"}));
}

TEST_F(TagManagerTest, AFailedDeleteTagLeavesTheTagItsLinksAndItsBills)
{
    // Shows that the deletion is one transaction: the temporary trigger aborts the update of the
    // bill's tags, and the rows already handled must come back.
    const qint64 rid = insertBill(QStringLiteral("3,7"));
    link(rid, 7);
    link(rid, 3);
    // The bill's update fails, after the tag and its links were handled.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF tags ON bill_record "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    announced();

    TagManager &manager = TagManager::instance();
    // After the error the tag row, both links' source data, the text and the cache are as before,
    // and nothing was announced because nothing was committed.
    EXPECT_THROW(manager.deleteTag(*manager.tagOf(7)), SqlError);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM tag WHERE tagId = 7")).first(), 1);
    EXPECT_EQ(linksOf(7), (QList<qint64> {rid}));
    EXPECT_EQ(tagsText(rid), QStringLiteral("3,7"));
    EXPECT_TRUE(manager.tagOf(7));
    EXPECT_TRUE(announced().isEmpty());
}

// Has no fixture and opens no database, so it relies on none being open when it starts. tagOf()
// reads the cache alone and therefore answers with nullopt where the others throw.
TEST(TagManagerClosed, OperationsNeedAnOpenDatabase)
{
    TagManager &manager = TagManager::instance();
    EXPECT_THROW(awaitTask(manager.init()), StateError);
    EXPECT_THROW(manager.updateTag(makeTag(QStringLiteral("a"))), StateError);
    EXPECT_THROW(manager.deleteTag(makeTag(QStringLiteral("a"))), StateError);
    EXPECT_EQ(manager.tagOf(1), std::nullopt);
}

} // namespace
