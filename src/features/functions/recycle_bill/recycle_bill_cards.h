#pragma once

#include "core/db/beans/installment_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class SwipeActionCell;
template<class T> class WatchedQuery;

// How many bills each periodic bill generated, for a whole list: one
// grouped count that runs again once per bill change, in place of a query
// per card. The cards read their figure from it.
class RecycleGeneratedCounts : public QObject
{
    Q_OBJECT
public:
    explicit RecycleGeneratedCounts(QObject *parent = nullptr);
    ~RecycleGeneratedCounts() override;

    qint64 countOf(std::optional<qint64> rbid) const;
    bool isLoaded() const { return loaded_; }

Q_SIGNALS:
    // After every read, changed or not.
    void changed();

private:
    std::unique_ptr<WatchedQuery<QHash<qint64, qint64>>> query_;
    QHash<qint64, qint64> counts_;
    bool loaded_ = false;
};

// The summary of one periodic bill: type icon, name (or the type's full
// name) with the live count of bills it generated, amount and rule, then the
// next run and the state badge.
class PeriodicContent : public QWidget
{
    Q_OBJECT
public:
    // `counts` gives the generated count (none: it stays 0); `inDialog`:
    // drawn inside a dialog or sheet (with side margins).
    explicit PeriodicContent(RecycleBillBean record, const RecycleGeneratedCounts *counts = nullptr,
                             bool inDialog = false, QWidget *parent = nullptr);
    ~PeriodicContent() override;

    static QString displayName(const RecycleBillBean &record);
    // "已生成 N 笔" (translated; N whole).
    static QString generatedText(qint64 count);

    const RecycleBillBean &record() const { return record_; }
    qint64 generatedCount() const { return generated_; }
    QLabel *countLabel() const { return countLabel_; }

private:
    void showCount(qint64 count);

    RecycleBillBean record_;
    qint64 generated_ = 0;
    QLabel *countLabel_ = nullptr;
};

// A periodic bill in a list: its content with the delete, edit and reorder
// actions; a tap opens the bills it generated.
class PeriodicCard : public QWidget
{
    Q_OBJECT
public:
    PeriodicCard(RecycleBillBean record, QList<RecycleBillBean> list, const RecycleGeneratedCounts *counts,
                 QWidget *parent = nullptr);

    SwipeActionCell *cell() const { return cell_; }
    const RecycleBillBean &record() const { return record_; }

    // Asks, then deletes (with the generated bills when ticked); a refused
    // delete is said. True when the record went.
    QCoro::Task<bool> onDelete();
    QCoro::Task<> onEdit();
    QCoro::Task<> onReorder();
    void openBills();

    // Writes `sort` 0, 1, 2 ... in the order given; false (with the toast)
    // when the write failed.
    static bool storeOrder(QList<RecycleBillBean> records);
    // Deletes and says why when it could not; true when it went.
    static bool deleteRecord(const RecycleBillBean &record, bool withBills);

private:
    RecycleBillBean record_;
    QList<RecycleBillBean> list_;
    QPointer<const RecycleGeneratedCounts> counts_;
    SwipeActionCell *cell_ = nullptr;
};

// The summary of one installment plan: type icon, prepayment tag and name,
// amounts (mortgages in ten-thousands), periods, the total still due (or
// repaid), then the next period and the state badge while it runs.
class InstallmentContent : public QWidget
{
    Q_OBJECT
public:
    explicit InstallmentContent(InstallmentBean plan, bool inDialog = false, QWidget *parent = nullptr);

    static QString displayName(const InstallmentBean &plan);
    // The next period's announcement, empty when every period is booked.
    static QString nextPeriodText(const InstallmentBean &plan);

    const InstallmentBean &plan() const { return plan_; }

private:
    InstallmentBean plan_;
};

// An installment plan in a list: its content with the delete, edit and
// reorder actions; a tap opens its details.
class InstallmentCard : public QWidget
{
    Q_OBJECT
public:
    InstallmentCard(InstallmentBean plan, QList<InstallmentBean> list, bool inDialog = false,
                    QWidget *parent = nullptr);

    SwipeActionCell *cell() const { return cell_; }
    const InstallmentBean &plan() const { return plan_; }

    QCoro::Task<bool> onDelete();
    QCoro::Task<> onEdit();
    QCoro::Task<> onReorder();
    QCoro::Task<> openDetail();

    static bool storeOrder(QList<InstallmentBean> plans);
    static bool deletePlan(const InstallmentBean &plan);

private:
    InstallmentBean plan_;
    QList<InstallmentBean> list_;
    bool inDialog_;
    SwipeActionCell *cell_ = nullptr;
};
