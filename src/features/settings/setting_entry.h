#pragma once

#include <QString>

// The entries of the settings page, in their order on the page.
enum class SettingEntry { account, backup, exportBills, security, other, contact, about, billMore };

// The bookkeeping functions of the settings page's third card; each shows its
// page embedded, in place of an entry's content. (`templates` stands for the
// template entry, whose plain name C++ reserves.)
enum class FuncInfo { currency, templates, book_type, type, menus, def_params };

namespace SettingEntries {
// The translated title of an entry.
QString title(SettingEntry entry);
// The translated title of a function.
QString title(FuncInfo func);
} // namespace SettingEntries
