// The account choosers: the general chooser (list, grid, masked balances),
// the bill account chooser in both modes, the payment entry sheet and the
// move-bills dialog, each open over a small window.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/data_center.h"
#include "core/beans/payment_cash_group.h"
#include "core/managers/cash_manager.h"
#include "widgets/dialogs/move_cash_bills_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/bill_cash_choose_sheet.h"
#include "widgets/sheet/cash_choose_list.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/search_bar_widget.h"
#include "widgets/sheet/cash_payment_sheet.h"

#include <functional>

namespace {

// The id doubles as the sort key, so accounts sort in the order of their ids. `group` must be the
// id of a seeded group, or 0 for the default one.
CashBean sampleCash(qint64 cid, const QString &name, double amount, qint64 group = 0)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = name;
    cash.amount = amount;
    cash.ctid = group;
    cash.sort = cid;
    return cash;
}

// Accounts in a default group and a bank group, a hidden card and a dollar
// account, as the account manager would hold them.
void seedChooserAccounts()
{
    // Its id 1 is what the accounts below pass as their group.
    CashGroupBean banks;
    banks.cgid = 1;
    banks.name = QStringLiteral("银行卡");
    banks.sort = 1;
    CashManager::instance().setCashGroups({banks});
    // Belongs to the bank group like accounts 2 and 3, but its state marks it as hidden.
    CashBean hidden = sampleCash(4, QStringLiteral("隐藏的储蓄卡"), 3000, 1);
    hidden.state = 2;
    CashBean dollars = sampleCash(5, QStringLiteral("美元账户"), 820.5);
    dollars.currency = QStringLiteral("USD");
    // The only credit account in the set; the panel that shows an empty chooser depends on that.
    CashBean card = sampleCash(3, QStringLiteral("招商信用卡"), 10000, 1);
    card.isCredit = true;
    card.creditLimit = 10000;
    card.billTotal = -2350.4;
    // The panels below refer to these ids directly: 1 and 5 in the combined payment, 2 for moving
    // bills and 3 as the excluded credit card. Changing an id here means changing it there.
    CashManager::instance().setCashes({sampleCash(1, QStringLiteral("现金"), 368.5),
                                       sampleCash(2, QStringLiteral("工商银行储蓄卡"), 12850, 1), card, hidden,
                                       dollars});
}

// Multi-currency switched on while `build` makes its views, so that texts
// formatted then carry their symbols; the other pictures keep it off.
void withMultiCurrency(const std::function<void()> &build)
{
    DataCenter &center = DataCenter::instance();
    // A copy, not a reference, because the shared profile is overwritten a few lines further on.
    const ProfileBean before = center.profile().get();
    ProfileBean profile = before;
    profile.ext_setting.currency = QStringLiteral("CNY");
    profile.ext_setting.currencyEnable = true;
    center.profile().set(profile);
    build();
    // Puts back the whole profile, so changes that `build` made to it are dropped too. Text that a
    // view formats after this point no longer sees multi-currency.
    center.profile().set(before);
}

// Builds one payment split over two seeded accounts, the yuan account 1 and the dollar account 5,
// both towards a CNY total.
PaymentCashGroup samplePayment()
{
    PaymentCashGroup group;
    group.currencyCode = QStringLiteral("CNY");
    PaymentCash cash;
    cash.cid = 1;
    cash.payCode = QStringLiteral("CNY");
    cash.currencyCode = QStringLiteral("CNY");
    // Paid and billed in the same currency, this part passes no third value; the dollar part below
    // passes 7.123456.
    cash.applyEntered(60, 5, std::nullopt);
    PaymentCash dollars;
    dollars.cid = 5;
    dollars.payCode = QStringLiteral("USD");
    dollars.currencyCode = QStringLiteral("CNY");
    dollars.applyEntered(20, std::nullopt, 7.123456);
    // The list takes copies, so both parts must have their amounts applied before this line.
    group.payments = {cash, dollars};
    // Has to follow the assignment, since the group's own figures are worked out from its
    // payments.
    group.recompute();
    return group;
}

// Registers the panels in pairs, each with two captioned windows. Every pair passes
// seedChooserAccounts as its setup, so that it does not depend on accounts another panel has set.
const bool accountChoosersRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("account_choosers"), QStringLiteral("Account chooser: list and grid"),
        QStringLiteral("list, the current row marked"),
        [](QWidget *window) {
            CashChooseSheet::Inputs inputs;
            inputs.mustChoose = false;
            leaveOpen(CashChooseSheet::show(window, inputs));
            // The view is looked up after opening, since show returns a task and not the panel. If
            // none is found, the picture is simply left without a marked row.
            if (CashChoosePanel *panel = galleryTopDialogView<CashChoosePanel>(window))
                panel->list()->setCurrentIndex(2);
        },
        QStringLiteral("grid"),
        [](QWidget *window) {
            leaveOpen(CashChooseSheet::show(window, {}));
            if (CashChoosePanel *panel = galleryTopDialogView<CashChoosePanel>(window)) {
                // The layout is switched before the current entry is set, so that the mark is
                // placed in the grid.
                panel->list()->setGridLayout(true);
                panel->list()->setCurrentIndex(0);
            }
        },
        seedChooserAccounts);
    addGalleryWindowPair(
        QStringLiteral("account_choosers"), QStringLiteral("Account chooser: filtered and empty"),
        QStringLiteral("typed \"银行\""),
        [](QWidget *window) {
            leaveOpen(CashChooseSheet::show(window, {}));
            if (CashChoosePanel *panel = galleryTopDialogView<CashChoosePanel>(window)) {
                panel->search()->setFocus();
                // The filter goes straight to the list, while the search field only takes the
                // focus. Account 2, 工商银行储蓄卡, has this text in its name.
                panel->list()->setFilter(QStringLiteral("银行"));
            }
        },
        QStringLiteral("credit accounts only, none left"),
        [](QWidget *window) {
            CashChooseSheet::Inputs inputs;
            // Only account 3 is a credit account, so asking for credit accounts and excluding id 3
            // leaves nothing, which brings up the empty state.
            inputs.creditAccount = true;
            inputs.excludeCid = {3};
            leaveOpen(CashChooseSheet::show(window, inputs));
        },
        seedChooserAccounts);
    addGalleryWindowPair(
        QStringLiteral("account_choosers"), QStringLiteral("Bill account chooser"),
        QStringLiteral("single account with its switch"),
        [](QWidget *window) {
            // A single account needs no payment group, so that argument is empty. The callback
            // does nothing, because no choice is made in a picture.
            auto *sheet = new BillCashChooseSheet(std::nullopt, 2, false, true, std::nullopt, false, {},
                                                  [](const BillCashChoice &) {});
            ZyDialogOptions options;
            options.showHeader = false;
            options.constraintsType = ZyDialogConstraintsType::fixed400x70;
            leaveOpen(showZyDialog(window, sheet, options));
        },
        QStringLiteral("combined payment, two accounts"),
        [](QWidget *window) {
            // The sheet is created and opened inside the call, because its texts must be formatted
            // while multi-currency is on. Creating it outside would lose the currency symbols.
            withMultiCurrency([window] {
                auto *sheet = new BillCashChooseSheet(std::nullopt, 2, true, true, samplePayment(), true, {},
                                                      [](const BillCashChoice &) {});
                ZyDialogOptions options;
                options.showHeader = false;
                options.constraintsType = ZyDialogConstraintsType::fixed400x70;
                leaveOpen(showZyDialog(window, sheet, options));
            });
        },
        seedChooserAccounts);
    // The left window needs multi-currency for its dollar amount, while the right one runs without
    // it. The move dialog takes an account and no window; account 2 comes from the seeded set, so
    // the seeding must run first.
    addGalleryWindowPair(
        QStringLiteral("account_choosers"), QStringLiteral("Payment entry and moving bills"),
        QStringLiteral("a dollar account on a yuan bill"),
        [](QWidget *window) {
            withMultiCurrency([window] {
                PaymentCash dollars;
                dollars.cid = 5;
                dollars.payCode = QStringLiteral("USD");
                dollars.currencyCode = QStringLiteral("CNY");
                dollars.applyEntered(20, 2, 7.123456);
                leaveOpen(CashPaymentSheet::show(window, dollars));
            });
        },
        QStringLiteral("move the bills of an account"),
        [](QWidget *) { leaveOpen(MoveCashBillsDialog::show(CashManager::instance().cashOf(2))); },
        seedChooserAccounts);
    return true;
}();

} // namespace
