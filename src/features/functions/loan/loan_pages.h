#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/managers/bill_image_mixin.h"
#include "common/observable.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class BillTemplateMixin;
class LoanRowSlot;

// The form of a repayment (or collection) and of a principal addition: one
// bill of the loan, edited on a copy. The repayment splits what exceeds the
// debt off into interest; both write in one transaction. A refused or failed
// save says why and keeps the page; a saved one closes it with true.
class LoanBillPage : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { pay, add };

    LoanBillPage(Kind kind, LoanBean loan, std::optional<BillBean> bill, bool isDialog = true,
                 QWidget *parent = nullptr);
    ~LoanBillPage() override;

    Kind kind() const { return kind_; }
    QString title() const;
    const LoanBean &loan() const { return loan_; }
    BillTemplateMixin &form() const { return *form_; }
    Observable<BillBean> &interestBill() { return interestBill_; }
    BillImageMixin &images() { return images_; }
    const std::optional<CashBean> &cash() const { return cash_; }
    bool shouldShowExchangerate() const;
    // Whether the book row takes taps (an addition whose account is bound to
    // a book follows that book).
    bool bookEnabled() const;

    void setBook(qint64 bid);
    void setCash(const CashBean &cash);
    void setBillTime(const QDateTime &time);

    QCoro::Task<> onBookTap();
    QCoro::Task<> onCashTap();
    QCoro::Task<> onDateTap();
    QCoro::Task<bool> onSaveBtn();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void syncInterest();
    void initLoanCurrency();
    void refreshRows();
    BillBean bill() const;

    Kind kind_;
    LoanBean loan_;
    std::optional<BillBean> given_;
    std::optional<CashBean> cash_;
    BillTemplateMixin *form_;
    Observable<BillBean> interestBill_;
    BillImageMixin images_;
    std::optional<QStringList> startPhotos_;
    bool saving_ = false;
    QList<LoanRowSlot *> slots_;
};

// The principal addition page and its openers; `bill` edits a stored
// principal bill (501, 502), whose loan its `extend3` names.
class LoanAddPage
{
public:
    static QCoro::Task<bool> pushOrShow(QWidget *context, LoanBean loan, std::optional<BillBean> bill = std::nullopt);
    // The bill detail sheet's opener.
    static QCoro::Task<> show(QWidget *context, BillBean bill, std::optional<int> level = std::nullopt);
};

// The repayment page and its openers; `bill` edits a stored repayment or
// collection (508, 509).
class LoanPayPage
{
public:
    static QCoro::Task<bool> pushOrShow(QWidget *context, LoanBean loan, std::optional<BillBean> bill = std::nullopt);
    static QCoro::Task<> show(QWidget *context, BillBean bill, std::optional<int> level = std::nullopt);

    // The interest bill follows the repayment: its book, its account (the
    // target account when it has none), its currencies and its rate.
    static void syncInterestCurrency(BillBean &interest, const BillBean &repayment);
};
