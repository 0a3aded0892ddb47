/*
 * Moves the bills of an account to another one, or leaves them without an account, and then
 * deletes the account. The chosen target lives in an observable: the chooser sheet sets it, a
 * listener redraws the icon and name, and the migration reads it. Both actions are coroutines that
 * wait for other dialogs, so they check that this one still exists before touching it again. A
 * final function hooks the dialog into the table of screens the core uses.
 */
#include "widgets/dialogs/move_cash_bills_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/controllers/cash_screens.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/cash_bills_migration.h"
#include "widgets/app_icons.h"
#include "widgets/cash_icon.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Serves both the icon itself and the dialog head, so the two sizes stay equal.
constexpr double kIconSize = 40;

// Builds a new widget on each call; the account being deleted and the chosen target get the same
// look.
CashIcon *roundIcon(const CashBean &cash)
{
    CashIconOptions look;
    look.cash = cash;
    look.size = kIconSize;
    look.fit = ImageFit::cover;
    look.shape = CashIconOptions::Shape::circle;
    return new CashIcon(look);
}

} // namespace

// The account is kept by value, so the dialog does not depend on the caller's copy. The button
// callbacks hold a guarded pointer, which turns null once the dialog is destroyed, and do nothing
// in that case.
MoveCashBillsDialog::MoveCashBillsDialog(CashBean cash, QWidget *parent)
    : QWidget(parent)
    , cash_(std::move(cash))
    , target_(std::nullopt)
{
    setObjectName(QStringLiteral("MoveCashBillsDialog"));
    auto *body = new QWidget;
    auto *column = moveDialogColumn(body);
    QPointer<MoveCashBillsDialog> self(this);
    head_ = addMoveDialogHead(
        column, translate(QStringLiteral("删除账户")),
        translate(QStringLiteral("发现该账户下有账单，请先迁移。点击迁入账户选择（若不选择这些账单将被设置为无账户）")),
        roundIcon(cash_), CashDates::nameDesc(cash_), kIconSize,
        [self] {
            if (self)
                self->chooseTarget();
        },
        QStringLiteral("MoveTarget"));

    const QString code = CashBillsMigration::currencyCodeOf(cash_);
    // The code is put in after translation, so the text that is looked up stays the same for every
    // currency.
    currencyNote_
        = PageKit::text(translate(QStringLiteral("只能迁入币种相同（%s）的账户")).replace(QStringLiteral("%s"), code),
                        PageKit::TextLook {.size = 12,
                                           .weight = QFont::Normal,
                                           .color = ZyContextExtensions::color54,
                                           .alignment = Qt::AlignHCenter,
                                           .wrap = true});
    currencyNote_->setObjectName(QStringLiteral("MoveCurrencyNote"));
    currencyNote_->setVisible(hasOtherCurrencyAccounts());
    column->addWidget(currencyNote_);

    migrate_ = new CountDownButton(translate(QStringLiteral("迁移并删除")), [self] {
        if (self)
            self->migrateAndDelete();
    }, 0);
    migrate_->setObjectName(QStringLiteral("MoveAndDelete"));
    addMoveDialogFoot(this, column, migrate_)->setObjectName(QStringLiteral("MoveCancel"));

    setDialogCardBody(this, body, 16);

    // The listener handles later changes of the target; the direct call after it fills in the look
    // for "nothing chosen yet".
    target_.listen(this, [this](const std::optional<CashBean> &) { refreshTarget(); });
    refreshTarget();
}

// Looks through the accounts of the same book, hidden ones included, skips this account and stops
// at the first one with another currency. For a CNY account beside one CNY and one USD account the
// result is true; with CNY accounts alone it is false.
bool MoveCashBillsDialog::hasOtherCurrencyAccounts() const
{
    const CashController controller(cash_.bid);
    const QString code = CashBillsMigration::currencyCodeOf(cash_);
    for (const CashBean &other : controller.availableCashesIncludeHidden()) {
        if (other.cid != cash_.cid && CashBillsMigration::currencyCodeOf(other) != code)
            return true;
    }
    return false;
}

// Without a target the icon is passed as null and the name goes back to the prompt text, so
// clearing a choice also undoes its display.
void MoveCashBillsDialog::refreshTarget()
{
    const std::optional<CashBean> &target = target_.get();
    setMoveTargetIcon(head_.icon, targetCashIcon_, target ? roundIcon(*target) : nullptr);
    head_.name->setText(target ? CashDates::nameDesc(*target) : translate(QStringLiteral("迁入账户")));
}

// The account being deleted is left out of the choices when it has an id, as it cannot take over
// its own bills.
QCoro::Task<> MoveCashBillsDialog::chooseTarget()
{
    QPointer<MoveCashBillsDialog> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.localOnly = false;
    if (cash_.cid)
        inputs.excludeCid = {*cash_.cid};
    inputs.bid = cash_.bid.value_or(0);
    // Balances are kept per currency: bills only move within one.
    inputs.currencyCode = CashBillsMigration::currencyCodeOf(cash_);
    QWidget *context = this;
    const std::optional<CashBean> chosen = co_await CashChooseSheet::show(context, inputs);
    // The dialog may be destroyed while the sheet is open; its members must not be touched then.
    if (!self)
        co_return;
    target_.set(chosen);
}

// The busy flag covers the whole run, including the wait for the code, so a second press is
// ignored. Each path that leaves the dialog open must reset it, or the button would stay dead.
QCoro::Task<> MoveCashBillsDialog::migrateAndDelete()
{
    if (busy_)
        co_return;
    QPointer<MoveCashBillsDialog> self(this);
    busy_ = true;
    if (!target_.get()) {
        const QString title = translate(QStringLiteral("提示"));
        const QString message
            = translate(QStringLiteral("确定不迁入任何账户吗？如果不选择账户则这些账单会被设置为无账户哦～"));
        QCoro::Task<std::optional<bool>> asking = PinCodeConfirmDialog::show(title, message);
        const std::optional<bool> sure = co_await asking;
        if (!self)
            co_return;
        // A dismissed question gives no value, which also differs from true, so it counts as a
        // refusal just like false.
        if (sure != true) {
            busy_ = false;
            co_return;
        }
    }
    // Starts as false, so an exception ends in the same failure branch as a refused migration: a
    // toast, with the dialog left open for another try.
    bool moved = false;
    try {
        moved = CashBillsMigration::moveBillsAndDelete(cash_, target_.get());
    } catch (const std::exception &error) {
        logError(QStringLiteral("moving the bills of account %1").arg(cash_.cid.value_or(0)), error);
    }
    busy_ = false;
    if (!moved) {
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    // Done only after the migration has succeeded. Before that the account could survive a failure
    // and would have lost its image.
    deleteCashImage(cash_.customIcon);
    showToast(translate(QStringLiteral("操作成功")));
    closeZyDialog(this, QVariant(true));
}

QCoro::Task<std::optional<bool>> MoveCashBillsDialog::show(CashBean cash)
{
    ZyDialogOptions options = cardDialogOptions(kMaxWidth);
    options.constraints = SizeLimits {0, double(kMaxWidth), 0, double(kMaxHeight)};
    options.barrierDismissible = false;
    auto *dialog = new MoveCashBillsDialog(std::move(cash));
    const std::optional<QVariant> answer = co_await showZyDialog(zyRootContext(), dialog, options);
    // Any answer but true becomes none, so the caller never receives an optional holding false.
    if (!answer || !answer->toBool())
        co_return std::nullopt;
    co_return true;
}

// Takes the current set of screens, replaces one entry and stores it back, so the entries
// installed by others are kept.
void installMoveCashBillsDialog()
{
    CashScreens screens = cashScreens();
    screens.moveCashBills = [](CashBean cash) -> QCoro::Task<std::optional<bool>> {
        return MoveCashBillsDialog::show(std::move(cash));
    };
    setCashScreens(std::move(screens));
}
