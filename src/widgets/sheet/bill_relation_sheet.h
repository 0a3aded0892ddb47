#pragma once

#include "common/observable.h"
#include "core/beans/bill_query_filter.h"
#include "core/db/beans/bill_bean.h"
#include "core/managers/bill_relation_writes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
template<class T> class WatchedQuery;

// The pages the relation sheet opens that belong to other features; the
// application installs them. Tests put their own.
struct BillRelationSheetServices
{
    // Several bills picked from those `filter` lists; none when dismissed.
    // Until the bill picker is installed the choice says it is not
    // available yet.
    std::function<QCoro::Task<std::optional<QList<BillBean>>>(QWidget *context, BillQueryFilter filter)> selectBills;
    // The bill editor for a new bill; the saved bill, or none.
    std::function<QCoro::Task<std::optional<BillBean>>(QWidget *context)> createBill;

    static BillRelationSheetServices &instance();
};

// Behind the relation sheet: the bill it shows, the other bills of its
// group (kept current from the database) and the armed unlinking of one.
class BillRelationController : public QObject
{
    Q_OBJECT
public:
    explicit BillRelationController(BillBean bill, QObject *parent = nullptr);
    ~BillRelationController() override;

    Observable<BillBean> &currentBill() { return currentBill_; }
    Observable<QList<BillBean>> &relatedBills() { return relatedBills_; }
    Observable<std::optional<qint64>> &confirmingDeleteRid() { return confirmingDeleteRid_; }

    // (Re)watches the current bill's group; nothing without a group.
    void initSubscribe();
    int totalCount() const;
    double totalAmount() const;
    QString totalAmountCurrencyCode() const;
    bool isConfirmingDelete(const BillBean &bill) const;
    void cancelDeleteConfirm();

    RelationMergePreview previewAddRelatedBills(const QList<BillBean> &bills) const;
    void addRelatedBills(const QList<BillBean> &bills);
    // The first tap arms; the second unlinks.
    void onUnattachBill(const BillBean &bill);

    // The bills the picker offers: incomes and expenses outside shared books,
    // without the current bill and those already related.
    BillQueryFilter selectFilter() const;

private:
    Observable<BillBean> currentBill_;
    Observable<QList<BillBean>> relatedBills_;
    Observable<std::optional<qint64>> confirmingDeleteRid_;
    std::unique_ptr<WatchedQuery<QList<BillBean>>> subscription_;
};

// One bill with the other bills of its relation group: their count and
// signed total, unlinking (two taps) and adding existing or new bills.
// Escape first disarms an armed unlinking, then closes the sheet.
class BillRelationSheet : public QWidget
{
    Q_OBJECT
public:
    explicit BillRelationSheet(BillBean bill, QWidget *parent = nullptr);
    ~BillRelationSheet() override;

    // Opens the sheet over `context`'s window; completes when it is closed.
    static QCoro::Task<> show(QWidget *context, BillBean bill);

    BillRelationController &controller() const { return *controller_; }
    QWidget *addButton() const { return addButton_; }
    QList<QWidget *> unlinkButtons() const { return unlinkButtons_; }
    QString totalText() const;

    QCoro::Task<> onAddTap();
    QCoro::Task<> selectExisting();
    QCoro::Task<> createRelated();

private:
    void rebuild();

    BillRelationController *controller_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QPointer<QWidget> body_;
    QWidget *addButton_ = nullptr;
    QList<QWidget *> unlinkButtons_;
};
