// The bill editor's transfer view and parameter strip: the transfer with
// both accounts and a fee, an empty one and the AA lock; the strip of an
// expense with set values, of a transfer and of a bill with photos; and the
// exclusion pop-up and pay-later menu open over a small window. Each view
// runs on a controller of its own that is not started, so the pictures
// need no database.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/managers/cash_manager.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "features/functions/bill_edit/bill_edit_parts.h"
#include "widgets/bill_params_button.h"
#include "features/functions/bill_edit/bill_params_strip.h"

#include <QApplication>
#include <QVBoxLayout>

#include <functional>

namespace {

// The colour is an ARGB value in a qint64, as 0xFF in the top byte makes it too large for a signed
// 32-bit integer.
CashBean colouredAccount(qint64 cid, const QString &name, double amount, qint64 color)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = name;
    cash.amount = amount;
    cash.customColor = color;
    return cash;
}

// Replaces the shared account list with three accounts under the fixed ids 1 to 3, which the
// samples below look up. Each panel calls it for itself, so it does not matter what another sample
// left in the manager.
void seedEditorAccounts()
{
    CashBean card = colouredAccount(2, QStringLiteral("招商信用卡"), 10000, 0xFF3F6FD8);
    card.isCredit = true;
    card.creditLimit = 10000;
    card.cardNo = QStringLiteral("6225880112345678");
    CashManager::instance().setCashes({colouredAccount(1, QStringLiteral("钱包"), 368.5, 0xFFE9765B), card,
                                       colouredAccount(3, QStringLiteral("工商银行储蓄卡"), 12850, 0xFF2E9E6B)});
}

// The book type stays 0 for an ordinary book. The AA sample passes 1, which is what locks its
// transfer view.
BillBookBean bookOfType(qint64 bid, const QString &name, qint64 bookType = 0)
{
    BillBookBean made;
    made.bid = bid;
    made.name = name;
    made.bookType = bookType;
    return made;
}

// A controller for one picture, owned by the panel it shows in.
BillEditController *controllerFor(QWidget *owner, BillBean bill, BillBookBean inBook)
{
    // The bill goes in by value, so a sample can use its bill again without seeing changes made by
    // a controller.
    auto *ctl = new BillEditController(bill, false);
    ctl->setParent(owner);
    // The book is set by hand because the controller is not started and so would not look it up
    // from the bill's `bid`.
    ctl->book().set(inBook);
    return ctl;
}

// Builds a transfer view in a fixed panel. `setUp` gets the controller before the view exists, so
// the view is built from the finished values and does not have to follow changes.
QWidget *transferPanel(const std::function<void(BillEditController &)> &setUp,
                       BillBookBean inBook = bookOfType(1, QStringLiteral("日常")))
{
    seedEditorAccounts();
    auto *panel = new QWidget;
    panel->setFixedSize(380, 300);
    BillBean transfer;
    // An `income` of 3 marks a transfer, next to 2 for an expense and 1 for income in the other
    // samples.
    transfer.income = 3;
    // Taken from the book passed in, so bill and book agree in the AA sample as well, where both
    // carry 6.
    transfer.bid = inBook.bid;
    BillEditController *ctl = controllerFor(panel, transfer, inBook);
    setUp(*ctl);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(createBillTransferView(*ctl, panel));
    // Lets queued updates and the layout run before the panel is put on its page.
    QApplication::processEvents();
    return galleryOnPage(panel, 380);
}

// Does for the parameter strip what transferPanel does for the transfer view. Just the width is
// fixed here, so the strip sets the height by the number of rows its buttons wrap into.
QWidget *stripPanel(BillBean bill, const std::function<void(BillEditController &)> &setUp, int width = 520)
{
    seedEditorAccounts();
    auto *panel = new QWidget;
    panel->setFixedWidth(width);
    BillEditController *ctl = controllerFor(panel, bill, bookOfType(1, QStringLiteral("日常")));
    setUp(*ctl);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(createBillParamsStrip(*ctl, panel));
    QApplication::processEvents();
    return galleryOnPage(panel, width);
}

const GalleryRegistration transfers(QStringLiteral("bill_edit_parts"), QStringLiteral("Transfer view"), [] {
    return galleryRow({
        {QStringLiteral("accounts and a fee from the amount"), transferPanel([](BillEditController &ctl) {
             // The accounts are set twice: as ids in the bill and as account objects in the
             // controller. Without a started controller nothing derives one from the other, so
             // leaving out either would give a half-filled view.
             BillBean bill = ctl.bill().get();
             bill.cid = 1;
             bill.toCid = 2;
             ctl.bill().replace(bill);
             ctl.cash().set(CashManager::instance().cashOf(1));
             ctl.toCash().set(CashManager::instance().cashOf(2));
             // The amount is 500 and the fee 2, with the flag that says the fee comes out of the
             // amount and is not added to it.
             ctl.amount().set(500);
             ctl.feeAmount().set(2);
             ctl.feeFromAmount().set(true);
         })},
        {QStringLiteral("nothing chosen"), transferPanel([](BillEditController &ctl) { ctl.amount().set(88); })},
        {QStringLiteral("AA book: locked"),
         transferPanel([](BillEditController &ctl) { ctl.amount().set(20); },
                       bookOfType(6, QStringLiteral("旅行"), 1))},
    });
});

const GalleryRegistration strips(QStringLiteral("bill_edit_parts"), QStringLiteral("Parameter strip"), [] {
    // Sets several flags at once, so that many buttons of the strip are in their active state in
    // one picture. The account id appears twice, as the bill's own account and as `bnplPreCid`.
    BillBean expense;
    expense.income = 2;
    expense.bid = 1;
    expense.cid = 1;
    expense.canReimbursement = true;
    expense.noStatistics = true;
    expense.payState = 1;
    expense.bnplPreCid = 1;
    expense.discount = 3;
    BillBean transfer;
    transfer.income = 3;
    transfer.bid = 1;
    BillBean photos;
    photos.income = 1;
    photos.bid = 1;
    // Two paths in one string, separated by a comma, so the strip has more than one photo to
    // count.
    photos.photos = QStringLiteral("assets/images/daily.jpg,assets/images/empty.png");
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    layout->addWidget(galleryRow(
        {{QStringLiteral("expense: pending, to reimburse, discount"),
          stripPanel(expense, [](BillEditController &ctl) { ctl.cash().set(CashManager::instance().cashOf(1)); })}}));
    // The income strip is narrower, 380 against 520, which shows how the buttons wrap with less
    // room.
    layout->addWidget(galleryRow({{QStringLiteral("transfer with a fee"),
                                   stripPanel(transfer, [](BillEditController &ctl) { ctl.feeAmount().set(2); })},
                                  {QStringLiteral("income with photos"),
                                   stripPanel(
                                       photos, [](BillEditController &) {}, 380)}}));
    return column;
});

// The exclusion pop-up and the pay-later menu, open over a small window.
QWidget *openStripWindow(BillEditMenu menu)
{
    return galleryPopupWindowWith(
        [menu](QWidget *window) {
            seedEditorAccounts();
            BillBean expense;
            expense.income = 2;
            expense.bid = 1;
            expense.cid = 1;
            expense.excludeBudget = true;
            // The window owns the controller, so it lives as long as the pop-up that stays open
            // over it.
            BillEditController *ctl = controllerFor(window, expense, bookOfType(1, QStringLiteral("日常")));
            ctl->cash().set(CashManager::instance().cashOf(1));
            auto *strip = static_cast<BillParamsStrip *>(createBillParamsStrip(*ctl, window));
            // The strip is placed by hand, as no layout manages it here: 12 pixels from either
            // side, so a window 540 wide gives it 516.
            strip->setGeometry(12, 60, window->width() - 24, 90);
            // A child added to a window that is already visible stays hidden until it is shown
            // itself.
            strip->show();
            // The strip has to be laid out before the click, because the pop-up takes its place
            // from the button. The pointer is tested since a strip need not have a button for
            // every menu.
            QApplication::processEvents();
            if (BillParamsButton *button = strip->button(menu))
                button->click();
        },
        QSize(540, 420));
}

const GalleryRegistration popups(QStringLiteral("bill_edit_parts"), QStringLiteral("Strip pop-ups"), [] {
    return galleryRow({{QStringLiteral("exclusions"), openStripWindow(BillEditMenu::more)},
                       {QStringLiteral("pay later"), openStripWindow(BillEditMenu::bnpl)}});
});

} // namespace
