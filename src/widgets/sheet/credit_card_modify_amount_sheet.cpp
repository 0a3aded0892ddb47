/*
 * Turns an amount typed on a keypad into a signed card balance: money owed is negative, money in
 * the holder's favour positive. Keypad and sheet share one observable text, and a change in it
 * redraws the value label. Confirming evaluates that text, converts it by the current mode and
 * closes the dialog with the balance as its answer. The static coroutine opens that dialog and
 * unpacks the answer.
 */
#include "widgets/sheet/credit_card_modify_amount_sheet.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/translation_service.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/styled_font.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_sliding_control.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kModifyAmountMaxWidth = 400;
constexpr double kMaxHeightShare = 0.85;

} // namespace

CreditCardModifyAmountSheet::CreditCardModifyAmountSheet(double creditLimit, double installmentLimit, QWidget *parent)
    : QWidget(parent)
    , creditLimit_(creditLimit)
    , installmentLimit_(installmentLimit)
{
    setObjectName(QStringLiteral("CreditCardModifyAmountSheet"));
    setFocusPolicy(Qt::StrongFocus);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(14);
    ZySlidingControl::Options look;
    look.fixedWidth = 100;
    // The control works on plain ints, so modes are cast on the way in and cast back before
    // setMode.
    switch_ = ZySlidingControl::create<int>(
        int(mode_), [this](const int &value) { setMode(Mode(value)); },
        {{int(Mode::debt), translate(QStringLiteral("当前欠款"))},
         {int(Mode::remaining), translate(QStringLiteral("剩余额度"))},
         {int(Mode::overpayment), translate(QStringLiteral("溢缴款"))}},
        look);
    column->addWidget(switch_, 0, Qt::AlignHCenter);
    value_ = new QLabel;
    value_->setObjectName(QStringLiteral("CreditCardValue"));
    value_->setAlignment(Qt::AlignCenter);
    value_->setMinimumHeight(44);
    column->addWidget(value_);
    NumericKeyboard::Options keys;
    keys.onChanged = [this](const QString &) { refresh(); };
    keypad_ = new NumericKeyboard(text_, keys);
    column->addWidget(keypad_);
    auto *confirmButton = new ZyConfirmButton(translate(QStringLiteral("确定")), [this] { confirm(); });
    confirmButton->setObjectName(QStringLiteral("CreditCardConfirm"));
    column->addWidget(confirmButton);

    setDialogCardBody(this, body, 16);
    text_.listen(this, [this](const QString &) { refresh(); });
    refresh();
}

// With a limit of 10000 and 2000 held by installments, 3000 remaining gives −(10000 − 3000 − 2000)
// = −5000. Typing 9000 instead gives +1000, so this mode can also end in a positive balance.
double CreditCardModifyAmountSheet::balanceFor(Mode mode, double typed, double creditLimit, double installmentLimit)
{
    switch (mode) {
    case Mode::debt:
        return -typed;
    case Mode::remaining:
        return -(creditLimit - typed - installmentLimit);
    case Mode::overpayment:
        return typed;
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler that
    // checks enum switches can report a mode added without its formula.
    return 0;
}

QString CreditCardModifyAmountSheet::hintOf(Mode mode)
{
    switch (mode) {
    case Mode::debt:
        return QStringLiteral("请输入实际欠款");
    case Mode::remaining:
        return QStringLiteral("请输入剩余可用额度");
    case Mode::overpayment:
        return QStringLiteral("请输入溢缴款");
    }
    return {};
}

// The typed text stays, so the same digits are read under the new meaning. The switch is set here
// too, which keeps it in step when the mode is changed from code.
void CreditCardModifyAmountSheet::setMode(Mode mode)
{
    mode_ = mode;
    switch_->setValue(QVariant::fromValue(int(mode)));
    refresh();
}

void CreditCardModifyAmountSheet::refresh()
{
    // Empty text shows the mode's hint, small and pale; otherwise the label shows the expression
    // as typed, not its result.
    const bool empty = text_.get().isEmpty();
    value_->setText(empty ? translate(hintOf(mode_)) : text_.get());
    // Read again on a change of the number font or the text scale.
    ThemeFollow::apply(
        value_,
        [this, empty] {
            value_->setFont(empty ? styledFont(font(), 15)
                                  : styledFont(AppTheme::instance().numberStyle(), 28, QFont::DemiBold));
        },
        QStringLiteral("valueFont"));
    QPalette palette = value_->palette();
    palette.setColor(QPalette::WindowText,
                     empty ? ZyContextExtensions::color38(this) : ZyContextExtensions::color87(this));
    value_->setPalette(palette);
}

void CreditCardModifyAmountSheet::confirm()
{
    // The fallback 0 stands for the typed amount, not the balance, and still goes through the
    // mode's formula.
    const double typed = StringExt::calculate(text_.get()).value_or(0);
    const double balance = balanceFor(mode_, typed, creditLimit_, installmentLimit_);
    if (isInZyDialog(this))
        closeZyDialog(this, QVariant(balance));
}

void CreditCardModifyAmountSheet::keyPressEvent(QKeyEvent *event)
{
    // The keypad holds the focus, so Enter gets here when the keypad leaves the key unhandled and
    // Qt passes it up to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CreditCardModifyAmountSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Typed digits go to the keypad.
    keypad_->setFocus();
}

QCoro::Task<std::optional<double>> CreditCardModifyAmountSheet::show(double creditLimit, double installmentLimit)
{
    QWidget *root = zyRootContext();
    ZyDialogOptions options = cardDialogOptions(kModifyAmountMaxWidth);
    options.barrierColor = ZyContextExtensions::barrierColor(root);
    // Without a root window a height of 800 is assumed. A window 1000 high lets the sheet grow to
    // 850.
    const double windowHeight = root ? root->height() : 800;
    options.constraints = SizeLimits {0, double(kModifyAmountMaxWidth), 0, windowHeight * kMaxHeightShare};
    auto *sheet = new CreditCardModifyAmountSheet(creditLimit, installmentLimit);
    const std::optional<QVariant> answer = co_await showZyDialog(root, sheet, options);
    // A dismissed dialog yields no value, which callers can tell apart from a balance of 0.
    if (!answer || !answer->canConvert<double>())
        co_return std::nullopt;
    co_return answer->toDouble();
}
