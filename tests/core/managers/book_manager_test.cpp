// The book lists and the per-book account switch over the managers' caches.
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

TEST(BookManagerLists, LocalSharedAndAllBooks)
{
    BillBookBean archived = makeBook(5, std::nullopt, -1);
    archived.del = 1;
    BillBookBean archivedShare = makeBook(6, QStringLiteral("s6"), 0);
    archivedShare.del = 2;
    // Equal sorts (unset reads as 0) keep the cache order.
    BookManager::instance().setBookList({makeBook(1, std::nullopt, 3), makeBook(2),
                                         makeBook(3, QStringLiteral("s3"), 1), makeBook(4, std::nullopt, 0), archived,
                                         archivedShare, makeBook(7, QString(), -2)});
    const BookManager &manager = BookManager::instance();
    EXPECT_EQ(bidsOf(manager.localBooks()), (QList<qint64> {7, 2, 4, 1}));
    EXPECT_EQ(bidsOf(manager.shareBooks()), (QList<qint64> {6, 3}));
    EXPECT_EQ(bidsOf(manager.allBooks()), (QList<qint64> {1, 2, 3, 4, 7}));
}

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
              BillBookBean book = makeBook(2);
              book.del = 1;
              return book;
          }()},
         {makeCash(1, 2)},
         false},
        {"nothing at all", {}, {}, false},
    };
    for (const auto &c : cases) {
        BookManager::instance().setBookList(c.books);
        CashManager::instance().setCashes(c.cashes);
        EXPECT_EQ(CashManager::instance().isMultiAssets(), c.multi) << c.name;
    }
}
