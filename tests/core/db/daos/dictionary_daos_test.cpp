/*
 * Checks the DAOs behind the lists a user picks from, such as books, accounts, members and tags:
 * what comes back from a row, in which order, and when a write wakes the watchers. Rows go in
 * through a DAO and are read back directly or through a stream that emits the current state first
 * and again after its table is announced. Calling announced() returns the tables signalled since
 * the last call, so a bare call resets it before the write under test. Raw SQL clears seeded rows
 * or reaches columns the beans do not know, and signals nothing by itself.
 */
#include "core/db/app_database.h"
#include "core/db/beans/record_equality.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/daos/bill_type_dao.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/cash_group_dao.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/member_dao.h"
#include "core/db/daos/tag_dao.h"
#include "core/db/sql_connection.h"
#include "support/dao_test_support.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

class DictionaryDaoTest : public AnnouncingDatabaseTest
{
protected:
    // The plain connection under the DAOs. A write through it does not reach the streams, so a
    // test that watches must announce the table itself or start its stream afterwards.
    SqlConnection &sql() { return database().database(); }
};

TEST_F(DictionaryDaoTest, BooksAndTheirWatchedRow)
{
    BillBookDao &dao = database().dao<BillBookDao>();
    EXPECT_FALSE(dao.bookWithBid(4040));
    BillBookBean book;
    book.name = QStringLiteral("旅行");
    book.foreColor = QColor::fromRgba(0xFF112233);
    book.syncTime = 77;
    book.sort = 1000;
    book.createTime = QDateTime::fromMSecsSinceEpoch(1700000000123);
    const qint64 bid = dao.insertFn(book);
    const std::optional<BillBookBean> read = dao.bookWithBid(bid);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->foreColor->rgba(), 0xFF112233u);
    EXPECT_EQ(read->syncTime, 77);
    // Read twice from one row, a book is the same book.
    const std::optional<BillBookBean> again = dao.bookWithBid(bid);
    // Comparing and hashing go together: Qt's hash containers need equal keys to give equal
    // hashes, so a field that counts in one must not upset the other.
    EXPECT_TRUE(*again == *read);
    EXPECT_EQ(qHash(*again), qHash(*read));
    BillBookBean written = book;
    // bid is the one value the insert adds. With it filled in, the book as written must equal the
    // book as read.
    written.bid = bid;
    EXPECT_TRUE(written == *read);
    EXPECT_EQ(dao.books().last().bid, bid);

    drainEvents();
    auto stream = dao.bookStream(bid);
    QList<std::optional<BillBookBean>> seen;
    stream->listen(nullptr, [&](const std::optional<BillBookBean> &value) { seen.append(value); });
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.last());
    sql().execute(QStringLiteral("DELETE FROM bill_book WHERE bid = ?1"), {bid});
    // The delete above went past the DAO, so the table is announced by hand. The stream then runs
    // its query again and, finding no row, emits an empty value.
    database().changeListener().announce(QStringLiteral("bill_book"));
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_FALSE(seen.last());

    BillBookBean ghost = book;
    ghost.bid = 4040;
    announced();
    EXPECT_EQ(dao.updateFn(ghost), 0);
    EXPECT_EQ(dao.updatesFn({}), 0);
    EXPECT_TRUE(announced().isEmpty());
    // A batch that holds something is announced even when it met no row, whereas the single update
    // above stayed silent for the same ghost and the empty batch had nothing to do.
    EXPECT_EQ(dao.updatesFn({ghost}), 0);
    EXPECT_EQ(announced(), QStringList {QStringLiteral("bill_book")});
}

TEST_F(DictionaryDaoTest, AccountFlagsKeepTheirThreeStates)
{
    CashDao &dao = database().dao<CashDao>();
    CashBean cash;
    cash.name = QStringLiteral("现金");
    cash.ctid = 1;
    cash.amount = 10.0;
    const qint64 cid = dao.insertCash(cash);
    cash.cid = cid;
    // Set after the insert, so the false reaches the row through updateFn. The second account
    // never gets a value, which must read back as unset and not as false.
    cash.excludeBudget = false;
    CashBean other = cash;
    // The copy carries the cid of the first account; left in place, it would ask for an id that is
    // already taken.
    other.cid.reset();
    other.excludeBudget.reset();
    const qint64 second = dao.insertCash(other);
    dao.updateFn(cash);

    auto stream = dao.findAllCashAsStream();
    QList<CashBean> accounts;
    stream->listen(nullptr, [&](const QList<CashBean> &value) { accounts = value; });
    ASSERT_TRUE(processEventsUntil([&] { return !accounts.isEmpty(); }));
    // The id must be in the list, as the result of the search is used without a look at end().
    // Callers therefore wait until the accounts have arrived.
    const auto find = [&](qint64 id) {
        return *std::find_if(accounts.begin(), accounts.end(), [&](const CashBean &c) { return c.cid == id; });
    };
    EXPECT_EQ(find(cid).excludeBudget, false);
    EXPECT_EQ(find(second).excludeBudget, std::nullopt);
    EXPECT_TRUE(find(second).reckon);
}

TEST_F(DictionaryDaoTest, MembersTagsGroupsAndTypes)
{
    MemberDao &members = database().dao<MemberDao>();
    MemberBean shared;
    shared.name = QStringLiteral("甲");
    shared.sBid = QStringLiteral("B1");
    MemberBean archived = shared;
    archived.del = 1;
    const QList<qint64> mids = members.insertsFn({shared, archived});
    ASSERT_EQ(mids.size(), 2);
    EXPECT_TRUE(members.insertsFn({}).isEmpty());
    auto book = members.bookMembersStream(QStringLiteral("B1"));
    auto none = members.bookMembersStream(QStringLiteral("B9"));
    QList<MemberBean> inBook;
    // An empty list is the expected answer for this book, so a plain list could not show whether
    // the stream has spoken yet. The optional is set by the first emission, even one with no
    // members.
    std::optional<int> inNone;
    book->listen(nullptr, [&](const QList<MemberBean> &value) { inBook = value; });
    none->listen(nullptr, [&](const QList<MemberBean> &value) { inNone = int(value.size()); });
    ASSERT_TRUE(processEventsUntil([&] { return !inBook.isEmpty() && inNone; }));
    // Two members belong to B1, but the archived one is left out of the book's list.
    EXPECT_EQ(inBook.size(), 1);
    EXPECT_EQ(*inNone, 0);

    TagDao &tags = database().dao<TagDao>();
    TagBean tag(QStringLiteral("t"));
    // A half-transparent colour, so the check also covers the alpha part, which an RGB-only column
    // would lose.
    tag.color = QColor::fromRgba(0x8000FF00);
    const qint64 tagId = tags.insertFn(tag);
    const QList<TagBean> all = tags.findAll();
    const auto stored = std::find_if(all.begin(), all.end(), [&](const TagBean &t) { return t.tagId == tagId; });
    ASSERT_NE(stored, all.end());
    EXPECT_EQ(stored->color->rgba(), 0x8000FF00u);

    CommonGroupDao &groups = database().dao<CommonGroupDao>();
    CommonGroupBean merchant;
    merchant.name = QStringLiteral("超市");
    merchant.type = 1;
    merchant.del = 1;
    merchant.date = QDateTime::fromMSecsSinceEpoch(123456);
    const qint64 cmgid = groups.insertFn(merchant);
    const QList<CommonGroupBean> allGroups = groups.all();
    ASSERT_EQ(allGroups.size(), 1);
    EXPECT_EQ(allGroups.first().cmgid, cmgid);
    EXPECT_EQ(allGroups.first().date->toMSecsSinceEpoch(), 123456);

    const QList<BillTypeBean> types = database().dao<BillTypeDao>().findAllBillType();
    EXPECT_EQ(types.size(), 128);
    EXPECT_FALSE(types.first().count);
    // Unset counts come first, then the counts ascending.
    const auto firstCounted
        = std::find_if(types.begin(), types.end(), [](const BillTypeBean &type) { return type.count.has_value(); });
    // Nothing unset may follow the first counted type. Together with the sort check below this
    // proves the whole order, as the range before it holds unset counts by the way it was found.
    EXPECT_TRUE(
        std::all_of(firstCounted, types.end(), [](const BillTypeBean &type) { return type.count.has_value(); }));
    EXPECT_TRUE(std::is_sorted(firstCounted, types.end(),
                               [](const BillTypeBean &a, const BillTypeBean &b) { return *a.count < *b.count; }));

    CashGroupDao &cashGroups = database().dao<CashGroupDao>();
    auto watched = cashGroups.all();
    QList<QList<CashGroupBean>> emissions;
    watched->listen(nullptr, [&](const QList<CashGroupBean> &value) { emissions.append(value); });
    ASSERT_TRUE(processEventsUntil([&] { return emissions.size() == 1; }));
    QList<CashGroupBean> reordered = emissions.last();
    // With fewer than two groups the reversal would change nothing, and the order checked at the
    // end would prove nothing.
    ASSERT_GE(reordered.size(), 2);
    std::reverse(reordered.begin(), reordered.end());
    for (int i = 0; i < reordered.size(); ++i)
        reordered[i].sort = i;
    cashGroups.updatesFn(reordered);
    ASSERT_TRUE(processEventsUntil([&] { return emissions.size() == 2; }));
    // Gives a further emission time to arrive. Staying at two shows that the batch is announced
    // once for all its rows, not once per group.
    drainEvents();
    EXPECT_EQ(emissions.size(), 2);
    EXPECT_EQ(emissions.last().first().cgid, reordered.first().cgid);
}

TEST_F(DictionaryDaoTest, AWatchedBookThatNeverExistedIsNone)
{
    Emissions<std::optional<BillBookBean>> missing(database().dao<BillBookDao>().bookStream(4040));
    ASSERT_EQ(missing.values.size(), 1);
    EXPECT_FALSE(missing.values.first());
}

TEST_F(DictionaryDaoTest, AccountsBySortThenIdAndTheUpgradedAliasIsLeftAlone)
{
    // Files upgraded through schema 50 carry a column the accounts never read.
    sql().execute(QStringLiteral("ALTER TABLE cash ADD COLUMN alias TEXT"));
    CashDao &dao = database().dao<CashDao>();
    // The seeded accounts have to go, as the test compares the full list of ids.
    sql().execute(QStringLiteral("DELETE FROM cash"));
    CashBean cash;
    cash.name = QStringLiteral("a");
    cash.ctid = 1;
    cash.sort = 1;
    const qint64 first = dao.insertCash(cash);
    const qint64 second = dao.insertCash(cash);
    // Three cases in one list: no sort comes before sort 1, and the two accounts with sort 1 are
    // told apart by the lower id. The order is therefore the third insert, then the first, then
    // the second.
    cash.sort.reset();
    const qint64 unsorted = dao.insertCash(cash);
    sql().execute(QStringLiteral("UPDATE cash SET alias = 'kept' WHERE cid = ?1"), {first});
    announced();

    // The first emission, with no announcement behind it, is the current list.
    Emissions<QList<CashBean>> accounts(dao.findAllCashAsStream());
    ASSERT_EQ(accounts.values.size(), 1);
    EXPECT_EQ(idsOf(accounts.values.first(), &CashBean::cid), (QList<qint64> {unsorted, first, second}));

    CashBean renamed = accounts.values.first().at(1);
    renamed.name = QStringLiteral("renamed");
    EXPECT_EQ(dao.updateFn(renamed), 1);
    const QList<SqlRow> row = sql().rawQuery(QStringLiteral("SELECT name, alias FROM cash WHERE cid = ?1"), {first});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.first().text(QStringLiteral("name")), QStringLiteral("renamed"));
    // The update must write the columns the bean knows and leave the rest of the row as it is.
    // Replacing the row as a whole would lose this text.
    EXPECT_EQ(row.first().optText(QStringLiteral("alias")), QStringLiteral("kept"));

    announced();
    EXPECT_EQ(dao.updatesFn({}), 0);
    EXPECT_TRUE(announced().isEmpty());
}

TEST_F(DictionaryDaoTest, MemberListsByArchiveAndBook)
{
    MemberDao &dao = database().dao<MemberDao>();
    sql().execute(QStringLiteral("DELETE FROM member"));
    const auto member = [](const char *name, std::optional<QString> sBid, std::optional<qint64> del, qint64 sort) {
        MemberBean result;
        result.name = QString::fromUtf8(name);
        result.sBid = std::move(sBid);
        result.del = del;
        result.sort = sort;
        return result;
    };
    // The order here fixes the meaning of ids below: 0 and 4 are local and live, 1 is local and
    // archived, 2 is shared and live, 3 is shared and archived.
    const QList<qint64> ids = dao.insertsFn(
        {member("local", std::nullopt, std::nullopt, 2), member("gone", std::nullopt, 1, 3),
         member("shared", QStringLiteral("B1"), std::nullopt, 1), member("sharedGone", QStringLiteral("B1"), 1, 0),
         member("first", std::nullopt, std::nullopt, 0)});
    ASSERT_EQ(ids.size(), 5);
    Emissions<QList<MemberBean>> local(dao.localMembersStream());
    Emissions<QList<MemberBean>> archived(dao.delMembersStream());
    Emissions<QList<MemberBean>> everyone(dao.membersStream());
    // Sorted by sort, not by id: the member at 4 has sort 0 and the one at 0 has sort 2. The
    // archive takes in shared members too, with sort 0 at 3 and sort 3 at 1.
    EXPECT_EQ(idsOf(local.values.last(), &MemberBean::mid), (QList<qint64> {ids[4], ids[0]}));
    EXPECT_EQ(idsOf(archived.values.last(), &MemberBean::mid), (QList<qint64> {ids[3], ids[1]}));
    EXPECT_EQ(everyone.values.last().size(), 5);
    EXPECT_EQ(dao.members().size(), 5);

    const QList<MemberBean> &rows = everyone.values.last();
    MemberBean back = *std::find_if(rows.begin(), rows.end(), [&](const MemberBean &m) { return m.mid == ids[1]; });
    // back is a copy, so it stays valid when the update makes the streams emit again. Clearing del
    // moves this member from the archive to the local list, 2 to 3 and 2 to 1.
    back.del.reset();
    dao.updateFn(back);
    drainEvents();
    EXPECT_EQ(local.values.last().size(), 3);
    EXPECT_EQ(archived.values.last().size(), 1);
}

TEST_F(DictionaryDaoTest, TagsPutUnsortedFirstAndATakenKeyWritesNothing)
{
    TagDao &dao = database().dao<TagDao>();
    sql().execute(QStringLiteral("DELETE FROM tag"));
    TagBean sorted(QStringLiteral("sorted"));
    sorted.sort = 1;
    TagBean unsorted(QStringLiteral("unsorted"));
    const QList<qint64> ids = dao.insertsFn({sorted, unsorted});
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(idsOf(dao.findAll(), &TagBean::tagId), (QList<qint64> {ids[1], ids[0]}));

    announced();
    EXPECT_TRUE(dao.insertsFn({}).isEmpty());
    dao.updatesFn({});
    EXPECT_TRUE(announced().isEmpty());

    TagBean taken(QStringLiteral("taken"));
    taken.tagId = ids[0];
    EXPECT_THROW(dao.insertFn(taken), SqlError);
    TagBean fresh(QStringLiteral("fresh"));
    // One taken key fails the whole batch.
    EXPECT_THROW(dao.insertsFn({fresh, taken}), SqlError);
    EXPECT_TRUE(announced().isEmpty());
    EXPECT_EQ(dao.findAll().size(), 2);
}

TEST_F(DictionaryDaoTest, GroupsWatchedByIdKeepArchivedRows)
{
    CommonGroupDao &dao = database().dao<CommonGroupDao>();
    Emissions<std::optional<CommonGroupBean>> missing(dao.ofCmgid(999));
    ASSERT_EQ(missing.values.size(), 1);
    EXPECT_FALSE(missing.values.first());

    CommonGroupBean contact;
    contact.type = 2;
    contact.name = QStringLiteral("老王");
    contact.del = 1;
    contact.cmgid = dao.insertFn(contact);
    Emissions<std::optional<CommonGroupBean>> one(dao.ofCmgid(*contact.cmgid));
    Emissions<QList<CommonGroupBean>> all(dao.allStream());
    ASSERT_TRUE(one.values.last());
    // del does not hide a group here. Both the watch by id and the full list show it, so a caller
    // that wants live groups has to look at del itself.
    EXPECT_EQ(one.values.last()->del, 1);
    EXPECT_EQ(all.values.last().size(), 1);

    announced();
    dao.updatesFn({});
    EXPECT_TRUE(announced().isEmpty());
    CommonGroupBean ghost = contact;
    ghost.cmgid = 4040;
    // The single update and delete announce when they met a row, so the ghost causes no signal.
    // The batch form just below announces for the same ghost.
    dao.updateFn(ghost);
    dao.deleteFn(ghost);
    EXPECT_TRUE(announced().isEmpty());
    dao.updatesFn({ghost});
    EXPECT_EQ(announced(), QStringList {QStringLiteral("common_group")});
    // contact has its cmgid by now, so inserting it again asks for a taken key; the failed write
    // must not be announced.
    EXPECT_THROW(dao.insertFn(contact), SqlError);
    EXPECT_TRUE(announced().isEmpty());

    dao.deleteFn(contact);
    EXPECT_EQ(announced(), QStringList {QStringLiteral("common_group")});
    // No drainEvents is needed before this: the call to announced() has already let the streams
    // run.
    EXPECT_FALSE(one.values.last());
    EXPECT_TRUE(all.values.last().isEmpty());
}
