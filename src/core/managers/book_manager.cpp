#include "core/managers/book_manager.h"

#include "app/translation_service.h"

#include <algorithm>

BookManager &BookManager::instance()
{
    static BookManager manager;
    return manager;
}

bool BookManager::contains(qint64 bookId) const
{
    return std::any_of(books_.begin(), books_.end(), [bookId](const BillBookBean &book) { return book.bid == bookId; });
}

bool BookManager::isSharedBook(qint64 bookId) const
{
    return std::any_of(books_.begin(), books_.end(),
                       [bookId](const BillBookBean &book) { return book.bid == bookId && book.isShare(); });
}

BillBookBean BookManager::bookOf(qint64 bookId) const
{
    for (const BillBookBean &book : books_) {
        if (book.bid == bookId)
            return book;
    }
    BillBookBean madeUp;
    madeUp.bid = bookId;
    madeUp.name = bookId == 0 ? translate(QStringLiteral("总账本")) : translate(QStringLiteral("未知"));
    return madeUp;
}
