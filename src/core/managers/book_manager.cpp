#include "core/managers/book_manager.h"

BookManager &BookManager::instance()
{
    static BookManager manager;
    return manager;
}

void BookManager::setBooks(const QHash<qint64, bool> &sharedById)
{
    sharedById_ = sharedById;
}
