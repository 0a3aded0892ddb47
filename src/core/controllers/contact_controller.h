#pragma once

#include "common/observable.h"
#include "core/beans/contact.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/query_subscription.h"

#include <QList>
#include <QObject>

#include <optional>

// The live data of one contact's page: the row, the contact's loans with
// their totals, the contact's bills and their income and expense. Each page
// owns its own controller, so two pages of one contact never end each
// other's subscriptions.
class ContactController : public QObject
{
    Q_OBJECT
public:
    // `contact` must be saved (have an id).
    explicit ContactController(const Contact &contact, QObject *parent = nullptr);
    ~ContactController() override;

    qint64 contactId() const;

    // Opens the four subscriptions; `close` ends them (the destructor too).
    void start();
    void close();
    bool isStarted() const { return started_; }

    Observable<Contact> contact;
    Observable<int> tabIndex {0};
    // Newest loan date first, each with its totals attached.
    Observable<QList<LoanBean>> loans;
    // Newest first, without refund (506) and reimbursement (507) bills.
    Observable<QList<BillBean>> bills;
    Observable<SQLIncomeBean> totals;

private:
    void takeLoans(const QList<LoanBean> &loans);

    const qint64 contactId_;
    bool started_ = false;
    // Counts loan lists, so only the newest one is kept when several arrive.
    quint64 loanGeneration_ = 0;
    QuerySubscription contactRow_;
    QuerySubscription loanRows_;
    QuerySubscription billRows_;
    QuerySubscription totalRows_;
    // A loan's totals come from its bills: a bill write reads them again.
    std::optional<QList<LoanBean>> lastLoanRows_;
    QMetaObject::Connection billChanges_;
};

// The remaining amount of a loan as the contact pages count it: its totals'
// total minus paid, never below 0; 0 without totals.
double contactLoanRemain(const LoanBean &loan);
