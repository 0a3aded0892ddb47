#include "features/functions/bill/bill_type_lists.h"

#include <QHash>

#include <algorithm>

namespace BillTypeLists {

bool isSystem(const BillTypeBean &type)
{
    return type.tid && *type.tid >= kFirstSystemTid && *type.tid <= kLastSystemTid;
}

bool isTop(const BillTypeBean &type)
{
    return !type.fatherTid || *type.fatherTid < 1 || type.fatherTid == type.tid;
}

QList<BillTypeBean> byCount(QList<BillTypeBean> types)
{
    std::stable_sort(types.begin(), types.end(), [](const BillTypeBean &a, const BillTypeBean &b) {
        return a.count.value_or(0) < b.count.value_or(0);
    });
    return types;
}

QList<BillTypeBean> localTypes(const QList<BillTypeBean> &types)
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types) {
        if (!type.isShare())
            result.append(type);
    }
    return result;
}

QList<BillTypeBean> topTypesOfSide(const QList<BillTypeBean> &types, qint64 side)
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types) {
        if (!type.isShare() && type.income == side && !type.del && isTop(type))
            result.append(type);
    }
    return byCount(result);
}

QList<BillTypeBean> subTypesOf(const QList<BillTypeBean> &types, qint64 father)
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types) {
        if (!type.isShare() && type.fatherTid == father && type.tid != father && !type.del)
            result.append(type);
    }
    return byCount(result);
}

QList<BillTypeBean> disabledTypesOfSide(const QList<BillTypeBean> &types, qint64 side)
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types) {
        if (!type.isShare() && type.del == 2 && type.income == side && !isSystem(type))
            result.append(type);
    }
    return result;
}

QList<BillTypeBean> multiTypes(const QList<BillTypeBean> &types, qint64 side)
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types) {
        if (!type.isShare() && type.income == side && !type.del)
            result.append(type);
    }
    return result;
}

QList<BillTypeBean> reordered(QList<BillTypeBean> list, int from, int to)
{
    if (from < 0 || from >= list.size())
        return list;
    to = std::clamp(to, 0, int(list.size()) - 1);
    list.move(from, to);
    for (int index = 0; index < list.size(); ++index)
        list[index].count = index;
    return list;
}

void Selection::toggle(qint64 tid)
{
    if (!tids.remove(tid))
        tids.insert(tid);
}

bool Selection::groupTicked(const BillTypeBean &top, const QList<BillTypeBean> &subs) const
{
    if (!top.tid || !tids.contains(*top.tid))
        return false;
    return std::all_of(subs.cbegin(), subs.cend(),
                       [this](const BillTypeBean &sub) { return sub.tid && tids.contains(*sub.tid); });
}

void Selection::toggleGroup(const BillTypeBean &top, const QList<BillTypeBean> &subs)
{
    const bool ticked = groupTicked(top, subs);
    QList<BillTypeBean> group = subs;
    group.prepend(top);
    for (const BillTypeBean &type : std::as_const(group)) {
        if (!type.tid)
            continue;
        if (ticked)
            tids.remove(*type.tid);
        else
            tids.insert(*type.tid);
    }
}

bool Selection::allSelected(const QList<BillTypeBean> &multi) const
{
    return !tids.isEmpty() && tids.size() == multi.size();
}

void Selection::toggleAll(const QList<BillTypeBean> &multi)
{
    if (allSelected(multi)) {
        tids.clear();
        return;
    }
    for (const BillTypeBean &type : multi) {
        if (type.tid)
            tids.insert(*type.tid);
    }
}

QList<qint64> Selection::ordered(const QList<BillTypeBean> &multi) const
{
    QList<qint64> result;
    for (const BillTypeBean &type : multi) {
        if (type.tid && tids.contains(*type.tid))
            result.append(*type.tid);
    }
    QList<qint64> others;
    for (const qint64 tid : tids) {
        if (!result.contains(tid))
            others.append(tid);
    }
    std::sort(others.begin(), others.end());
    return result + others;
}

QStringList moreEntries(const Selection &selection, const std::function<BillTypeBean(qint64)> &typeOfTid)
{
    QStringList entries;
    if (!selection.tids.isEmpty()) {
        bool allTop = true;
        bool allSub = true;
        for (const qint64 tid : selection.tids) {
            const BillTypeBean type = typeOfTid(tid);
            const bool top = !type.fatherTid || *type.fatherTid < 1;
            allTop = allTop && top;
            allSub = allSub && !top;
        }
        if (allTop)
            entries << QStringLiteral("改为二级分类");
        if (allSub)
            entries << QStringLiteral("改为一级分类") << QStringLiteral("移至其他一级分类");
    }
    entries << QStringLiteral("删除所有未使用的分类");
    return entries;
}

QList<DisabledTypeGroup> disabledGroups(const QList<BillTypeBean> &types, qint64 kind,
                                        const std::function<std::optional<BillTypeBean>(qint64)> &cached)
{
    QHash<qint64, BillTypeBean> index;
    QList<BillTypeBean> disabled;
    for (const BillTypeBean &type : types) {
        if (type.income != kind || isSystem(type))
            continue;
        if (type.tid)
            index.insert(*type.tid, type);
        if (type.del == 2)
            disabled.append(type);
    }
    disabled = byCount(disabled);
    QList<qint64> keys;
    for (const BillTypeBean &type : std::as_const(disabled)) {
        qint64 key = type.tid.value_or(0);
        if (type.fatherTid && *type.fatherTid >= 1 && index.contains(*type.fatherTid))
            key = *type.fatherTid;
        if (!keys.contains(key))
            keys.append(key);
    }
    QList<DisabledTypeGroup> groups;
    for (const qint64 key : std::as_const(keys)) {
        DisabledTypeGroup group;
        if (index.contains(key)) {
            group.head = index.value(key);
        } else if (const auto own = std::find_if(disabled.cbegin(), disabled.cend(),
                                                 [key](const BillTypeBean &type) { return type.tid == key; });
                   own != disabled.cend()) {
            group.head = *own;
        } else if (std::optional<BillTypeBean> found = cached ? cached(key) : std::nullopt) {
            group.head = *found;
        } else {
            group.head.name = QStringLiteral("未知");
            group.head.icon = QStringLiteral("qita");
        }
        if (!group.head.tid || *group.head.tid == 0)
            continue;
        const qint64 head = *group.head.tid;
        group.headDisabled = group.head.del == 2;
        for (const BillTypeBean &type : std::as_const(disabled)) {
            if (type.tid != head && type.fatherTid == head)
                group.subTypes.append({type, true});
        }
        if (group.headDisabled) {
            for (const BillTypeBean &type : types) {
                if (type.income == kind && !isSystem(type) && type.tid != head && type.fatherTid == head
                    && type.del != 2)
                    group.subTypes.append({type, false});
            }
        }
        std::stable_sort(group.subTypes.begin(), group.subTypes.end(),
                         [](const DisabledSubType &a, const DisabledSubType &b) {
                             return a.type.count.value_or(0) < b.type.count.value_or(0);
                         });
        groups.append(group);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const DisabledTypeGroup &a, const DisabledTypeGroup &b) {
        return a.head.count.value_or(0) < b.head.count.value_or(0);
    });
    return groups;
}

SystemSections systemSections(const QList<BillTypeBean> &types)
{
    SystemSections sections;
    for (const BillTypeBean &type : types) {
        if (!isSystem(type))
            continue;
        if (type.income == 2)
            sections.payoutTypes.append(type);
        else if (type.income == 1)
            sections.incomeTypes.append(type);
        else
            sections.otherTypes.append(type);
    }
    return sections;
}

} // namespace BillTypeLists
