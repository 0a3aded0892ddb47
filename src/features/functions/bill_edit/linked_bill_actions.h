#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/beans/bill_query_filter.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

// The "关联账单" action sheet of a ledger record that links one bill (gold
// holdings, subscriptions): view the linked bill, book a new one, pick one
// already booked, or drop the link. The record's own rules come in as
// callbacks; none of them is called once `owner` is gone.
struct LinkedBillActions
{
    std::optional<qint64> rid;              // the bill linked now
    BillQueryFilter pickFilter;             // what "选择已有账单" offers
    std::optional<int> pickLevel;           // the picker's dialog level
    std::function<BillBean()> newBill;      // the bill "新建账单" starts from
    std::function<void(std::optional<qint64>)> setRid;
    std::function<void(const BillBean &)> applyBill;
};

QCoro::Task<> showLinkedBillActions(QWidget *context, QPointer<QObject> owner, LinkedBillActions actions);
