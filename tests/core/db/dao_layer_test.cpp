// The generic data-access layer: entity writes and their announcements, the
// query forms and the watched queries, exercised through two small DAOs of
// the kind every table gets.
#include "support/dao_test_support.h"
#include "support/test_environment.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/dao_base.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Mirrors one app_kv row. The value is optional so that NULL stays distinct from empty text, and
// the defaulted comparison lets whole result lists be checked at once.
struct KvRow
{
    QString key;
    std::optional<QString> value;
    bool operator==(const KvRow &) const = default;
};

// The shape of a DAO: SQL texts, a row mapping and an entity map.
class KvDao : public DaoBase
{
public:
    // The adapter gets the table, its key columns and the row mapping; updates and removals find
    // their row by the key column alone.
    KvDao(SqlConnection &connection, ChangeStream *changeListener)
        : DaoBase(connection, changeListener)
        , adapter_(entityAdapter<KvRow>(QStringLiteral("app_kv"), {QStringLiteral("key")}, &toRow))
    {
    }

    // A NULL key would raise an error through text(), while a NULL value becomes an empty
    // optional.
    static KvRow fromRow(const SqlRow &row)
    {
        return KvRow {row.text(QStringLiteral("key")), row.optText(QStringLiteral("value"))};
    }
    // The names here must match the table's columns, and fromRow reads the same two back.
    static SqlRecord toRow(const KvRow &kv)
    {
        return {{QStringLiteral("key"), kv.key}, {QStringLiteral("value"), kv.value}};
    }

    // Sorted by key so that list comparisons do not depend on storage order.
    QList<KvRow> all() const
    {
        return queryAdapter().queryList(QStringLiteral("SELECT * FROM app_kv ORDER BY `key`"), {}, &fromRow);
    }
    std::optional<KvRow> find(const QString &key) const
    {
        return queryAdapter().query(QStringLiteral("SELECT * FROM app_kv WHERE \"key\" = ?1"), {key}, &fromRow);
    }
    // The table name passed next to the SQL decides which announcements run the query again.
    auto allStream() const
    {
        return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM app_kv ORDER BY `key`"), {},
                                              QStringLiteral("app_kv"), &fromRow);
    }
    auto kvStream(const QString &key) const
    {
        return queryAdapter().queryStream(QStringLiteral("SELECT * FROM app_kv WHERE \"key\" = ?1"), {key},
                                          QStringLiteral("app_kv"), &fromRow);
    }

    const EntityAdapter<KvRow> &adapter() const { return adapter_; }

private:
    EntityAdapter<KvRow> adapter_;
};

struct TagRel
{
    qint64 billId = 0;
    qint64 tagId = 0;
};

// A link-table DAO: made without the change stream.
class TagRelDao : public DaoBase
{
public:
    // Takes the same arguments as KvDao, since both are obtained through dao<T>(), but passes
    // nullptr on, which keeps its writes silent.
    TagRelDao(SqlConnection &connection, ChangeStream *)
        : DaoBase(connection, nullptr)
        , adapter_(entityAdapter<TagRel>(
              QStringLiteral("bill_tag_rel"), {QStringLiteral("billId"), QStringLiteral("tagId")},
              [](const TagRel &rel) -> SqlRecord {
                  // Both columns form the key, so a removal needs the full pair.
                  return {{QStringLiteral("billId"), rel.billId}, {QStringLiteral("tagId"), rel.tagId}};
              }))
    {
    }
    EntityAdapter<TagRel> adapter_;
};

class DaoLayerTest : public AnnouncingDatabaseTest
{
protected:
    KvDao &kv() { return database().dao<KvDao>(); }
};

// What announced() returns after one app_kv announcement. Each call also uses up what was pending,
// so the next call reports only later writes.
const QStringList kOnce {QStringLiteral("app_kv")};

} // namespace

// The DAO is kept by the database, so asking twice gives the same object on the same connection.
TEST_F(DaoLayerTest, ADaoIsMadeOncePerDatabase)
{
    EXPECT_EQ(&database().dao<KvDao>(), &kv());
    EXPECT_EQ(&kv().connection(), &DB::instance().sql());
}

TEST_F(DaoLayerTest, WritesAnnounceAfterTheCallReturnsAndOnlyWhenSomethingChanged)
{
    // The 1 is the id of the inserted row; for update and remove the result is the number of rows
    // hit.
    EXPECT_EQ(kv().adapter().insert({QStringLiteral("a"), QStringLiteral("1")}), 1);
    // Still zero here because delivery waits for the event loop.
    EXPECT_EQ(deliveredAnnouncements(), 0);
    EXPECT_EQ(announced(), kOnce);

    EXPECT_EQ(kv().adapter().update({QStringLiteral("missing"), QStringLiteral("x")}), 0);
    EXPECT_EQ(announced(), QStringList());
    EXPECT_EQ(kv().adapter().update({QStringLiteral("a"), QStringLiteral("2")}), 1);
    EXPECT_EQ(announced(), kOnce);
    EXPECT_EQ(kv().find(QStringLiteral("a"))->value, QStringLiteral("2"));

    // Unlike a single update, a non-empty list is announced even when no row matched; an empty
    // list is not.
    EXPECT_EQ(kv().adapter().updateList({{QStringLiteral("m1"), {}}, {QStringLiteral("m2"), {}}}), 0);
    EXPECT_EQ(announced(), kOnce);
    EXPECT_EQ(kv().adapter().updateList({}), 0);
    EXPECT_EQ(announced(), QStringList());

    EXPECT_EQ(kv().adapter().remove({QStringLiteral("missing"), {}}), 0);
    EXPECT_EQ(announced(), QStringList());
    // Removed by key alone: the stored value is 2, while the row passed in has none.
    EXPECT_EQ(kv().adapter().remove({QStringLiteral("a"), {}}), 1);
    EXPECT_EQ(announced(), kOnce);
    EXPECT_TRUE(kv().all().isEmpty());
}

TEST_F(DaoLayerTest, ListWritesRunInOneTransactionAndAnnounceOnce)
{
    // Empty lists return at once with no ids and no announcement.
    EXPECT_TRUE(kv().adapter().insertListAndReturnIds({}).isEmpty());
    kv().adapter().insertList({});
    EXPECT_EQ(announced(), QStringList());

    const QList<qint64> ids
        = kv().adapter().insertListAndReturnIds({{QStringLiteral("a"), {}}, {QStringLiteral("b"), {}}});
    EXPECT_EQ(ids, QList<qint64>({1, 2}));
    EXPECT_EQ(announced(), kOnce);

    // The row c goes in first and a then breaks the unique key. The whole list is rolled back, so
    // two rows remain and nothing is announced.
    EXPECT_THROW(kv().adapter().insertList({{QStringLiteral("c"), {}}, {QStringLiteral("a"), {}}}), SqlError);
    EXPECT_EQ(announced(), QStringList());
    EXPECT_EQ(kv().all().size(), 2);

    EXPECT_EQ(kv().adapter().removeList({{QStringLiteral("a"), {}}, {QStringLiteral("b"), {}}}), 2);
    EXPECT_EQ(announced(), kOnce);
}

TEST_F(DaoLayerTest, ConstraintViolationsAbortAndAnnounceNothing)
{
    kv().adapter().insert({QStringLiteral("a"), QStringLiteral("1")});
    // Uses up the first insert's announcement, so the check after the failed insert sees only what
    // that insert did.
    announced();
    try {
        kv().adapter().insert({QStringLiteral("a"), QStringLiteral("2")});
        ADD_FAILURE() << "inserted twice";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("UNIQUE constraint failed"))) << error.what();
    }
    EXPECT_EQ(announced(), QStringList());
    EXPECT_EQ(kv().find(QStringLiteral("a"))->value, QStringLiteral("1"));
}

TEST_F(DaoLayerTest, ADaoWithoutChangeStreamAnnouncesNothing)
{
    TagRelDao &rels = database().dao<TagRelDao>();
    EXPECT_GT(rels.adapter_.insert({1, 2}), 0);
    rels.adapter_.insertList({{1, 3}, {1, 4}});
    EXPECT_EQ(rels.adapter_.remove({1, 2}), 1);
    EXPECT_EQ(announced(), QStringList());
    // Three links were added and one removed, so the two left show that the writes happened and
    // the silence is not for want of changes.
    EXPECT_EQ(DB::instance().sql().rawQuery(QStringLiteral("SELECT * FROM bill_tag_rel")).size(), 2);
}

TEST_F(DaoLayerTest, QueryFormsCheckTheirResults)
{
    const QueryAdapter &query = kv().queryAdapter();
    EXPECT_FALSE(kv().find(QStringLiteral("none")));
    kv().adapter().insertList({{QStringLiteral("a"), {}}, {QStringLiteral("b"), {}}});
    const QString both = QStringLiteral("SELECT * FROM app_kv");
    try {
        // A single-row query must not quietly pick the first of several rows.
        query.queryRow(both);
        ADD_FAILURE() << "two rows accepted";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Query returned more than one row for 'SELECT * FROM app_kv'"));
    }
    // The statement is refused before it runs, which the unchanged row count below confirms.
    EXPECT_THROW(query.queryRows(QStringLiteral("DELETE FROM app_kv")), StateError);
    EXPECT_EQ(kv().all().size(), 2);
    // The column exists but holds text, so reading it as an integer is a type error, not a
    // conversion to 0.
    EXPECT_THROW(query.queryRows(QStringLiteral("SELECT `key` FROM app_kv")).first().integer(QStringLiteral("key")),
                 TypeError);
    // Drops the announcement left by insertList above, so the next checks start from nothing.
    announced();

    // No row has the key zz, so the count is 0 and no announcement follows.
    EXPECT_EQ(query.execute(QStringLiteral("UPDATE app_kv SET value = ?1 WHERE \"key\" = ?2"),
                            {QStringLiteral("v"), QStringLiteral("zz")}),
              0);
    EXPECT_EQ(announced(), QStringList());
    EXPECT_EQ(query.execute(QStringLiteral("UPDATE app_kv SET value = ?1"), {QStringLiteral("v")}), 2);
    EXPECT_EQ(announced(), kOnce);
    // For an INSERT the result is the new row's id, not a count. The announced table comes from
    // the SQL text, so it is bill_type even though the query adapter belongs to the app_kv DAO.
    EXPECT_EQ(query.execute(QStringLiteral("INSERT INTO bill_type (name) VALUES (?1)"), {QStringLiteral("t")}), 513);
    EXPECT_EQ(announced(), QStringList({QStringLiteral("bill_type")}));
}

// Needs no database: both functions work on the statement text alone. The cases cover leading
// blanks, letter case, OR clauses, both quote styles, a schema prefix and a bracket right after
// the name. An empty result means no written table was found, as for a SELECT or a DELETE without
// FROM.
TEST(QueryAdapterTest, TheWrittenTableIsReadFromTheStatement)
{
    const struct
    {
        const char *sql;
        const char *table;
    } cases[] = {
        {"UPDATE bill_record SET x = 1", "bill_record"},
        {"  update OR ABORT `bill_book` SET x = 1", "bill_book"},
        {"INSERT INTO tag (name) VALUES (?1)", "tag"},
        {"INSERT OR IGNORE INTO bill_type(tid) VALUES (1)", "bill_type"},
        {"REPLACE INTO \"app_kv\" VALUES (1, 2)", "app_kv"},
        {"DELETE FROM main.member WHERE mid = ?1", "member"},
        {"SELECT * FROM bill_record", ""},
        {"DELETE bill_record", ""},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(QueryAdapter::modifiedTable(QString::fromLatin1(testCase.sql)).toStdString(), testCase.table)
            << testCase.sql;
    EXPECT_TRUE(QueryAdapter::isSelect(QStringLiteral("\n select 1")));
    EXPECT_FALSE(QueryAdapter::isSelect(QStringLiteral("PRAGMA user_version")));
}

TEST_F(DaoLayerTest, AWatchedListFollowsItsTableWhateverTheLetterCase)
{
    auto watched = kv().allStream();
    QList<QList<KvRow>> results;
    // Declared after the results it guards, so it is destroyed first and ends the listening before
    // the list the callback writes to is gone.
    QObject context;
    watched->listen(&context, [&](const QList<KvRow> &rows) { results.append(rows); });
    // Listening only schedules the first run; the result arrives through the event loop.
    EXPECT_TRUE(results.isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return results.size() == 1; }));
    EXPECT_TRUE(results.first().isEmpty());

    kv().adapter().insert({QStringLiteral("a"), QStringLiteral("1")});
    ASSERT_TRUE(processEventsUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.last(), QList<KvRow>({{QStringLiteral("a"), QStringLiteral("1")}}));

    // Nothing was written here: the announcement alone reruns the query and delivers the same rows
    // again.
    DB::instance().streamController().announce(QStringLiteral("APP_KV"));
    ASSERT_TRUE(processEventsUntil([&] { return results.size() == 3; }));
    // The name must match in full, so a table that merely begins with app_kv is ignored.
    DB::instance().streamController().announce(QStringLiteral("app_kv_other"));
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    drainEvents();
    EXPECT_EQ(results.size(), 3);
}

TEST_F(DaoLayerTest, WritesBeforeTheLoopRunsReachAWatcherOnceWithTheirLastState)
{
    auto watched = kv().allStream();
    QList<QList<KvRow>> results;
    QObject context;
    watched->listen(&context, [&](const QList<KvRow> &rows) { results.append(rows); });
    ASSERT_TRUE(processEventsUntil([&] { return results.size() == 1; }));

    // Fifty inserts without a turn of the event loop are merged into one rerun, giving two results
    // in total with the initial one.
    for (int i = 0; i < 50; ++i)
        kv().adapter().insert({QStringLiteral("k%1").arg(i), QString::number(i)});
    drainEvents();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.last().size(), 50);

    // Each table once, in the order of its latest announcement; a table
    // announced again while its turn is delivered comes in a later batch.
    QStringList order;
    ChangeStream &stream = DB::instance().streamController();
    QObject::connect(&stream, &ChangeStream::tableChanged, &context, [&](const QString &table) {
        order.append(table);
        // Announces only during the first delivery; without this condition each delivered tag
        // would queue another and draining would not end.
        if (order.size() == 1)
            stream.announce(QStringLiteral("tag"));
    });
    // The second tag moves it behind bill_record, so the first batch is bill_record, tag, cash.
    // The tag announced while bill_record is delivered does not merge into that batch and comes
    // last.
    stream.announce(QStringLiteral("tag"));
    stream.announce(QStringLiteral("bill_record"));
    stream.announce(QStringLiteral("tag"));
    stream.announce(QStringLiteral("cash"));
    drainEvents();
    EXPECT_EQ(order,
              QStringList({QStringLiteral("bill_record"), QStringLiteral("tag"), QStringLiteral("cash"),
                           QStringLiteral("tag")}));
}

TEST_F(DaoLayerTest, ListenersShareEmissionsAndALateListenerGetsOneResult)
{
    auto watched = kv().allStream();
    QList<int> first;
    QList<int> second;
    // With no context object, the listener stays until it is cancelled by its id or the query
    // closes.
    const auto id1 = watched->listen(nullptr, [&](const QList<KvRow> &rows) { first.append(int(rows.size())); });
    const auto id2 = watched->listen(nullptr, [&](const QList<KvRow> &rows) { second.append(int(rows.size())); });
    drainEvents();
    kv().adapter().insert({QStringLiteral("a"), {}});
    drainEvents();
    EXPECT_EQ(first, QList<int>({0, 1}));
    EXPECT_EQ(second, first);

    watched->cancel(id1);
    watched->cancel(id2);
    // Cancelling the last listener also stops following the table.
    EXPECT_FALSE(watched->isFollowing());
    QList<int> late;
    watched->listen(nullptr, [&](const QList<KvRow> &rows) { late.append(int(rows.size())); });
    drainEvents();
    kv().adapter().insert({QStringLiteral("b"), {}});
    drainEvents();
    // A listener added after that gets one run, which sees only row a; the later insert of b no
    // longer reaches it.
    EXPECT_EQ(late, QList<int>({1}));
    EXPECT_EQ(first, QList<int>({0, 1}));
}

TEST_F(DaoLayerTest, AWatchedRowFollowsCreationAndDeletion)
{
    auto watched = kv().kvStream(QStringLiteral("k"));
    // An absent row is delivered as an empty optional, so the three results read none, the row,
    // none.
    QList<std::optional<KvRow>> results;
    QObject context;
    watched->listen(&context, [&](const std::optional<KvRow> &row) { results.append(row); });
    drainEvents();
    kv().adapter().insert({QStringLiteral("k"), QStringLiteral("v")});
    drainEvents();
    kv().adapter().remove({QStringLiteral("k"), {}});
    drainEvents();
    ASSERT_EQ(results.size(), 3);
    EXPECT_FALSE(results[0]);
    EXPECT_EQ(results[1], std::optional<KvRow>({QStringLiteral("k"), QStringLiteral("v")}));
    EXPECT_FALSE(results[2]);
}

TEST_F(DaoLayerTest, AGoneContextOrAClosedDatabaseEndsDelivery)
{
    auto watched = kv().allStream();
    int calls = 0;
    {
        // The inner scope destroys the context, which must remove the listener without a cancel
        // call.
        QObject context;
        watched->listen(&context, [&](const QList<KvRow> &) { ++calls; });
        drainEvents();
    }
    EXPECT_EQ(watched->listenerCount(), 0);
    kv().adapter().insert({QStringLiteral("a"), {}});
    drainEvents();
    // Only the initial result was counted; the insert above came after the context was gone.
    EXPECT_EQ(calls, 1);

    auto followed = kv().allStream();
    QSignalSpy closed(followed.get(), &WatchedQueryBase::closed);
    followed->listen(nullptr, [&](const QList<KvRow> &) { ++calls; });
    drainEvents();
    EXPECT_EQ(calls, 2);
    kv().adapter().insert({QStringLiteral("b"), {}});
    // Closes while the insert's announcement is still pending. That announcement must not rerun
    // the query, so calls stays at 2 and only the closed signal arrives.
    DB::instance().close();
    drainEvents();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(followed->isClosed());
    EXPECT_EQ(calls, 2);
    // A closed query accepts no listener and returns 0 instead of a usable id.
    EXPECT_EQ(followed->listen(nullptr, [&](const QList<KvRow> &) { ++calls; }), 0u);
}

TEST_F(DaoLayerTest, AFailingWatchedRunReachesTheErrorHandler)
{
    DB::instance().sql().execute(QStringLiteral("INSERT INTO app_kv (`key`, value) VALUES ('a', NULL)"));
    // The mapping demands text from a column that is NULL, so the failure arises while rows are
    // converted, not in the SQL.
    auto watched
        = kv().queryAdapter().queryListStream(QStringLiteral("SELECT * FROM app_kv"), {}, QStringLiteral("app_kv"),
                                              [](const SqlRow &row) { return row.text(QStringLiteral("value")); });
    QStringList errors;
    // The failure must arrive in the second callback only; an empty list passed to the first would
    // hide it.
    watched->listen(
        nullptr, [](const QList<QString> &) { ADD_FAILURE() << "delivered"; },
        [&](const std::exception &error) { errors.append(QString::fromUtf8(error.what())); });
    drainEvents();
    ASSERT_EQ(errors.size(), 1);
    // The message has to name the column, so that a failed mapping can be traced.
    EXPECT_TRUE(errors.first().contains(QLatin1String("value"))) << errors.first().toStdString();
}

TEST_F(DaoLayerTest, ColumnsAreFoundByNameInAnyOrder)
{
    SqlConnection &sql = DB::instance().sql();
    const SqlRow row = sql.rawQuery(QStringLiteral("SELECT * FROM bill_type WHERE tid = 501")).first();
    // The columns are read out of table order, and tid twice, so a lookup must not depend on where
    // the previous one ended.
    EXPECT_EQ(row.optText(QStringLiteral("sBid")), std::nullopt);
    EXPECT_EQ(row.integer(QStringLiteral("tid")), 501);
    EXPECT_EQ(row.integer(QStringLiteral("fatherTid")), 500);
    EXPECT_EQ(row.integer(QStringLiteral("tid")), 501);
    EXPECT_EQ(row.text(QStringLiteral("icon")), QStringLiteral("jieru"));
    EXPECT_EQ(row.integer(QStringLiteral("del")), 2);
    EXPECT_EQ(row.integer(QStringLiteral("income")), 1);
    // An unknown column name is an error, unlike a NULL column such as sBid, which gives an empty
    // optional.
    EXPECT_THROW(row.value(QStringLiteral("nothing")), StateError);
    // Text outside ASCII must come back unchanged.
    EXPECT_EQ(row.text(QStringLiteral("name")), QStringLiteral("借入"));
}
