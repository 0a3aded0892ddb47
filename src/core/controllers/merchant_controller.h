#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/query_subscription.h"

#include <QList>
#include <QObject>

// The live data of one merchant's page: the row, the merchant's bills of
// every book (without refunds and reimbursements) and its invoices. One
// controller per page.
class MerchantController : public QObject
{
    Q_OBJECT
public:
    // `merchant` must be saved (have an id).
    explicit MerchantController(const CommonGroupBean &merchant, QObject *parent = nullptr);
    ~MerchantController() override;

    qint64 merchantId() const { return merchantId_; }

    void start();
    void close();

    // Expense bills, the spending over them in the base currency (net of
    // refunds and reimbursements) and its average per expense bill.
    int expenseCount() const;
    double totalPayout() const;
    double avgBillAmount() const;

    Observable<CommonGroupBean> merchant;
    Observable<int> tabIndex {0};
    Observable<QList<BillBean>> bills;
    Observable<QList<InvoiceBean>> invoices;

private:
    const qint64 merchantId_;
    QuerySubscription merchantRow_;
    QuerySubscription billRows_;
    QuerySubscription invoiceRows_;
};
