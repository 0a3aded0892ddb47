/*
 * Shows a small form around one value, paidTime_, and hands that value back as the dialog's
 * result. show() creates the form, opens it and waits; the time row leads through pickTime() to
 * setPaidTime(), which stores the new time and replaces the row. confirm() closes with the stored
 * time and cancel() without a value, and show() turns either outcome into an optional time.
 */
#include "widgets/sheet/bnpl_confirm_paid_dialog.h"
#include "widgets/page_kit/page_kit.h"

#include "widgets/sheet/bill_detail_sections.h"

#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "widgets/bill_card/base_bill_card.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The same centred 15 pixel label serves both buttons; only text and colour differ.
QWidget *buttonLabel(const QString &text, const QColor &color)
{
    auto *label = PageKit::text(text, PageKit::look(PageKit::TextRole::Body, 15, QFont::DemiBold, color));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

BnplConfirmPaidDialog::BnplConfirmPaidDialog(QDateTime bnplPaidTime, QWidget *parent)
    : QWidget(parent)
    , paidTime_(std::move(bnplPaidTime))
{
    setObjectName(QStringLiteral("BnplConfirmPaidDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QVBoxLayout;
    head->setContentsMargins(20, 20, 20, 12);
    head->setSpacing(8);
    head->addWidget(
        PageKit::text(translate(QStringLiteral("确认支付")),
                      PageKit::look(PageKit::TextRole::Body, 17, QFont::DemiBold, ZyContextExtensions::color87), this));
    QLabel *text
        = PageKit::text(translate(QStringLiteral("确认后会将账单转为已支付，并使用所选时间作为账户实际扣款时间。")),
                        PageKit::look(PageKit::TextRole::Body, 13, QFont::Normal, ZyContextExtensions::color54), this);
    text->setWordWrap(true);
    head->addWidget(text);
    column->addLayout(head);
    // The row gets a slot of its own so that setPaidTime() can replace it without disturbing its
    // place between the text and the buttons.
    rowSlot_ = new QWidget(this);
    auto *slotLayout = new QVBoxLayout(rowSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rowSlot_);
    // Builds the first row. It needs rowSlot_ and its layout, so it cannot move further up.
    setPaidTime(paidTime_);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->setSpacing(8);
    ZyCupertinoButtonOptions cancelLook;
    cancelLook.color = ZyContextExtensions::buttonBackground(this);
    cancelLook.padding = QMargins(0, 0, 0, 0);
    auto *cancelButton = new ZyCupertinoButton(
        buttonLabel(translate(QStringLiteral("取消")), ZyContextExtensions::color54(this)), [this] { cancel(); },
        cancelLook, this);
    cancelButton->setObjectName(QStringLiteral("BnplConfirmCancel"));
    ZyCupertinoButtonOptions confirmLook;
    confirmLook.color = ZyContextExtensions::tintColor(this);
    confirmLook.padding = QMargins(0, 0, 0, 0);
    auto *confirmButton = new ZyCupertinoButton(
        buttonLabel(translate(QStringLiteral("确认支付")), ZyContextExtensions::blackOrWhiteOnTintColor(this)),
        [this] { confirm(); }, confirmLook, this);
    confirmButton->setObjectName(QStringLiteral("BnplConfirmOk"));
    // Equal stretch and an expanding width give both buttons the same share of the line; the
    // height is fixed at 42.
    for (ZyCupertinoButton *button : {cancelButton, confirmButton}) {
        button->setFixedHeight(42);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
}

QString BnplConfirmPaidDialog::timeText() const
{
    // Uses the same billTime setting that pickTime() passes to the picker, so row and picker
    // follow one setting.
    return formatDate(paidTime_, billCardSettings().billTime);
}

// Builds a new row for each time instead of changing the label in the old one. It may be called at
// any point after the constructor has made the slot.
void BnplConfirmPaidDialog::setPaidTime(const QDateTime &time)
{
    paidTime_ = time;
    // deleteLater() puts the deletion off until control is back in the event loop, so the old row
    // is not destroyed under a handler of its own that may still be running. timeRow_ is pointed
    // at the new row below.
    if (timeRow_)
        timeRow_->deleteLater();
    MyListTileOptions row;
    row.title = translate(QStringLiteral("实际支付时间"));
    auto *value = PageKit::text(
        timeText(), PageKit::look(PageKit::TextRole::Body, 14, QFont::Normal, ZyContextExtensions::color87));
    value->setObjectName(QStringLiteral("BnplPaidTimeValue"));
    row.trailing = value;
    row.showArrow = true;
    row.margin = QMargins(12, 0, 12, 0);
    row.color = ZyContextExtensions::pageBackgroundColor();
    row.onTap = [this] { pickTime(); };
    timeRow_ = new MyListTile(row, rowSlot_);
    timeRow_->setObjectName(QStringLiteral("BnplPaidTimeRow"));
    rowSlot_->layout()->addWidget(timeRow_);
}

QCoro::Task<> BnplConfirmPaidDialog::pickTime()
{
    // The dialog can be closed and destroyed while the picker is open; the guard is then null and
    // the picked time is dropped.
    const QPointer<BnplConfirmPaidDialog> guard(this);
    const std::optional<QDateTime> picked
        = co_await DatePickerSheet::show(this, paidTime_, true, billCardSettings().billTime);
    // Leaving the picker without a time keeps the old one and the existing row.
    if (guard && picked)
        setPaidTime(*picked);
}

void BnplConfirmPaidDialog::confirm()
{
    // The time travels as a QVariant, which show() converts back.
    closeZyDialog(this, QVariant::fromValue(paidTime_));
}

void BnplConfirmPaidDialog::cancel()
{
    // Closing without a value is what show() reports as nullopt.
    closeZyDialog(this);
}

QCoro::Task<std::optional<QDateTime>> BnplConfirmPaidDialog::show(QWidget *context, QDateTime bnplPaidTime)
{
    auto *dialog = new BnplConfirmPaidDialog(std::move(bnplPaidTime));
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    SizeLimits limits;
    // Leaves 50 pixels of the window free: a window 400 wide gives a dialog of 350, while one 500
    // wide gives 450, which the next line cuts to 360. Without a context the maximum is used.
    const double width = context && context->window() ? context->window()->width() - 50.0 : kMaxWidth;
    limits.maxWidth = std::min(kMaxWidth, width);
    // An equal minimum and maximum fix the width, so it does not follow the content.
    limits.minWidth = limits.maxWidth;
    options.constraints = limits;
    const std::optional<QVariant> result = co_await showZyDialog(context, dialog, options);
    // Covers both no result at all and a result that is not a time; the caller gets nullopt in
    // either case.
    if (!result || !result->canConvert<QDateTime>())
        co_return std::nullopt;
    co_return result->toDateTime();
}
