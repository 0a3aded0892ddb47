/*
 * Filters a group's accounts down to the listed ones, moves one of them and stores the new order
 * by numbering every listed `sort` from 0 before the whole list goes to the account manager.
 */
#include "features/home/cash/cash_group_order.h"

#include "core/controllers/cash_controller.h"
#include "core/managers/cash_manager.h"

QList<CashBean> CashGroupOrder::listedCashes(const CashController &controller, const CashGroupBean &group)
{
    QList<CashBean> listed;
    for (const CashBean &cash : controller.cashesOfGroup(group)) {
        const qint64 state = cash.state.value_or(0);
        if (state != 1 && state != 2)
            listed.append(cash);
    }
    return listed;
}

QList<CashBean> CashGroupOrder::moveCash(const CashController &controller, const CashGroupBean &group, qsizetype from,
                                         qsizetype to)
{
    return moveCash(listedCashes(controller, group), from, to);
}

QList<CashBean> CashGroupOrder::moveCash(QList<CashBean> listed, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= listed.size() || to < 0 || to > listed.size())
        return listed;
    CashBean moving = listed.takeAt(from);
    // `to` counts the moved account as still in place, so a move down loses one: [A, B, C] from 0
    // to 2 gives [B, A, C].
    listed.insert(from < to ? to - 1 : to, moving);
    for (qsizetype index = 0; index < listed.size(); ++index)
        listed[index].sort = index;
    CashManager::instance().updateCashs(listed);
    return listed;
}
