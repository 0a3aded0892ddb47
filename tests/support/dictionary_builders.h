#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"

#include <QList>

#include <optional>

// Small records for filling the managers' caches in tests, and the ids of
// what an accessor gave back (-1 for a record without one).
namespace DictionaryBuilders {

BillTypeBean makeType(qint64 tid, qint64 income, std::optional<qint64> count = 0,
                      std::optional<qint64> fatherTid = std::nullopt);
BillBookBean makeBook(std::optional<qint64> bid, std::optional<QString> sBid = std::nullopt,
                      std::optional<qint64> sort = std::nullopt);
CashBean makeCash(qint64 cid, std::optional<qint64> bid = std::nullopt);

QList<qint64> tidsOf(const QList<BillTypeBean> &types);
QList<qint64> bidsOf(const QList<BillBookBean> &books);

} // namespace DictionaryBuilders
