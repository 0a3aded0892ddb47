#include "core/managers/bill_type_manager.h"

#include "common/translation_service.h"

#include <algorithm>

BillTypeManager &BillTypeManager::instance()
{
    static BillTypeManager manager;
    return manager;
}

void BillTypeManager::setTypes(const QList<BillTypeBean> &types)
{
    types_ = types;
    indexByTid_.clear();
    for (qsizetype i = 0; i < types_.size(); ++i) {
        if (types_.at(i).tid)
            indexByTid_.insert(*types_.at(i).tid, i);
    }
}

std::optional<BillTypeBean> BillTypeManager::typeOf(qint64 tid) const
{
    const auto found = indexByTid_.constFind(tid);
    if (found == indexByTid_.cend())
        return std::nullopt;
    return types_.at(*found);
}

bool BillTypeManager::hasChild(qint64 tid) const
{
    if (tid <= 0)
        return false;
    return std::any_of(types_.cbegin(), types_.cend(),
                       [tid](const BillTypeBean &type) { return type.fatherTid == tid; });
}

BillTypeBean BillTypeManager::typeOfTid(qint64 tid) const
{
    if (const std::optional<BillTypeBean> type = typeOf(tid))
        return *type;
    BillTypeBean unknown;
    unknown.name = translate(QStringLiteral("未知"));
    unknown.icon = QStringLiteral("qita");
    return unknown;
}

QList<BillTypeBean> BillTypeManager::usefulSubTypesOf(qint64 fatherTid) const
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types_) {
        if (type.fatherTid == fatherTid && !type.del)
            result.append(type);
    }
    return result;
}

QList<BillTypeBean> BillTypeManager::usefulLocalTypes(std::optional<qint64> income) const
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types_) {
        if (!type.del && !type.isShare() && (!income || type.income == income))
            result.append(type);
    }
    std::stable_sort(result.begin(), result.end(), [](const BillTypeBean &a, const BillTypeBean &b) {
        return a.count.value_or(0) < b.count.value_or(0);
    });
    return result;
}

QList<BillTypeBean> BillTypeManager::usefulTypesOfIncome(qint64 income) const
{
    QList<BillTypeBean> result = usefulLocalTypes(income);
    result.removeIf([](const BillTypeBean &type) { return type.fatherTid && *type.fatherTid > 0; });
    return result;
}
