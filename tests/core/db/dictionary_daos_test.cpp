/*
 * Exercises the dictionary DAOs by writing rows through them and comparing what comes back, from a
 * direct read or from a watched stream. Streams deliver through the event loop, so a test pumps
 * events until the expected emission has arrived and only then looks at the value its listener
 * captured. Where emissions or change notices are counted, leftovers of earlier writes are drained
 * first, or the counts would be off. Fixed ids such as 4040 stand for rows that must not exist.
 */
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/daos/bill_type_dao.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/cash_group_dao.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/member_dao.h"
#include "core/db/daos/tag_dao.h"
#include "core/db/sql_connection.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

class DictionaryDaoTest : public FreshDatabaseTest
{
protected:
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
    const qint64 bid = dao.insertFn(book);
    const std::optional<BillBookBean> read = dao.bookWithBid(bid);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->foreColor->rgba(), 0xFF112233u);
    EXPECT_EQ(read->syncTime, 77);
    // The new book, given sort 1000, has to come after whatever books the list already holds.
    EXPECT_EQ(dao.books().last().bid, bid);

    // Delivers what the insert left queued before the stream opens, so that a late notice cannot
    // pass for one of the stream's own emissions.
    drainEvents();
    auto stream = dao.bookStream(bid);
    QList<std::optional<BillBookBean>> seen;
    stream->listen(nullptr, [&](const std::optional<BillBookBean> &value) { seen.append(value); });
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.last());
    // The row goes by plain SQL, not through the DAO, so the test announces the table itself. The
    // stream must answer with an empty optional, not fall silent.
    sql().execute(QStringLiteral("DELETE FROM bill_book WHERE bid = ?1"), {bid});
    database().changeListener().announce(QStringLiteral("bill_book"));
    ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
    EXPECT_FALSE(seen.last());

    BillBookBean ghost = book;
    ghost.bid = 4040;
    drainEvents();
    // A single update that matches no row, and a batch of no beans, must both stay quiet. A batch
    // holding one bean announces the table once even though it changed 0 rows.
    QSignalSpy spy(&database().changeListener(), &ChangeStream::tableChanged);
    EXPECT_EQ(dao.updateFn(ghost), 0);
    EXPECT_EQ(dao.updatesFn({}), 0);
    drainEvents();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(dao.updatesFn({ghost}), 0);
    drainEvents();
    EXPECT_EQ(spy.count(), 1);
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
    cash.excludeBudget = false;
    CashBean other = cash;
    // Without its cid the copy is inserted as a second account instead of reusing the first one's
    // key.
    other.cid.reset();
    other.excludeBudget.reset();
    const qint64 second = dao.insertCash(other);
    dao.updateFn(cash);

    auto stream = dao.findAllCashAsStream();
    QList<CashBean> accounts;
    stream->listen(nullptr, [&](const QList<CashBean> &value) { accounts = value; });
    ASSERT_TRUE(processEventsUntil([&] { return !accounts.isEmpty(); }));
    const auto find = [&](qint64 id) {
        return *std::find_if(accounts.begin(), accounts.end(), [&](const CashBean &c) { return c.cid == id; });
    };
    EXPECT_EQ(find(cid).excludeBudget, false);
    // Comparing with nullopt tells an unset flag from a stored false, which a plain truth test
    // would treat alike.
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
    // Optional, so that an emitted empty list (0) differs from no emission yet; the wait below
    // relies on that.
    std::optional<int> inNone;
    book->listen(nullptr, [&](const QList<MemberBean> &value) { inBook = value; });
    none->listen(nullptr, [&](const QList<MemberBean> &value) { inNone = int(value.size()); });
    ASSERT_TRUE(processEventsUntil([&] { return !inBook.isEmpty() && inNone; }));
    // Two members were stored under B1, but the one with del = 1 is left out.
    EXPECT_EQ(inBook.size(), 1);
    EXPECT_EQ(*inNone, 0);

    TagDao &tags = database().dao<TagDao>();
    TagBean tag(QStringLiteral("t"));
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
    // Unlike the member stream, this list keeps a row whose del is 1.
    ASSERT_EQ(allGroups.size(), 1);
    EXPECT_EQ(allGroups.first().cmgid, cmgid);
    EXPECT_EQ(allGroups.first().date->toMSecsSinceEpoch(), 123456);

    const QList<BillTypeBean> types = database().dao<BillTypeDao>().findAllBillType();
    EXPECT_EQ(types.size(), 128);
    EXPECT_FALSE(types.first().count);

    CashGroupDao &cashGroups = database().dao<CashGroupDao>();
    auto watched = cashGroups.all();
    QList<QList<CashGroupBean>> emissions;
    watched->listen(nullptr, [&](const QList<CashGroupBean> &value) { emissions.append(value); });
    ASSERT_TRUE(processEventsUntil([&] { return emissions.size() == 1; }));
    QList<CashGroupBean> reordered = emissions.last();
    ASSERT_GE(reordered.size(), 2);
    std::reverse(reordered.begin(), reordered.end());
    // Renumbers from 0 in the reversed order: groups A, B, C become C = 0, B = 1, A = 2. At least
    // two groups are needed for the first one to change.
    for (int i = 0; i < reordered.size(); ++i)
        reordered[i].sort = i;
    cashGroups.updatesFn(reordered);
    ASSERT_TRUE(processEventsUntil([&] { return emissions.size() == 2; }));
    // Gives any further emission the chance to arrive: the whole batch must cause one, not one per
    // group.
    drainEvents();
    EXPECT_EQ(emissions.size(), 2);
    EXPECT_EQ(emissions.last().first().cgid, reordered.first().cgid);
}
