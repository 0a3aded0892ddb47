#include "core/managers/common_group_manager.h"

#include "core/db/app_database.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/db.h"

#include <QDateTime>

#include <algorithm>

namespace {

constexpr qint64 kReimburse = 1;
constexpr qint64 kContact = 2;
constexpr qint64 kShopping = 3;
constexpr qint64 kMerchant = 4;

const CommonGroupDao &groupDao()
{
    return dbInstance().dao<CommonGroupDao>();
}

} // namespace

CommonGroupManager &CommonGroupManager::instance()
{
    static CommonGroupManager manager;
    return manager;
}

QCoro::Task<> CommonGroupManager::init()
{
    subscription_.cancel();
    reload();
    subscription_.follow(groupDao().allStream(), [this](const QList<CommonGroupBean> &groups) { groups_.set(groups); });
    co_return;
}

void CommonGroupManager::reload()
{
    groups_.set(groupDao().all());
}

std::optional<CommonGroupBean> CommonGroupManager::groupOf(std::optional<qint64> cmgid) const
{
    if (!cmgid)
        return std::nullopt;
    for (const CommonGroupBean &group : groups()) {
        if (group.cmgid == cmgid)
            return group;
    }
    return std::nullopt;
}

std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> CommonGroupManager::groupOfStream(qint64 cmgid) const
{
    return groupDao().ofCmgid(cmgid);
}

QList<CommonGroupBean> CommonGroupManager::groupsWhere(qint64 type, std::optional<bool> archived) const
{
    QList<CommonGroupBean> result;
    for (const CommonGroupBean &group : groups()) {
        if (group.type == type && (!archived || group.del.has_value() == *archived))
            result.append(group);
    }
    return result;
}

QList<Contact> CommonGroupManager::contactsWhere(std::optional<bool> archived) const
{
    QList<Contact> contacts;
    for (const CommonGroupBean &group : groupsWhere(kContact, archived))
        contacts.append(Contact(group));
    return contacts;
}

QList<CommonGroupBean> CommonGroupManager::reimburseGroups() const
{
    return groupsWhere(kReimburse, std::nullopt);
}

QList<CommonGroupBean> CommonGroupManager::activeMerchants() const
{
    return groupsWhere(kMerchant, false);
}

QList<CommonGroupBean> CommonGroupManager::archivedMerchants() const
{
    return groupsWhere(kMerchant, true);
}

QList<Contact> CommonGroupManager::activeContacts() const
{
    return contactsWhere(false);
}

QList<Contact> CommonGroupManager::archivedContacts() const
{
    return contactsWhere(true);
}

QList<Contact> CommonGroupManager::allContacts() const
{
    return contactsWhere(std::nullopt);
}

QList<ShoppingGroup> CommonGroupManager::shoppingGroups() const
{
    QList<ShoppingGroup> lists;
    for (const CommonGroupBean &group : groupsWhere(kShopping, std::nullopt))
        lists.append(ShoppingGroup(group));
    return lists;
}

bool CommonGroupManager::exist(const QString &name, qint64 type) const
{
    for (const CommonGroupBean &group : groups()) {
        if (group.type == type && group.name == name)
            return true;
    }
    return false;
}

std::optional<CommonGroupBean> CommonGroupManager::groupOfName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const CommonGroupBean &group : groups()) {
        if (group.type == kMerchant && group.name.trimmed() == trimmed)
            return group;
    }
    return std::nullopt;
}

std::optional<CommonGroupBean> CommonGroupManager::findOrCreateGroup(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (std::optional<CommonGroupBean> found = groupOfName(trimmed)) {
        if (found->del) {
            found->del.reset();
            groupDao().updateFn(*found);
        }
        return found;
    }
    CommonGroupBean merchant;
    merchant.type = kMerchant;
    merchant.name = trimmed;
    merchant.date = QDateTime::currentDateTime();
    merchant.sort = groupsWhere(kMerchant, std::nullopt).size();
    merchant.cmgid = groupDao().insertFn(merchant);
    return merchant;
}

CommonGroupBean CommonGroupManager::updateGroup(CommonGroupBean group)
{
    if (group.cmgid)
        groupDao().updateFn(group);
    else
        group.cmgid = groupDao().insertFn(group);
    return group;
}

void CommonGroupManager::onReorder(QList<CommonGroupBean> groups, qsizetype oldIndex, qsizetype newIndex)
{
    if (oldIndex < 0 || oldIndex >= groups.size())
        return;
    const CommonGroupBean moved = groups.takeAt(oldIndex);
    const qsizetype target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    groups.insert(std::clamp<qsizetype>(target, 0, groups.size()), moved);
    for (qsizetype position = 0; position < groups.size(); ++position)
        groups[position].sort = position;
    groupDao().updatesFn(groups);
}

bool CommonGroupManager::archiveGroup(CommonGroupBean group)
{
    if (!group.cmgid)
        return false;
    group.del = 1;
    groupDao().updateFn(group);
    return true;
}

bool CommonGroupManager::unarchiveGroup(CommonGroupBean group)
{
    if (!group.cmgid)
        return false;
    group.del.reset();
    groupDao().updateFn(group);
    return true;
}

void CommonGroupManager::deleteGroup(const CommonGroupBean &group)
{
    if (group.cmgid)
        groupDao().deleteFn(group);
}
