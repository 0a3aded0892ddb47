#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/query_subscription.h"
#include "features/functions/reimburse/reimburse_controller.h"

#include <QList>
#include <QObject>

// The live data of one project's page: the project row, its bills of every
// book as the page lists them (combined parts left out, the money-back bills
// of one batch merged into one head) with fresh figures, and its invoices.
// One controller per page; a page given another project starts a new
// generation, and deliveries of the old one are dropped.
class ReimburseGroupDetailController : public QObject
{
    Q_OBJECT
public:
    explicit ReimburseGroupDetailController(const ReimburseGroup &group, QObject *parent = nullptr);
    ~ReimburseGroupDetailController() override;

    void start();
    void close();
    // Follows another project; the same id changes nothing.
    void setGroup(const ReimburseGroup &group);
    int generation() const { return generation_; }
    qint64 groupId() const { return group.get().bean.cmgid.value_or(0); }
    bool exists() const { return group.get().bean.cmgid.has_value(); }
    bool isArchived() const { return group.get().bean.del == 1; }

    // What "领款报销" asks to reimburse: what is still outstanding, 0 when
    // nothing is.
    double outstanding() const;

    // The money-back bills of one batch (same time, account, book and both
    // currencies, next to each other) become one head carrying the sums,
    // with the others as its combined parts; parts of combined payments are
    // left out. Works on the given objects only, never on the database.
    static QList<BillBean> mergeMoneyBackBills(QList<BillBean> bills);

    Observable<ReimburseGroup> group;
    Observable<QList<BillBean>> bills;
    Observable<QList<InvoiceBean>> invoices;

private:
    int generation_ = 0;
    QuerySubscription groupRow_;
    QuerySubscription billRows_;
    QuerySubscription invoiceRows_;
};
