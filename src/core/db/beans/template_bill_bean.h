#pragma once

#include "core/db/beans/bill_bean.h"

#include <QString>

#include <optional>

// One row of table `template_bill`: a named bill to record again.
struct TemplateBillBean
{
    std::optional<qint64> tbid;
    std::optional<QString> name;
    BillBean bill;
    qint64 state = 0;
    std::optional<qint64> sort;
    bool immediately = false;
};
