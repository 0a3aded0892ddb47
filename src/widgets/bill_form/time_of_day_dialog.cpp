/*
 * Lets the user pick a time of day and turns the dialog's untyped answer into three outcomes. The
 * static show opens the widget in a ZyDialog and waits, while confirm and clear close that dialog
 * with a QTime or a marker string. Back in show, these become a choice holding a time or an empty
 * choice; a dialog closed without an answer gives std::nullopt.
 */
#include "widgets/bill_form/time_of_day_dialog.h"

#include "common/translation_service.h"
#include "widgets/calendar_date_picker/time_picker.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_cupertino_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// "none" stands for the "不选择" answer, a time for "确定".
const QString kNoTimeAnswer = QStringLiteral("none");

} // namespace

TimeOfDayDialog::TimeOfDayDialog(QTime start, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("timeOfDayDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(12);
    // An invalid start, such as a default-built QTime, opens the wheels at 00:00.
    picker_ = new TimePicker(start.isValid() ? start : QTime(0, 0), {}, this);
    column->addWidget(picker_);
    auto *none = greyCancelButton(
        translate(QStringLiteral("不选择")), [this] { clear(); }, 15);
    none->setObjectName(QStringLiteral("timeOfDayNone"));
    auto *confirmButton = new ZyConfirmButton(translate(QStringLiteral("确定")), [this] { confirm(); });
    confirmButton->setObjectName(QStringLiteral("timeOfDayConfirm"));
    auto *buttons = new QWidget(this);
    buttons->setLayout(buttonRow({none, confirmButton}, 12));
    column->addWidget(buttons);
    setZyDialogDefaultButton(confirmButton->button());
}

QCoro::Task<std::optional<TimeOfDayChoice>> TimeOfDayDialog::show(QWidget *context, QTime start)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("时分"));
    SizeLimits limits;
    limits.maxWidth = 400;
    options.constraints = limits;
    const std::optional<QVariant> answer = co_await showZyDialog(context, new TimeOfDayDialog(start), options);
    if (!answer)
        co_return std::nullopt;
    // The marker has to be tested first: toTime on "none" gives an invalid time, which the check
    // below would report as a closed dialog.
    if (answer->toString() == kNoTimeAnswer)
        co_return TimeOfDayChoice {};
    const QTime time = answer->toTime();
    if (!time.isValid())
        co_return std::nullopt;
    co_return TimeOfDayChoice {time};
}

void TimeOfDayDialog::confirm()
{
    closeZyDialog(this, QVariant(picker_->time()));
}

void TimeOfDayDialog::clear()
{
    closeZyDialog(this, QVariant(kNoTimeAnswer));
}
