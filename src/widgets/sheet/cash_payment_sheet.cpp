/*
 * Builds the card that edits one payment entry and turns its typed texts into a new PaymentCash.
 * The constructor fills the fields from a private copy; changes to the amount or rate then refresh
 * the converted value in the amount's title. On save the raw texts go through the static
 * evaluate(), which decides between a refusal and a result, and an accepted copy becomes the
 * dialog's answer, which show() unpacks for its caller. A fetched rate goes into both payment_ and
 * the rate field, because reading and saving fall back to payment_ when the field is blank.
 */
#include "widgets/sheet/cash_payment_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_dates.h"
#include "core/http/apis.h"
#include "core/managers/cash_manager.h"
#include "core/managers/custom_currency_manager.h"
#include "widgets/app_icons.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Doubles closer than this count as equal: an amount below it is zero, and a rate within it of 1
// is 1:1.
constexpr double kPaymentTolerance = 1e-10;
constexpr int kPaymentSheetMaxWidth = 400;

bool hasCode(const std::optional<QString> &code)
{
    return code && !code->isEmpty();
}

// The whole text must be one number: the fields' validator lets "1.2.3" or "." through, and both
// give none here, as does a blank text.
std::optional<double> rateOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Fifteen significant digits keep a small rate such as 0.0069 intact, where the two decimals of
// fieldText() would show 0.01.
QString rateText(double rate)
{
    return QString::number(rate, 'g', 15);
}

// A title with a small grey note after it.
QString titleHtml(const QString &title, const QString &note, const QWidget *place)
{
    // The labels render rich text, so title and note are escaped; a "<" in either would otherwise
    // be read as markup.
    QString html = title.toHtmlEscaped();
    if (!note.isEmpty()) {
        html += QStringLiteral(" <span style=\"font-size:12px; color:%1\">%2</span>")
                    .arg(ZyContextExtensions::color54(place).name(QColor::HexArgb), note.toHtmlEscaped());
    }
    return html;
}

} // namespace

CashPaymentSheet::CashPaymentSheet(PaymentCash payment, QWidget *parent)
    : QWidget(parent)
    , payment_(payment.copy())
{
    setObjectName(QStringLiteral("CashPaymentSheet"));
    // An entry that has only the discount in the bill's currency gets the account's side by
    // division: 14 at a rate of 7 shows as 2. A rate near 0 is left out, as it can't be divided
    // by.
    if (!payment_.payDiscount && payment_.discount && payment_.rate && std::abs(*payment_.rate) >= kPaymentTolerance)
        payment_.payDiscount = *payment_.discount / *payment_.rate;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);

    // The account's icon and name.
    const CashBean cash = CashManager::instance().cashOf(payment_.cid);
    CashIconOptions look;
    look.cash = cash;
    look.size = 26;
    look.shape = CashIconOptions::Shape::circle;
    look.fit = ImageFit::cover;
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new CashIcon(look));
    title->addWidget(PageKit::text(CashDates::nameDesc(cash),
                                   PageKit::TextLook {.size = 16,
                                                      .weight = QFont::DemiBold,
                                                      .color = ZyContextExtensions::color87,
                                                      .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                      .wrap = true}),
                     1);
    column->addLayout(title);

    // Without an amount in the account's currency the field opens with the bill's amount.
    amountField_
        = makeField(fieldText(payment_.payAmount ? payment_.payAmount : std::optional<double>(payment_.amount)));
    discountField_ = makeField(fieldText(payment_.payDiscount), translate(QStringLiteral("(选填)")));
    rateField_ = makeField(payment_.rate ? rateText(*payment_.rate) : QString());
    amountField_->setObjectName(QStringLiteral("PaymentAmount"));
    discountField_->setObjectName(QStringLiteral("PaymentDiscount"));
    rateField_->setObjectName(QStringLiteral("PaymentRate"));

    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    amountTitle_ = new QLabel;
    amountTitle_->setTextFormat(Qt::RichText);
    rowColumn->addWidget(
        new MyListTile({.titleWidget = amountTitle_, .trailing = amountField_, .expandTrailing = true}));
    // Decided once, while the sheet is built; onSave() asks the same question again to know
    // whether the rate text counts.
    if (showExchangerate()) {
        auto *rateTitle = new QLabel(
            titleHtml(translate(QStringLiteral("汇率")),
                      QStringLiteral("(%1 -> %2)")
                          .arg(payment_.payCode.value_or(QString()), payment_.currencyCode.value_or(QString())),
                      this));
        rateTitle->setTextFormat(Qt::RichText);
        QWidget *trailing = rateField_;
        if (showRefreshExchangerate()) {
            trailing = new QWidget;
            auto *line = new QHBoxLayout(trailing);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(2);
            line->addWidget(rateField_, 1);
            ZyIconButton::Options iconLook;
            iconLook.iconSize = 20;
            iconLook.padding = QMargins(4, 4, 4, 4);
            iconLook.constraints = QSize(32, 32);
            refresh_ = new ZyIconButton(
                AppIcon::refresh, [this] { onExchangeRate(); }, iconLook);
            refresh_->setObjectName(QStringLiteral("PaymentRateRefresh"));
            line->addWidget(refresh_);
            // Only an entry without a rate is fetched for, and only where the refresh button is
            // offered. The request itself waits for showEvent(), but isFetching() is true from
            // here on.
            fetchOnShow_ = !payment_.rate && hasCode(payment_.payCode);
        }
        rowColumn->addWidget(new MyListTile({.titleWidget = rateTitle, .trailing = trailing, .expandTrailing = true}));
    } else {
        rateField_->hide();
    }
    rowColumn->addWidget(new MyListTile(
        {.title = translate(QStringLiteral("优惠")), .trailing = discountField_, .expandTrailing = true}));
    column->addWidget(new ZyCard(rows, {.margin = QMargins()}));

    auto *done = new ZyConfirmButton(translate(QStringLiteral("完成")), [this] { onSave(); });
    done->setObjectName(QStringLiteral("PaymentDone"));
    column->addWidget(done);

    setDialogCardBody(this, body, 16);

    connect(amountField_, &QLineEdit::textChanged, this, [this] { refreshApproximate(); });
    connect(rateField_, &QLineEdit::textChanged, this, [this] { refreshApproximate(); });
    for (QLineEdit *field : {amountField_, discountField_, rateField_})
        connect(field, &QLineEdit::returnPressed, this, [this] { onSave(); });
    // The connections above fire only on later changes, so the opening title is set here, once
    // both fields and the label exist.
    refreshApproximate();
}

QLineEdit *CashPaymentSheet::makeField(const QString &text, const QString &placeholder)
{
    auto *field = new QLineEdit(text);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    field->setPlaceholderText(placeholder.isEmpty() ? translate(QStringLiteral("点击输入...")) : placeholder);
    // Keeps signs and letters from being typed but not malformed numbers, which are left to
    // evaluate() on saving. The field owns the validator, so both go together.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
    field->setFont(styledFont(font(), 15));
    field->setMinimumWidth(120);
    return field;
}

QString CashPaymentSheet::fieldText(std::optional<double> value)
{
    // Blank instead of "0" lets the placeholder show; a tiny remainder of a calculation counts as
    // 0 too.
    if (!value || std::abs(*value) < kPaymentTolerance)
        return {};
    return NumExtension::toStringAsFixedWithoutZero(*value);
}

bool CashPaymentSheet::showExchangerate() const
{
    // Optionals are compared here, so an entry without a payCode differs from a set currencyCode
    // and still gets the row, though without the refresh button.
    return DataCenter::instance().profile().get().ext_setting.currencyEnable && hasCode(payment_.currencyCode)
        && payment_.currencyCode != payment_.payCode;
}

// Also guards the fetch on opening, so a rate the user defined is not replaced by the server's
// when the sheet appears.
bool CashPaymentSheet::showRefreshExchangerate() const
{
    if (!hasCode(payment_.payCode) || !hasCode(payment_.currencyCode))
        return false;
    const CustomCurrencyManager &currencies = CustomCurrencyManager::instance();
    return !currencies.isCustomCurrency(*payment_.payCode) && !currencies.isCustomCurrency(*payment_.currencyCode)
        && !currencies.hasCustomExchangerate(*payment_.payCode, *payment_.currencyCode);
}

double CashPaymentSheet::currentExchangerate() const
{
    // The fallback covers a blank or malformed text, so the title keeps a usable rate while the
    // user is still typing.
    if (const std::optional<double> typed = rateOf(rateField_->text()))
        return *typed;
    return payment_.rateOrOne();
}

QString CashPaymentSheet::approximateText() const
{
    const double rate = currentExchangerate();
    if (std::abs(rate - 1) < kPaymentTolerance)
        return {};
    // An unreadable amount counts as 0. For example, 20 typed at a rate of 7.2 gives 144 in the
    // bill's currency.
    const double typed = StringExt::calculate(amountField_->text()).value_or(0);
    return QStringLiteral("(≈ %1)").arg(NumExtension::numCurrencyWithCode(typed * rate, payment_.currencyCode));
}

void CashPaymentSheet::refreshApproximate()
{
    amountTitle_->setText(titleHtml(translate(QStringLiteral("金额")), approximateText(), this));
}

// Works on its own copy and on plain texts, without any widget. A refusal returns the entry
// unchanged, and the amount is judged before the discount, so only the first problem is reported.
CashPaymentSheet::Outcome CashPaymentSheet::evaluate(PaymentCash payment, const QString &amountText,
                                                     const QString &discountText,
                                                     const std::optional<QString> &rateText)
{
    const double amount = StringExt::calculate(amountText).value_or(0);
    if (std::abs(amount) < kPaymentTolerance || amount < 0)
        return {Refusal::amount, payment};
    const std::optional<double> discount = StringExt::calculate(discountText);
    // The tolerance lets a discount equal to the amount pass despite rounding: 100 off 100 is
    // accepted, 100.01 is refused. A discount text that can't be calculated goes on as none.
    if (discount && *discount - amount > kPaymentTolerance)
        return {Refusal::discount, payment};
    // Without a rate row the account pays in the bill's currency: 1:1.
    std::optional<double> rate;
    // A missing rateText means there is no rate row, while an empty one means a row left blank;
    // the two must stay apart, since only the second keeps payment.rate.
    if (rateText)
        rate = rateText->trimmed().isEmpty() ? payment.rate : rateOf(*rateText);
    payment.applyEntered(amount, discount, rate);
    return {Refusal::none, payment};
}

void CashPaymentSheet::onSave()
{
    std::optional<QString> rate;
    if (showExchangerate())
        rate = rateField_->text();
    const Outcome outcome = evaluate(payment_, amountField_->text(), discountField_->text(), rate);
    switch (outcome.refusal) {
    case Refusal::amount: {
        showToast(translate(QStringLiteral("账单金额不正确")));
        QPointer<QLineEdit> field = amountField_;
        // The focus moves only after the current event is done. The timer is dropped if the sheet
        // is gone by then, and the QPointer covers the field's own deletion.
        QTimer::singleShot(0, this, [field] {
            if (field)
                field->setFocus();
        });
        return;
    }
    case Refusal::discount:
        showToast(translate(QStringLiteral("优惠金额不能大于账单金额")));
        discountField_->setFocus();
        return;
    case Refusal::none:
        break;
    }
    // Reached only by an accepted entry, so payment_ survives a refusal untouched. Outside a
    // dialog nothing closes, and the result can be read from payment().
    payment_ = outcome.payment;
    if (isInZyDialog(this))
        closeZyDialog(this, QVariant::fromValue(payment_));
}

QCoro::Task<> CashPaymentSheet::onExchangeRate()
{
    // Both codes are dereferenced for the request below, so they must be set.
    if (!hasCode(payment_.payCode) || !hasCode(payment_.currencyCode))
        co_return;
    const std::optional<Apis::ExchangeRateAnswer> answer
        = co_await request_.ask(this, *payment_.payCode, *payment_.currencyCode, QStringLiteral("CashPaymentSheet"));
    // No rate is made up: without an answer the entry keeps the rate it had.
    if (!answer || !answer->isOk())
        co_return;
    // Stored in the entry as well, so that clearing the field later falls back to the fetched
    // rate. Setting the text then refreshes the title through textChanged.
    payment_.rate = *answer->rate;
    rateField_->setText(rateText(*answer->rate));
}

void CashPaymentSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    amountField_->setFocus();
    if (fetchOnShow_) {
        // Cleared before the call because a widget can be shown more than once; a second show
        // event must not fetch again. The task starts running at once and is not awaited.
        fetchOnShow_ = false;
        onExchangeRate();
    }
}

QCoro::Task<std::optional<PaymentCash>> CashPaymentSheet::show(QWidget *context, PaymentCash payment)
{
    ZyDialogOptions options = cardDialogOptions(kPaymentSheetMaxWidth);
    options.barrierDismissible = true;
    options.dismissWithEsc = true;
    auto *sheet = new CashPaymentSheet(std::move(payment));
    const std::optional<QVariant> answer = co_await showZyDialog(context, sheet, options);
    // A dialog dismissed by the barrier or Esc brings no PaymentCash. The type is checked first,
    // since value() would otherwise yield a default-built entry that looks like a saved one.
    if (!answer || answer->userType() != qMetaTypeId<PaymentCash>())
        co_return std::nullopt;
    co_return answer->value<PaymentCash>();
}
