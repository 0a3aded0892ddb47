/*
 * Builds a list of settings entries beside the page of the chosen one, and keeps both in step with
 * the main window. With a HomeShellController, a click only changes the controller's entry, and
 * the listener set up in the constructor then swaps the page. Without one, the click swaps the
 * page directly. Both ways end in show(), which replaces the page widget and then sets the width
 * shares again, since these depend on the shown entry and on the controller's editor flag.
 */
#include "features/settings/bill_settings_panel.h"

#include "common/translation_service.h"
#include "features/functions/currency/currency_manager_page.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/backup_page.h"
#include "features/settings/bill_default_params_page.h"
#include "features/settings/bill_setting_edit_menu_page.h"
#include "features/settings/bill_setting_page.h"
#include "features/settings/setting_about_panel.h"
#include "features/settings/setting_security_panel.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The entries this panel has pages for; the others stand for "更多" until
// their pages exist.
SettingEntry shownFor(SettingEntry entry)
{
    // Keeps the panel on an entry it lists: backup stays backup, while an entry outside entries()
    // becomes billMore.
    return BillSettingsPanel::entries().contains(entry) ? entry : SettingEntry::billMore;
}

} // namespace

const QList<SettingEntry> &BillSettingsPanel::entries()
{
    // The order here is the order of the rows. An entry added here also needs a case in show(), or
    // its row opens BillSettingPage.
    static const QList<SettingEntry> list {SettingEntry::billMore, SettingEntry::billOptions, SettingEntry::billDefaults,
                                           SettingEntry::backup, SettingEntry::security, SettingEntry::about};
    return list;
}

BillSettingsPanel::BillSettingsPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billSettingsPanel"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 0);
    QList<QWidget *> rows;
    for (const SettingEntry entry : entries()) {
        MyListTileOptions options;
        options.title = SettingEntries::title(entry);
        options.showArrow = true;
        options.margin = QMargins();
        options.onTap = [this, entry] { chooseEntry(entry); };
        auto *tile = new MyListTile(options);
        // The name carries the enum's number, so reordering SettingEntry renames the rows.
        tile->setObjectName(QStringLiteral("settingEntry_%1").arg(int(entry)));
        tile->setAccessibleName(options.title);
        tiles_.insert(entry, tile);
        rows.append(tile);
    }
    column->addWidget(SettingSheetRows::card(rows));
    // Until the settings page has its own currency entry, the currency
    // manager opens from here in a dialog of its own.
    MyListTileOptions currencyOptions;
    currencyOptions.title = translate(QStringLiteral("多币种"));
    currencyOptions.showArrow = true;
    currencyOptions.margin = QMargins();
    currencyOptions.onTap = [this] {
        QCoro::Task<> opening = CurrencyManagerPage::show(this);
        Q_UNUSED(opening);
    };
    auto *currencyTile = new MyListTile(currencyOptions);
    currencyTile->setObjectName(QStringLiteral("settingEntry_currency"));
    currencyTile->setAccessibleName(currencyOptions.title);
    column->addWidget(SettingSheetRows::card({currencyTile}));
    column->addStretch(1);
    row_->addWidget(list);

    SettingEntry start = SettingEntry::billMore;
    if (HomeShellController *shell = HomeShellController::find()) {
        // Opens on the entry the main window already has, not on the first row.
        start = shownFor(shell->currentSettingEntry.get());
        shell->currentSettingEntry.listen(this, [this](SettingEntry entry) { show(shownFor(entry)); });
        shell->personalizationEditorOpen.listen(this, [this](bool) { applyShares(); });
    }
    show(start);
}

void BillSettingsPanel::chooseEntry(SettingEntry entry)
{
    if (HomeShellController *shell = HomeShellController::find()) {
        // Clears the editor flag before the entry changes, so it is not left set when the user
        // leaves billMore.
        if (entry != SettingEntry::billMore)
            shell->personalizationEditorOpen.set(false);
        QCoro::Task<> changing = shell->changeSettingEntry(entry);
        Q_UNUSED(changing);
        return;
    }
    show(entry);
}

void BillSettingsPanel::show(SettingEntry entry)
{
    // Testing page_ as well lets the constructor's first call through: shown_ already starts as
    // billMore, but no page exists yet.
    if (page_ && entry == shown_)
        return;
    shown_ = entry;
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it)
        it.value()->setSelected(it.key() == entry);
    if (page_) {
        // The old page leaves the row first, so the new one takes index 1, where applyShares()
        // sets its stretch.
        row_->removeWidget(page_);
        SettingSheetRows::discard(page_);
    }
    switch (entry) {
    case SettingEntry::billOptions:
        page_ = new BillSettingEditMenuPage(true);
        break;
    case SettingEntry::billDefaults:
        page_ = new BillDefaultParamsPage(true);
        break;
    case SettingEntry::backup:
        page_ = new BackupPage;
        break;
    case SettingEntry::about:
        page_ = new SettingAboutPanel;
        break;
    case SettingEntry::security:
        page_ = new SettingSecurityPanel;
        break;
    default:
        page_ = new BillSettingPage;
        break;
    }
    row_->addWidget(page_);
    applyShares();
}

std::pair<int, int> BillSettingsPanel::shares() const
{
    const HomeShellController *shell = HomeShellController::find();
    // The flag counts only while billMore is shown. In a row 900 wide the list is given 300 and
    // the page 600 with the editor open, otherwise 360 and 540, as far as their minimum widths
    // allow.
    if (shown_ == SettingEntry::billMore && shell && shell->personalizationEditorOpen.get())
        return {1, 2};
    return {2, 3};
}

void BillSettingsPanel::applyShares()
{
    const auto [list, page] = shares();
    row_->setStretch(0, list);
    row_->setStretch(1, page);
}
