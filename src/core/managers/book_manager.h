#pragma once

#include <QHash>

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

private:
    BookManager() = default;
    QHash<qint64, bool> sharedById_;
};
