#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"

#include <QList>

#include <optional>

// The process-wide account cache, as far as the record computations need it.
class CashManager
{
public:
    static CashManager &instance();

    void setCashes(const QList<CashBean> &cashes) { cashes_ = cashes; }
    const QList<CashBean> &cashes() const { return cashes_; }

    void setCashGroups(const QList<CashGroupBean> &groups) { groups_ = groups; }
    const QList<CashGroupBean> &cashGroups() const { return groups_; }

    // The cached account with that id; none for a missing id or an unknown one.
    std::optional<CashBean> cashOfOrNull(std::optional<qint64> cid) const;

private:
    CashManager() = default;
    QList<CashBean> cashes_;
    QList<CashGroupBean> groups_;
};
