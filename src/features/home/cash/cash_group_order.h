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
// The accounts of `group` that the page lists.
QList<CashBean> listedCashes(const CashController &controller, const CashGroupBean &group);

} // namespace CashGroupOrder
