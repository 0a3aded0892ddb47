#include "core/managers/book_manager.h"

#include "core/core_settings.h"
#include "common/translation_service.h"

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
    const CoreSettings &settings = coreSettings();
    BillBookBean madeUp;
    madeUp.bid = bookId;
    madeUp.customIcon = settings.allBookImage();
    if (bookId != 0) {
        madeUp.name = translate(QStringLiteral("未知"));
        return madeUp;
    }
    madeUp.name = translate(QStringLiteral("总账本"));
    madeUp.foreColor = settings.allBookColor();
    madeUp.setCards(allBookLayout_);
    return madeUp;
}

namespace {

QList<BillBookBean> sortedBySort(QList<BillBookBean> books)
{
    std::stable_sort(books.begin(), books.end(), [](const BillBookBean &a, const BillBookBean &b) {
        return a.sort.value_or(0) < b.sort.value_or(0);
    });
    return books;
}

} // namespace

QList<BillBookBean> BookManager::localBooks() const
{
    QList<BillBookBean> result;
    for (const BillBookBean &book : books_) {
        if (!book.isShare() && !book.del)
            result.append(book);
    }
    return sortedBySort(result);
}

QList<BillBookBean> BookManager::shareBooks() const
{
    QList<BillBookBean> result;
    for (const BillBookBean &book : books_) {
        if (book.isShare())
            result.append(book);
    }
    return sortedBySort(result);
}

QList<BillBookBean> BookManager::allBooks() const
{
    QList<BillBookBean> result;
    for (const BillBookBean &book : books_) {
        if (!book.del)
            result.append(book);
    }
    return result;
}
