#pragma once

#include "core/db/beans/json_kinds.h"

#include <QList>
#include <QString>

// Lists of bill ids as the reimbursement statements bind and keep them.
namespace ReimburseIdList {

// The list as the bound JSON array that "json_each(?)" reads.
inline QString json(const QList<qint64> &ids)
{
    return QLatin1Char('[') + JsonKinds::idListText(ids) + QLatin1Char(']');
}

inline void appendUnique(QList<qint64> &ids, qint64 id)
{
    if (!ids.contains(id))
        ids.append(id);
}

} // namespace ReimburseIdList
