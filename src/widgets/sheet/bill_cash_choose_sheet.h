#pragma once

#include "common/observable.h"
#include "core/beans/payment_cash_group.h"
#include "core/db/beans/cash_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CashChoosePanel;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class ZySlidingControl;

// What the bill account chooser answers: one account (a blank record without
// id for no account), or a combined payment.
struct BillCashChoice
{
    CashBean cash;
    std::optional<PaymentCashGroup> group;

    bool isCombined() const { return group.has_value(); }
};

// Where the money of one bill comes from or goes to: one account, no
// account, or a payment spread over several accounts, each with its own
// amount, discount and rate. It works on a copy of the payment it is given.
class BillCashChooseSheet : public QWidget
{
    Q_OBJECT
public:
    BillCashChooseSheet(std::optional<qint64> bookId, qint64 kind, bool initialCombined, bool combinedAllowed,
                        std::optional<PaymentCashGroup> startingGroup, bool showClose,
                        std::function<void()> hostPopupCloser = {},
                        std::function<void(const BillCashChoice &)> onResult = {}, QWidget *parent = nullptr);
    ~BillCashChooseSheet() override;

    // The chooser as a dialog for one account: the chosen account, the blank
    // record for no account, none when dismissed.
    static QCoro::Task<std::optional<CashBean>> show(QWidget *context, std::optional<qint64> bookId, qint64 kind);

    // The combined mode's title for `kind`: "组合支付" for expenses, else
    // "组合收入"; the add button's text likewise.
    static QString combinedTitle(qint64 kind);
    static QString addPaymentText(qint64 kind);

    Observable<bool> &combined() { return combined_; }
    Observable<PaymentCashGroup> &working() { return working_; }
    CashChoosePanel *singleView() const { return single_; }
    ZySlidingControl *modeSwitch() const { return modeSwitch_; }
    QWidget *combinedView() const { return multi_; }
    QLabel *totalLine() const { return total_; }
    QWidget *addButton() const { return add_; }
    QList<QWidget *> paymentRows() const { return rows_; }

    // Adds an entry (none) or edits the entry at `index`: the account is
    // picked first when adding, then the amounts entered.
    QCoro::Task<> onPaymentItemTap(std::optional<qsizetype> index);
    void removePayment(qsizetype index);
    // Answers the working payment as it is.
    void onSave();
    // Opens the account editor for a new account (the host's pop-up closed
    // first), without waiting for it.
    void openAddCash();

private:
    void answer(const BillCashChoice &choice);
    void commitPaymentChange(PaymentCashGroup group);
    void buildMulti();
    QWidget *buildPayment(qsizetype index, const PaymentCash &payment);
    QWidget *buildHeader(bool showClose);
    void refreshHeaderAction();

    std::optional<qint64> bookId_;
    qint64 kind_;
    bool combinedAllowed_;
    std::function<void()> hostPopupCloser_;
    std::function<void(const BillCashChoice &)> onResult_;
    Observable<bool> combined_ {false};
    Observable<PaymentCashGroup> working_;
    QStackedWidget *stack_ = nullptr;
    CashChoosePanel *single_ = nullptr;
    QWidget *multi_ = nullptr;
    QVBoxLayout *multiColumn_ = nullptr;
    QWidget *multiContent_ = nullptr;
    ZySlidingControl *modeSwitch_ = nullptr;
    QWidget *confirm_ = nullptr;
    QWidget *addAccount_ = nullptr;
    QLabel *total_ = nullptr;
    QWidget *add_ = nullptr;
    QList<QWidget *> rows_;
};
