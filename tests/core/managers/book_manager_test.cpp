// The book manager: its lists over the cache and, on a real database, loading
// and following bill_book, the last chosen book, the all-books layout in
// app_kv, the theme tint, the book-level writes with their events, and
// re-binding after a reopen.
#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/color_ext.h"
#include "common/errors.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

// The three lists differ in what they drop and how they sort. Local books need an empty or unset
// sBid and no del mark, and are sorted; shared books are sorted but keep an archived one; the list
// of all books drops archived ones and stays in cache order.
TEST(BookManagerLists, LocalSharedAndAllBooks)
{
    // Its sort of -1 would put it second among the local books, so it would be noticed at once if
    // del were ignored.
    BillBookBean archived = makeBook(5, std::nullopt, -1);
    archived.del = 1;
    BillBookBean archivedShare = makeBook(6, QStringLiteral("s6"), 0);
    archivedShare.del = 2;
    // Equal sorts (unset reads as 0) keep the cache order.
    BookManager::instance().setBookListForTest({makeBook(1, std::nullopt, 3), makeBook(2),
                                                makeBook(3, QStringLiteral("s3"), 1), makeBook(4, std::nullopt, 0),
                                                archived, archivedShare, makeBook(7, QString(), -2)});
    const BookManager &manager = BookManager::instance();
    // Sorted as -2, 0, 0, 3. Book 2 has no sort and book 4 has 0, so they tie and keep their cache
    // order. Book 7 has an empty sBid and still counts as local.
    EXPECT_EQ(bidsOf(manager.localBooks()), (QList<qint64> {7, 2, 4, 1}));
    // Book 6 stays in although its del is 2; its sort of 0 puts it before book 3 with 1.
    EXPECT_EQ(bidsOf(manager.shareBooks()), (QList<qint64> {6, 3}));
    EXPECT_EQ(bidsOf(manager.allBooks()), (QList<qint64> {1, 2, 3, 4, 7}));
}

// Id 0 stands for the view over all books and has no row of its own, so bookOf() puts it together
// from the profile and the layout. An unknown id yields a placeholder instead of a failure, which
// lets callers use the result unchecked.
TEST(BookManagerBookOf, AllBooksEntryAndPlaceholderCarryTheProfilesLook)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.allBookImage = QStringLiteral("https://img.test/all.jpg");
    profile.ext_setting.allBookColor = QColor::fromRgba(0xFF102030);
    // The value read above is a copy, so the new look takes effect only once it is set back.
    DataCenter::instance().profile().set(profile);
    BookManager &manager = BookManager::instance();
    manager.setBookListForTest({makeBook(1)});

    BillBookBean all = manager.bookOf(0);
    EXPECT_EQ(all.name, translate(QStringLiteral("总账本")));
    EXPECT_EQ(all.customIcon, QStringLiteral("https://img.test/all.jpg"));
    EXPECT_EQ(all.foreColor, QColor::fromRgba(0xFF102030));
    EXPECT_FALSE(all.sBid.has_value());
    EXPECT_EQ(all.cards(), QList<HomeCardBean>());

    HomeCardBean budget;
    budget.type = CardType::budget;
    budget.shape = CardShape::square;
    // The cards of entry 0 come from the manager's own layout, not from the book list, so setting
    // the layout alone changes what bookOf(0) returns.
    manager.setAllBookLayoutForTest({budget});
    EXPECT_EQ(manager.bookOf(0).cards(), QList<HomeCardBean> {budget});

    // The placeholder keeps the requested id and takes over the picture of the all-books entry,
    // but neither its colour nor any extend1, so it cannot pass for a configured book.
    const BillBookBean unknown = manager.bookOf(42);
    EXPECT_EQ(unknown.bid, 42);
    EXPECT_EQ(unknown.name, translate(QStringLiteral("未知")));
    EXPECT_EQ(unknown.customIcon, QStringLiteral("https://img.test/all.jpg"));
    EXPECT_FALSE(unknown.foreColor.has_value());
    EXPECT_FALSE(unknown.extend1.has_value());
    EXPECT_EQ(manager.bookOf(1).bid, 1);
}

// Separate account sets per book need one of two things: a shared book, or at least two local
// books together with an account bound to a book. Each case removes one part of that rule.
TEST(CashManagerMultiAssets, NeedsTwoLocalBooksAndABoundAccountOrAnySharedBook)
{
    const struct
    {
        const char *name;
        QList<BillBookBean> books;
        QList<CashBean> cashes;
        bool multi;
    } cases[] = {
        {"two local books, one bound account", {makeBook(1), makeBook(2)}, {makeCash(1), makeCash(2, 2)}, true},
        {"two local books, no bound account", {makeBook(1), makeBook(2)}, {makeCash(1), makeCash(2)}, false},
        {"one local book, bound account", {makeBook(1)}, {makeCash(1, 1)}, false},
        {"one shared book, nothing bound", {makeBook(1), makeBook(3, QStringLiteral("s"))}, {}, true},
        {"an archived second local book does not count",
         {makeBook(1),
          [] {
              // Built in a lambda because del has to be set after makeBook(), which the
              // initializer list could not do in place.
              BillBookBean book = makeBook(2);
              book.del = 1;
              return book;
          }()},
         {makeCash(1, 2)},
         false},
        {"nothing at all", {}, {}, false},
    };
    // Both managers are singletons, so each round replaces books and accounts together; otherwise
    // accounts from the previous case would count in the next.
    for (const auto &c : cases) {
        BookManager::instance().setBookListForTest(c.books);
        CashManager::instance().setCashes(c.cashes);
        EXPECT_EQ(CashManager::instance().isMultiAssets(), c.multi) << c.name;
    }
}

namespace {

// Asks for the DAO on each call instead of keeping a reference, since one of the tests closes and
// reopens the database.
BillBookDao &bookDao()
{
    return dbInstance().dao<BillBookDao>();
}

SqlConnection &sql()
{
    return DB::instance().sql();
}

// The query must name its result n. COUNT(*) without grouping returns one row even for an empty
// table, so first() has a row to read.
qint64 count(const QString &query, const SqlArgs &args = {})
{
    return sql().rawQuery(query, args).first().integer(QStringLiteral("n"));
}

// A card whose only content is its picture. The same helper builds stored and expected cards, so
// layouts can be compared as whole lists.
HomeCardBean backgroundCard(const QString &picture)
{
    HomeCardBean card;
    card.type = CardType::background;
    card.params = HomeCardBean::Params {{QStringLiteral("param_background_key"), picture}};
    return card;
}

// Connects the manager singleton to recorders owned by the test: applied tints, deleted pictures,
// toasts and bill events. The singleton outlives each test, so everything bound in SetUp has to be
// released in TearDown. Table changes reach the manager through the event loop, which is why the
// tests call drainEvents() between a write and a look at the cache.
class BookManagerDbTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        DataCenter &center = DataCenter::instance();
        // Hands over pointers to the live current book id and profile, so changes made through
        // DataCenter reach the manager directly. The tint callback captures this fixture and must
        // not outlive it.
        manager.setAppBindings({&center.currentBookId(),
                                &center.profile(),
                                [this](const QColor &tint) { tints.append(ColorExt::argb(tint)); },
                                {}});
        manager.setRemoteImageDeleter([this](const QStringList &images) { deletedImages.append(images); });
        setToastPresenter(&toasts);
        AppEventBus::instance().listen<EventBill>(&context, [this](const EventBill &event) { events.append(event); });
    }

    // Detaches the recorders before the fixture's members are destroyed; a later call from the
    // singleton would otherwise write into a dead test object. The image deleter is replaced by an
    // empty function rather than cleared.
    void TearDown() override
    {
        setToastPresenter(nullptr);
        manager.setAppBindings({});
        manager.setRemoteImageDeleter([](const QStringList &) {});
        FreshDatabaseTest::TearDown();
    }

    // The key-value store comes first because the book manager reads the all-books layout from it.
    // The final drain delivers notices queued while loading, so that they do not show up in later
    // checks.
    void initManagers()
    {
        awaitTask(KVManager::instance().init());
        awaitTask(manager.init());
        drainEvents();
    }

    // The raw insert sets the chosen bid, and updateFn() then writes the remaining fields, such as
    // the colour. Both bypass the manager, so its cache learns of the book only after
    // drainEvents().
    BillBookBean saveBook(qint64 bid, std::optional<QColor> tint = std::nullopt)
    {
        BillBookBean book = makeBook(std::nullopt);
        book.name = QStringLiteral("book %1").arg(bid);
        book.foreColor = tint;
        sql().execute(QStringLiteral("INSERT INTO bill_book (bid, name) VALUES (?1, ?2)"), {bid, book.name});
        book.bid = bid;
        bookDao().updateFn(book);
        return book;
    }

    static qint64 current() { return DataCenter::instance().currentBookId().get(); }

    // The shared instance, not a fresh one: books cached by a previous test remain until init() or
    // a test setter replaces them.
    BookManager &manager = BookManager::instance();
    // ARGB values in the order they were applied. A skipped duplicate shows as a missing entry.
    QList<quint32> tints;
    QStringList deletedImages;
    RecordingToasts toasts;
    QObject context;
    QList<EventBill> events;
};

} // namespace

TEST_F(BookManagerDbTest, LoadsEveryBookAndFollowsOtherWriters)
{
    initManagers();
    // A fresh database already contains book 1, which the expected lists of the other tests build
    // on.
    ASSERT_EQ(bidsOf(manager.books()), (QList<qint64> {1}));
    EXPECT_EQ(manager.firstBookCreateTime(), bookDao().bookWithBid(1)->createTime);

    saveBook(2);
    drainEvents();
    EXPECT_EQ(bidsOf(manager.books()), (QList<qint64> {1, 2}));
    EXPECT_EQ(manager.availableBids(), (QList<qint64> {1, 2}));

    // A second init follows the table once, not twice.
    awaitTask(manager.init());
    drainEvents();
    // Attached after the queued notices are drained, so it counts only what the rename causes.
    QSignalSpy changed(&manager.observableBooks(), &ObservableBase::changed);
    BillBookBean renamed = *manager.bookOfOrNull(2);
    renamed.name = QStringLiteral("改名");
    bookDao().updateFn(renamed);
    drainEvents();
    // Had the second init() added another subscription, one write would reload the list twice and
    // this count would be 2.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(manager.bookOf(2).name, QStringLiteral("改名"));
}

// A stored id is accepted only if it is a number and leads to something that can be shown: a book
// that is not deleted, or 0 while the all-books view is enabled. In every other case book 1 is
// chosen.
TEST_F(BookManagerDbTest, RestoresTheLastChosenBookWhenItIsStillThere)
{
    saveBook(2);
    BillBookBean gone = saveBook(3);
    gone.del = 1;
    bookDao().updateFn(gone);
    const struct
    {
        const char *name;
        // Kept as JSON because the type of the stored value is under test: 2 and 2.0 both restore
        // book 2, while the string "2" is ignored.
        nlohmann::ordered_json stored;
        bool allBook;
        qint64 expected;
    } cases[] = {
        {"an existing book", 2, true, 2},
        {"a number that is not an integer", 2.0, true, 2},
        {"a deleted book", 3, true, 1},
        {"a missing book", 9, true, 1},
        {"not a number", "2", true, 1},
        {"the all-books view while offered", 0, true, 0},
        {"the all-books view while not offered", 0, false, 1},
    };
    for (const auto &c : cases) {
        // Starts each case from book 1, so a result of 2 or 0 must come from the stored value and
        // not from the case before.
        DataCenter::instance().currentBookId().set(1);
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.ext_setting.allBook = c.allBook;
        DataCenter::instance().profile().set(profile);
        // Written after the current book is reset and right before init, so this value is what
        // init finds.
        KeyValueStore::instance().write(QStringLiteral("kStorageLastBookId"), c.stored);
        initManagers();
        EXPECT_EQ(current(), c.expected) << c.name;
    }
}

TEST_F(BookManagerDbTest, WithOneBookLeftItBecomesTheCurrentBook)
{
    initManagers();
    // Points at a book that does not exist. Nothing happens yet: the correction comes with the
    // next reload of the list, which the rename below sets off.
    DataCenter::instance().currentBookId().set(7);
    BillBookBean daily = *manager.bookOfOrNull(1);
    daily.name = QStringLiteral("日常");
    bookDao().updateFn(daily);
    drainEvents();
    EXPECT_EQ(current(), 1);
}

TEST_F(BookManagerDbTest, AllBooksLayoutIsSeededStoredAndFollowed)
{
    initManagers();
    // Neither the store nor the profile has cards at this point, so the defaults are used. The
    // next check shows that they were also written to the store, not merely shown.
    EXPECT_EQ(manager.allBookLayout(), HomeCardBean::defCards());
    EXPECT_EQ(KVManager::instance().readList(QStringLiteral("kv_all_book_layout"), &HomeCardBean::fromJson),
              HomeCardBean::defCards());
    EXPECT_EQ(manager.bookOf(0).cards(), HomeCardBean::defCards());

    // Another writer of the key: the layout follows and the current book's
    // listeners hear of it.
    QSignalSpy currentHeard(&DataCenter::instance().currentBookId(), &ObservableBase::changed);
    const QList<HomeCardBean> changed {backgroundCard(QStringLiteral("https://img.test/a.jpg"))};
    // The lambda is a coroutine that captures by reference. It stays valid because awaitTask()
    // finishes within the same full expression, before the temporary lambda is destroyed.
    awaitTask([&]() -> QCoro::Task<> {
        co_await KVManager::instance().writeList(QStringLiteral("kv_all_book_layout"), changed);
    }());
    drainEvents();
    EXPECT_EQ(manager.allBookLayout(), changed);
    // Checks for at least one notice instead of an exact number, as only the fact that listeners
    // hear of the new layout matters.
    EXPECT_GE(currentHeard.size(), 1);

    // A stored layout is read, not seeded again; the profile's cards seed an
    // empty store.
    initManagers();
    EXPECT_EQ(manager.allBookLayout(), changed);
    // Empties the table behind the store's back, so the init below has to read it again before it
    // can find that no layout is stored.
    sql().execute(QStringLiteral("DELETE FROM app_kv"));
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.cards = QList<HomeCardBean> {backgroundCard(QStringLiteral("assets/x.jpg"))};
    // The cards take no part in comparing profiles.
    profile.nickname = QStringLiteral("changed");
    DataCenter::instance().profile().set(profile);
    initManagers();
    EXPECT_EQ(manager.allBookLayout(), *profile.cards);
}

// A layout this version cannot read in full (a card type of a newer version)
// or at all is never seeded over: the readable cards show, the text stays.
TEST_F(BookManagerDbTest, AllBooksLayoutOfANewerVersionIsKept)
{
    // In the first text one card has an unknown type and is dropped while the other is shown. The
    // second text is not JSON at all, so the default cards are shown. In both cases the stored
    // string must come back unchanged, since writing the readable part would lose the rest.
    const struct
    {
        QString stored;
        QList<HomeCardBean> shown;
    } cases[] = {
        {QStringLiteral(R"([{"type":"CardType.rocket","shape":"CardShape.list"},)"
                        R"({"type":"CardType.background","shape":"CardShape.rectangle","params":{)"
                        R"("param_background_key":"https://img.test/a.jpg"}}])"),
         {backgroundCard(QStringLiteral("https://img.test/a.jpg"))}},
        {QStringLiteral("{not a list"), HomeCardBean::defCards()},
    };
    initManagers();
    for (const auto &c : cases) {
        ASSERT_TRUE(awaitTask(KVManager::instance().write(QStringLiteral("kv_all_book_layout"), c.stored)));
        initManagers();
        drainEvents();
        EXPECT_EQ(manager.allBookLayout(), c.shown) << c.stored.toStdString();
        // Reads the raw string instead of the parsed list, because a layout rewritten without the
        // unknown card would still parse to the same visible cards.
        EXPECT_EQ(KVManager::instance().read<QString>(QStringLiteral("kv_all_book_layout")), c.stored);
    }
}

TEST_F(BookManagerDbTest, TintFollowsTheCurrentBookAndSkipsEqualColours)
{
    const QColor red = QColor::fromRgba(0xFFCC2020);
    // Books 2 and 3 share a colour on purpose, so that switching between them changes the book but
    // not the tint.
    saveBook(2, red);
    saveBook(3, red);
    saveBook(4, QColor::fromRgba(0xFF2020CC));
    initManagers();
    // The last applied tint outlives an init; a refresh applies it anew.
    tints.clear();
    // Book 1 has no colour, so the tint falls back to the one in the profile.
    manager.refreshAppThemeTintForCurrentBook();
    const quint32 profileTint = ColorExt::argb(DataCenter::instance().profile().get().app_setting.tintColor);
    EXPECT_EQ(tints, (QList<quint32> {profileTint})) << "book 1 has no colour of its own";

    DataCenter::instance().currentBookId().set(2);
    DataCenter::instance().currentBookId().set(3);
    // Setting book 2 adds the red and book 3 adds nothing, which leaves two entries after two
    // switches.
    EXPECT_EQ(tints, (QList<quint32> {profileTint, 0xFFCC2020})) << "the same tint is not applied twice";
    DataCenter::instance().currentBookId().set(4);
    DataCenter::instance().currentBookId().set(0);
    // Book 4 adds its blue. Entry 0 has no colour in this profile and returns to the profile tint,
    // which is applied again because it differs from the last one.
    EXPECT_EQ(tints, (QList<quint32> {profileTint, 0xFFCC2020, 0xFF2020CC, profileTint}));
    manager.refreshAppThemeTintForCurrentBook();
    // An explicit refresh skips the comparison with the last tint, so the list grows from four to
    // five although the colour is the same.
    EXPECT_EQ(tints.size(), 5);
}

// Deleting a book touches its row, its bills, their link rows, the accounts bound to it and its
// pictures. Book 3 has a bill with the same kinds of links, to show that the delete stops at the
// chosen book.
TEST_F(BookManagerDbTest, DeletingABookRemovesItsBillsAndTheirLinksInOneGo)
{
    initManagers();
    BillBookBean doomed = saveBook(2);
    saveBook(3);
    doomed.customIcon = QStringLiteral("https://img.test/cover.jpg");
    // Of the three pictures only own.jpg may be deleted: shared.jpg is also used by book 3, and
    // all.jpg by the all-books layout set below.
    doomed.setCards(QList<HomeCardBean> {backgroundCard(QStringLiteral("https://img.test/shared.jpg")),
                                         backgroundCard(QStringLiteral("https://img.test/own.jpg")),
                                         backgroundCard(QStringLiteral("https://img.test/all.jpg"))});
    bookDao().updateFn(doomed);
    BillBookBean other = *bookDao().bookWithBid(3);
    other.setCards(QList<HomeCardBean> {backgroundCard(QStringLiteral("https://img.test/shared.jpg"))});
    bookDao().updateFn(other);
    manager.setAllBookLayoutForTest({backgroundCard(QStringLiteral("https://img.test/all.jpg"))});
    BillBean photoBill;
    photoBill.bid = 2;
    // Two pictures in one comma-separated text, with different schemes. Both must reach the image
    // deleter as separate entries.
    photoBill.photos = QStringLiteral("https://img.test/p1.jpg,webdav://p2.jpg");
    const qint64 doomedBill = saveBill(photoBill);
    BillBean kept;
    kept.bid = 3;
    const qint64 keptBill = saveBill(kept);
    for (const qint64 rid : {doomedBill, keptBill}) {
        sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 1)"), {rid});
        sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, "
                                     "memberId, amount) VALUES (?1, 1, 5)"),
                      {rid});
    }
    sql().execute(QStringLiteral(
        "INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon, bid) VALUES (40, 'wallet', 0, 0, 0, 1, 2)"));
    // Brings the cache up to date, because bookOfOrNull(2) below reads from it, and clears away
    // notices caused by the preparation.
    drainEvents();
    // The doomed book is made current so that the delete also has to move the user to another
    // book.
    DataCenter::instance().currentBookId().set(2);
    QSignalSpy announced(&DB::instance().streamController(), &ChangeStream::tableChanged);
    events.clear();

    ASSERT_TRUE(manager.deleteBillBook(*manager.bookOfOrNull(2)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_book WHERE bid = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE bid = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_tag_rel WHERE billId = ?1"), {doomedBill}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_member_rel WHERE billId = ?1"), {doomedBill}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_tag_rel WHERE billId = ?1"), {keptBill}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_member_rel WHERE billId = ?1"), {keptBill}), 1);
    // An account outlives its book: the row stays and only its bid is set to NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM cash WHERE cid = 40 AND bid IS NULL")), 1);
    // The order is cover, cards, then bill photos. It is compared exactly, so a picture still used
    // elsewhere or reported twice would fail.
    EXPECT_EQ(deletedImages,
              (QStringList {QStringLiteral("https://img.test/cover.jpg"), QStringLiteral("https://img.test/own.jpg"),
                            QStringLiteral("https://img.test/p1.jpg"), QStringLiteral("webdav://p2.jpg")}));
    EXPECT_EQ(current(), 1);
    EXPECT_TRUE(events.isEmpty()) << "events go out after the call, through the event loop";
    drainEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::broad);
    QStringList tables;
    // as_const keeps the range loop from detaching the spy's list, which would copy it. The first
    // argument of tableChanged is the table name.
    for (const QList<QVariant> &arguments : std::as_const(announced))
        tables.append(arguments.first().toString());
    // Only requires that these tables are among those announced; other tables and repeated names
    // are allowed.
    for (const char *table : {"bill_record", "cash", "bill_book"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
    EXPECT_EQ(bidsOf(manager.books()), (QList<qint64> {1, 3}));
}

// The trigger makes the update of the accounts fail after the bills and links have already been
// handled. That they are all still there shows that the steps share one transaction.
TEST_F(BookManagerDbTest, AFailedDeleteLeavesEverythingAndSaysSo)
{
    initManagers();
    saveBook(2);
    BillBean bill;
    bill.bid = 2;
    const qint64 rid = saveBill(bill);
    sql().execute(QStringLiteral("INSERT INTO bill_tag_rel (billId, tagId) VALUES (?1, 1)"), {rid});
    sql().execute(QStringLiteral(
        "INSERT INTO cash (cid, name, ctid, amount, isCredit, reckon, bid) VALUES (40, 'wallet', 0, 0, 0, 1, 2)"));
    // The last statement of the delete fails.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON "
                                 "cash BEGIN SELECT RAISE(ABORT, 'no'); END"));
    drainEvents();
    events.clear();

    // The failure is reported by the return value and a toast, not by an exception, so the caller
    // has to look at the result.
    EXPECT_FALSE(manager.deleteBillBook(*manager.bookOfOrNull(2)));
    EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("删除账本失败"))});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_book WHERE bid = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_record WHERE bid = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_tag_rel WHERE billId = ?1"), {rid}), 1);
    // Pictures cannot be brought back by a rollback, so none may be deleted before the database
    // work has succeeded.
    EXPECT_TRUE(deletedImages.isEmpty());
    drainEvents();
    EXPECT_TRUE(events.isEmpty());

    toasts.messages.clear();
    EXPECT_FALSE(manager.deleteBillBook(*manager.bookOfOrNull(1)));
    // Book 1 can never be deleted, and the call says so only through its return value. A book
    // without a bid is refused as well, but with a message.
    EXPECT_TRUE(toasts.messages.isEmpty()) << "book 1 is refused silently";
    EXPECT_FALSE(manager.deleteBillBook(makeBook(std::nullopt)));
    EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("无效账本"))});
}

TEST_F(BookManagerDbTest, MovingClearingAndCountingBills)
{
    initManagers();
    saveBook(2);
    BillBean bill;
    bill.bid = 2;
    const qint64 first = saveBill(bill);
    // The same bean is saved twice. It carries no rid, so each call creates a new row, and the
    // book ends up with two bills.
    saveBill(bill);
    sql().execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, "
                                 "amount) VALUES (?1, 1, 5)"),
                  {first});
    EXPECT_EQ(manager.countOfBook(2), 2);
    EXPECT_EQ(manager.countOfBook(9), 0);
    drainEvents();
    events.clear();

    // A missing target is refused before anything is written: the bills stay in book 2 and no
    // event is sent, only a toast.
    manager.moveBookBills(2, 9);
    EXPECT_EQ(toasts.messages, QStringList {translate(QStringLiteral("迁入账本不存在"))});
    EXPECT_EQ(manager.countOfBook(2), 2);
    drainEvents();
    EXPECT_TRUE(events.isEmpty());

    manager.moveBookBills(2, 1);
    EXPECT_EQ(manager.countOfBook(2), 0);
    EXPECT_EQ(manager.countOfBook(1), 2);
    drainEvents();
    // Both bills move in one call and produce a single broad event, not one for each bill.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, BillChange::broad);

    // Clears the book that just received the bills. The member link was stored while its bill was
    // in book 2, so it has to be found by bill id and not by the earlier book.
    manager.clearBookBills(1);
    EXPECT_EQ(manager.countOfBook(1), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bill_member_rel")), 0) << "their links went with them";
    drainEvents();
    // Counts from the clear before the moves: one event for the successful move and one for
    // clearing. The refused move added none.
    EXPECT_EQ(events.size(), 2);
}

// Listeners of the current book id must also hear when that book's content changes, although the
// id stays the same. Saving any other book must not disturb them.
TEST_F(BookManagerDbTest, SavingBooksRenotifiesTheCurrentBook)
{
    initManagers();
    QSignalSpy currentHeard(&DataCenter::instance().currentBookId(), &ObservableBase::changed);
    manager.updateBillBooks({});
    EXPECT_EQ(currentHeard.size(), 0);

    // The book is passed in without a bid. The returned copy carries the new one, and the calls
    // below depend on it.
    BillBookBean added = manager.updateBillBook(makeBook(std::nullopt));
    ASSERT_TRUE(added.bid);
    EXPECT_EQ(currentHeard.size(), 0) << "not the current book";
    BillBookBean daily = *manager.bookOfOrNull(1);
    daily.name = QStringLiteral("日常");
    manager.updateBillBook(daily);
    EXPECT_EQ(currentHeard.size(), 1);
    // A batch that contains the current book among others gives one notice for the whole batch,
    // raising the count from 1 to 2.
    manager.updateBillBooks({daily, added});
    EXPECT_EQ(currentHeard.size(), 2);
    drainEvents();
    EXPECT_EQ(manager.bookOf(*added.bid).bid, added.bid);
    // No bid means no book, and the result is empty rather than a placeholder such as bookOf()
    // returns.
    EXPECT_EQ(manager.getBookFromDB(std::nullopt), std::nullopt);
}

TEST_F(BookManagerDbTest, ReopenedDatabaseIsFollowedAfterTheRebind)
{
    initManagers();
    // Run by reopenDB() to load the managers again. It keeps the same order as initManagers(), the
    // store before the books that read from it.
    DB::instance().setManagersRebinder([]() -> QCoro::Task<> {
        co_await KVManager::instance().init();
        co_await BookManager::instance().init();
    });
    DB::instance().close();
    // Init on a closed database throws StateError. The cached books are dropped even so, which
    // keeps old rows from being shown as if they were current.
    EXPECT_THROW(awaitTask(manager.init()), StateError);
    EXPECT_TRUE(manager.books().isEmpty()) << "nothing of the closed database stays cached";

    ASSERT_TRUE(awaitTask(DB::instance().reopenDB()));
    drainEvents();
    EXPECT_EQ(bidsOf(manager.books()), (QList<qint64> {1}));
    // Written after the reopening, so the new book can appear in the list only if the manager
    // follows the new connection and not the closed one.
    saveBook(5);
    drainEvents();
    EXPECT_EQ(bidsOf(manager.books()), (QList<qint64> {1, 5}));
}
