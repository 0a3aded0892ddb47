#pragma once

#include <QString>

// The entries of the settings page, in their order on the page.
enum class SettingEntry { account, backup, exportBills, security, other, contact, about, billMore };

namespace SettingEntries {
// The translated title of an entry.
QString title(SettingEntry entry);
} // namespace SettingEntries
