#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

// Moves every bill of one book into another, personal, book. A personal
// source's bills are re-booked locally; a shared source's go through the
// shared-book service, which copies them and deletes them on the server.
class BookBillMoveSheet : public QWidget
{
    Q_OBJECT
public:
    explicit BookBillMoveSheet(std::optional<BillBookBean> from = std::nullopt, bool lock = false,
                               QWidget *parent = nullptr);

    // The sheet in a dialog titled "迁移账本账单", 400 wide: true after a
    // move; none when dismissed or closed for a source without bills.
    static QCoro::Task<std::optional<bool>> show(QWidget *context, std::optional<BillBookBean> from = std::nullopt,
                                                 bool lock = false);

    Observable<std::optional<BillBookBean>> &source() { return source_; }
    Observable<std::optional<BillBookBean>> &target() { return target_; }
    bool isLocked() const { return lock_; }
    QWidget *sourceTile() const { return sourceTile_; }
    QWidget *targetTile() const { return targetTile_; }
    QWidget *confirmButton() const { return confirm_; }
    QLabel *arrow() const { return arrow_; }
    QLabel *sourceCount() const { return sourceCount_; }
    // Whether the arrow shows both books chosen.
    bool isArrowActive() const;

    QCoro::Task<> chooseSource();
    QCoro::Task<> chooseTarget();
    QCoro::Task<> onConfirm();
    QCoro::Task<> onMove(BillBookBean from, BillBookBean to);

private:
    void refresh();

    bool lock_;
    Observable<std::optional<BillBookBean>> source_;
    Observable<std::optional<BillBookBean>> target_;
    QWidget *sourceTile_ = nullptr;
    QWidget *targetTile_ = nullptr;
    QWidget *confirm_ = nullptr;
    QLabel *arrow_ = nullptr;
    QLabel *sourceName_ = nullptr;
    QLabel *targetName_ = nullptr;
    QLabel *sourceCount_ = nullptr;
    bool moving_ = false;
};
