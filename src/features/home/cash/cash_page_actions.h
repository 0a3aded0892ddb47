#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// What the account page does on its account: a repayment into a credit
// account, a new bill in it, the balance correction, archiving and hiding
// (and undoing them), editing and deleting. The page hands in its shown
// account and hears through `onChanged` whenever the account was written or
// read again, so that it rebuilds (and reloads its bill list after a
// correction); nothing is heard once the page is gone.
class CashPageActions
{
public:
    CashPageActions(QWidget *page, CashBean cash, std::function<void(bool reloadBills)> onChanged);

    const CashBean &cash() const { return cash_; }
    void setCash(CashBean cash) { cash_ = std::move(cash); }

    QCoro::Task<> goBill(bool repay);
    QCoro::Task<> onCashModifyAmount();
    // The change starts after the current frame, once the menu has closed.
    void onChangeCashState(std::optional<qint64> state);
    QCoro::Task<> changeCashState(std::optional<qint64> state);
    QCoro::Task<> onCashEdit();
    // True when the account was deleted and the page closed.
    QCoro::Task<bool> onCashDelete();

    // The bill handed to the editor for a repayment or a new bill; `due` is
    // the repayment's amount.
    static BillBean repaymentBill(const CashBean &cash, double due);
    static BillBean newBill(const CashBean &cash, std::optional<qint64> bid);
    // The book a new bill goes to.
    static std::optional<qint64> newBillBook(const CashBean &cash);

    // How the bill editor opens; tests answer in its place.
    using BillEditorOpener = std::function<QCoro::Task<>(QWidget *context, BillBean bill, bool pinIncome)>;
    static void setBillEditorOpener(BillEditorOpener opener);
    // How the balance of a credit card is asked for; tests answer in its
    // place.
    using CreditAmountAsker = std::function<QCoro::Task<std::optional<double>>(double limit, double locked)>;
    static void setCreditAmountAsker(CreditAmountAsker asker);

    static constexpr const char *kArchiveTipKey = "kStorageCashArchiveTip";
    static constexpr const char *kHideTipKey = "kStorageCashHideTip";

private:
    void changed(bool reloadBills);

    QPointer<QWidget> page_;
    CashBean cash_;
    std::function<void(bool)> onChanged_;
};
