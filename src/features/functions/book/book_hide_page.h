#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "features/functions/ledger_frame/archive_page.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>

// The archived books, personal and shared, in the book manager's order: a
// book is unarchived or deleted through the actions behind its card, and
// opened for its settings by a tap.
class BookHidePage : public LedgerFrame::ArchivePage
{
    Q_OBJECT
public:
    static constexpr const char *kTipKey = "book_hide_page_tip";

    // `close` leaves the page the way it was opened; without one it leaves
    // its dialog or its route.
    explicit BookHidePage(std::function<void()> close = {}, QWidget *parent = nullptr);
    ~BookHidePage() override;

    const QList<BillBookBean> &books() const { return books_; }

    void reloadBooks();
    void onUnarchive(BillBookBean book);
    QCoro::Task<> onDelete(BillBookBean book);
    QCoro::Task<> openBook(BillBookBean book);

private:
    void rebuild();

    QList<BillBookBean> books_;
};
