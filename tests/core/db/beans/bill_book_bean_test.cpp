// The accessors by which a book offers accounts, bill types, its accounting
// start day and its dashboard cards, read from the managers' caches.
#include "common/errors.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

class BookTypeLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BillTypeBean deleted = makeType(9, 2);
        deleted.del = 1;
        BillTypeBean shared = makeType(10, 2);
        shared.sTid = QStringLiteral("s10");
        // Unset counts sort as 0, so 5 comes first among the expenses.
        BillTypeManager::instance().setTypesForTest({makeType(1, 2, 7), makeType(2, 1, 3), makeType(3, 2, 2),
                                              makeType(4, 2, 1, 1), makeType(5, 2, std::nullopt), deleted, shared});
    }
};

} // namespace

TEST_F(BookTypeLists, OwnListKeepsItsOrderAndDropsUnknownAndDeletedTypes)
{
    BillBookBean book = makeBook(3);
    book.types = QStringLiteral("3,77,9,x,2,1,0");
    EXPECT_EQ(tidsOf(book.allTypes()), (QList<qint64> {3, 2, 1}));
    EXPECT_EQ(tidsOf(book.payoutTypes()), (QList<qint64> {3, 1}));
    EXPECT_EQ(tidsOf(book.incomeTypes()), (QList<qint64> {2}));
    EXPECT_EQ(tidsOf(book.payoutTypesOrAll()), (QList<qint64> {3, 1}));

    // Copies: changing one leaves the cache alone.
    QList<BillTypeBean> listed = book.allTypes();
    listed.first().name = QStringLiteral("changed");
    EXPECT_EQ(BillTypeManager::instance().typeOfTid(3).name, QStringLiteral("t3"));
}

TEST_F(BookTypeLists, FallbackListIsForLocalBooksOnly)
{
    const BillBookBean local = makeBook(2);
    EXPECT_TRUE(local.payoutTypes().isEmpty());
    // Every in-use local expense type, sub-types too, by count.
    EXPECT_EQ(tidsOf(local.payoutTypesOrAll()), (QList<qint64> {5, 4, 3, 1}));
    EXPECT_EQ(tidsOf(local.incomeTypesOrAll()), (QList<qint64> {2}));
    EXPECT_EQ(tidsOf(local.allTypesOrAll()), (QList<qint64> {5, 4, 3, 2, 1}));

    BillBookBean shared = makeBook(8, QStringLiteral("sb"));
    shared.types = QString();
    EXPECT_TRUE(shared.payoutTypesOrAll().isEmpty());
    EXPECT_TRUE(shared.allTypesOrAll().isEmpty());

    // A list that names nothing usable falls back like no list at all.
    BillBookBean stale = makeBook(2);
    stale.types = QStringLiteral("9,77");
    EXPECT_EQ(tidsOf(stale.incomeTypesOrAll()), (QList<qint64> {2}));
}

TEST(BookAccounts, AllAccountsWhilePerBookAccountsAreOff)
{
    // One local book only: accounts are not kept per book.
    BookManager::instance().setBookListForTest({makeBook(1)});
    CashManager::instance().setCashes({makeCash(5, 1), makeCash(6), makeCash(5, 1), makeCash(7, 2)});
    ASSERT_FALSE(CashManager::instance().isMultiAssets());
    EXPECT_EQ(makeBook(1).cids(), (QList<qint64> {5, 6, 7}));
    EXPECT_EQ(makeBook(std::nullopt).cids(), (QList<qint64> {5, 6, 7}));
}

TEST(BookAccounts, PerBookAccounts)
{
    BookManager::instance().setBookListForTest({makeBook(1), makeBook(2), makeBook(3), makeBook(4, QStringLiteral("s4"))});
    CashManager::instance().setCashes({makeCash(5, 1), makeCash(6), makeCash(7, 4), makeCash(8), makeCash(9, 1)});
    ASSERT_TRUE(CashManager::instance().isMultiAssets());

    const struct
    {
        BillBookBean book;
        QList<qint64> cids;
    } cases[] = {
        {makeBook(1), {5, 9}},
        // A local book that owns no account offers the accounts of no book.
        {makeBook(2), {6, 8}},
        {makeBook(std::nullopt), {6, 8}},
        {makeBook(4, QStringLiteral("s4")), {7}},
        // A shared book without accounts offers none.
        {makeBook(5, QStringLiteral("s5")), {}},
        // The all-books view offers every account.
        {makeBook(0), {5, 6, 7, 8, 9}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.book.cids(), c.cids) << c.book.bid.value_or(-1);
    }
    QList<qint64> cashIds;
    for (const CashBean &cash : makeBook(1).cashs())
        cashIds.append(*cash.cid);
    EXPECT_EQ(cashIds, (QList<qint64> {5, 9}));
}

TEST(BookStartDay, ParsesTheStoredDay)
{
    const struct
    {
        std::optional<QString> extend2;
        int day;
    } cases[] = {
        {QStringLiteral("15"), 15},
        {QStringLiteral("10.7"), 10},
        {std::nullopt, 1},
        {QStringLiteral("abc"), 1},
        {QString(), 1},
        {QStringLiteral("-3.9"), -3},
        {QStringLiteral("99999999999"), 1},
        {QStringLiteral("nan"), 1},
    };
    for (const auto &c : cases) {
        BillBookBean book = makeBook(4);
        book.extend2 = c.extend2;
        EXPECT_EQ(book.startDay(), c.day) << c.extend2.value_or(QStringLiteral("<unset>")).toStdString();
    }
}

TEST(BookStartDay, AllBooksViewTakesTheDayItsBooksAgreeOn)
{
    BillBookBean a = makeBook(1);
    a.extend2 = QStringLiteral("15");
    BillBookBean b = makeBook(2);
    b.extend2 = QStringLiteral("15.0");
    BookManager::instance().setBookListForTest({a, b});
    BillBookBean all = makeBook(0);
    EXPECT_EQ(all.startDay(), 15);

    b.extend2.reset();
    BookManager::instance().setBookListForTest({a, b});
    EXPECT_EQ(all.startDay(), 1);
    all.extend2 = QStringLiteral("20");
    EXPECT_EQ(all.startDay(), 20);

    BookManager::instance().setBookListForTest({});
    EXPECT_EQ(all.startDay(), 20);
}

TEST(BookCards, DecodesTheLayoutSkippingWhatItCannotRead)
{
    BillBookBean book = makeBook(1);
    EXPECT_FALSE(book.cards().has_value());
    book.extend1 = QString();
    EXPECT_FALSE(book.cards().has_value());

    book.extend1 = QStringLiteral(R"([{"type":"CardType.budget","shape":"CardShape.square"},)"
                                  R"({"type":"CardType.cash","shape":"CardShape.list","params":{"a":"1"}}])");
    const std::optional<QList<HomeCardBean>> cards = book.cards();
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 2);
    EXPECT_EQ(cards->at(0).type, CardType::budget);
    EXPECT_EQ(cards->at(1).shape, CardShape::list);

    book.extend1 = QStringLiteral("[]");
    EXPECT_EQ(book.cards(), QList<HomeCardBean>());

    // A text that is no layout at all reads as none; the stored text stays.
    for (const char *bad : {"not json", R"({"type":"CardType.budget"})"}) {
        book.extend1 = QString::fromUtf8(bad);
        EXPECT_FALSE(book.cards().has_value()) << bad;
        EXPECT_EQ(book.extend1, QString::fromUtf8(bad));
    }
    // Cards this version cannot read are skipped, the others kept.
    book.extend1 = QStringLiteral(R"([1,{"type":"CardType.fromANewerVersion","shape":"CardShape.list"},)"
                                  R"({"type":"CardType.cash","shape":"CardShape.list"}])");
    const std::optional<QList<HomeCardBean>> readable = book.cards();
    ASSERT_TRUE(readable);
    ASSERT_EQ(readable->size(), 1);
    EXPECT_EQ(readable->first().type, CardType::cash);
}
