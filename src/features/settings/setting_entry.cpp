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
    case SettingEntry::billOptions:
        return translate(QStringLiteral("记账选项"));
    case SettingEntry::billDefaults:
        return translate(QStringLiteral("记账默认配置"));
    }
    return {};
}
