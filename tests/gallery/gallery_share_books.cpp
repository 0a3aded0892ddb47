// The questions of the shared-book operations, as the dialog framework
// shows them: removing a member, the choice of what happens to the
// member's bills, the share reminder, and the bill move sheet.
#include "gallery.h"
#include "gallery_bill_database.h"
#include "gallery_dialog_window.h"

#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/book_manager.h"
#include "features/functions/book/book_bill_move_sheet.h"
#include "widgets/dialogs/standard_dialogs.h"

namespace {

// The key that ties the sample together: the guard looks the book up by it, the book and its bills
// are stored with it, and the move sheet's callback finds the book through it.
const QString kGallerySharedBook = QStringLiteral("gallery-shared");

// A shared book with a few bills, for the move sheet.
void prepareGallerySharedBook()
{
    // These two calls stand before the guard, so they are made on each preparation, even when the
    // book is already there. The database has to be ready before the lookup and the inserts below.
    prepareGalleryBillDatabase();
    installStandardDialogPresenters();
    // Both window pairs call this function. Without the early return the second call would add
    // another book with the same sBid and three more bills.
    if (BookManager::instance().bookOfSBid(kGallerySharedBook))
        return;
    SqlConnection &sql = DB::instance().sql();
    // The insert's return value is kept as the new book's bid, which the bills need, so the book
    // has to be written first.
    const qint64 bid = sql.rawInsert(QStringLiteral("INSERT INTO bill_book (name, sBid, ownerUser) VALUES ('合租', ?, 7)"),
                                     {kGallerySharedBook});
    for (int i = 0; i < 3; ++i)
        sql.rawInsert(QStringLiteral("INSERT INTO bill_record (bid, tid, income, billTime, amount, sBid) "
                                     "VALUES (?, 501, 2, 1760600000000, 20, ?)"),
                      {bid, kGallerySharedBook});
    // The rows were written with plain SQL and not through BookManager, so it has to read them
    // again before bookOfSBid can find the new book. The guard above relies on this too.
    BookManager::instance().reload();
}

// The bool only gives the lambda a place to run: it is called once during static initialisation
// and adds both window pairs.
const bool shareBooksRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("share_books"), QStringLiteral("Removing a member"), QStringLiteral("the first question"),
        [](QWidget *) {
            leaveOpen(showConfirmDialog(QStringLiteral("移除成员"), QStringLiteral("确定要移除成员（访客）吗？"),
                                        QStringLiteral("确定"), QStringLiteral("取消")));
        },
        QStringLiteral("what happens to the member's bills"),
        [](QWidget *) {
            leaveOpen(showActionSheetDialog(QStringLiteral("如何处理成员（访客）在账本（合租）中的相关账单？"),
                                            {{QStringLiteral("删除该成员信息"), 1, false},
                                             {QStringLiteral("删除关联账单"), 2, true}}));
        },
        [] { prepareGallerySharedBook(); });
    addGalleryWindowPair(
        QStringLiteral("share_books"), QStringLiteral("Share reminder and bill move"),
        QStringLiteral("other kinds among the shared bills"),
        [](QWidget *) {
            leaveOpen(showConfirmDialog(QStringLiteral("温馨提醒"),
                                        QStringLiteral("只支持分享支出和收入账单，其他账单会跳过，请悉知～"),
                                        QStringLiteral("继续分享"), QStringLiteral("取消")));
        },
        QStringLiteral("moving the shared book's bills"),
        [](QWidget *window) {
            // The book is looked up when the window is filled, not at registration, since it
            // exists only after prepareGallerySharedBook has run.
            leaveOpen(BookBillMoveSheet::show(window, BookManager::instance().bookOfSBid(kGallerySharedBook), true));
        },
        [] { prepareGallerySharedBook(); });
    return true;
}();

} // namespace
