#pragma once

#include "core/beans/home_card_bean.h"
#include "core/db/beans/bill_book_bean.h"

#include <QList>

// The books the application knows: the cached records, whether any is
// loaded and which ones are shared with other users.
class BookManager
{
public:
    static BookManager &instance();

    bool isEmpty() const { return books_.isEmpty(); }
    bool contains(qint64 bookId) const;
    bool isSharedBook(qint64 bookId) const;

    // The cached book records; bookOf never answers none: id 0 is the
    // all-books book with the profile's all-books cover and colour and the
    // all-books layout, an unknown id a made-up book named "未知".
    void setBookList(const QList<BillBookBean> &books) { books_ = books; }
    const QList<BillBookBean> &books() const { return books_; }
    BillBookBean bookOf(qint64 bookId) const;
    // The home layout of the all-books view; empty until it is loaded.
    void setAllBookLayout(const QList<HomeCardBean> &cards) { allBookLayout_ = cards; }
    const QList<HomeCardBean> &allBookLayout() const { return allBookLayout_; }

    // Not shared and not deleted, by `sort` (unset as 0); equal sorts keep
    // the cache order.
    QList<BillBookBean> localBooks() const;
    // Every shared book, deleted ones too, by `sort` like localBooks.
    QList<BillBookBean> shareBooks() const;
    // Every book that is not deleted, in cache order.
    QList<BillBookBean> allBooks() const;

private:
    BookManager() = default;
    QList<BillBookBean> books_;
    QList<HomeCardBean> allBookLayout_;
};
