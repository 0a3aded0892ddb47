// The bill-type manager: its lists over the cache and, on a real database,
// loading and following the table, re-binding after a reopen, saving, finding
// and creating types, the often used types, and the online icon catalogue
// against the fake server.
#include "common/app_settings.h"
#include "common/digests.h"
#include "common/errors.h"
#include "common/gzip_text.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_type_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/fake_server.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

// The third makeType argument sets the order: type 2 has none and comes first, then 4 with 0, 3
// with 1, and 1 and 5 with 4 each, the tie keeping the order of the input. The result is therefore
// 2, 4, 3, 1, 5. Type 4, the one made with a fourth argument, is in the general list but not in
// usefulTypesOfIncome.
TEST(BillTypeManagerLists, LocalTypesInUseByCount)
{
    // Types 6 and 7 pass every other condition, so del = 2 alone keeps the first out of the lists
    // and a set sTid alone the second.
    BillTypeBean deleted = makeType(6, 2, 0);
    deleted.del = 2;
    BillTypeBean shared = makeType(7, 2, 0);
    shared.sTid = QStringLiteral("s7");
    BillTypeManager::instance().setTypesForTest({makeType(1, 2, 4), makeType(2, 2, std::nullopt), makeType(3, 1, 1),
                                                 makeType(4, 2, 0, 1), makeType(5, 2, 4), deleted, shared});
    const BillTypeManager &manager = BillTypeManager::instance();
    EXPECT_EQ(tidsOf(manager.usefulLocalTypes()), (QList<qint64> {2, 4, 3, 1, 5}));
    EXPECT_EQ(tidsOf(manager.usefulLocalTypes(2)), (QList<qint64> {2, 4, 1, 5}));
    EXPECT_EQ(tidsOf(manager.usefulTypesOfIncome(2)), (QList<qint64> {2, 1, 5}));

    // An unknown tid gives a placeholder with a name and an icon to show but no tid, so a caller
    // tells it from a real type by the missing tid.
    const BillTypeBean unknown = manager.typeOfTid(99);
    EXPECT_FALSE(unknown.tid.has_value());
    EXPECT_FALSE(unknown.sTid.has_value());
    EXPECT_EQ(unknown.name, translate(QStringLiteral("未知")));
    EXPECT_EQ(unknown.icon, QStringLiteral("qita"));
}

namespace {

BillTypeDao &typeDao()
{
    return dbInstance().dao<BillTypeDao>();
}

// Runs raw SQL on the open connection, to put the table in a state without going through the
// manager or its DAO.
void exec(const QString &sql, const SqlArgs &args = {})
{
    DB::instance().sql().execute(sql, args);
}

// The tid stays unset, so updateType takes the bean for a new type and picks the number itself.
BillTypeBean namedType(const QString &name, qint64 income, std::optional<QString> extend1 = std::nullopt)
{
    BillTypeBean type;
    type.name = name;
    type.icon = QStringLiteral("qita");
    type.income = income;
    type.extend1 = std::move(extend1);
    return type;
}

class BillTypeManagerDbTest : public FreshDatabaseTest
{
protected:
    // The events are drained after init so that notices still queued from the first load do not
    // reach a spy or a count in the test body.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
        drainEvents();
    }
    // The manager is one instance for the whole process and its cache outlives a test; the init in
    // SetUp is what ties it to the fresh database.
    BillTypeManager &manager = BillTypeManager::instance();
};

} // namespace

TEST_F(BillTypeManagerDbTest, LoadsEveryTypeAndFollowsOtherWriters)
{
    EXPECT_EQ(manager.types().size(), typeDao().findAllBillType().size());
    EXPECT_EQ(manager.typeOfTid(3).name, translate(QStringLiteral("餐饮")));

    // A write through the DAO elsewhere reaches both caches.
    QSignalSpy changed(&manager.observableTypes(), &ObservableBase::changed);
    BillTypeBean added = namedType(QStringLiteral("宠物"), 2);
    added.tid = 2000;
    typeDao().insertFn(added);
    EXPECT_FALSE(manager.typeOf(2000)) << "the cache follows through the event loop";
    drainEvents();
    EXPECT_EQ(manager.typeOfTid(2000).name, QStringLiteral("宠物"));
    EXPECT_EQ(manager.types().size(), typeDao().findAllBillType().size());
    EXPECT_EQ(changed.size(), 1);

    // A second init replaces the first subscription rather than adding one.
    awaitTask(manager.init());
    drainEvents();
    // The second init may itself have signalled a change, so the count restarts here. With two
    // live subscriptions the delete below would be reported twice instead of once.
    changed.clear();
    typeDao().deleteFn(added);
    drainEvents();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(manager.typeOf(2000));
}

TEST_F(BillTypeManagerDbTest, ReopenedDatabaseIsFollowedAfterTheRebind)
{
    // The test makes no init call of its own after the reopen, so the types seen further down
    // depend on this hook.
    DB::instance().setManagersRebinder([]() -> QCoro::Task<> { co_await BillTypeManager::instance().init(); });
    DB::instance().close();
    // Init has to do two things on a closed database: throw, and leave the cache empty instead of
    // keeping the types of the earlier load.
    EXPECT_THROW(awaitTask(manager.init()), StateError);
    EXPECT_TRUE(manager.types().isEmpty()) << "nothing of the closed database stays cached";

    ASSERT_TRUE(awaitTask(DB::instance().reopenDB()));
    drainEvents();
    EXPECT_EQ(manager.typeOfTid(3).name, translate(QStringLiteral("餐饮")));
    BillTypeBean added = namedType(QStringLiteral("新"), 1);
    added.tid = 3000;
    typeDao().insertFn(added);
    drainEvents();
    EXPECT_TRUE(manager.typeOf(3000));
}

TEST_F(BillTypeManagerDbTest, NextTidStaysAboveTheSystemRange)
{
    // The next tid is one above the larger of 1000 and the highest tid in the table: 512 gives
    // 1001, 1500 gives 1501.
    EXPECT_EQ(manager.getNextTid(), 1001) << "seeded types end at 512";
    exec(QStringLiteral("INSERT INTO bill_type (tid, name, income) VALUES (1500, 'x', 2)"));
    EXPECT_EQ(manager.getNextTid(), 1501);

    exec(QStringLiteral("DELETE FROM bill_type"));
    // The cache is cleared along with the table because getNextTid reads it when the table has no
    // rows; only with both empty does the floor of 1000 decide.
    manager.setTypesForTest({});
    EXPECT_EQ(manager.getNextTid(), 1001);
    manager.setTypesForTest({makeType(1200, 2)});
    EXPECT_EQ(manager.getNextTid(), 1201) << "an empty table falls back on the cache";
}

TEST_F(BillTypeManagerDbTest, UpdateTypeInsertsCachesAndRefuses)
{
    // updateType returns the tid of the saved type, or 0 when it refuses. A missing icon or a
    // missing income is enough for a refusal.
    BillTypeBean noIcon = namedType(QStringLiteral("无图标"), 2);
    noIcon.icon.reset();
    EXPECT_EQ(manager.updateType(noIcon), 0);
    BillTypeBean noIncome = namedType(QStringLiteral("无收支"), 2);
    noIncome.income.reset();
    EXPECT_EQ(manager.updateType(noIncome), 0);

    // With extend1 set to "1" the type shows a letter instead of an icon, so the missing icon that
    // was refused above is accepted here.
    BillTypeBean letter = namedType(QStringLiteral("字母"), 2, QStringLiteral("1"));
    letter.icon.reset();
    EXPECT_EQ(manager.updateType(letter), 1001);
    // The new tid is written back into the caller's bean. Saving the same bean again is then an
    // update, as with the second type below, which stays 1002 after its renaming.
    EXPECT_EQ(letter.tid, 1001);
    EXPECT_EQ(manager.typeOfTid(1001).name, QStringLiteral("字母")) << "cached before the table is read again";

    BillTypeBean second = namedType(QStringLiteral("第二"), 1);
    // A tid of 0 counts as no tid, just like an unset one, and gets the next free number.
    second.tid = 0;
    EXPECT_EQ(manager.updateType(second), 1002);
    second.name = QStringLiteral("改名");
    EXPECT_EQ(manager.updateType(second), 1002);
    drainEvents();
    EXPECT_EQ(manager.typeOfTid(1002).name, QStringLiteral("改名"));
    EXPECT_EQ(manager.types().size(), typeDao().findAllBillType().size()) << "no duplicate once the query ran";
}

TEST_F(BillTypeManagerDbTest, FindInDbMatchesLocalNonSystemTypesOnly)
{
    // The first character is the letter of the icon and the rest is the name proper, so the search
    // for the last two characters has to find this type.
    BillTypeBean letter = namedType(QStringLiteral("火火锅"), 2, QStringLiteral("1"));
    manager.updateType(letter);
    BillTypeBean shared = namedType(QStringLiteral("共享"), 2);
    shared.sBid = QStringLiteral("s1");
    manager.updateType(shared);
    // The search below uses this exact name and income and still finds nothing, because extend1
    // holds a value other than "1".
    BillTypeBean otherExtend = namedType(QStringLiteral("其它扩展"), 2, QStringLiteral("2"));
    manager.updateType(otherExtend);

    const std::optional<BillTypeBean> found = manager.findInDB(QStringLiteral("火锅"), std::nullopt, 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->tid, letter.tid) << "the letter-icon type, found by its name after the letter";
    EXPECT_FALSE(manager.findInDB(QStringLiteral("共享"), std::nullopt, 2)) << "a shared book's type";
    EXPECT_FALSE(manager.findInDB(translate(QStringLiteral("转账")), std::nullopt, 3)) << "a system type";
    EXPECT_FALSE(manager.findInDB(QStringLiteral("其它扩展"), std::nullopt, 2));
    EXPECT_FALSE(manager.findInDB(QStringLiteral("火锅"), std::nullopt, 1)) << "another income kind";

    // With a sub-type name given, the result is the sub-type (82) and not its parent.
    const std::optional<BillTypeBean> lunch
        = manager.findInDB(translate(QStringLiteral("餐饮")), translate(QStringLiteral("午餐")), 2);
    ASSERT_TRUE(lunch);
    EXPECT_EQ(lunch->tid, 82);
    EXPECT_FALSE(manager.findInDB(translate(QStringLiteral("交通")), translate(QStringLiteral("午餐")), 2))
        << "the sub-type must sit under that parent";
    // Names are bound, never spliced.
    EXPECT_FALSE(manager.findInDB(QStringLiteral("x' OR '1'='1"), std::nullopt, 2));
}

TEST_F(BillTypeManagerDbTest, CreateTypeIfNeedCreatesWhatIsMissing)
{
    // The second part of the result counts the types created by the call. Without a parent name
    // nothing is created: the count is 0 and the bean has no tid.
    const auto [empty, none] = manager.createTypeIfNeed(QString(), QStringLiteral("a"), 2);
    EXPECT_EQ(none, 0);
    EXPECT_FALSE(empty.tid);

    // Neither name exists yet, so the parent is created first and the sub-type under it, which
    // makes 2. The same call further down finds both and returns 0.
    const auto [sub, two] = manager.createTypeIfNeed(QStringLiteral("进口"), QStringLiteral("零件"), 2);
    EXPECT_EQ(two, 2);
    const BillTypeBean parent = manager.typeOfTid(*sub.fatherTid);
    EXPECT_EQ(parent.name, QStringLiteral("进口"));
    EXPECT_EQ(parent.icon, QStringLiteral("qita"));

    const auto [again, zero] = manager.createTypeIfNeed(QStringLiteral("进口"), QStringLiteral("零件"), 2);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(again.tid, sub.tid);

    // A sub-type under a disabled parent is disabled as well.
    exec(QStringLiteral("UPDATE bill_type SET del = 2 WHERE tid = ?1"), {*parent.tid});
    // No events are drained after the raw update, yet the call must already see del = 2 on the
    // parent. Only the sub-type is missing, so the count is 1.
    const auto [disabled, one] = manager.createTypeIfNeed(QStringLiteral("进口"), QStringLiteral("配件"), 2);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(disabled.del, 2);
    EXPECT_EQ(disabled.fatherTid, parent.tid);
    const auto [active, oneMore]
        = manager.createTypeIfNeed(translate(QStringLiteral("餐饮")), QStringLiteral("早茶"), 2);
    EXPECT_EQ(oneMore, 1);
    EXPECT_FALSE(active.del);
}

TEST_F(BillTypeManagerDbTest, ChildQueriesAndDeleteDetachesSubTypes)
{
    // The seeded system types 505 to 512 name 0 as their parent.
    EXPECT_FALSE(manager.subTypesOf(0).isEmpty());
    // subTypesOf compares the stored parent as it stands, so 0 has matches, while hasChild and
    // hasUsefulChild do not accept 0 or a negative tid as a parent.
    EXPECT_FALSE(manager.hasChild(0));
    EXPECT_FALSE(manager.hasUsefulChild(0));
    EXPECT_FALSE(manager.hasChild(-1));
    EXPECT_TRUE(manager.hasChild(500));
    EXPECT_FALSE(manager.hasUsefulChild(500)) << "its sub-types are all disabled";
    EXPECT_TRUE(manager.hasUsefulChild(3));

    // Counted before the delete, since afterwards no type names 3 as its parent and the list is
    // empty.
    const qsizetype subTypes = manager.subTypesOf(3).size();
    manager.deleteType(manager.typeOfTid(3));
    drainEvents();
    EXPECT_FALSE(manager.typeOf(3));
    EXPECT_TRUE(manager.subTypesOf(3).isEmpty());
    EXPECT_EQ(manager.typeOfTid(82).fatherTid, std::nullopt) << "lunch became a top-level type";
    EXPECT_EQ(subTypes, 10);
}

TEST_F(BillTypeManagerDbTest, RemoveAllBookOfTypeRewritesTheBooksThatListIt)
{
    // The fixture sets up only the type manager, so the books have to be read from this test's
    // database before one is fetched and changed.
    BookManager::instance().reload();
    BillBookBean daily = *BookManager::instance().getBookFromDB(1);
    // The list holds a repeated tid and an entry that is no number. Removing 3 takes out its first
    // occurrence and drops the x, which leaves "5,3".
    daily.types = QStringLiteral("3,x,5,3");
    BookManager::instance().updateBillBook(daily);
    BookManager::instance().reload();

    // False means that no book lists the type; true means that at least one book was rewritten.
    EXPECT_FALSE(manager.removeAllBookOfType(7));
    EXPECT_TRUE(manager.removeAllBookOfType(3));
    EXPECT_EQ(BookManager::instance().getBookFromDB(1)->types, QStringLiteral("5,3"));
}

// The seven bills fall on 1 to 7 March in the order of the array. Newest first, that gives 94, 93,
// 92, 91, 80, 82, and 81 from 1 March drops out as the seventh.
TEST_F(BillTypeManagerDbTest, OftenUsedTypesAreTheNewestSixOfTheKind)
{
    const QDateTime start(QDate(2024, 3, 1), QTime(9, 0));
    const qint64 tids[] = {81, 82, 80, 91, 92, 93, 94};
    for (int i = 0; i < 7; ++i) {
        BillBean bill;
        bill.tid = tids[i];
        bill.income = 2;
        bill.bid = 1;
        bill.billTime = start.addDays(i);
        saveBill(bill);
    }
    // A second, older bill of 94 from 25 February: the type must appear once, placed by its newest
    // bill.
    BillBean older;
    older.tid = 94;
    older.income = 2;
    older.bid = 1;
    older.billTime = start.addDays(-5);
    saveBill(older);
    // This is the newest bill of all but of the other income kind, so it must not push a type out
    // of the expense list.
    BillBean income;
    income.tid = 204;
    income.income = 1;
    income.bid = 1;
    income.billTime = start.addDays(20);
    saveBill(income);

    EXPECT_EQ(tidsOf(manager.offenUseList(2)), (QList<qint64> {94, 93, 92, 91, 80, 82}));
    EXPECT_EQ(tidsOf(manager.offenUseList(1)), (QList<qint64> {204}));
    // The third argument restricts the result to the listed tids and skips entries that are not
    // numbers. The order still comes from the bills: 82 was used on 2 March, 81 on 1 March.
    EXPECT_EQ(tidsOf(manager.offenUseList(2, std::nullopt, QStringLiteral("81,x,82"))), (QList<qint64> {82, 81}));
    // No entry here is a number, and a list without a usable tid gives no types rather than
    // lifting the restriction.
    EXPECT_TRUE(manager.offenUseList(2, std::nullopt, QStringLiteral("1) OR (1=1")).isEmpty());
    EXPECT_TRUE(manager.offenUseList(2, QStringLiteral("s1")).isEmpty()) << "no type of that shared book";
    exec(QStringLiteral("UPDATE bill_type SET del = 1 WHERE tid = 94"));
    EXPECT_EQ(tidsOf(manager.offenUseList(2)).first(), 93);
}

namespace {

// The catalogue of the tests: the fake server is the static site.
class TypeCatalogueTest : public ::testing::Test
{
protected:
    // Points the static_site setting at the fake server through a settings file in the temporary
    // folder. The file is closed before the reload so that its content is on disk when it is read.
    void SetUp() override
    {
        QFile file(folder.filePath(QStringLiteral("app_settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(nlohmann::json {{"static_site", server.baseUrl().toStdString()}}.dump()));
        file.close();
        qputenv("PIMO_APP_SETTINGS", file.fileName().toLocal8Bit());
        AppSettings::instance().reload();
    }

    // The variable is unset before the reload; otherwise the settings would keep the address of a
    // server that ends with this fixture.
    void TearDown() override
    {
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }

    // Gzip and plain bodies go out under the same content type, so the header does not tell them
    // apart.
    void serve(int status, QByteArray body)
    {
        FakeResponse response;
        response.status = status;
        response.body = std::move(body);
        response.contentType = "application/octet-stream";
        server.reply(QStringLiteral("GET"), kPath, response);
    }

    nlohmann::ordered_json fetch() { return awaitTask(BillTypeManager::instance().onlineTypes()); }
    // Counts requests and not successes: a 404 is a download too.
    qsizetype downloads() const { return server.requestsTo(kPath).size(); }
    static QString stored() { return KeyValueStore::instance().readString(QStringLiteral("kStorageTypeIcons")); }
    static QString storedFingerprint()
    {
        return KeyValueStore::instance().readString(QStringLiteral("kStorageTypeIcons_md5"));
    }
    // The fingerprint is the MD5 of the address and not of the body, so new content under the same
    // address does not cause another download.
    QString fingerprint() const { return generateMD5(server.baseUrl() + kPath); }

    const QString kPath = QStringLiteral("/types/type.gz");
    const QByteArray catalogue
        = QStringLiteral(R"([{"name":"餐饮","subs":[{"name":"早餐","icon":"zaocan"}]}])").toUtf8();
    QTemporaryDir folder;
    FakeServer server;
};

} // namespace

TEST_F(TypeCatalogueTest, GzipAndPlainBodiesAreReadAndDownloadedOncePerAddress)
{
    serve(200, *gzipBytes(catalogue));
    const nlohmann::ordered_json groups = fetch();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]["subs"][0]["icon"], "zaocan");
    EXPECT_EQ(stored(), QString::fromUtf8(catalogue));
    EXPECT_EQ(storedFingerprint(), fingerprint());

    EXPECT_EQ(fetch(), groups);
    EXPECT_EQ(downloads(), 1) << "an unchanged address is not fetched again";

    // A new address (the fingerprint no longer matches) is fetched, plain.
    KeyValueStore::instance().write(QStringLiteral("kStorageTypeIcons_md5"), "older address");
    serve(200, QByteArray(R"([{"name":"交通","subs":[]}])"));
    EXPECT_EQ(fetch()[0]["name"], "交通");
    EXPECT_EQ(downloads(), 2);
}

TEST_F(TypeCatalogueTest, NotFoundLeavesTheStoredCatalogueAlone)
{
    KeyValueStore::instance().write(QStringLiteral("kStorageTypeIcons"), catalogue.toStdString());
    // This text can never equal an MD5, so the next fetch has to ask the server. It also shows
    // afterwards that the 404 left the fingerprint alone.
    KeyValueStore::instance().write(QStringLiteral("kStorageTypeIcons_md5"), "older address");
    serve(404, QByteArray("missing"));
    EXPECT_EQ(fetch().size(), 1u) << "the stored text still answers";
    EXPECT_EQ(stored(), QString::fromUtf8(catalogue));
    EXPECT_EQ(storedFingerprint(), QStringLiteral("older address"));
    EXPECT_EQ(downloads(), 1);

    // A stored text that is not a JSON list gives no groups.
    KeyValueStore::instance().write(QStringLiteral("kStorageTypeIcons"), R"({"name":"x"})");
    // With the matching fingerprint the stored text is read without a request, so the JSON object
    // above is what gets parsed.
    KeyValueStore::instance().write(QStringLiteral("kStorageTypeIcons_md5"), fingerprint().toStdString());
    EXPECT_TRUE(fetch().empty());
}

TEST_F(TypeCatalogueTest, UnreadableBodiesStoreAnEmptyCatalogue)
{
    // 64 MiB of zeros in a body of about 64 KiB: past the catalogue's limit.
    const QByteArray bomb = *gzipBytes(QByteArray(64 * 1024 * 1024, '\0'));
    // Keeps the case meaningful: the body itself is small, so it is the unpacked size that has to
    // be refused.
    ASSERT_LT(bomb.size(), 1024 * 1024);
    const QByteArray gzip = *gzipBytes(catalogue);
    const struct
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"truncated gzip", gzip.left(gzip.size() / 2)},
        {"gzip bomb", bomb},
    };
    for (const auto &c : cases) {
        // Both cases use the same address. Without this the fingerprint stored by the first would
        // match, and the second body would never be requested.
        KeyValueStore::instance().remove(QStringLiteral("kStorageTypeIcons_md5"));
        serve(200, c.body);
        EXPECT_TRUE(fetch().empty()) << c.name;
        EXPECT_EQ(stored(), QStringLiteral("[]")) << c.name;
        // Unlike a 404, a body delivered with status 200 settles the address even when it cannot
        // be read: the empty list is kept with the fingerprint.
        EXPECT_EQ(storedFingerprint(), fingerprint()) << c.name;
    }
}

TEST_F(TypeCatalogueTest, AnInstalledAddressWinsAndNetworkFailuresGiveNoGroups)
{
    // The configured address would answer with a catalogue, so an empty result below shows that
    // the installed address was the one used.
    serve(200, catalogue);
    BillTypeManager &manager = BillTypeManager::instance();
    manager.setTypeIconAddressProvider([] { return QStringLiteral("http://127.0.0.1:1/types/type.gz"); });
    EXPECT_TRUE(fetch().empty()) << "nothing listens there";
    // A failed connection stores nothing, not even the empty list that an unreadable body leaves.
    EXPECT_FALSE(KeyValueStore::instance().hasData(QStringLiteral("kStorageTypeIcons")));
    manager.setTypeIconAddressProvider([this] { return server.baseUrl() + kPath; });
    EXPECT_EQ(fetch().size(), 1u);
    // The manager outlives the fixture, and the provider above captures this; left installed, it
    // would reach into a destroyed object on a later call.
    manager.setTypeIconAddressProvider({});
}
