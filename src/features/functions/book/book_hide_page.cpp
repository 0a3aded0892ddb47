/*
 * Lists the books whose del flag is 1 and lets each be restored, deleted or opened. A change in
 * the book manager's list reaches reloadBooks, which filters the books again, and rebuild turns
 * them into rows for the archive page base. The row actions leave books_ alone, so a card
 * disappears when the manager's changed list comes back through the listener. Personal and shared
 * books part ways in onDelete and openBook.
 */
#include "features/functions/book/book_hide_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_share_hooks.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QPointer>
#include <QTimer>

namespace {

// Gives the general archive page what is particular to books. The tip explains a swipe, so it is
// tied to there being rows to swipe.
LedgerFrame::ArchivePageOptions bookArchiveOptions(std::function<void()> close)
{
    LedgerFrame::ArchivePageOptions options;
    options.title = translate(QStringLiteral("已归档账本"));
    options.close = std::move(close);
    options.backName = QStringLiteral("BookHideBack");
    options.tip = translate(QStringLiteral("侧滑可取消归档"));
    options.tipKey = QString::fromLatin1(BookHidePage::kTipKey);
    options.tipWithRowsOnly = true;
    options.margins = QMargins(8, 8, 8, 8);
    options.spacing = 10;
    options.listSpacing = 10;
    options.centreEmpty = true;
    options.makeEmpty = [] {
        EmptyView::Options empty;
        empty.showTitle = false;
        auto *view = new EmptyView(empty);
        view->setObjectName(QStringLiteral("BookHideEmpty"));
        return view;
    };
    return options;
}

} // namespace

BookHidePage::BookHidePage(std::function<void()> close, QWidget *parent)
    : LedgerFrame::ArchivePage(bookArchiveOptions(std::move(close)), parent)
{
    setObjectName(QStringLiteral("BookHidePage"));
    const QPointer<BookHidePage> self(this);
    // The callback holds a guarded pointer, so a list change that arrives after the page is gone
    // does nothing.
    BookManager::instance().observableBooks().listen(this, [self](const auto &) {
        if (self)
            self->reloadBooks();
    });
    reloadBooks();
}

BookHidePage::~BookHidePage() = default;

void BookHidePage::reloadBooks()
{
    books_.clear();
    for (const BillBookBean &book : BookManager::instance().books()) {
        // del is optional: a book without a value does not equal 1 and is left out, which is why
        // onUnarchive can simply reset the flag.
        if (book.del == 1)
            books_.append(book);
    }
    rebuild();
}

void BookHidePage::rebuild()
{
    const QPointer<BookHidePage> self(this);
    QList<LedgerFrame::ArchiveRow> rows;
    // Each callback keeps its own copy of the book, so it still acts on the right one after books_
    // has been refilled.
    for (const BillBookBean &book : std::as_const(books_)) {
        // After the press has been handled: the store rebuilds this row.
        SwipeCellAction unarchive = LedgerFrame::rowAction(LedgerFrame::RowAction::restore, [self, book] {
            QTimer::singleShot(0, self, [self, book] {
                if (self)
                    self->onUnarchive(book);
            });
        });
        SwipeCellAction remove = LedgerFrame::rowAction(LedgerFrame::RowAction::remove, [self, book] {
            if (self)
                self->onDelete(book);
        });
        remove.icon = AppIcon::deleteIcon;
        rows.append({new BookCardInList(book),
                     {unarchive, remove},
                     [self, book] {
                         if (self)
                             self->openBook(book);
                     },
                     SwipeActionCell::Keys {1, -1},
                     QStringLiteral("BookHideCard_%1").arg(book.bid.value_or(0)),
                     book.name});
    }
    showRows(std::move(rows));
}

void BookHidePage::onUnarchive(BillBookBean book)
{
    // Only this copy loses the flag. If the store throws, books_ and the card stay as they were
    // and the toast reports the failure.
    book.del.reset();
    try {
        BookManager::instance().updateBillBook(book);
    } catch (const std::exception &error) {
        logError(QStringLiteral("book not unarchived"), error);
        showToast(translate(QStringLiteral("保存失败")));
    }
}

QCoro::Task<> BookHidePage::onDelete(BillBookBean book)
{
    // Checked first, so the book with bid 1 reaches neither the server call nor the confirmation.
    if (book.bid == 1) {
        showToast(translate(QStringLiteral("系统账本不可删除")));
        co_return;
    }
    // A shared book goes through the server, as from its own page: deleted
    // here only, the next sync would bring it back.
    if (book.isShare()) {
        co_await BookShare::deleteBook(this, std::move(book));
        co_return;
    }
    const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
        translate(QStringLiteral("删除")),
        translate(QStringLiteral("确定删除【%s】账本吗？删除后与之相关账单记录也将清空，且不可恢复！"))
            .replace(QStringLiteral("%s"), book.name));
    // The answer is optional, and comparing it with true treats a missing one like a refusal.
    if (confirmed == true)
        BookManager::instance().deleteBillBook(book);
}

// Takes the book by value, because a reload during the wait can replace the list it came from.
QCoro::Task<> BookHidePage::openBook(BillBookBean book)
{
    if (book.isShare()) {
        co_await BookShare::openEditPage(this, std::move(book));
        co_return;
    }
    co_await BookEditPage::show(std::move(book), this);
}
