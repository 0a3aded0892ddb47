#pragma once

#include "common/observable.h"
#include "core/db/beans/cash_bean.h"
#include "widgets/dialogs/dialog_parts.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class CountDownButton;
class QLabel;
class QStackedWidget;
class ZyGestureDetector;

// Deleting an account that still has bills: the user picks the account
// that takes the bills over (one of the same currency), or none, which
// leaves the bills without account after a typed-code confirmation. The
// bills move and the account goes in one transaction.
class MoveCashBillsDialog : public QWidget
{
    Q_OBJECT
public:
    explicit MoveCashBillsDialog(CashBean cash, QWidget *parent = nullptr);

    static constexpr int kMaxWidth = 380;
    static constexpr int kMaxHeight = 300;

    const CashBean &cash() const { return cash_; }
    Observable<std::optional<CashBean>> &target() { return target_; }
    // Whether the book holds accounts that cannot take the bills over
    // because of their currency; the dialog then says so.
    bool hasOtherCurrencyAccounts() const;
    QLabel *currencyNote() const { return currencyNote_; }
    QLabel *targetName() const { return head_.name; }
    ZyGestureDetector *targetArea() const { return head_.area; }
    CountDownButton *migrateButton() const { return migrate_; }
    // A migration is under way (asking for the code, or writing).
    bool isBusy() const { return busy_; }

    // Picks the target; a dismissed chooser clears it.
    QCoro::Task<> chooseTarget();
    // Moves the bills and deletes the account, after asking when there is no
    // target; closes with true when done, stays open otherwise.
    QCoro::Task<> migrateAndDelete();

    // True when the bills were moved and the account deleted; none when the
    // dialog was closed otherwise.
    static QCoro::Task<std::optional<bool>> show(CashBean cash);

private:
    void refreshTarget();

    CashBean cash_;
    Observable<std::optional<CashBean>> target_;
    MoveDialogTarget head_;
    QWidget *targetCashIcon_ = nullptr;
    QLabel *currencyNote_ = nullptr;
    CountDownButton *migrate_ = nullptr;
    bool busy_ = false;
};

// Lets the account controller open the dialog when an account with bills
// is deleted.
void installMoveCashBillsDialog();
