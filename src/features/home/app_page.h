#pragma once

#include "widgets/app_icons.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace Shell {
// The pages of the main window, in this order. (The profile's own page list,
// a different enumeration, holds the plain name.)
enum class AppPage { overview, cash, statistics, setting, chart, more };
} // namespace Shell

// The further functions of the More page, in this order; a pinned entry is
// stored by its name.
enum class MoreEntry {
    bookManager,
    budgetManager,
    merchant,
    member,
    tag,
    invoiceManager,
    itemManager,
    targetDay,
    recycleBill,
    savingBank,
    contact,
    goldPrice,
    loan,
    reimburse,
    shoppingList,
    subscriptionManager,
    fixedDeposit,
    themeShareMarket,
};

namespace Shell {
inline const QList<AppPage> kAllPages {AppPage::overview, AppPage::cash,  AppPage::statistics,
                                       AppPage::setting,  AppPage::chart, AppPage::more};
// The translated title of a page.
QString pageTitle(AppPage page);
// The icon of a page in the navigation pane.
AppIcon pageIcon(AppPage page);
} // namespace Shell

class QWidget;

namespace Shell {
// The colour of an entry's icon at rest in the navigation pane and the More
// rail: white on dark pages, a near-black grey on light ones.
QColor navigationIconColor(const QWidget *place);
} // namespace Shell

namespace MoreEntries {
// Every entry in declaration order.
const QList<MoreEntry> &all();
// The stored form: "bookManager", "budgetManager", ...
QString name(MoreEntry entry);
// The first entry whose name is `name`, none for no entry.
std::optional<MoreEntry> fromName(const QString &name);
// "MoreEntry." followed by the name.
QString text(MoreEntry entry);
// The translated title.
QString title(MoreEntry entry);
// The icon, for the entries drawn from the icon font.
AppIcon icon(MoreEntry entry);
// The packaged picture that stands for the entry in place of an icon
// ("assets/nav/target.png" for the target days), none for the others.
std::optional<QString> picture(MoreEntry entry);
} // namespace MoreEntries
