/*
 * Builds a list that tells, for each hook in it, whether something is installed there and of what
 * type, without calling the hook. An entry joins a label, a small reader function and a
 * HookDefault mark. The reader asks the hook's holder each time it runs, so one list can be read
 * before and after hooks are set and the readings compared. Hooks whose function object can be
 * reached are read through heldType, those that only answer yes or no through builderType; both
 * give null for an empty slot.
 */
#include "hook_inventory.h"

#include "core/controllers/cash_screens.h"
#include "core/http/apis.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "features/auth/login/login_page.h"
#include "features/auth/login/wechat_pc_login_panel.h"
#include "features/desktop/external_file_import.h"
#include "features/functions/bill/bill_multi_edit.h"
#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_share_hooks.h"
#include "features/functions/contact/contact_page.h"
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "features/functions/home_edit/home_card_type_sheet.h"
#include "features/functions/invoice/invoice_detail_sheet.h"
#include "features/functions/item/item_manager_controller.h"
#include "features/functions/item/items_viewer.h"
#include "features/functions/merchant/merchant_detail_page.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "features/functions/share_book/share_book_edit_page.h"
#include "features/functions/subscription/subscription_manager_page.h"
#include "features/functions/theme_share/theme_share_hooks.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/dashboard/app_home_controller.h"
#include "features/home/dashboard/app_home_page.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_checks.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/overview_more.h"
#include "features/home/overview/overview_hooks.h"
#include "features/home/shell/home_title_bar.h"
#include "features/settings/account/user_page_openers.h"
#include "widgets/bill_card/bill_card_hooks.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/bill_split_params_widget.h"
#include "widgets/contact_us_hook.h"
#include "widgets/jump_document.h"
#include "widgets/picker_image.h"
#include "widgets/response_layouts/responsive_dialog_opener.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_relation_sheet.h"
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"

namespace {

// A template, because the hooks have many different signatures and share no function type; it
// needs only a test for emptiness and a target_type(), as std::function offers. The function comes
// in by reference and is neither copied nor called, so reading a hook that opens a page does not
// open it. The answer is the type of the stored callable. Two lambdas written in different places
// have different types, so replacing one with the other shows; two plain functions with the same
// signature share one pointer type and read alike.
template<class Function> const std::type_info *heldType(const Function &function)
{
    // The emptiness test is needed because an empty std::function answers typeid(void) from
    // target_type(). The address of that is not null, so an unset hook would look like a set one.
    // The returned pointer stays valid until the program ends, even if the function was a
    // temporary, since the type_info it points to is not part of the function. To compare two
    // readings, check both for null and then compare the objects with ==, because one type can
    // have several type_info addresses when shared libraries are involved.
    return function ? &function.target_type() : nullptr;
}

// A slot that only tells whether it is installed (a page builder, a chooser's
// opener) is read as a type so that it compares like the other hooks.
const std::type_info *builderType(bool installed)
{
    // typeid is applied to a type name, so no builder is made or fetched, and every installed slot
    // gives this same marker. Going from empty to filled changes the reading from null to the
    // marker, but replacing one builder with another leaves it as it was. The chooser openers are
    // read with it too, so the type says only that something is installed, not what the slot
    // holds.
    return installed ? &typeid(HomeShellPages::Builder) : nullptr;
}

// Returns the set by value, so each of the seven title bar readers asks HomeShell for a whole set,
// looks at one member and drops the rest. The temporary set lives until the end of the reader's
// return statement, which is long enough for heldType to look into it. Assigning to a member of
// the result would change only the caller's copy and install nothing.
HomeTitleBarActions titleBarActions()
{
    // The inventory has no object to pass, and null is enough for looking at the types of the
    // actions. Nothing here invokes a member of a set made this way; code added to do so would run
    // an action that was made without that object.
    return HomeShell::titleBarActions(nullptr);
}

} // namespace

// Makes a new list on each call and looks into no hook while doing so; that happens only when a
// reader is run. The order is the written list, then the chooser openers, the shell pages and the
// More pages. Outside the More pages a new hook does not appear by itself: it needs an entry here,
// and nothing in this function notices when one is left out. Renaming a hook's member stops its
// reader from compiling, but the label is plain text the compiler does not compare with it, so
// both have to be changed together.
QList<HookEntry> hookInventory()
{
    // Labels name the holder as well as the hook because member names repeat: chooseBook occurs
    // under BillFormServices, BillDetailSheetServices and BillSplitParamsServices. The mark
    // belongs to the entry, not to the member name: choosePhotos is standIn under
    // BillEditServices, but own under BillFormServices and BillSplitParamsServices. The mark seam
    // is used once, for reportStartupFailure. These readers capture nothing and call their
    // accessor anew on every run, so a hook installed after the list was built is still seen.
    // Fetching the value outside the lambda would fix it at the time of building.
    QList<HookEntry> entries {
        {QStringLiteral("AuthPageOpeners::forgetPassword"), [] { return heldType(authPageOpeners().forgetPassword); },
         HookDefault::standIn},
        {QStringLiteral("pickerImageHooks().favorites"), [] { return heldType(pickerImageHooks().favorites); },
         HookDefault::standIn},
        {QStringLiteral("pickerImageHooks().photoSearch"), [] { return heldType(pickerImageHooks().photoSearch); },
         HookDefault::standIn},
        {QStringLiteral("pickerImageHooks().iconLibrary"), [] { return heldType(pickerImageHooks().iconLibrary); },
         HookDefault::standIn},
        {QStringLiteral("ExternalFileImport::importBills"),
         [] { return heldType(ExternalFileImport::hooks().importBills); }, HookDefault::standIn},
        {QStringLiteral("ExternalFileImport::restoreBackup"),
         [] { return heldType(ExternalFileImport::hooks().restoreBackup); }, HookDefault::standIn},
        {QStringLiteral("ExternalFileImport::importPdfInvoice"),
         [] { return heldType(ExternalFileImport::hooks().importPdfInvoice); }, HookDefault::standIn},
        {QStringLiteral("OverviewHooks::dashboardPage"), [] { return heldType(overviewHooks().dashboardPage); },
         HookDefault::standIn},
        {QStringLiteral("OverviewHooks::calendarPage"), [] { return heldType(overviewHooks().calendarPage); },
         HookDefault::standIn},
        {QStringLiteral("OverviewHooks::openAnnouncement"), [] { return heldType(overviewHooks().openAnnouncement); },
         HookDefault::standIn},
        {QStringLiteral("OverviewHooks::openWebPage"), [] { return heldType(overviewHooks().openWebPage); },
         HookDefault::standIn},
        {QStringLiteral("HomeShellServices::webDavInit"), [] { return heldType(homeShellServices().webDavInit); },
         HookDefault::standIn},
        {QStringLiteral("HomeShellServices::registerHomeCards"),
         [] { return heldType(homeShellServices().registerHomeCards); }, HookDefault::standIn},
        {QStringLiteral("HomeShellServices::checkForUpdates"),
         [] { return heldType(homeShellServices().checkForUpdates); }, HookDefault::standIn},
        {QStringLiteral("HomeShellServices::showAppUpdateDialog"),
         [] { return heldType(homeShellServices().showAppUpdateDialog); }, HookDefault::standIn},
        {QStringLiteral("HomeShellServices::openLoginAndWait"),
         [] { return heldType(homeShellServices().openLoginAndWait); }, HookDefault::standIn},
        {QStringLiteral("HomeShellServices::reportStartupFailure"),
         [] { return heldType(homeShellServices().reportStartupFailure); }, HookDefault::seam},
        {QStringLiteral("HomeShellCheckServices::refreshProfile"),
         [] { return heldType(homeShellCheckServices().refreshProfile); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::rebuildApplication"),
         [] { return heldType(homeShellCheckServices().rebuildApplication); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::needsPassword"),
         [] { return heldType(homeShellCheckServices().needsPassword); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::showInitPasswordDialog"),
         [] { return heldType(homeShellCheckServices().showInitPasswordDialog); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::confirmRestoreIfNeed"),
         [] { return heldType(homeShellCheckServices().confirmRestoreIfNeed); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::checkBackup"),
         [] { return heldType(homeShellCheckServices().checkBackup); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::syncBackup"),
         [] { return heldType(homeShellCheckServices().syncBackup); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::shareBooksSyncAll"),
         [] { return heldType(homeShellCheckServices().shareBooksSyncAll); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::shareBooksSyncAllOnLogin"),
         [] { return heldType(homeShellCheckServices().shareBooksSyncAllOnLogin); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::webDavCheckAutoBackup"),
         [] { return heldType(homeShellCheckServices().webDavCheckAutoBackup); }, HookDefault::standIn},
        {QStringLiteral("HomeShellCheckServices::logoutKeepingData"),
         [] { return heldType(homeShellCheckServices().logoutKeepingData); }, HookDefault::standIn},
        {QStringLiteral("CardHooks::openBookSettings"), [] { return heldType(cardHooks().openBookSettings); },
         HookDefault::standIn},
        {QStringLiteral("CardHooks::openSettlement"), [] { return heldType(cardHooks().openSettlement); },
         HookDefault::standIn},
        {QStringLiteral("CardHooks::openBudgetDetail"), [] { return heldType(cardHooks().openBudgetDetail); },
         HookDefault::standIn},
        {QStringLiteral("CardHooks::openSavingPlans"), [] { return heldType(cardHooks().openSavingPlans); },
         HookDefault::standIn},
        {QStringLiteral("CardHooks::openSavingPlan"), [] { return heldType(cardHooks().openSavingPlan); },
         HookDefault::standIn},
        {QStringLiteral("CardHooks::openTargetDay"), [] { return heldType(cardHooks().openTargetDay); },
         HookDefault::standIn},
        {QStringLiteral("CardHooks::openDailyBill"), [] { return heldType(cardHooks().openDailyBill); },
         HookDefault::standIn},
        {QStringLiteral("CardHooks::openCashPage"), [] { return heldType(cardHooks().openCashPage); },
         HookDefault::standIn},
        {QStringLiteral("BookShareHooks::openEditPage"), [] { return heldType(bookShareHooks().openEditPage); },
         HookDefault::standIn},
        {QStringLiteral("BookShareHooks::dissolveBook"), [] { return heldType(bookShareHooks().dissolveBook); },
         HookDefault::standIn},
        {QStringLiteral("BookShareHooks::leaveBook"), [] { return heldType(bookShareHooks().leaveBook); },
         HookDefault::standIn},
        {QStringLiteral("BookShareHooks::joinWithCode"), [] { return heldType(bookShareHooks().joinWithCode); },
         HookDefault::standIn},
        {QStringLiteral("BookEditHooks::openHomeEditor"), [] { return heldType(bookEditHooks().openHomeEditor); },
         HookDefault::standIn},
        {QStringLiteral("BillTypeManagerHooks::viewBills"), [] { return heldType(billTypeManagerHooks().viewBills); },
         HookDefault::standIn},
        {QStringLiteral("ThemeShareHooks::openMyThemes"), [] { return heldType(themeShareHooks().openMyThemes); },
         HookDefault::standIn},
        {QStringLiteral("userPageOpeners().profile"), [] { return heldType(userPageOpeners().profile); },
         HookDefault::standIn},
        // The title bar's actions, as the main window gives them to each of its bars.
        {QStringLiteral("HomeTitleBarActions::onSearch"), [] { return heldType(titleBarActions().onSearch); },
         HookDefault::own},
        {QStringLiteral("HomeTitleBarActions::onRecord"), [] { return heldType(titleBarActions().onRecord); },
         HookDefault::own},
        {QStringLiteral("HomeTitleBarActions::onToggleTheme"), [] { return heldType(titleBarActions().onToggleTheme); },
         HookDefault::own},
        {QStringLiteral("HomeTitleBarActions::onSignIn"), [] { return heldType(titleBarActions().onSignIn); },
         HookDefault::own},
        {QStringLiteral("HomeTitleBarActions::onLogout"), [] { return heldType(titleBarActions().onLogout); },
         HookDefault::own},
        {QStringLiteral("HomeTitleBarActions::onShowProfile"), [] { return heldType(titleBarActions().onShowProfile); },
         HookDefault::own},
        {QStringLiteral("HomeTitleBarActions::onBookChosen"), [] { return heldType(titleBarActions().onBookChosen); },
         HookDefault::own},
        {QStringLiteral("BillTypeManagerHooks::openMarket"), [] { return heldType(billTypeManagerHooks().openMarket); },
         HookDefault::standIn},
        {QStringLiteral("ContactPageHooks::openLoanDetail"),
         [] { return heldType(ContactPageHooks::instance().openLoanDetail); }, HookDefault::standIn},
        {QStringLiteral("ContactPageHooks::openLoanEditor"),
         [] { return heldType(ContactPageHooks::instance().openLoanEditor); }, HookDefault::standIn},
        {QStringLiteral("SubscriptionPageHooks::openEditor"),
         [] { return heldType(SubscriptionPageHooks::instance().openEditor); }, HookDefault::standIn},
        {QStringLiteral("SubscriptionPageHooks::openDetail"),
         [] { return heldType(SubscriptionPageHooks::instance().openDetail); }, HookDefault::standIn},
        {QStringLiteral("ItemManagerHooks::openItemEditor"),
         [] { return heldType(ItemManagerHooks::instance().openItemEditor); }, HookDefault::standIn},
        {QStringLiteral("ItemManagerHooks::openLogEditor"),
         [] { return heldType(ItemManagerHooks::instance().openLogEditor); }, HookDefault::standIn},
        {QStringLiteral("ItemViewerHooks::openItemDetail"),
         [] { return heldType(ItemViewerHooks::instance().openItemDetail); }, HookDefault::standIn},
        {QStringLiteral("BillEditServices::chooseCurrency"),
         [] { return heldType(BillEditServices::instance().chooseCurrency); }, HookDefault::standIn},
        {QStringLiteral("BillEditServices::choosePhotos"),
         [] { return heldType(BillEditServices::instance().choosePhotos); }, HookDefault::standIn},
        {QStringLiteral("BillEditServices::deleteSharedBillOnServer"),
         [] { return heldType(BillEditServices::instance().deleteSharedBillOnServer); }, HookDefault::own},
        {QStringLiteral("BillEditServices::throttleSyncBill"),
         [] { return heldType(BillEditServices::instance().throttleSyncBill); }, HookDefault::standIn},
        {QStringLiteral("BillEditPartsServices::chooseTransferCash"),
         [] { return heldType(BillEditPartsServices::instance().chooseTransferCash); }, HookDefault::own},
        {QStringLiteral("BillEditPartsServices::chooseBillTime"),
         [] { return heldType(BillEditPartsServices::instance().chooseBillTime); }, HookDefault::own},
        {QStringLiteral("BillEditPartsServices::choosePaidTime"),
         [] { return heldType(BillEditPartsServices::instance().choosePaidTime); }, HookDefault::own},
        {QStringLiteral("BillEditPartsServices::templateChooser"),
         [] { return heldType(BillEditPartsServices::instance().templateChooser); }, HookDefault::standIn},
        {QStringLiteral("BillEditPartsServices::contactChooser"),
         [] { return heldType(BillEditPartsServices::instance().contactChooser); }, HookDefault::standIn},
        {QStringLiteral("BillEditPartsServices::merchantChooser"),
         [] { return heldType(BillEditPartsServices::instance().merchantChooser); }, HookDefault::standIn},
        {QStringLiteral("BillEditPartsServices::reimburseGroupChooser"),
         [] { return heldType(BillEditPartsServices::instance().reimburseGroupChooser); }, HookDefault::standIn},
        {QStringLiteral("BillEditPartsServices::invoiceLinkPanel"),
         [] { return heldType(BillEditPartsServices::instance().invoiceLinkPanel); }, HookDefault::standIn},
        {QStringLiteral("MerchantPageHooks::openInvoice"),
         [] { return heldType(MerchantPageHooks::instance().openInvoice); }, HookDefault::standIn},
        {QStringLiteral("ReimburseInvoiceOpeners::openInvoice"),
         [] { return heldType(ReimburseInvoiceOpeners::instance().openInvoice); }, HookDefault::standIn},
        {QStringLiteral("InvoiceDetailSheet::reimburseGroupOpener"),
         [] { return heldType(InvoiceDetailSheet::reimburseGroupOpener()); }, HookDefault::standIn},
        {QStringLiteral("ShareBookEditHooks::openTypePage"), [] { return heldType(shareBookEditHooks().openTypePage); },
         HookDefault::standIn},
        {QStringLiteral("ShareBookCashCalls::setCashGroups"),
         [] { return heldType(shareBookCashCalls().setCashGroups); }, HookDefault::standIn},
        {QStringLiteral("ShareBookCashCalls::setCashs"), [] { return heldType(shareBookCashCalls().setCashs); },
         HookDefault::standIn},
        {QStringLiteral("ShareBookCashCalls::setCashsAndGroups"),
         [] { return heldType(shareBookCashCalls().setCashsAndGroups); }, HookDefault::standIn},
        {QStringLiteral("ShareBookCashCalls::throttleSyncBill"),
         [] { return heldType(shareBookCashCalls().throttleSyncBill); }, HookDefault::standIn},
        {QStringLiteral("CashScreens::editGroup"), [] { return heldType(cashScreens().editGroup); },
         HookDefault::standIn},
        {QStringLiteral("CashScreens::chooseGroup"), [] { return heldType(cashScreens().chooseGroup); },
         HookDefault::standIn},
        {QStringLiteral("CashScreens::moveGroupForDelete"), [] { return heldType(cashScreens().moveGroupForDelete); },
         HookDefault::standIn},
        {QStringLiteral("CashScreens::editCash"), [] { return heldType(cashScreens().editCash); },
         HookDefault::standIn},
        {QStringLiteral("CashScreens::openCash"), [] { return heldType(cashScreens().openCash); },
         HookDefault::standIn},
        {QStringLiteral("CashScreens::moveCashBills"), [] { return heldType(cashScreens().moveCashBills); },
         HookDefault::standIn},
        {QStringLiteral("CashImageStore::uploadImage"), [] { return heldType(cashImageStore().uploadImage); },
         HookDefault::standIn},
        {QStringLiteral("CashImageStore::deleteImage"), [] { return heldType(cashImageStore().deleteImage); },
         HookDefault::standIn},
        {QStringLiteral("BillFormServices::fullscreenInput"),
         [] { return heldType(BillFormServices::instance().fullscreenInput); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseTags"),
         [] { return heldType(BillFormServices::instance().chooseTags); }, HookDefault::own},
        {QStringLiteral("BillFormServices::choosePayer"),
         [] { return heldType(BillFormServices::instance().choosePayer); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseMembers"),
         [] { return heldType(BillFormServices::instance().chooseMembers); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseMerchant"),
         [] { return heldType(BillFormServices::instance().chooseMerchant); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseContact"),
         [] { return heldType(BillFormServices::instance().chooseContact); }, HookDefault::own},
        {QStringLiteral("BillFormServices::choosePhotos"),
         [] { return heldType(BillFormServices::instance().choosePhotos); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseDate"),
         [] { return heldType(BillFormServices::instance().chooseDate); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseTimeOfDay"),
         [] { return heldType(BillFormServices::instance().chooseTimeOfDay); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseType"),
         [] { return heldType(BillFormServices::instance().chooseType); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseBook"),
         [] { return heldType(BillFormServices::instance().chooseBook); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseCash"),
         [] { return heldType(BillFormServices::instance().chooseCash); }, HookDefault::own},
        {QStringLiteral("BillFormServices::chooseCurrency"),
         [] { return heldType(BillFormServices::instance().chooseCurrency); }, HookDefault::standIn},
        {QStringLiteral("UsedCurrencyChooseSheet::managerOpener"),
         [] { return heldType(UsedCurrencyChooseSheet::managerOpener()); }, HookDefault::standIn},
        {QStringLiteral("BillFormServices::enterRate"), [] { return heldType(BillFormServices::instance().enterRate); },
         HookDefault::own},
        {QStringLiteral("BillRelationSheetServices::selectBills"),
         [] { return heldType(BillRelationSheetServices::instance().selectBills); }, HookDefault::own},
        {QStringLiteral("BillRelationSheetServices::createBill"),
         [] { return heldType(BillRelationSheetServices::instance().createBill); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::chooseBook"),
         [] { return heldType(BillDetailSheetServices::instance().chooseBook); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::chooseCash"),
         [] { return heldType(BillDetailSheetServices::instance().chooseCash); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::chooseMember"),
         [] { return heldType(BillDetailSheetServices::instance().chooseMember); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::chooseMerchant"),
         [] { return heldType(BillDetailSheetServices::instance().chooseMerchant); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::chooseContact"),
         [] { return heldType(BillDetailSheetServices::instance().chooseContact); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::confirmPaidTime"),
         [] { return heldType(BillDetailSheetServices::instance().confirmPaidTime); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::contactPage"),
         [] { return heldType(BillDetailSheetServices::instance().contactPage); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::installmentDetailPage"),
         [] { return heldType(BillDetailSheetServices::instance().installmentDetailPage); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::openBillList"),
         [] { return heldType(BillDetailSheetServices::instance().openBillList); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::editBill"),
         [] { return heldType(BillDetailSheetServices::instance().editBill); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::editSystemBill"),
         [] { return heldType(BillDetailSheetServices::instance().editSystemBill); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::refundPage"),
         [] { return heldType(BillDetailSheetServices::instance().refundPage); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::loanAddPage"),
         [] { return heldType(BillDetailSheetServices::instance().loanAddPage); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::loanPayPage"),
         [] { return heldType(BillDetailSheetServices::instance().loanPayPage); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::loanDetailPage"),
         [] { return heldType(BillDetailSheetServices::instance().loanDetailPage); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::installmentBillTemplate"),
         [] { return heldType(BillDetailSheetServices::instance().installmentBillTemplate); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::installmentEditPage"),
         [] { return heldType(BillDetailSheetServices::instance().installmentEditPage); }, HookDefault::standIn},
        {QStringLiteral("BillDetailSheetServices::splitSheet"),
         [] { return heldType(BillDetailSheetServices::instance().splitSheet); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::splitEditDialog"),
         [] { return heldType(BillDetailSheetServices::instance().splitEditDialog); }, HookDefault::own},
        {QStringLiteral("BillDetailSheetServices::relationSheet"),
         [] { return heldType(BillDetailSheetServices::instance().relationSheet); }, HookDefault::own},
        {QStringLiteral("ShareBookTagsPageHooks::build"),
         [] { return heldType(ChooserPages::shareBookTagsPage().build); }, HookDefault::standIn},
        {QStringLiteral("ShareBookTagsPageHooks::closeWithConfirm"),
         [] { return heldType(ChooserPages::shareBookTagsPage().closeWithConfirm); }, HookDefault::standIn},
        {QStringLiteral("ShareBookTagsPageHooks::saveAndClose"),
         [] { return heldType(ChooserPages::shareBookTagsPage().saveAndClose); }, HookDefault::standIn},
        {QStringLiteral("BillSplitEditServices::chooseType"),
         [] { return heldType(BillSplitEditServices::instance().chooseType); }, HookDefault::own},
        {QStringLiteral("BillSplitEditServices::editRemark"),
         [] { return heldType(BillSplitEditServices::instance().editRemark); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::chooseBook"),
         [] { return heldType(BillSplitParamsServices::instance().chooseBook); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::chooseCash"),
         [] { return heldType(BillSplitParamsServices::instance().chooseCash); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::choosePayer"),
         [] { return heldType(BillSplitParamsServices::instance().choosePayer); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::chooseMembers"),
         [] { return heldType(BillSplitParamsServices::instance().chooseMembers); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::chooseTags"),
         [] { return heldType(BillSplitParamsServices::instance().chooseTags); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::chooseProject"),
         [] { return heldType(BillSplitParamsServices::instance().chooseProject); }, HookDefault::standIn},
        {QStringLiteral("BillSplitParamsServices::chooseContact"),
         [] { return heldType(BillSplitParamsServices::instance().chooseContact); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::choosePhotos"),
         [] { return heldType(BillSplitParamsServices::instance().choosePhotos); }, HookDefault::own},
        {QStringLiteral("BillSplitParamsServices::chooseExclusions"),
         [] { return heldType(BillSplitParamsServices::instance().chooseExclusions); }, HookDefault::own},
        {QStringLiteral("BillCardHooks::openBillDetail"), [] { return heldType(billCardHooks().openBillDetail); },
         HookDefault::standIn},
        {QStringLiteral("BillCardHooks::openBookSettlePage"),
         [] { return heldType(billCardHooks().openBookSettlePage); }, HookDefault::standIn},
        {QStringLiteral("BillCardHooks::showBookSettlePaymentSheet"),
         [] { return heldType(billCardHooks().showBookSettlePaymentSheet); }, HookDefault::standIn},
        {QStringLiteral("BillCardHooks::openInstallmentDetail"),
         [] { return heldType(billCardHooks().openInstallmentDetail); }, HookDefault::standIn},
        {QStringLiteral("BillCardHooks::openBillEditor"), [] { return heldType(billCardHooks().openBillEditor); },
         HookDefault::standIn},
        {QStringLiteral("BillCardHooks::openPhotoViewer"), [] { return heldType(billCardHooks().openPhotoViewer); },
         HookDefault::standIn},
        {QStringLiteral("ResponsiveDialogOpener::show"), [] { return heldType(responsiveDialogOpener().show); },
         HookDefault::standIn},
        {QStringLiteral("ResponsiveDialogOpener::close"), [] { return heldType(responsiveDialogOpener().close); },
         HookDefault::standIn},
        {QStringLiteral("DocumentPageOpeners::webPage"), [] { return heldType(documentPageOpeners().webPage); },
         HookDefault::standIn},
        {QStringLiteral("DocumentPageOpeners::videoPage"), [] { return heldType(documentPageOpeners().videoPage); },
         HookDefault::standIn},
        {QStringLiteral("BillImageMixin::Services::upload"),
         [] { return heldType(BillImageMixin::defaultServices().upload); }, HookDefault::standIn},
        {QStringLiteral("BillImageMixin::Services::savesToWebDav"),
         [] { return heldType(BillImageMixin::defaultServices().savesToWebDav); }, HookDefault::standIn},
        {QStringLiteral("BillImageMixin::Services::deleteImages"),
         [] { return heldType(BillImageMixin::defaultServices().deleteImages); }, HookDefault::own},
        {QStringLiteral("AppHomePage::editorOpener"), [] { return heldType(AppHomePage::editorOpener()); },
         HookDefault::standIn},
        {QStringLiteral("AppHomeController::syncAction"), [] { return heldType(AppHomeController::syncAction()); },
         HookDefault::standIn},
        {QStringLiteral("HomeCardOneParamPage::targetDayEditorOpener"),
         [] { return heldType(HomeCardOneParamPage::targetDayEditorOpener()); }, HookDefault::standIn},
        {QStringLiteral("HomeCardOneParamPage::addSavingPlanOpener"),
         [] { return heldType(HomeCardOneParamPage::addSavingPlanOpener()); }, HookDefault::standIn},
        {QStringLiteral("HomeCardTypeSheet::previewOpener"),
         [] { return heldType(HomeCardTypeSheet::previewOpener()); }, HookDefault::own},
        {QStringLiteral("BillMultiEdit::chooser"), [] { return heldType(BillMultiEdit::chooser()); }, HookDefault::own},
        {QStringLiteral("MerchantChooseSheet::managerOpener"),
         [] { return heldType(MerchantChooseSheet::managerOpener()); }, HookDefault::standIn},
        {QStringLiteral("MerchantChooseSheet::editor"), [] { return heldType(MerchantChooseSheet::editor()); },
         HookDefault::standIn},
        {QStringLiteral("ContactChooseSheet::managerOpener"),
         [] { return heldType(ContactChooseSheet::managerOpener()); }, HookDefault::standIn},
        {QStringLiteral("ContactChooseSheet::searchOpener"),
         [] { return heldType(ContactChooseSheet::searchOpener()); }, HookDefault::standIn},
        {QStringLiteral("setContactUsOpener"), [] { return heldType(contactUsOpener()); }, HookDefault::standIn},
        {QStringLiteral("BillController::setShareBillDeleter"),
         [] { return heldType(BillController::instance().shareBillDeleter()); }, HookDefault::standIn},
    };
    // The chooser sheets' ways into the member and tag pages.
    for (const auto &[name, installed] :
         {std::pair {"ChooserPages::setMemberManagerOpener", &ChooserPages::hasMemberManager},
          std::pair {"ChooserPages::setMemberEditorOpener", &ChooserPages::hasMemberEditor},
          std::pair {"ChooserPages::setMemberBillSearchOpener", &ChooserPages::hasMemberBillSearch},
          std::pair {"ChooserPages::setTagManagerOpener", &ChooserPages::hasTagManager}}) {
        // Here installed is a pointer to the check, not its answer. It is called inside the
        // reader; calling it in the loop would keep the answer from the time the list was built.
        // The lambda takes a copy under the same name because the pair is gone after the loop and
        // C++17 does not let a structured binding be captured directly. All pairs must have one
        // type, so a check added here needs the same signature as the others. The label names the
        // setter: hasTagManager stands beside setTagManagerOpener.
        entries.append({QString::fromLatin1(name), [installed = installed] { return builderType(installed()); },
                        HookDefault::standIn});
    }
    // The shell's own overview, statistics and More pages are built in; the
    // others come from their screens.
    for (const auto &[page, name] :
         {std::pair {Shell::AppPage::cash, "cash"}, std::pair {Shell::AppPage::setting, "setting"},
          std::pair {Shell::AppPage::chart, "chart"}}) {
        // The label is put together once, while the list is built: Shell::AppPage::cash becomes
        // HomeShellPages::pageBuilder(cash). The word is written by hand beside the enum value, so
        // the two have to be kept in step. The reader holds its own copy of the page and asks
        // hasPageBuilder on each run. Another page whose builder is installed from outside must be
        // added to the pairs above; forgetting it raises no error, the page is just absent from
        // the inventory.
        entries.append({QStringLiteral("HomeShellPages::pageBuilder(%1)").arg(QLatin1String(name)),
                        [page = page] { return builderType(HomeShellPages::hasPageBuilder(page)); },
                        HookDefault::standIn});
    }
    // This part follows MoreEntries::all(), so an entry added there is listed without a change
    // here, and an empty result adds nothing. All of them get the same mark; an entry that needs a
    // different one would have to be handled apart from this loop.
    for (const MoreEntry entry : MoreEntries::all()) {
        // A plain capture is enough because entry is an ordinary variable and not a structured
        // binding. It has to be a copy: a reference would point to a loop variable that no longer
        // exists when the reader runs. The name is asked for now, the builder only when the reader
        // is called. Two entries with the same name would give two equal labels, since nothing
        // here looks for duplicates.
        entries.append({QStringLiteral("MorePages::pageBuilder(%1)").arg(MoreEntries::name(entry)),
                        [entry] { return builderType(MorePages::hasPageBuilder(entry)); }, HookDefault::standIn});
    }
    // The readers hold nothing, or copies of a page, an entry or a function pointer, so the list
    // can outlive this call. They do not hold the state they report: two lists made at different
    // times give the same answers when read at the same moment. To compare before and after, keep
    // the results of the first reading, not just the list.
    return entries;
}
