/*
 * Lets the user settle the rate between two currencies for a given amount and hands it to an
 * awaiting caller. The pair rate_ and converted_ is the shared state: a rate passed in, a server
 * answer and a typed number all go through applyRate, which sets both and has refresh rewrite the
 * labels and the confirm action. The request and the two typing methods are coroutines that
 * suspend midway, so each checks what came back before it writes to the dialog. Confirming closes
 * the view with rate_, which show turns from a QVariant back into an optional rate.
 */
#include "widgets/dialogs/exchange_rate_dialog.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/currency_bean.h"
#include "core/http/apis.h"
#include "widgets/app_icons.h"
#include "widgets/currency_flag.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/exchange_rate_frame.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kInset = 15;
constexpr int kValueWidth = 120;
constexpr double kFlagEmojiSize = 48;
constexpr QSizeF kFlagIconSize(72, 48);
constexpr int kIconRetries = 5;

} // namespace

ExchangeRateDialog::ExchangeRateDialog(CurrencyBean from, CurrencyBean to, std::optional<double> exchangerate,
                                       QString amountLabel, double amount, QWidget *parent)
    : QWidget(parent)
    , from_(std::move(from))
    , to_(std::move(to))
    , amountLabel_(std::move(amountLabel))
    , amount_(std::isfinite(amount) ? amount : 0)
{
    setObjectName(QStringLiteral("ExchangeRateDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, kInset);
    column->setSpacing(0);

    auto *closeRow = new QHBoxLayout;
    closeRow->setContentsMargins(0, 4, 4, 0);
    closeRow->addStretch();
    close_ = new ZyBackButton([this] { closeZyDialog(this); });
    close_->setObjectName(QStringLiteral("ExchangeRateClose"));
    closeRow->addWidget(close_);
    column->addLayout(closeRow);

    auto *currencies = new QHBoxLayout;
    currencies->setContentsMargins(kInset, 0, kInset, 0);
    currencies->setSpacing(8);
    currencies->addWidget(currencyColumn(from_), 0, Qt::AlignTop);
    // The stretch factors are 0, 1 and 0, so the amount takes the width the two currency columns
    // leave over.
    currencies->addWidget(amountColumn(), 1, Qt::AlignVCenter);
    currencies->addWidget(currencyColumn(to_), 0, Qt::AlignTop);
    column->addLayout(currencies);
    column->addSpacing(kInset);

    // The row has a single trailing slot, so the value and the refresh button share this holder.
    auto *rateTrailing = new QWidget;
    auto *rateLine = new QHBoxLayout(rateTrailing);
    rateLine->setContentsMargins(0, 0, 0, 0);
    rateLine->setSpacing(0);
    rateLabel_ = valueLabel();
    rateLabel_->setObjectName(QStringLiteral("RateValue"));
    rateLine->addWidget(rateLabel_);
    // The returned Task is discarded here: the coroutine runs on by itself and reports through the
    // labels, not to the button.
    refresh_ = rateRefreshButton([this] { reqExchangerate(); });
    refresh_->setObjectName(QStringLiteral("RateRefresh"));
    rateLine->addWidget(refresh_);
    MyListTileOptions rateRow;
    rateRow.title = translate(QStringLiteral("汇率"));
    rateRow.trailing = rateTrailing;
    rateRow.onTap = [this] { typeRate(); };
    rateRow_ = new MyListTile(rateRow);
    rateRow_->setObjectName(QStringLiteral("RateRow"));

    convertedLabel_ = valueLabel();
    convertedLabel_->setObjectName(QStringLiteral("ConvertedValue"));
    MyListTileOptions convertedRow;
    convertedRow.title = amountLabel_ + QStringLiteral("(") + to_.code + QStringLiteral(")");
    convertedRow.subtitle = translate(QStringLiteral("修改可自动调整汇率"));
    convertedRow.trailing = convertedLabel_;
    // Without an amount no rate follows from a converted amount: the row
    // takes no input then.
    if (!NumExtension::isZero(amount_))
        convertedRow.onTap = [this] { typeConverted(); };
    convertedRow_ = new MyListTile(convertedRow);
    convertedRow_->setObjectName(QStringLiteral("ConvertedRow"));

    auto *rows = new QWidget;
    auto *rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    rowColumn->addWidget(rateRow_);
    rowColumn->addWidget(new DialogDivider);
    rowColumn->addWidget(convertedRow_);
    ZyCardOptions card;
    card.margin = QMargins(kInset, 0, kInset, 0);
    column->addWidget(new ZyCard(rows, card));
    column->addSpacing(kInset);

    confirm_ = rateConfirmButton(translate(QStringLiteral("确 定")));
    confirm_->setObjectName(QStringLiteral("ExchangeRateConfirm"));
    setZyDialogDefaultButton(confirm_->button());
    column->addWidget(confirm_);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(exchangeRateCard(body));

    // rate() and converted() hand these observables out writable, so the listeners keep the labels
    // and the button in step with values set from outside as well.
    rate_.listen(this, [this](double) { refresh(); });
    converted_.listen(this, [this](double) { refresh(); });
    // Comes after all widgets are built, since applyRate ends in refresh, which dereferences both
    // labels and the confirm button. A passed rate of 7.25 with an amount of 200 gives 1450 at
    // once and asks no server; a missing or unusable rate starts a request instead.
    if (exchangerate && isUsableRate(*exchangerate))
        applyRate(*exchangerate, *exchangerate * amount_);
    else
        reqExchangerate();
    // Needed for the request branch, where the answer may still be pending and nothing has filled
    // the labels or settled the confirm button yet.
    refresh();
}

QWidget *ExchangeRateDialog::currencyColumn(const CurrencyBean &currency)
{
    auto *holder = new QWidget;
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto *flag = new CurrencyFlag(currency, kFlagEmojiSize, kFlagIconSize, kIconRetries);
    stack->addWidget(flag, 0, Qt::AlignHCenter);
    QLabel *name = PageKit::text(currency.name,
                                 PageKit::TextLook {.size = 14,
                                                    .weight = QFont::Normal,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = Qt::AlignCenter,
                                                    .wrap = true});
    name->setWordWrap(false);
    // At least as wide as the 72 kept for an icon flag, so a short currency name does not narrow
    // its column.
    name->setMinimumWidth(int(kFlagIconSize.width()));
    stack->addWidget(name);
    return holder;
}

QWidget *ExchangeRateDialog::amountColumn()
{
    // No stretch here: a content that stretches would make its dialog as
    // tall as the window.
    auto *holder = new QWidget;
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    stack->setAlignment(Qt::AlignVCenter);
    QLabel *amount = PageKit::text(from_.unit + NumExtension::formatCurrency(amount_),
                                   PageKit::TextLook {.size = 18,
                                                      .weight = QFont::DemiBold,
                                                      .color = ZyContextExtensions::color87,
                                                      .alignment = Qt::AlignCenter,
                                                      .wrap = true});
    amount->setWordWrap(false);
    amount->setObjectName(QStringLiteral("AmountText"));
    stack->addWidget(amount);
    stack->addWidget(new ZyIconView(AppIcon::arrowForward, 24, ZyContextExtensions::color54), 0, Qt::AlignHCenter);
    return holder;
}

QLabel *ExchangeRateDialog::valueLabel()
{
    QLabel *value = PageKit::text(QString(),
                                  PageKit::TextLook {.size = 15,
                                                     .weight = QFont::Medium,
                                                     .color = ZyContextExtensions::tintColor,
                                                     .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                                     .wrap = true});
    value->setWordWrap(false);
    // The width stays the same whatever the number, so a new rate does not shift the refresh
    // button or the title beside it.
    value->setFixedWidth(kValueWidth);
    return value;
}

QString ExchangeRateDialog::rateText() const
{
    // A rate that could not be fetched shows as nothing, never as a number
    // the user might take for a rate.
    if (failed_ && !hasRate())
        return QString();
    // Six digits limit the text only. An amount of 3 converted to 10 shows 3.333333, while rate_
    // keeps the full double and that is what confirming returns. Before the first answer failed_
    // is still false, so the initial 0 is formatted rather than blanked.
    return NumExtension::toStringAsFixedWithoutZero(rate_.get(), 6);
}

QString ExchangeRateDialog::convertedText() const
{
    if (failed_ && !hasRate())
        return QString();
    return NumExtension::toStringAsFixedWithoutZero(converted_.get(), 2);
}

// Safe to repeat, as it derives everything from the current state. The confirm action reads rate_
// when tapped, not when it is installed, and an empty function takes the action away again.
void ExchangeRateDialog::refresh()
{
    rateLabel_->setText(rateText());
    convertedLabel_->setText(convertedText());
    // Nothing to confirm while no rate is known: 0 is no rate.
    confirm_->button()->setOnTap(hasRate() ? std::function<void()>([this] { closeZyDialog(this, rate_.get()); })
                                           : std::function<void()>());
}

// `converted` is passed in rather than computed here, so an amount the user typed is kept exactly
// instead of being rebuilt from a rounded quotient.
void ExchangeRateDialog::applyRate(double rate, double converted)
{
    failed_ = false;
    rate_.set(rate);
    converted_.set(converted);
    // failed_ is a plain flag without listeners, so this call shows its change, and does so once
    // both values are in place.
    refresh();
}

QCoro::Task<> ExchangeRateDialog::reqExchangerate()
{
    const std::optional<Apis::ExchangeRateAnswer> answer
        = co_await request_.ask(this, from_.code, to_.code, QStringLiteral("ExchangeRateDialog"));
    // An empty result means there is nothing to apply, as after a drop by a typed value; returning
    // here leaves the state as the newer input set it.
    if (!answer)
        co_return;
    if (!answer->isOk()) {
        // rate_ and converted_ stay untouched: a rate known before remains visible and can still
        // be confirmed, while without one both rows go blank.
        failed_ = true;
        refresh();
        co_return;
    }
    applyRate(*answer->rate, *answer->rate * amount_);
}

QCoro::Task<> ExchangeRateDialog::typeRate()
{
    // The dialog may be destroyed while the number dialog is open. The guard is tested after the
    // await, before any member is used.
    QPointer<ExchangeRateDialog> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("自定义汇率"));
    request.placeholder = QStringLiteral("(") + from_.code + QStringLiteral(" -> ") + to_.code + QStringLiteral(")");
    if (hasRate())
        request.def = rate_.get();
    // As many digits as rateText shows, so a rate typed in full is displayed in full.
    request.digit = 6;
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (!self || !entered)
        co_return;
    // Checked before the pending request is dropped, so a cancelled or rejected entry leaves a
    // running fetch free to deliver its rate.
    if (!isUsableRate(*entered)) {
        showToast(translate(QStringLiteral("汇率需大于0")));
        co_return;
    }
    // What is typed beats an answer still on its way.
    request_.drop();
    applyRate(*entered, *entered * amount_);
}

QCoro::Task<> ExchangeRateDialog::typeConverted()
{
    QPointer<ExchangeRateDialog> self(this);
    NumberDialogRequest request;
    request.title = amountLabel_ + QStringLiteral("(") + to_.code + QStringLiteral(")");
    request.placeholder = translate(QStringLiteral("请输入金额..."));
    if (hasRate())
        request.def = converted_.get();
    request.digit = 2;
    const std::optional<double> entered = co_await showNumberDialog(request);
    if (!self || !entered)
        co_return;
    // The rate follows from the typed total: 1450 for an amount of 200 gives 7.25. The divisor is
    // not zero here because the row gets its tap action only for a non-zero amount.
    const double rate = *entered / amount_;
    if (!std::isfinite(*entered) || !isUsableRate(rate)) {
        showToast(translate(QStringLiteral("汇率需大于0")));
        co_return;
    }
    request_.drop();
    // Hands on the typed total itself; multiplying the quotient by the amount again could differ
    // in the last bits.
    applyRate(rate, *entered);
}

QCoro::Task<std::optional<double>> ExchangeRateDialog::show(CurrencyBean from, CurrencyBean to,
                                                            std::optional<double> exchangerate, QString amountLabel,
                                                            double amount)
{
    // Without a root widget there is nothing to open on, so the caller gets the same empty result
    // as after a plain close. The codes are logged before the beans are moved from below.
    QWidget *context = zyRootContext();
    if (!context) {
        logInfo(from.code + QStringLiteral(" -> ") + to.code, QStringLiteral("ExchangeRateDialog"));
        co_return std::nullopt;
    }
    auto *view = new ExchangeRateDialog(std::move(from), std::move(to), exchangerate, std::move(amountLabel), amount);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, view, exchangeRateDialogOptions());
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    // A QVariant that holds no number converts to 0, which the check below turns into an empty
    // result, so a caller never receives 0 as a rate.
    const double rate = answer->toDouble();
    if (!isUsableRate(rate))
        co_return std::nullopt;
    co_return rate;
}
