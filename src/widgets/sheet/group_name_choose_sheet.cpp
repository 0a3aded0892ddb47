/*
 * Offers contacts or merchants as an action sheet of names and gives back the group picked. Both
 * choosers pass a title and a list to chooseName, which puts an entry for no choice in front. A
 * dismissed sheet gives nullopt, while that entry gives a group with cmgid 0, so the caller can
 * tell leaving from clearing.
 */
#include "widgets/sheet/group_name_choose_sheet.h"

#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QVariantMap>

namespace {

constexpr qint64 kContactType = 2;

// The arguments are taken by value because groups is read again after the wait for the dialog; a
// reference might no longer be valid then.
QCoro::Task<std::optional<CommonGroupBean>> chooseName(QWidget *context, QString title, QList<CommonGroupBean> groups,
                                                       std::optional<qint64> current)
{
    CommonGroupBean none;
    none.cmgid = 0;
    none.name = translate(QStringLiteral("不选择"));
    groups.prepend(none);
    QVariantList items;
    for (qsizetype index = 0; index < groups.size(); ++index) {
        QVariantMap item;
        // An unset current counts as 0 and so ticks the first entry.
        const bool chosen = groups[index].cmgid.value_or(0) == current.value_or(0);
        item.insert(QStringLiteral("title"), chosen ? QStringLiteral("✓ ") + groups[index].name : groups[index].name);
        item.insert(QStringLiteral("value"), index);
        items.append(item);
    }
    const std::optional<QVariant> picked = co_await showActionSheetDialog(context, title, items);
    if (!picked)
        co_return std::nullopt;
    const qsizetype index = picked->toLongLong();
    if (index < 0 || index >= groups.size())
        co_return std::nullopt;
    co_return groups[index];
}

} // namespace

QList<CommonGroupBean> ContactChooseSheet::contacts()
{
    QList<CommonGroupBean> result;
    for (const CommonGroupBean &group : CommonGroupManager::instance().groups()) {
        // An unset del counts as 0.
        if (group.type == kContactType && group.del.value_or(0) == 0)
            result.append(group);
    }
    return result;
}

QCoro::Task<std::optional<CommonGroupBean>> ContactChooseSheet::show(QWidget *context, std::optional<qint64> current)
{
    co_return co_await chooseName(context, translate(QStringLiteral("联系人")), contacts(), current);
}

QCoro::Task<std::optional<CommonGroupBean>> MerchantChooseSheet::show(QWidget *context, std::optional<qint64> current)
{
    co_return co_await chooseName(context, translate(QStringLiteral("商家")),
                                  CommonGroupManager::instance().activeMerchants(), current);
}
