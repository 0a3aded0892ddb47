/*
 * Supplies the titles, icons and names of the main pages and of the More entries. Pages are
 * resolved by switches, entries through one constant table indexed by the enumeration value. all,
 * name, fromName, title and icon read that table, so an entry's data is kept in a single row;
 * picture stands apart from it.
 */
#include "features/home/app_page.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"

#include <array>

namespace {

// Holds only literals and enumeration values, so the table can be built and checked at compile
// time; QStrings are made from it on demand.
struct EntryRow
{
    MoreEntry entry;
    const char16_t *name;
    const char16_t *title;
    AppIcon icon;
};

// In declaration order, checked below.
constexpr std::array kEntries {
    EntryRow {MoreEntry::bookManager, u"bookManager", u"账本", AppIcon::book},
    EntryRow {MoreEntry::budgetManager, u"budgetManager", u"预算", AppIcon::flag},
    EntryRow {MoreEntry::merchant, u"merchant", u"商家", AppIcon::place},
    EntryRow {MoreEntry::member, u"member", u"成员", AppIcon::people},
    EntryRow {MoreEntry::tag, u"tag", u"标签", AppIcon::label},
    EntryRow {MoreEntry::invoiceManager, u"invoiceManager", u"发票", AppIcon::localOffer},
    EntryRow {MoreEntry::itemManager, u"itemManager", u"物品", AppIcon::libraryBooks},
    EntryRow {MoreEntry::targetDay, u"targetDay", u"纪念日", AppIcon::event},
    EntryRow {MoreEntry::recycleBill, u"recycleBill", u"周期/分期", AppIcon::history},
    EntryRow {MoreEntry::savingBank, u"savingBank", u"存钱计划", AppIcon::savings},
    EntryRow {MoreEntry::contact, u"contact", u"联系人", AppIcon::person},
    EntryRow {MoreEntry::goldPrice, u"goldPrice", u"黄金", AppIcon::star},
    EntryRow {MoreEntry::loan, u"loan", u"借款", AppIcon::swapHoriz},
    EntryRow {MoreEntry::reimburse, u"reimburse", u"报销", AppIcon::attachMoney},
    EntryRow {MoreEntry::shoppingList, u"shoppingList", u"购物清单", AppIcon::shoppingCart},
    EntryRow {MoreEntry::subscriptionManager, u"subscriptionManager", u"订阅", AppIcon::notifications},
    EntryRow {MoreEntry::fixedDeposit, u"fixedDeposit", u"定期存款", AppIcon::accountBalance},
    EntryRow {MoreEntry::themeShareMarket, u"themeShareMarket", u"主题市场", AppIcon::palette},
};

// Compares each row's enumeration value with its position. The enumerators number from 0 without
// gaps, so tag, the fifth, must be at index 4. Swapping two rows stops the build.
constexpr bool inDeclarationOrder()
{
    for (std::size_t index = 0; index < kEntries.size(); ++index) {
        if (static_cast<std::size_t>(kEntries[index].entry) != index)
            return false;
    }
    return true;
}
static_assert(inDeclarationOrder(), "the More entries' table must follow the enumeration");

// Plain indexing without a search, which is why the order above matters: a new enumerator needs
// its row at the same position.
const EntryRow &rowOf(MoreEntry entry)
{
    return kEntries[static_cast<std::size_t>(entry)];
}

} // namespace

// The enumerator names do not match the titles word for word: statistics is the bills page, while
// the charts belong to chart. A value outside the enumeration gives an empty string.
QString Shell::pageTitle(AppPage page)
{
    switch (page) {
    case AppPage::overview:
        return translate(QStringLiteral("首页"));
    case AppPage::cash:
        return translate(QStringLiteral("资产"));
    case AppPage::statistics:
        return translate(QStringLiteral("账单"));
    case AppPage::setting:
        return translate(QStringLiteral("设置"));
    case AppPage::chart:
        return translate(QStringLiteral("图表"));
    case AppPage::more:
        return translate(QStringLiteral("更多"));
    }
    return {};
}

// Here a value outside the enumeration falls back to the home icon.
AppIcon Shell::pageIcon(AppPage page)
{
    switch (page) {
    case AppPage::overview:
        return AppIcon::home;
    case AppPage::cash:
        return AppIcon::accountBalanceWallet;
    case AppPage::statistics:
        return AppIcon::receipt;
    case AppPage::setting:
        return AppIcon::settings;
    case AppPage::chart:
        return AppIcon::pieChart;
    case AppPage::more:
        return AppIcon::moreHoriz;
    }
    return AppIcon::home;
}

const QList<MoreEntry> &MoreEntries::all()
{
    // Filled on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<MoreEntry> entries = [] {
        QList<MoreEntry> list;
        for (const EntryRow &row : kEntries)
            list.append(row.entry);
        return list;
    }();
    return entries;
}

QString MoreEntries::name(MoreEntry entry)
{
    return QString::fromUtf16(rowOf(entry).name);
}

// The match is exact and case-sensitive: "tag" finds its entry, "Tag" finds none. Because pinned
// entries are stored by name, changing a name in the table makes entries stored under the old one
// unfindable.
std::optional<MoreEntry> MoreEntries::fromName(const QString &name)
{
    for (const EntryRow &row : kEntries) {
        if (name == QString::fromUtf16(row.name))
            return row.entry;
    }
    return std::nullopt;
}

// Gives "MoreEntry.tag" for tag; fromName does not accept this prefixed form.
QString MoreEntries::text(MoreEntry entry)
{
    return QStringLiteral("MoreEntry.") + name(entry);
}

QString MoreEntries::title(MoreEntry entry)
{
    return translate(QString::fromUtf16(rowOf(entry).title));
}

// Returns the table's icon even for targetDay, so a caller has to ask picture first to prefer the
// image.
AppIcon MoreEntries::icon(MoreEntry entry)
{
    return rowOf(entry).icon;
}

std::optional<QString> MoreEntries::picture(MoreEntry entry)
{
    if (entry == MoreEntry::targetDay)
        return QStringLiteral("assets/nav/target.png");
    return std::nullopt;
}

// The theme is looked up at the given widget, so the colour fits the place where the icon is
// drawn. The leading FF is the alpha value and makes the grey opaque.
QColor Shell::navigationIconColor(const QWidget *place)
{
    return ZyContextExtensions::isDarkAt(place) ? QColor(Qt::white) : QColor::fromRgba(0xFF333333);
}
