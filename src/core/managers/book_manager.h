#pragma once

#include "core/db/beans/bill_book_bean.h"

#include <QHash>
#include <QList>

// The books the application knows, as far as the process-wide state needs
// them: whether any is loaded and which ones are shared with other users.
class BookManager
{
public:
    static BookManager &instance();

    // Replaces the known books: id → whether the book is shared.
    void setBooks(const QHash<qint64, bool> &sharedById);
    bool isEmpty() const { return sharedById_.isEmpty(); }
    bool contains(qint64 bookId) const { return sharedById_.contains(bookId); }
    bool isSharedBook(qint64 bookId) const { return sharedById_.value(bookId, false); }

    // The cached book records; bookOf never answers none: id 0 is the
    // all-books book, an unknown id a made-up book named "未知".
    void setBookList(const QList<BillBookBean> &books) { books_ = books; }
    BillBookBean bookOf(qint64 bookId) const;

private:
    BookManager() = default;
    QHash<qint64, bool> sharedById_;
    QList<BillBookBean> books_;
};
