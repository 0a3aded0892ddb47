/*
 * Builds two keypad-driven forms, one that edits the amounts of a single period and one that puts
 * together an early repayment. The typed texts live in observables owned by the sheet; the rows
 * and the digit pad work on those same observables, and the texts become numbers when a figure is
 * needed. A static show mounts the sheet in a headerless dialog and waits. The confirm button runs
 * onSave, which validates and closes the dialog with its answer in a QVariant, and show unpacks
 * that for the caller. Nothing is stored here: a dismissed dialog gives none, and a made component
 * goes back to the opener.
 */
#include "features/functions/installment/installment_component_sheets.h"

#include "app/app_navigator.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/installment_calculator.h"
#include "features/functions/installment/installment_parts.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_node.h"
#include "widgets/keypad_overlay.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_input.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_text_button.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A row of a title and a number field bound to `text`.
QWidget *installmentNumberRow(const QString &title, const QString &subtitle, Observable<QString> *text,
                              FocusNode *focus, const QString &placeholder, const QString &name, bool stepper = false,
                              std::optional<double> upper = std::nullopt)
{
    // The field keeps the pointer, so `text` has to outlive the row; both sheets pass their own
    // members.
    NumberCustomInputOptions field;
    field.value = text;
    field.focusNode = focus;
    field.height = 34;
    field.withButtons = stepper;
    if (stepper) {
        // The limits go with the stepper: the period field runs from 1 to `upper`, while the
        // amount fields get no bounds here and are checked in onSave.
        field.lowerBound = 1;
        field.upperBound = upper;
    }
    field.displayBuilder = NumberCustomInput::textDisplay(placeholder, 16);
    auto *input = new NumberCustomInput(field);
    input->setObjectName(name + QStringLiteral("Input"));
    input->setAccessibleName(title);
    input->setMinimumWidth(stepper ? 140 : 120);
    MyListTileOptions options;
    options.title = title;
    options.subtitle = subtitle;
    options.trailing = input;
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    auto *tile = new MyListTile(options);
    tile->setObjectName(name);
    return tile;
}

double installmentSheetNumber(const QString &text)
{
    QString normal = text;
    normal.replace(QChar(0xFF0C), QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// A number field of a sheet and how its keypad types.
struct InstallmentKeypadField
{
    // The node belongs to the sheet and outlives the input it is attached to, which may be
    // replaced.
    FocusNode *focus = nullptr;
    Observable<QString> *text = nullptr;
    // Hides the decimal point on the pad; set for the period number.
    bool whole = false;
};

// The keypad panel at the foot of a sheet: the focused field's digit pad,
// with arrows to the field before and after it.
KeypadOverlay *addInstallmentKeypad(QWidget *owner, QVBoxLayout *column, const QList<InstallmentKeypadField> &fields)
{
    auto *keypad = new KeypadOverlay;
    keypad->setObjectName(QStringLiteral("installmentSheetKeypad"));
    column->addWidget(keypad);
    QPointer<KeypadOverlay> panel(keypad);
    // The order of `fields` decides where the arrows lead, so it has to match the order of the
    // rows on screen. The first field gets no back arrow and the last no forward arrow.
    for (qsizetype at = 0; at < fields.size(); ++at) {
        const InstallmentKeypadField field = fields.at(at);
        FocusNode *previous = at > 0 ? fields.at(at - 1).focus : nullptr;
        FocusNode *next = at + 1 < fields.size() ? fields.at(at + 1).focus : nullptr;
        // The lambda copies the field and its neighbours because the list is gone by the time
        // focus changes. With `owner` as context the connection ends with the sheet.
        QObject::connect(field.focus, &FocusNode::focusChanged, owner, [panel, field, previous, next](bool focused) {
            // Looked up at focus time, not captured: the prepayment sheet rebuilds its principal
            // row, which puts a new input on the same node.
            QWidget *input = field.focus->attachedWidget();
            // Losing focus leaves the panel as it is, and the input it already serves is not given
            // a second keyboard.
            if (!focused || !panel || !input || panel->input() == input)
                return;
            NumericKeyboardOptions look;
            look.hideDot = field.whole;
            KeypadOverlayToolbar toolbar;
            if (previous)
                toolbar.onPrevious = [previous] { previous->requestFocus(); };
            if (next)
                toolbar.onNext = [next] { next->requestFocus(); };
            panel->open(input, new NumericKeyboard(*field.text, look), toolbar);
        });
    }
    return keypad;
}

// Groups the rows into one block; the stretch below takes up spare height, so the rows stay at the
// top.
QWidget *installmentSheetBody(const QList<QWidget *> &rows)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 0, 8, 12);
    column->addWidget(BillTemplateMixin::collection(rows));
    column->addStretch(1);
    return body;
}

// A tinted text button of a sheet's own title bar.
QWidget *sheetTextAction(const QWidget *, const QString &text, const QString &key, std::function<void()> onTap)
{
    QLabel *label = PageKit::text(
        text, PageKit::TextLook {.size = 16, .weight = QFont::DemiBold, .color = ZyContextExtensions::tintColor});
    ZyTextButtonOptions look;
    look.height = 36;
    auto *button = new ZyTextButton(label, std::move(onTap), look);
    button->setObjectName(key);
    button->setAccessibleName(text);
    return button;
}

// Opens a sheet in the common dialog without its header: the sheet's own
// title bar (title, the leading and trailing actions) over it, at most 400
// wide and 85 % of the window high, over the sheets' barrier.
QCoro::Task<std::optional<QVariant>> showInstallmentSheet(QWidget *over, QWidget *sheet, const QString &title,
                                                          QWidget *leading, QWidget *trailing)
{
    // The bar becomes the first item of the sheet's own layout, above the scroll area, so it stays
    // put while the rows scroll. A sheet without a QVBoxLayout would open with no title and no
    // buttons.
    CustomCupertinoPageBarOptions bar;
    bar.title = title;
    bar.leading = leading;
    bar.trailing = trailing;
    bar.borderRadius = CornerRadii {8, 8, 0, 0};
    if (auto *column = qobject_cast<QVBoxLayout *>(sheet->layout()))
        column->insertWidget(0, new CustomCupertinoPageBar(bar));
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierColor = ZyContextExtensions::barrierColor(over);
    // In a window 900 high the dialog may grow to 765.
    const double windowHeight = over->window() ? over->window()->height() : over->height();
    options.constraints = SizeLimits {0, 400, 0, windowHeight * 0.85};
    // Asks for 380 of the permitted 400, or less over a narrow widget: at 320 the sheet asks for
    // 320.
    sheet->setMinimumWidth(std::min(380, over->width()));
    co_return co_await showZyDialog(over, sheet, options);
}

} // namespace

// ---- InstallmentComponentSheet ----

InstallmentComponentSheet::InstallmentComponentSheet(InstallmentComponent component, bool resetEnable,
                                                     std::optional<MortgageInfo> info, QWidget *parent)
    : QWidget(parent)
    , component_(std::move(component))
    , principal_(startText(component_.amount))
    , interest_(startText(component_.interest))
    , fund_(startText(component_.gjj))
    , principalFocus_(new FocusNode(this))
    , fundFocus_(new FocusNode(this))
    , interestFocus_(new FocusNode(this))
{
    // The initializers above read component_, which works because the class declares it before the
    // texts. The reset button is made in show, so the flag changes nothing in the form.
    Q_UNUSED(resetEnable);
    setObjectName(QStringLiteral("installmentComponentSheet"));
    // Having mortgage info affects the principal's title; its type decides below whether that row
    // is shown.
    mortgage_ = info.has_value();
    showsFund_ = component_.gjj > 0;
    // A hidden principal keeps its starting text, so onSave still reads it and passes it on.
    showsPrincipal_ = !(info && info->type == 1);
    QList<QWidget *> rows;
    if (showsPrincipal_)
        rows << installmentNumberRow(principalTitle(), QString(), &principal_, principalFocus_,
                                     translate(QStringLiteral("点击输入...")), QStringLiteral("componentPrincipal"));
    if (showsFund_)
        rows << installmentNumberRow(translate(QStringLiteral("公积金本金")), QString(), &fund_, fundFocus_,
                                     translate(QStringLiteral("点击输入...")), QStringLiteral("componentFund"));
    rows << installmentNumberRow(translate(QStringLiteral("利息")), QString(), &interest_, interestFocus_,
                                 translate(QStringLiteral("(选填)")), QStringLiteral("componentInterest"));
    // The keypad goes below the scroll area in the same column. Its field list repeats the
    // conditions of the rows, so the arrows cannot lead to a field that was left out.
    auto *column = bareColumn(this);
    column->addWidget(new FittedScrollArea(installmentSheetBody(rows)), 1);
    QList<InstallmentKeypadField> fields;
    if (showsPrincipal_)
        fields << InstallmentKeypadField {principalFocus_, &principal_};
    if (showsFund_)
        fields << InstallmentKeypadField {fundFocus_, &fund_};
    fields << InstallmentKeypadField {interestFocus_, &interest_};
    keypad_ = addInstallmentKeypad(this, column, fields);
    QPointer<InstallmentComponentSheet> self(this);
    // Waits for the next turn of the event loop, since the sheet is not yet in its dialog while
    // the constructor runs. When interest is the sole field, startFocus gives -1 and no field is
    // focused.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->startFocus() == 0)
            self->principalFocus_->requestFocus();
        else if (self->startFocus() == 1)
            self->fundFocus_->requestFocus();
    });
}

InstallmentComponentSheet::~InstallmentComponentSheet() = default;

// A negligible amount becomes empty text so that the placeholder shows; onSave reads that back as
// 0.
QString InstallmentComponentSheet::startText(double value)
{
    if (NumExtension::isNegligible(value))
        return QString();
    return NumExtension::toStringAsFixedWithoutZero(value, 2);
}

// The commercial title is needed just where a fund row stands beside it; a mortgage period without
// a fund part keeps the plain one.
QString InstallmentComponentSheet::principalTitle() const
{
    return translate(mortgage_ && showsFund_ ? QStringLiteral("商贷本金") : QStringLiteral("本金"));
}

int InstallmentComponentSheet::startFocus() const
{
    if (showsPrincipal_)
        return 0;
    return showsFund_ ? 1 : -1;
}

// Blank fields read as 0 and pass, so a negative principal or interest is what gets refused. A
// refusal leaves the dialog open with the typed texts intact.
std::optional<InstallmentComponent> InstallmentComponentSheet::onSave()
{
    const double principal = installmentSheetNumber(principal_.get());
    const double interest = installmentSheetNumber(interest_.get());
    const double fund = installmentSheetNumber(fund_.get());
    if (!(principal >= 0) || !(interest >= 0)) {
        showToast(translate(QStringLiteral("输入错误")));
        QPointer<InstallmentComponentSheet> self(this);
        // Focus is moved after the current click has been handled, not in the middle of it.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->principalFocus_->requestFocus();
        });
        return std::nullopt;
    }
    // The arguments run principal, fund, interest, unlike the order in which they are read above.
    // They are plain numbers, so a swap would still compile.
    const InstallmentComponent made = InstallmentCalculator::copyWith(component_, principal, fund, interest);
    // The dialog result is what show waits for; the return value serves a direct caller of onSave.
    closeZyDialog(this, QVariant::fromValue(InstallmentSheetAnswer {false, made}));
    return made;
}

// Opens over the global navigator when there is one, otherwise over `context`; with neither it
// answers none at once. The buttons hold a guarded pointer because they call back into a sheet
// that the dialog may already have destroyed.
QCoro::Task<std::optional<InstallmentSheetAnswer>> InstallmentComponentSheet::show(QWidget *context,
                                                                                 InstallmentComponent component,
                                                                                 bool resetEnable,
                                                                                 std::optional<MortgageInfo> info)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return std::nullopt;
    auto *sheet = new InstallmentComponentSheet(component, resetEnable, std::move(info));
    QPointer<InstallmentComponentSheet> guard(sheet);
    QWidget *reset = nullptr;
    if (resetEnable)
        reset = sheetTextAction(sheet, translate(QStringLiteral("重置")), QStringLiteral("componentReset"), [guard] {
            // A reset carries an empty component, so the receiver has to test the flag before
            // using the amounts.
            if (guard)
                closeZyDialog(guard, QVariant::fromValue(InstallmentSheetAnswer {true, {}}));
        });
    QWidget *confirm = sheetTextAction(sheet, translate(QStringLiteral("确定")), QStringLiteral("componentConfirm"), [guard] {
        if (guard)
            guard->onSave();
    });
    const std::optional<QVariant> result
        = co_await showInstallmentSheet(over, sheet, translate(QStringLiteral("调整还款金额")), reset, confirm);
    if (!result || !result->canConvert<InstallmentSheetAnswer>())
        co_return std::nullopt;
    co_return result->value<InstallmentSheetAnswer>();
}

// ---- InstallmentPrepaymentSheet ----

int InstallmentPrepaymentSheet::maxPeriod(const InstallmentBean &plan)
{
    // With 3 of 12 periods paid this gives 4; with all 12 paid it stays at 12.
    return std::min(plan.paidPeriod() + 1, plan.periods);
}

double InstallmentPrepaymentSheet::remainAmount(const InstallmentBean &plan, int k)
{
    // Outside the permitted range the answer comes from the plan's running total, not from its
    // components.
    if (k < 1 || k > maxPeriod(plan))
        return plan.amount - plan.paidAmount;
    // For an amount of 1200 with components of 100 for periods 1 to 3, k = 4 leaves 900 and k = 2
    // leaves 1100. Period k itself is not deducted, and a plan without components leaves the full
    // amount.
    double stored = 0;
    for (const InstallmentComponent &component : plan.components.value_or(QList<InstallmentComponent>()))
        if (component.peroid < k)
            stored += component.amount;
    return plan.amount - stored;
}

InstallmentPrepaymentSheet::InstallmentPrepaymentSheet(InstallmentBean plan, QWidget *parent)
    : QWidget(parent)
    , plan_(std::move(plan))
    , period_(QString::number(maxPeriod(plan_)))
    , principal_(NumExtension::toDoubleStringAsFixed(remainAmount(plan_, maxPeriod(plan_))))
    , periodFocus_(new FocusNode(this))
    , principalFocus_(new FocusNode(this))
    , interestFocus_(new FocusNode(this))
{
    // plan_ is declared first in the class, so the starting period and principal are worked out
    // from the moved-in plan and not from the emptied parameter.
    setObjectName(QStringLiteral("installmentPrepaymentSheet"));
    QWidget *periodRow = installmentNumberRow(translate(QStringLiteral("在哪一期提前还款")), QString(), &period_,
                                              periodFocus_, QString(), QStringLiteral("prepaymentPeriod"), true,
                                              double(maxPeriod(plan_)));
    // The row helper returns the tile alone, so the input is fetched from among its children.
    periodInput_ = periodRow->findChild<NumberCustomInput *>();
    auto *column = bareColumn(this);
    auto *rows = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    // An empty holder keeps the principal's place between period and interest while the row inside
    // it is replaced.
    auto *slot = new QWidget;
    auto *slotColumn = new QVBoxLayout(slot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    const auto buildPrincipal = [this, slotColumn] {
        // Gone at once: the row's field reads the sheet's text, which may
        // not outlive a deferred deletion. The change comes from the period
        // field, never from inside this row.
        delete principalRow_;
        // The unpaid sum is a fixed subtitle of the row, which is why a new period means a new row
        // and not just a new text.
        principalRow_ = installmentNumberRow(translate(QStringLiteral("本金")), remainText(), &principal_,
                                             principalFocus_, translate(QStringLiteral("点击输入...")),
                                             QStringLiteral("prepaymentPrincipal"));
        slotColumn->addWidget(principalRow_);
    };
    buildPrincipal();
    column->addWidget(new FittedScrollArea(installmentSheetBody(
                          {periodRow, slot,
                           installmentNumberRow(translate(QStringLiteral("利息")), QString(), &interest_,
                                                interestFocus_, translate(QStringLiteral("(选填)")),
                                                QStringLiteral("prepaymentInterest"))})),
                      1);
    keypad_ = addInstallmentKeypad(this, column,
                                   {{periodFocus_, &period_, true}, {principalFocus_, &principal_}, {interestFocus_, &interest_}});
    // The principal follows the period until the sheet is confirmed.
    period_.listen(this, [this, buildPrincipal](const QString &) {
        // Replaces whatever principal was typed. The text is set before the row is rebuilt, so the
        // new field starts with the new amount.
        principal_.set(NumExtension::toDoubleStringAsFixed(
            remainAmount(plan_, int(installmentSheetNumber(period_.get())))));
        // Noted before the rebuild, because deleting the row takes the focused input with it; the
        // node then hands the focus to the new one.
        const bool focused = principalFocus_->hasFocus();
        buildPrincipal();
        if (focused)
            principalFocus_->requestFocus();
    });
    QPointer<InstallmentPrepaymentSheet> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->principalFocus_->requestFocus();
    });
}

InstallmentPrepaymentSheet::~InstallmentPrepaymentSheet() = default;

QString InstallmentPrepaymentSheet::remainText() const
{
    // Text that is not a whole number is passed on as 0, which lies outside the range and so shows
    // the plan's overall unpaid principal.
    bool isInt = false;
    const int k = period_.get().toInt(&isInt);
    return translateArgs(QStringLiteral("剩余未还本金 %s"),
                         {NumExtension::formatCurrency(remainAmount(plan_, isInt ? k : 0))});
}

// Checks the period first, since the remainder depends on it, then the signs, and last asks about
// a low amount. Each refusal leaves the sheet open.
QCoro::Task<std::optional<InstallmentComponent>> InstallmentPrepaymentSheet::onSave()
{
    bool isInt = false;
    int k = period_.get().toInt(&isInt);
    if (!isInt)
        k = 0;
    const double interest = installmentSheetNumber(interest_.get());
    const double principal = installmentSheetNumber(principal_.get());
    if (k < 1 || k > maxPeriod(plan_)) {
        showToast(translate(QStringLiteral("请输入正确的期数")));
        periodFocus_->requestFocus();
        co_return std::nullopt;
    }
    if (!(principal >= 0) || !(interest >= 0)) {
        showToast(translate(QStringLiteral("输入错误")));
        principalFocus_->requestFocus();
        co_return std::nullopt;
    }
    const double remain = remainAmount(plan_, k);
    QPointer<InstallmentPrepaymentSheet> self(this);
    // Less than the remainder needs a confirmation; a negligible difference does not, and neither
    // does paying more.
    if (principal < remain && !NumExtension::isNegligible(remain - principal)) {
        const std::optional<bool> sure = co_await showAlertDialog(
            translate(QStringLiteral("提示")),
            translateArgs(QStringLiteral("剩余未还本金总额为%s，确定要低于该金额进行提前还款吗？"),
                          {NumExtension::formatCurrency(remain)}));
        // The sheet can be closed while the question is open, so `self` is tested before members
        // are touched again. A dismissed question counts as a no.
        if (!self || !sure || !*sure)
            co_return std::nullopt;
    }
    InstallmentComponent made;
    made.peroid = k;
    made.amount = principal;
    made.interest = interest;
    // Both marks are set: the amounts are entered by hand, and the period is an early repayment.
    made.custom = true;
    made.prepayment = true;
    if (self)
        closeZyDialog(this, QVariant::fromValue(made));
    co_return made;
}

QCoro::Task<std::optional<InstallmentComponent>> InstallmentPrepaymentSheet::show(QWidget *context,
                                                                                InstallmentBean plan)
{
    // Read before the plan is moved into the sheet; a prepaid plan answers none without opening a
    // dialog.
    if (InstallmentCalculator::isPrepayment(plan))
        co_return std::nullopt;
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over)
        co_return std::nullopt;
    auto *sheet = new InstallmentPrepaymentSheet(std::move(plan));
    QPointer<InstallmentPrepaymentSheet> guard(sheet);
    QWidget *confirm = sheetTextAction(sheet, translate(QStringLiteral("确定")), QStringLiteral("prepaymentConfirm"), [guard] {
        // The returned task is dropped on purpose of the design: a QCoro task starts at once and
        // runs on without its handle, and its answer arrives through the dialog result.
        if (guard)
            guard->onSave();
    });
    const std::optional<QVariant> result
        = co_await showInstallmentSheet(over, sheet, translate(QStringLiteral("提前还款")), nullptr, confirm);
    if (!result || !result->canConvert<InstallmentComponent>())
        co_return std::nullopt;
    co_return result->value<InstallmentComponent>();
}
