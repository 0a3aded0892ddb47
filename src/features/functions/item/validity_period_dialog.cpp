/*
 * Lets the user set how long something stays valid, either by an end date or by a start date plus
 * a period, and hands the result back to an awaiting caller. show() opens the widget in a dialog
 * and waits; confirm() checks the edited copy in period_, packs it into a map and closes the
 * dialog with it, and show() unpacks that map. Edits arrive through the setters, which change
 * period_ and then call rebuild() to draw the rows afresh from it. mode_ decides which rows appear
 * and which fields confirm() insists on: 1 is the specific date, 0 the relative period.
 */
#include "features/functions/item/validity_period_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/asset_extra.h"
#include "features/functions/item/item_form_rows.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_number_input.h"
#include "widgets/zy_sliding_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The day in the app's language, or an empty string when no date is set.
QString validityDayText(const std::optional<QDateTime> &date)
{
    return date ? formatDateSkeleton(date->date(), QStringLiteral("yMMMd"), DataCenter::instance().languageCode())
                : QString();
}

} // namespace

QString ValidityPeriodDialog::unitName(int unit)
{
    return AssetExtra::periodUnitName(unit);
}

// The members are read from here on, not the parameters, because those were moved from in the
// initializer list. The title, mode switch and confirm button are built once; rebuild() replaces
// just what sits in rows_, so rows_ must exist before the call at the end.
ValidityPeriodDialog::ValidityPeriodDialog(ValidPeriod period, QString defaultPeriod, QString validToLabel,
                                           QString periodLabel, QWidget *parent)
    : QWidget(parent)
    , period_(std::move(period))
    , defaultPeriod_(std::move(defaultPeriod))
    , validToLabel_(std::move(validToLabel))
    , periodLabel_(std::move(periodLabel))
{
    setObjectName(QStringLiteral("ValidityPeriodDialog"));
    // A stored period opens the dialog in relative mode; a missing or empty one opens it on the
    // specific date. A default period alone does not count here.
    mode_ = period_.period.value_or(QString()).isEmpty() ? 1 : 0;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(10);
    auto *title = PageKit::text(validToLabel_, PageKit::TextLook {.size = 17, .weight = QFont::DemiBold});
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(56);
    column->addWidget(title);

    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(PageKit::text(translate(QStringLiteral("设置方式")), PageKit::TextLook {.size = 15}));
    modeRow->addStretch(1);
    // The callbacks hold a guarded pointer, so a call that comes after the dialog is destroyed
    // does nothing.
    QPointer<ValidityPeriodDialog> self(this);
    ZySlidingControlOptions options;
    options.mini = true;
    options.height = 30;
    modeSwitch_ = new ZySlidingControl(
        mode_,
        [self](const QVariant &value) {
            if (self)
                self->setMode(value.toInt());
        },
        {{1, translate(QStringLiteral("具体日期"))}, {0, translate(QStringLiteral("相对周期"))}}, options);
    modeSwitch_->setAccessibleName(translate(QStringLiteral("设置方式")));
    modeRow->addWidget(modeSwitch_);
    column->addLayout(modeRow);

    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    column->addLayout(rows_);
    column->addSpacing(20);
    auto *ok = new ZyConfirmButton(translate(QStringLiteral("确 定")), [self] {
        if (self)
            self->confirm();
    });
    ok->setObjectName(QStringLiteral("ValidityPeriodConfirm"));
    column->addWidget(ok);
    rebuild();
}

// Returns nullopt when the dialog closes without a map, which callers can tell apart from a
// confirmed result whose fields are all empty. The arguments are taken by value because the
// coroutine outlives the caller's expression while it waits.
QCoro::Task<std::optional<ValidPeriod>> ValidityPeriodDialog::show(QWidget *context, ValidPeriod period,
                                                                   QString defaultPeriod, QString validToLabel,
                                                                   QString periodLabel)
{
    auto *dialog = new ValidityPeriodDialog(std::move(period), std::move(defaultPeriod), std::move(validToLabel),
                                            std::move(periodLabel));
    ZyDialogOptions options;
    options.showHeader = false;
    // Width is capped at kMaxWidth, while height is left unbounded so that the rows decide it.
    options.constraints = SizeLimits {0, double(kMaxWidth), 0, std::numeric_limits<double>::infinity()};
    const std::optional<QVariant> result = co_await showZyDialog(context, dialog, options);
    if (!result || !result->canConvert<QVariantMap>())
        co_return std::nullopt;
    const QVariantMap map = result->toMap();
    // A key that confirm() left out reads as an invalid QVariant, so its field stays unset instead
    // of becoming a null date or an empty string.
    ValidPeriod confirmed;
    if (map.value(QStringLiteral("from")).isValid())
        confirmed.validFrom = map.value(QStringLiteral("from")).toDateTime();
    if (map.value(QStringLiteral("to")).isValid())
        confirmed.validTo = map.value(QStringLiteral("to")).toDateTime();
    if (map.value(QStringLiteral("period")).isValid())
        confirmed.period = map.value(QStringLiteral("period")).toString();
    co_return confirmed;
}

// The period that the editor, the preview and the setters work from: the own one if it has text,
// else the default. With no own period and a default of "2,6", it gives "2,6".
QString ValidityPeriodDialog::shownPeriod() const
{
    const QString own = period_.period.value_or(QString());
    return own.isEmpty() ? defaultPeriod_ : own;
}

// The end date is worked out here from the start date and the shown period, not taken from
// period_.validTo, which can lag behind until confirm().
QString ValidityPeriodDialog::previewText() const
{
    if (mode_ != 0)
        return QString();
    if (period_.validFrom)
        if (const std::optional<QDateTime> end = ValidPeriod::calculateValidTo(*period_.validFrom, shownPeriod()))
            return validToLabel_ + QStringLiteral(": ") + validityDayText(end);
    return translate(QStringLiteral("请设置开始日期"));
}

void ValidityPeriodDialog::setMode(int mode)
{
    // Choosing the current mode again must not reach the code below, which would overwrite the
    // edited period and end date.
    if (mode == mode_)
        return;
    mode_ = mode;
    if (mode == 0) {
        const QString text = period_.period.value_or(QString()).isEmpty() ? defaultPeriod_ : *period_.period;
        period_.validTo = ValidPeriod::calculateValidTo(period_.validFrom.value_or(Clock::now()), text);
        period_.period = defaultPeriod_;
    }
    rebuild();
}

// Leaves validTo as it is; in relative mode the preview and confirm() each derive the end from the
// new start.
void ValidityPeriodDialog::setValidFrom(const QDateTime &date)
{
    period_.validFrom = date;
    rebuild();
}

void ValidityPeriodDialog::setValidTo(const QDateTime &date)
{
    period_.validTo = date;
    rebuild();
}

// Rewrites the period as "unit,count", keeping the unit and raising the count to at least 1. With
// "2,5" shown, a count of 8 gives "2,8" and a count of 0 gives "2,1". A period that can't be read
// is left alone.
void ValidityPeriodDialog::setCount(int count)
{
    const std::optional<PeriodParts> parts = PeriodParts::read(shownPeriod());
    if (!parts)
        return;
    period_.period = QStringLiteral("%1,%2").arg(parts->unit).arg(std::max(1, count));
    rebuild();
}

// The counterpart of setCount(): the count stays and the unit changes, so "2,5" with unit 3
// becomes "3,5".
void ValidityPeriodDialog::setUnit(int unit)
{
    const std::optional<PeriodParts> parts = PeriodParts::read(shownPeriod());
    if (!parts)
        return;
    period_.period = QStringLiteral("%1,%2").arg(unit).arg(parts->count);
    rebuild();
}

// Works on a copy, so a refused confirmation leaves the edited values untouched and the dialog
// open.
void ValidityPeriodDialog::confirm()
{
    ValidPeriod result = period_;
    if (mode_ == 1) {
        // Dropping the period marks the result as a plain date: given back to the constructor, it
        // opens in mode 1 again. A start date, if there is one, is still returned, and the end
        // date may be missing.
        result.period.reset();
    } else {
        if (!result.validFrom) {
            showToast(translate(QStringLiteral("请设置开始日期")));
            return;
        }
        if (result.period.value_or(QString()).isEmpty()) {
            showToast(translate(QStringLiteral("请设置有效期")));
            return;
        }
        // The end date is derived again at this point because changes to the start, count or unit
        // don't update it.
        result.validTo = ValidPeriod::calculateValidTo(*result.validFrom, *result.period);
    }
    // The dialog's result travels as one QVariant, so the set fields go into a map under the keys
    // that show() reads.
    QVariantMap map;
    if (result.validFrom)
        map.insert(QStringLiteral("from"), *result.validFrom);
    if (result.validTo)
        map.insert(QStringLiteral("to"), *result.validTo);
    if (result.period)
        map.insert(QStringLiteral("period"), *result.period);
    closeZyDialog(this, QVariant(map));
}

// Opens the sheet at the date already set, or at the current time if there is none. Dismissing it
// changes nothing.
QCoro::Task<> ValidityPeriodDialog::pickDate(bool start)
{
    QPointer<ValidityPeriodDialog> self(this);
    const std::optional<QDateTime> current = start ? period_.validFrom : period_.validTo;
    const std::optional<QDateTime> chosen
        = co_await DatePickerSheet::show(this, current.value_or(Clock::now()), false, false);
    // The dialog may have been destroyed while the sheet was open, so self is checked before any
    // member is touched.
    if (!self || !chosen)
        co_return;
    if (start)
        setValidFrom(*chosen);
    else
        setValidTo(*chosen);
}

// Offers units 1 to 3 and tints the current one. The chosen entry's value comes back as the answer
// and goes to setUnit(), which keeps the count.
QCoro::Task<> ValidityPeriodDialog::pickUnit()
{
    const std::optional<PeriodParts> parts = PeriodParts::read(shownPeriod());
    QVariantList entries;
    for (int unit : {1, 2, 3}) {
        QVariantMap entry {{QStringLiteral("title"), ValidityPeriodDialog::unitName(unit)},
                           {QStringLiteral("value"), unit}};
        if (parts && parts->unit == unit)
            entry.insert(QStringLiteral("color"), ZyContextExtensions::tintColor(this));
        entries << entry;
    }
    QPointer<ValidityPeriodDialog> self(this);
    const std::optional<QVariant> answer = co_await showActionSheetDialog(this, periodLabel_, entries);
    if (self && answer && answer->isValid())
        setUnit(answer->toInt());
}

// Throws away the rows and builds them again from period_ and mode_, so the widgets inside rows_
// hold no state of their own and pointers to them must not be kept across a call.
void ValidityPeriodDialog::rebuild()
{
    PageKit::clearLayout(rows_);
    QPointer<ValidityPeriodDialog> self(this);
    const ThemeColor dim = ZyContextExtensions::color54;
    const auto dateLabel = [&](const std::optional<QDateTime> &date) {
        return date
            ? PageKit::text(validityDayText(date), PageKit::TextLook {.size = 15, .color = dim})
            : PageKit::text(translate(QStringLiteral("点击选择")), PageKit::TextLook {.size = 15, .color = dim});
    };
    auto *card = new QWidget;
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 4, 0, 4);
    cardColumn->setSpacing(0);
    // Makes the tap handler for one date row: true picks the start, false the end. The handler
    // copies self and start, since it runs long after this function has returned.
    const auto tapDate = [self](bool start) {
        return [self, start] {
            if (self) {
                // A QCoro task starts at once and runs on after its Task object is gone, so the
                // handler needn't wait for the picker.
                QCoro::Task<> picking = self->pickDate(start);
                Q_UNUSED(picking);
            }
        };
    };
    if (mode_ == 1) {
        cardColumn->addWidget(ItemFormRows::row(validToLabel_, dateLabel(period_.validTo), tapDate(false)));
    } else {
        cardColumn->addWidget(
            ItemFormRows::row(translate(QStringLiteral("开始日期")), dateLabel(period_.validFrom), tapDate(true)));
        cardColumn->addWidget(ItemFormRows::divider());
        const std::optional<PeriodParts> parts = PeriodParts::read(shownPeriod());
        QWidget *editor = nullptr;
        // The text must be readable and have exactly two comma-separated parts. Something like
        // "1,2,3" shows the invalid label instead of the editor, even if read() accepts it.
        if (!parts || shownPeriod().split(QLatin1Char(',')).size() != 2) {
            editor = PageKit::text(translate(QStringLiteral("无效")), PageKit::TextLook {.size = 15, .color = dim});
        } else {
            editor = new QWidget;
            auto *line = new QHBoxLayout(editor);
            line->setContentsMargins(0, 0, 0, 0);
            // Whole numbers from 1 upwards, which matches the lower bound in setCount() and makes
            // the int conversion below exact for such values.
            ZyNumberInputOptions stepper;
            stepper.min = 1;
            stepper.decimals = 0;
            stepper.integral = true;
            stepper.calculator = true;
            line->addWidget(new ZyNumberInput(
                parts->count,
                [self](double value) {
                    if (self)
                        self->setCount(int(value));
                },
                1, stepper));
            auto *unit = new ZyCupertinoButton(
                PageKit::text(ValidityPeriodDialog::unitName(parts->unit) + QStringLiteral(" ▾"),
                              PageKit::TextLook {.size = 15}),
                [self] {
                    if (self) {
                        QCoro::Task<> picking = self->pickUnit();
                        Q_UNUSED(picking);
                    }
                });
            unit->setObjectName(QStringLiteral("ValidityPeriodUnit"));
            unit->setAccessibleName(ValidityPeriodDialog::unitName(parts->unit));
            line->addWidget(unit);
        }
        // The row gets no tap handler of its own, because the number input and the unit button
        // inside it take the taps.
        cardColumn->addWidget(ItemFormRows::row(periodLabel_, editor, {}));
    }
    rows_->addWidget(new ZyCard(card));
    if (mode_ == 0) {
        // Without a start date the preview turns into a red prompt to set one, the same condition
        // on which confirm() refuses.
        const bool known = period_.validFrom.has_value();
        auto *preview = PageKit::text(previewText(),
                                      PageKit::TextLook {.size = 12,
                                                         .weight = known ? QFont::DemiBold : QFont::Normal,
                                                         .color = known ? dim : QColor(Qt::red)});
        preview->setObjectName(QStringLiteral("ValidityPeriodPreview"));
        rows_->addWidget(preview);
    }
}

// Fills a rounded shape in the page colour; antialiasing smooths the curved corners, and the area
// outside them is left unpainted.
void ValidityPeriodDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(path, ZyContextExtensions::pageBackgroundColor());
}
