#pragma once

#include "core/db/beans/notify_bean.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One row of table `loan`: money lent or borrowed.
struct LoanBean
{
    std::optional<qint64> lid;
    // The counterparty: the contact's common-group id as decimal text.
    QString name;
    qint64 loanType = 0;
    double amount = 0;
    std::optional<qint64> bid;
    bool reckon = true;
    std::optional<QString> remark;
    std::optional<QString> photos;
    std::optional<qint64> cid;
    std::optional<qint64> state;
    std::optional<qint64> sort;
    std::optional<qint64> del;
    std::optional<QDateTime> date;
    std::optional<QDateTime> backDate;
    std::optional<NotifyBean> notify;

    // A new loan with every stored field, to edit without touching this one.
    LoanBean copy() const { return *this; }
};
