#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/fixed_deposit_extra.h"
#include "core/db/beans/recycle_date.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One row of table `recycle_bill`: a recurring bill (type NULL or 0) or a
// fixed deposit (type 1), with the bill that every run books.
struct RecycleBillBean
{
    std::optional<qint64> rbid;
    std::optional<qint64> type;
    std::optional<QString> name;
    BillBean bill;
    RecycleDate date;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    // 0 running, anything else stopped.
    qint64 state = 0;
    std::optional<qint64> sort;
    std::optional<QDateTime> lastExcuteDate;
    std::optional<QString> extra;

    // When the next bill will be generated (against the clock's today), or
    // none when the rule has no further run.
    std::optional<QDateTime> nextDate() const;
    QDateTime depositEndDate() const;
    // `extra` read as deposit settings; unreadable text gives empty settings.
    FixedDepositExtra fixedDeposit() const;
    void setFixedDeposit(const FixedDepositExtra &deposit);
};
