#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"

#include <QList>

class CashController;

// The drag orders of the account groups page.
namespace CashGroupOrder {

// Moves the account at `from` of the group's listed accounts (archived and
// hidden ones are not listed) before the one at `to`, counted with it still
// in place, and stores every listed account's position as its `sort`; the
// accounts that are not listed keep theirs. The moved list.
QList<CashBean> moveCash(const CashController &controller, const CashGroupBean &group, qsizetype from, qsizetype to);
// The same on `listed` as a page shows it, which may be newer than the
// account manager's lists until they reload after the last move.
QList<CashBean> moveCash(QList<CashBean> listed, qsizetype from, qsizetype to);
// The accounts of `group` that the page lists.
QList<CashBean> listedCashes(const CashController &controller, const CashGroupBean &group);

} // namespace CashGroupOrder
