#pragma once

#include "core/db/beans/common_group_bean.h"

#include <QHash>
#include <QList>

#include <optional>

// The process-wide cache of merchants, contacts, reimbursement projects and
// shopping lists; loading is the caller's.
class CommonGroupManager
{
public:
    static CommonGroupManager &instance();

    void setGroups(const QList<CommonGroupBean> &groups);
    std::optional<CommonGroupBean> groupOf(qint64 cmgid) const;

private:
    CommonGroupManager() = default;
    QHash<qint64, CommonGroupBean> groups_;
};
