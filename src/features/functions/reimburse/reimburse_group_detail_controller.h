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

    // The bills are read newest first a page at a time: whether more lie
    // below those listed, and reading the next page (a change re-reads the
    // pages read so far).
    bool hasMore() const { return more_; }
    void showMore();
    // The rows the whole list has (a batch of money-back bills one row),
    // without reading them.
    int rowCount() const { return rowCount_; }
    static constexpr int kPageRows = 200;

    // The money-back bills of one batch (same time, account, book and both
    // currencies, next to each other) become one head carrying the sums,
    // with the others as its combined parts; parts of combined payments are
    // left out. Works on the given objects only, never on the database.
    static QList<BillBean> mergeMoneyBackBills(QList<BillBean> bills);

    Observable<ReimburseGroup> group;
    Observable<QList<BillBean>> bills;
    Observable<QList<InvoiceBean>> invoices;

private:
    void followBills();

    int generation_ = 0;
    int limit_ = kPageRows;
    bool more_ = false;
    int rowCount_ = 0;
    QuerySubscription groupRow_;
    QuerySubscription billRows_;
    QuerySubscription invoiceRows_;
};
