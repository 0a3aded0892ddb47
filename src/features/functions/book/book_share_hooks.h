#pragma once

#include "core/db/beans/bill_book_bean.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// Where the book lists reach the shared books: their edit page, the
// invitation code and the server. The shared-book screens install
// themselves here; until then each of these logs, says the function is not
// available and answers false, so no list changes as if the server had
// agreed.
struct BookShareHooks
{
    // Opens the shared book's edit page, or its create page without a book.
    std::function<QCoro::Task<>(QWidget *context, std::optional<BillBookBean> book)> openEditPage;
    // The creator dissolves the book on the server, then it goes here;
    // true once both happened.
    std::function<QCoro::Task<bool>(QWidget *context, BillBookBean book)> dissolveBook;
    // A member leaves the book: the others keep it. True once left.
    std::function<QCoro::Task<bool>(QWidget *context, BillBookBean book)> leaveBook;
    // Joins a shared book by its invitation code; true once joined.
    std::function<QCoro::Task<bool>(QWidget *context)> joinWithCode;
};
BookShareHooks &bookShareHooks();
// Installs the shared book page and its dissolve and leave into the hooks.
void installShareBookHooks();

namespace BookShare {

// Whether the signed-in user created the book, and so may dissolve it.
bool isCreator(const BillBookBean &book);
// Removes the shared book as the user may: dissolves it for its creator,
// leaves it for a member.
QCoro::Task<bool> deleteBook(QWidget *context, BillBookBean book);
QCoro::Task<> openEditPage(QWidget *context, std::optional<BillBookBean> book);
QCoro::Task<bool> joinWithCode(QWidget *context);

} // namespace BookShare
