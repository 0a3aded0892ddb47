#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_type_bean.h"
#include "widgets/dialogs/dialog_parts.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class CountDownButton;
class QLabel;
class QStackedWidget;
class ZyGestureDetector;

// The type that takes over the bills of a bill type about to be deleted:
// another type of the same side (never the deleted type itself). The dialog
// only picks; the bills move together with the delete, in one transaction.
class BillTypeBillsMoveDialog : public QWidget
{
    Q_OBJECT
public:
    explicit BillTypeBillsMoveDialog(BillTypeBean type, QWidget *parent = nullptr);

    static constexpr int kMaxWidth = 380;
    static constexpr int kMaxHeight = 320;
    static constexpr double kIconSize = 50;

    const BillTypeBean &type() const { return type_; }
    Observable<std::optional<BillTypeBean>> &target() { return target_; }
    ZyGestureDetector *targetArea() const { return head_.area; }
    QLabel *targetName() const { return head_.name; }
    CountDownButton *confirmButton() const { return confirm_; }
    QWidget *cancelButton() const { return cancel_; }

    // Opens the type sheet of the deleted type's side; a dismissed sheet
    // keeps the target there was.
    QCoro::Task<> chooseTarget();
    // Closes with the target, or says that one is needed.
    void confirm();

    // The chosen target; none when the dialog was cancelled.
    static QCoro::Task<std::optional<BillTypeBean>> show(QWidget *context, BillTypeBean type);

private:
    void refreshTarget();

    BillTypeBean type_;
    Observable<std::optional<BillTypeBean>> target_;
    MoveDialogTarget head_;
    QWidget *targetTypeIcon_ = nullptr;
    QWidget *cancel_ = nullptr;
    CountDownButton *confirm_ = nullptr;
};

// Deletes one bill type for good: asks first when it has sub types (they
// become top types), hands its bills to a type picked in the transfer
// dialog, then deletes it, its bills' move included, in one transaction.
// Every refusal ends with "操作已取消", a failure with "删除失败" (nothing
// written); true when the type was deleted.
QCoro::Task<bool> actionBillTypeDelete(QWidget *context, BillTypeBean type);
