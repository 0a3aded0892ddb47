/*
 * Lets the user pick the bill type that takes over the bills of a type about to be deleted, and
 * runs the delete itself. actionBillTypeDelete() is the entry: it asks about sub types, opens the
 * dialog when the type has bills, and hands the picked id to BillTypeWrites::deleteType(). Inside
 * the dialog the pick lives in the observable target_, whose listener redraws the icon and name,
 * and confirm() sends it out as the dialog's result. The write comes after both questions, so a
 * refusal leaves the data as it was.
 */
#include "features/functions/bill/bill_type_bills_move_dialog.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/bill_type_writes.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The icon comes back without a parent, so the code that receives it has to place it in the widget
// tree.
BillTypeIcon *moveDialogTypeIcon(const BillTypeBean &type)
{
    BillTypeIconOptions look;
    look.type = type;
    look.size = BillTypeBillsMoveDialog::kIconSize;
    return new BillTypeIcon(look);
}

} // namespace

BillTypeBillsMoveDialog::BillTypeBillsMoveDialog(BillTypeBean type, QWidget *parent)
    : QWidget(parent)
    , type_(std::move(type))
    , target_(std::nullopt)
{
    setObjectName(QStringLiteral("BillTypeBillsMoveDialog"));
    auto *body = new QWidget;
    auto *column = moveDialogColumn(body);
    QPointer<BillTypeBillsMoveDialog> self(this);
    head_ = addMoveDialogHead(
        column, translate(QStringLiteral("永久删除")), translate(QStringLiteral("发现分类有账单，请选择转入分类")),
        moveDialogTypeIcon(type_), type_.fullname(), kIconSize,
        [self] {
            if (self)
                self->chooseTarget();
        },
        QStringLiteral("BillTypeMoveTarget"));

    confirm_ = new CountDownButton(
        translate(QStringLiteral("转入并删除")),
        [self] {
            if (self)
                self->confirm();
        },
        0);
    confirm_->setObjectName(QStringLiteral("BillTypeMoveConfirm"));
    cancel_ = addMoveDialogFoot(this, column, confirm_);
    cancel_->setObjectName(QStringLiteral("BillTypeMoveCancel"));
    setDialogCardBody(this, body, 16);

    // The listener covers later picks; the direct call below draws the starting state, in which no
    // target is chosen and the prompt stands in for a name.
    target_.listen(this, [this](const std::optional<BillTypeBean> &) { refreshTarget(); });
    refreshTarget();
}

void BillTypeBillsMoveDialog::refreshTarget()
{
    const std::optional<BillTypeBean> &target = target_.get();
    setMoveTargetIcon(head_.icon, targetTypeIcon_, target ? moveDialogTypeIcon(*target) : nullptr);
    head_.name->setText(target ? target->fullname() : translate(QStringLiteral("转入分类")));
}

QCoro::Task<> BillTypeBillsMoveDialog::chooseTarget()
{
    QPointer<BillTypeBillsMoveDialog> self(this);
    BillTypeChooseSheet::Options sheet;
    // A type that carries no side is treated as expense (2), so the sheet still opens on one
    // definite side.
    sheet.income = type_.income.value_or(2);
    // Bills handed to the type that is going would point at nothing.
    sheet.excludedTid = type_.tid;
    QWidget *context = this;
    const std::optional<BillTypeBean> chosen = co_await BillTypeChooseSheet::show(context, std::move(sheet));
    // The dialog may be gone once the sheet closes, so self is tested before any member is read.
    // The id test backs up excludedTid: the deleted type is not taken even if the sheet returns
    // it.
    if (!self || !chosen || chosen->tid == type_.tid)
        co_return;
    target_.set(chosen);
}

void BillTypeBillsMoveDialog::confirm()
{
    const std::optional<BillTypeBean> &target = target_.get();
    // A pick without an id is refused like no pick at all, since the bills are moved by id. The
    // dialog stays open after the toast.
    if (!target || !target->tid) {
        showToast(translate(QStringLiteral("请选择转入分类")));
        return;
    }
    closeZyDialog(this, QVariant::fromValue(*target));
}

QCoro::Task<std::optional<BillTypeBean>> BillTypeBillsMoveDialog::show(QWidget *context, BillTypeBean type)
{
    ZyDialogOptions options = cardDialogOptions(kMaxWidth);
    options.constraints = SizeLimits {0, double(kMaxWidth), 0, double(kMaxHeight)};
    options.barrierDismissible = false;
    auto *dialog = new BillTypeBillsMoveDialog(std::move(type));
    const std::optional<QVariant> answer = co_await showZyDialog(context, dialog, options);
    // The result travels as a QVariant, so a dismissed dialog and an answer of another type both
    // come out as none.
    if (!answer || answer->userType() != qMetaTypeId<BillTypeBean>())
        co_return std::nullopt;
    co_return answer->value<BillTypeBean>();
}

QCoro::Task<bool> actionBillTypeDelete(QWidget *context, BillTypeBean type)
{
    if (!type.tid)
        co_return false;
    // The widget that asked may be destroyed while a question is open; the transfer dialog then
    // opens on the root context instead.
    QPointer<QWidget> place(context);
    if (!BillTypeManager::instance().subTypesOf(*type.tid).isEmpty()) {
        const std::optional<bool> sure = co_await showAlertDialog(
            translate(QStringLiteral("删除")),
            translate(QStringLiteral("该分类下有二级分类，删除后会将二级分类改为一级分类，是否继续删除？")));
        // The answer is an optional, so this one test catches both a "no" and a dialog closed
        // without an answer.
        if (sure != true) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
    }
    // Stays empty when the type has no bills; the delete then runs without a transfer.
    std::optional<qint64> target;
    if (BillController::instance().hasBillOfTid({*type.tid})) {
        const std::optional<BillTypeBean> chosen
            = co_await BillTypeBillsMoveDialog::show(place ? place.data() : zyRootContext(), type);
        if (!chosen || !chosen->tid) {
            showToast(translate(QStringLiteral("操作已取消")));
            co_return false;
        }
        target = chosen->tid;
    }
    // Set only for an icon that isHttpIcon() accepts; for the others no image is deleted
    // afterwards.
    const std::optional<QString> uploaded = TypeRecords::isHttpIcon(type) ? type.icon : std::optional<QString>();
    BillTypeWrites::DeleteOutcome outcome;
    try {
        outcome = BillTypeWrites::deleteType(type, target);
    } catch (const std::exception &error) {
        logError(QStringLiteral("deleting bill type %1").arg(*type.tid), error);
        showToast(translate(QStringLiteral("删除失败")));
        co_return false;
    }
    // The image goes after the delete has succeeded. In the other order a failed delete would
    // leave a type whose icon no longer exists.
    if (uploaded)
        Apis::deleteImage(uploaded);
    showToast(translate(QStringLiteral("删除成功")));
    if (outcome.booksChanged)
        showToast(translate(QStringLiteral("已自动取消关联的账本分类")));
    co_return true;
}
