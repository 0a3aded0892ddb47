#pragma once

#include "core/db/beans/notify_bean.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// The totals of one loan's bills, summed by the bill engine.
struct LoanStatistics;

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
    // Not a column: the totals the loan pages attach; none in a record read
    // from the table.
    std::shared_ptr<const LoanStatistics> statistics;

    // A new loan with every stored field, to edit without touching this one;
    // the attached totals are not carried over.
    LoanBean copy() const
    {
        LoanBean copied = *this;
        copied.statistics.reset();
        return copied;
    }
};
