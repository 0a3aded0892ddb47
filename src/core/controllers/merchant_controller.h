#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/query_subscription.h"
#include "core/managers/bill_controller.h"

#include <QList>
#include <QObject>

#include <memory>

class BillRepository;

// What the merchant's page shows of its bills as figures: read from the
// merchant's kept figures and the few bills they leave out, so the page
// never holds them all.
struct MerchantBillFigures
{
    int billCount = 0;
    int expenseCount = 0;
    // The expense bills' spending in the base currency, net of refunds and
    // reimbursements (their realBaseAmount, summed).
    double totalPayout = 0;

    bool operator==(const MerchantBillFigures &) const = default;
};

// The live data of one merchant's page: the row, the merchant's bills of
// every book (without refunds and reimbursements: their figures whole, their
// rows page by page) and its invoices. One controller per page.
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

    // The bills, the expense bills, the spending over them in the base
    // currency (net of refunds and reimbursements) and its average per
    // expense bill.
    int billCount() const { return billFigures.get().billCount; }
    int expenseCount() const { return billFigures.get().expenseCount; }
    double totalPayout() const { return billFigures.get().totalPayout; }
    double avgBillAmount() const;

    // The figures of the merchant's listed bills: the kept figures' rows and
    // the bills they leave out read one by one, or in a file without them
    // every listed bill (`listed`, the list's own query).
    static MerchantBillFigures figuresOf(qint64 merchantId, const BillQuery &listed);
    // The query of the merchant's list.
    static BillQuery listedBills(qint64 merchantId);

    // The merchant's bills newest first, read a page at a time as the list
    // scrolls; started by `start`.
    BillRepository &billRepository() { return *billRepository_; }

    Observable<CommonGroupBean> merchant;
    Observable<int> tabIndex {0};
    Observable<MerchantBillFigures> billFigures;
    Observable<QList<InvoiceBean>> invoices;

private:
    const qint64 merchantId_;
    std::unique_ptr<BillRepository> billRepository_;
    bool listing_ = false;
    QuerySubscription merchantRow_;
    QuerySubscription billFigureRows_;
    QuerySubscription invoiceRows_;
};
