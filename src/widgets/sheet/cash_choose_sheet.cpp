/*
 * Opens the account picker as a dialog and hands the chosen account back through a coroutine. The
 * inputs are turned into a panel with its filter, empty text and add action before the dialog
 * opens. A pick closes the dialog with the account as its result, which the waiting coroutine then
 * unwraps.
 */
#include "widgets/sheet/cash_choose_sheet.h"

#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/managers/cash_bills_migration.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/cash_choose_list.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace {

// The controller lives in this coroutine's frame, so it lasts until addCash ends even though the
// caller drops the task. A bid of 0 is passed on as no book.
QCoro::Task<> addCashDetached(qint64 bid)
{
    CashController controller(bid > 0 ? std::optional<qint64>(bid) : std::nullopt);
    QCoro::Task<std::optional<CashBean>> adding = controller.addCash();
    co_await adding;
}

} // namespace

bool CashChooseSheet::offers(const Inputs &inputs, const CashBean &cash)
{
    if (cash.cid && inputs.excludeCid.contains(*cash.cid))
        return false;
    if (inputs.creditAccount && !cash.isCredit)
        return false;
    // Shared accounts are dropped just when no book is given; with bid 5, localOnly has no effect.
    if (inputs.localOnly && inputs.bid == 0 && cash.isShare())
        return false;
    if (inputs.currencyCode && CashBillsMigration::currencyCodeOf(cash) != *inputs.currencyCode)
        return false;
    return true;
}

QString CashChooseSheet::emptyTitle(const Inputs &inputs)
{
    return inputs.creditAccount ? QStringLiteral("未发现信用卡账户") : QStringLiteral("未发现账户，试试添加一个吧～");
}

void CashChooseSheet::onAddCash(qint64 bid)
{
    addCashDetached(bid);
}

CashChoosePanel *CashChooseSheet::buildBody(const Inputs &inputs, std::function<void(const CashBean &)> onPick)
{
    CashChoosePanel::Options options;
    options.bookId = inputs.bid;
    options.showNoAccount = !inputs.mustChoose;
    // Captures a copy of the inputs, since the panel keeps this filter after the caller's
    // reference may be gone.
    options.offers = [inputs](const CashBean &cash) { return offers(inputs, cash); };
    options.onPick = std::move(onPick);
    options.emptyTitle = translate(emptyTitle(inputs));
    if (!inputs.noCreate && !inputs.creditAccount) {
        const qint64 bid = inputs.bid;
        options.emptyAction = [bid]() -> QWidget * {
            return new ZyConfirmButton(translate(QStringLiteral("添加账户")), [bid] { onAddCash(bid); });
        };
    }
    return new CashChoosePanel(options);
}

QCoro::Task<std::optional<CashBean>> CashChooseSheet::show(QWidget *context, Inputs inputs)
{
    // The pick callback is made before the panel exists, so it captures a shared holder that is
    // filled once buildBody returns. The QPointer turns null if the panel is destroyed, and a pick
    // then does nothing.
    auto body = std::make_shared<QPointer<QWidget>>();
    CashChoosePanel *panel = buildBody(inputs, [body](const CashBean &cash) {
        if (*body)
            closeZyDialog(*body, QVariant::fromValue(cash));
    });
    *body = panel;
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择账户"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    if (!inputs.noCreate) {
        const qint64 bid = inputs.bid;
        ZyIconButton::Options look;
        look.iconSize = 24;
        look.constraints = QSize(56, 56);
        auto *add = new ZyIconButton(
            AppIcon::add, [bid] { onAddCash(bid); }, look);
        add->setObjectName(QStringLiteral("CashChooseSheetAdd"));
        options.actions.append(add);
    }
    const std::optional<QVariant> result = co_await showZyDialog(context, panel, options);
    // A blank account is still a CashBean and comes back as a value; none means the dialog ended
    // without an account.
    if (!result || result->userType() != qMetaTypeId<CashBean>())
        co_return std::nullopt;
    co_return result->value<CashBean>();
}
