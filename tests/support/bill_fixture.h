#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Stores a bill through the bill engine without posting an event; a bill
// without type or amount gets type 1 and amount 10. Returns its id.
qint64 saveBill(BillBean bill);

// Stores `child` with `back` naming the stored `origin`, then `origin` with
// `forward` naming the child (a transfer and its fee bill both use
// `extend1`; an expense and its refund both `extend2`). Both get their ids.
void saveLinked(BillBean &origin, BillBean &child, std::optional<QString> BillBean::*forward,
                std::optional<QString> BillBean::*back);

// Stores `head` as a combined payment of the stored bills `parts`: its
// `combine` lists them, and each part names the head. Gives `head` its id.
void saveCombined(BillBean &head, const QList<qint64> &parts);

// Puts tags of these ids and names into the tag manager's cache, in order.
void cacheTags(const QList<std::pair<qint64, QString>> &tags);

// An account of book `bid` named "账户<cid>", for the account cache.
CashBean accountInBook(qint64 cid, qint64 bid);
