#include "features/settings/setting_entry.h"

#include "common/translation_service.h"

QString SettingEntries::title(SettingEntry entry)
{
    switch (entry) {
    case SettingEntry::account:
        return translate(QStringLiteral("帐号"));
    case SettingEntry::backup:
        return translate(QStringLiteral("备份与恢复"));
    case SettingEntry::exportBills:
        return translate(QStringLiteral("导入导出账单"));
    case SettingEntry::security:
        return translate(QStringLiteral("安全"));
    case SettingEntry::other:
        return translate(QStringLiteral("其他"));
    case SettingEntry::contact:
        return translate(QStringLiteral("联系我们"));
    case SettingEntry::about:
        return translate(QStringLiteral("关于"));
    case SettingEntry::billMore:
        return translate(QStringLiteral("更多"));
    }
    return {};
}

QString SettingEntries::title(FuncInfo func)
{
    switch (func) {
    case FuncInfo::currency:
        return translate(QStringLiteral("多币种"));
    case FuncInfo::templates:
        return translate(QStringLiteral("记账模板"));
    case FuncInfo::book_type:
        return translate(QStringLiteral("账本分类"));
    case FuncInfo::type:
        return translate(QStringLiteral("分类"));
    case FuncInfo::menus:
        return translate(QStringLiteral("记账选项"));
    case FuncInfo::def_params:
        return translate(QStringLiteral("默认配置"));
    }
    return {};
}
