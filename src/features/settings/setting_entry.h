#pragma once

#include <QString>

// The entries of the settings page, in their order on the page.
// `billOptions` ("记账选项") and `billDefaults` ("记账默认配置") are function
// entries of the panel's right-hand side.
enum class SettingEntry { account, backup, exportBills, security, other, contact, about, billMore, billOptions, billDefaults };

namespace SettingEntries {
// The translated title of an entry.
QString title(SettingEntry entry);
} // namespace SettingEntries
