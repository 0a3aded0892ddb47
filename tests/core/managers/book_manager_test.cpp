// The book lists and the per-book account switch over the managers' caches.
#include "app/data_center.h"
#include "common/translation_service.h"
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

TEST(BookManagerBookOf, AllBooksEntryAndPlaceholderCarryTheProfilesLook)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.allBookImage = QStringLiteral("https://img.test/all.jpg");
    profile.ext_setting.allBookColor = QColor::fromRgba(0xFF102030);
    DataCenter::instance().profile().set(profile);
    BookManager &manager = BookManager::instance();
    manager.setBookList({makeBook(1)});

    BillBookBean all = manager.bookOf(0);
    EXPECT_EQ(all.name, translate(QStringLiteral("总账本")));
    EXPECT_EQ(all.customIcon, QStringLiteral("https://img.test/all.jpg"));
    EXPECT_EQ(all.foreColor, QColor::fromRgba(0xFF102030));
    EXPECT_FALSE(all.sBid.has_value());
    EXPECT_EQ(all.cards(), QList<HomeCardBean>());

    HomeCardBean budget;
    budget.type = CardType::budget;
    budget.shape = CardShape::square;
    manager.setAllBookLayout({budget});
    EXPECT_EQ(manager.bookOf(0).cards(), QList<HomeCardBean> {budget});

    const BillBookBean unknown = manager.bookOf(42);
    EXPECT_EQ(unknown.bid, 42);
    EXPECT_EQ(unknown.name, translate(QStringLiteral("未知")));
    EXPECT_EQ(unknown.customIcon, QStringLiteral("https://img.test/all.jpg"));
    EXPECT_FALSE(unknown.foreColor.has_value());
    EXPECT_FALSE(unknown.extend1.has_value());
    EXPECT_EQ(manager.bookOf(1).bid, 1);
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
