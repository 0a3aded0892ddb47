#include "core/managers/book_manager.h"

#include "app/translation_service.h"

BookManager &BookManager::instance()
{
    static BookManager manager;
    return manager;
}

void BookManager::setBooks(const QHash<qint64, bool> &sharedById)
{
    sharedById_ = sharedById;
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
