#pragma once

#include "common/observable.h"
#include "core/beans/home/home_card_bean.h"
#include "core/beans/profile/profile_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The one keeper of the books: every bill_book row in an observable list
// that follows the table, the book lookups pages make many times per screen,
// the layout of the all-books view (app_kv "kv_all_book_layout"), the theme
// tint of the current book, and the book-level writes (save, delete with its
// bills and links, move or clear a book's bills, count them). The current
// book id itself belongs to the application state; this reads and sets it
// through the bindings the application installs.
class BookManager
{
public:
    // What the manager needs of the application state. Without bindings it
    // keeps a current book and a fresh profile of its own and changes no
    // theme, which is all a test without the application needs.
    struct AppBindings
    {
        Observable<qint64> *currentBookId = nullptr;
        Observable<ProfileBean> *profile = nullptr;
        // Makes the colour the theme's tint and schedules a whole-app rebuild.
        std::function<void(const QColor &)> changeThemeColor;
        // Applies the profile's theme mode to the running application.
        std::function<void()> applyProfileThemeMode;
    };

    static BookManager &instance();

    void setAppBindings(AppBindings bindings);
    // How remote images of a deleted book are deleted; Apis::batchDeleteImage
    // unless replaced. Not waited for; failures are not reported.
    void setRemoteImageDeleter(std::function<void(const QStringList &)> deleter);

    // Start-up and the re-binding after the database file was replaced:
    // drops the live queries and listeners of the run before, loads every
    // book, restores the last chosen one ("kStorageLastBookId"), follows the
    // table, loads the all-books layout (seeding it when missing) and follows
    // it, reads the first book's creation time and keeps the theme tint in
    // step with the current book. Raises the database's StateError when none
    // is open (the caches are emptied first, and nothing is left watching).
    QCoro::Task<> init();
    // Replaces the books by all rows.
    void reload();
    // The current book of the application state.
    qint64 currentBid() { return currentBookId().get(); }
    void setCurrentBid(qint64 bid) { currentBookId().set(bid); }

    Observable<QList<BillBookBean>> &observableBooks() { return books_; }
    const QList<BillBookBean> &books() const { return books_.get(); }
    bool isEmpty() const { return books().isEmpty(); }
    bool contains(qint64 bookId) const;
    bool isSharedBook(qint64 bookId) const;

    // Test use only: replace the caches without a database, as a load would.
    void setBookListForTest(const QList<BillBookBean> &books) { books_.set(books); }
    void setAllBookLayoutForTest(const QList<HomeCardBean> &cards) { allBookLayout_ = cards; }

    // The row read from the table (not the cache); none for no bid.
    std::optional<BillBookBean> getBookFromDB(std::optional<qint64> bid) const;
    // Never none: id 0 is the all-books book with the profile's all-books
    // cover and colour and the all-books layout, an unknown id a made-up
    // book named "未知".
    BillBookBean bookOf(qint64 bookId) const;
    std::optional<BillBookBean> bookOfOrNull(qint64 bookId) const;
    std::optional<BillBookBean> bookOfSBid(const std::optional<QString> &sBid) const;
    // The home layout of the all-books view; empty until it is loaded.
    const QList<HomeCardBean> &allBookLayout() const { return allBookLayout_; }
    // Creation time of book 1 once loaded; other parts count bookkeeping
    // days and time backup reminders from it.
    QDateTime firstBookCreateTime() const { return firstBookCreateTime_; }
    std::optional<quint32> lastTintArgb() const { return lastTintArgb_; }

    // Not shared and not deleted, by `sort` (unset as 0); equal sorts keep
    // the cache order.
    QList<BillBookBean> localBooks() const;
    // Every shared book, deleted ones too, by `sort` like localBooks.
    QList<BillBookBean> shareBooks() const;
    // Every book that is not deleted, in cache order.
    QList<BillBookBean> allBooks() const;
    QList<qint64> availableBids() const;

    // Inserts a book without bid (which it then carries) or rewrites it;
    // listeners of the current book hear again when it is the current one.
    BillBookBean updateBillBook(BillBookBean book);
    // Nothing for an empty list; else rewrites every row, then listeners of
    // the current book hear again.
    void updateBillBooks(const QList<BillBookBean> &books);
    // Deletes the book, its bills with their tag and member links, and
    // detaches its accounts, all in one transaction; then starts deleting its
    // remote images no other layout uses. Book 1 is never deleted; refusals
    // and failures are told by a toast and false.
    bool deleteBillBook(const BillBookBean &book);
    // The remote background pictures the layouts of the other books and of
    // the all-books view still use.
    QSet<QString> otherBookLayoutImageUrls(qint64 bid) const;
    // Books every bill of one book onto another (existing) book.
    void moveBookBills(qint64 sourceBid, qint64 targetBid);
    // Deletes every bill of the book with its tag and member links.
    void clearBookBills(qint64 bid);
    qint64 countOfBook(qint64 bid) const;

    void syncGetRootThemeWithProfile();
    // Applies the tint again even when it did not change.
    void refreshAppThemeTintForCurrentBook();

private:
    BookManager();

    Observable<qint64> &currentBookId();
    Observable<ProfileBean> &profile();
    void replaceBooks(const QList<BillBookBean> &books);
    void restoreLastBookFromStorage();
    QCoro::Task<> loadAllBookLayout(quint64 generation);
    void syncAppThemeTintWithCurrentBook();
    QColor effectiveAppThemeTint();
    void cancelSubscriptions();

    Observable<QList<BillBookBean>> books_;
    QList<HomeCardBean> allBookLayout_;
    QDateTime firstBookCreateTime_;
    std::optional<quint32> lastTintArgb_;
    std::unique_ptr<WatchedQuery<QList<BillBookBean>>> booksSubscription_;
    std::unique_ptr<WatchedQuery<std::optional<QString>>> layoutSubscription_;
    QList<QMetaObject::Connection> listeners_;
    quint64 initGeneration_ = 0;
    AppBindings bindings_;
    Observable<qint64> ownCurrentBookId_ {1};
    Observable<ProfileBean> ownProfile_ {ProfileBean::fresh()};
    std::function<void(const QStringList &)> remoteImageDeleter_;
};
