#include "core/managers/common_group_manager.h"

CommonGroupManager &CommonGroupManager::instance()
{
    static CommonGroupManager manager;
    return manager;
}

void CommonGroupManager::setGroups(const QList<CommonGroupBean> &groups)
{
    groups_.clear();
    for (const CommonGroupBean &group : groups) {
        if (group.cmgid)
            groups_.insert(*group.cmgid, group);
    }
}

std::optional<CommonGroupBean> CommonGroupManager::groupOf(qint64 cmgid) const
{
    const auto found = groups_.constFind(cmgid);
    if (found == groups_.cend())
        return std::nullopt;
    return *found;
}
