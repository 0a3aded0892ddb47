/*
 * Lets the user check and change the conversion rates before the base currency is switched. The
 * rates as given are kept untouched, and a working list of currency records is built from them;
 * typing changes the working list only, so a reload can return to the start. After each change the
 * rows are rebuilt from that list and the confirm button is switched on or off. The answer is read
 * from the working list when the user confirms.
 */
#include "widgets/dialogs/multi_exchangerate_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/others/currency_bean.h"
#include "core/managers/cash_manager.h"
#include "widgets/currency_flag.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/exchange_rate_frame.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_scroll_configuration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The side margin shared by the title, the tip card and the list card, which keeps their left
// edges in line.
constexpr int kMultiInset = 15;
constexpr double kMultiFlagEmojiSize = 24;
constexpr QSizeF kMultiFlagIconSize(42, 28);
constexpr int kMultiIconRetries = 3;
// The list scrolls once it would take more of the window than this.
constexpr double kListShareOfWindow = 0.45;

// Source texts: translated where they are shown.
const QString kRateSuffix = QStringLiteral("汇率");
const QString kTip
    = QStringLiteral("切换本位币需要将现有包含币种信息的账单重新计算为目标本位币金额（不会影响账户余额），"
                     "以下是转换汇率，您也可以点击自定义设置");
const QString kCustomRate = QStringLiteral("自定义汇率");
const QString kConfirm = QStringLiteral("确 定");

// As tall as its rows until the window runs short, then it scrolls.
class RateListArea : public QScrollArea
{
public:
    // The horizontal bar is off and the list is resized with the viewport, so rows take the width
    // there is and only the height can scroll.
    explicit RateListArea(QWidget *list)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // As tall as it asks, so that its dialog is no taller than its rows.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setWidget(list);
        // setWidget() switches background filling on for the list, so both of these must come
        // after it for the card behind to show through.
        viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
    }

    // Asks for the full height of the rows, capped at the window share. In a window 800 high the
    // cap is 360: rows of 200 in total get 200, rows of 600 get 360 and scroll. Without a root
    // window there is no cap.
    QSize sizeHint() const override
    {
        const QSize content = widget()->sizeHint();
        int limit = content.height();
        if (QWidget *root = zyRootContext())
            limit = std::min(limit, int(kListShareOfWindow * root->height()));
        return QSize(content.width(), limit);
    }
    // Lets a layout squeeze the list down to 56, or to the height of its content when that is
    // smaller, so an empty list does not hold space open.
    QSize minimumSizeHint() const override { return QSize(0, std::min(widget()->sizeHint().height(), 56)); }
};

} // namespace

// Builds the fixed frame first, with an empty list, and leaves the rows to the reload at the end.
MultiExchangerateDialog::MultiExchangerateDialog(CurrencyRates rates, CurrencyBean target, QWidget *parent)
    : QWidget(parent)
    , rates_(std::move(rates))
    , target_(std::move(target))
{
    setObjectName(QStringLiteral("MultiExchangerateDialog"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, kMultiInset);
    column->setSpacing(0);

    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(kMultiInset, 6, 6, 6);
    QLabel *title = PageKit::text(target_.name + translate(kRateSuffix),
                                  PageKit::TextLook {.size = 17,
                                                     .weight = QFont::DemiBold,
                                                     .color = standardThemeAt(this).onSurface,
                                                     .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                     .wrap = true});
    // The title keeps to a single line beside the reload button, although the look above asks for
    // wrapping.
    title->setWordWrap(false);
    title->setObjectName(QStringLiteral("DialogTitle"));
    titleBar->addWidget(title, 1);
    // Reload fetches nothing: it goes back to the rates this dialog was opened with.
    refresh_ = rateRefreshButton([this] { reload(); });
    refresh_->setObjectName(QStringLiteral("RatesReload"));
    titleBar->addWidget(refresh_);
    column->addLayout(titleBar);

    TipViewOptions tipOptions;
    tipOptions.closable = false;
    ZyCardOptions tipCard;
    tipCard.margin = QMargins(kMultiInset, 0, kMultiInset, 0);
    tipCard.shadow = false;
    column->addWidget(new ZyCard(new TipView(translate(kTip), tipOptions), tipCard));
    column->addSpacing(8);

    // Kept as members because each rebuild empties and refills this column while the cards around
    // it stay.
    list_ = new QWidget;
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    ZyCardOptions listCard;
    listCard.margin = QMargins(kMultiInset, 0, kMultiInset, 0);
    column->addWidget(new ZyCard(new ZyScrollConfiguration(new RateListArea(list_)), listCard));
    column->addSpacing(20);

    confirm_ = rateConfirmButton(translate(kConfirm));
    confirm_->setObjectName(QStringLiteral("RatesConfirm"));
    setZyDialogDefaultButton(confirm_->button());
    column->addWidget(confirm_);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(exchangeRateCard(body));
    // Must come last: it fills the list column and sets the tap handler of the confirm button,
    // both of which are null until the lines above have run.
    reload();
}

// The new generation number invalidates a number dialog that is still open for the old records.
// Name, emoji and icon come from the currency manager, while the rate is the one given. A code the
// manager does not know still gets a row with its rate, so no entry is lost from the answer.
void MultiExchangerateDialog::reload()
{
    ++generation_;
    currencies_.clear();
    const CashManager &cash = CashManager::instance();
    for (const auto &[code, rate] : rates_) {
        const std::optional<CurrencyBean> known = cash.currencyOf(code);
        CurrencyBean record(code);
        record.name = known ? known->name : QStringLiteral("--");
        record.emoji = known ? known->emoji : QString();
        record.icon = known ? known->icon : QString();
        record.rate = rate;
        currencies_.append(record);
    }
    rebuildRows();
}

// Used after a reload and after a typed rate alike. It rebuilds all rows, as the captions are made
// together with the tiles, and ends by checking the confirm button again.
void MultiExchangerateDialog::rebuildRows()
{
    // Emptied before the widgets go, so the list never holds pointers to removed tiles.
    rows_.clear();
    // A row may be the one whose tap led here: it goes once its event ends.
    PageKit::clearLayout(listColumn_);
    for (int index = 0; index < currencies_.size(); ++index) {
        // Dividers stand between rows only: three rows get two, and a single row gets none.
        if (index > 0)
            listColumn_->addWidget(new DialogDivider);
        const CurrencyBean &currency = currencies_.at(index);
        QLabel *caption = PageKit::text(rateCaption(index),
                                        PageKit::TextLook {.size = 12,
                                                           .weight = QFont::Normal,
                                                           .color = ZyContextExtensions::color54,
                                                           .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                                           .wrap = true});
        caption->setWordWrap(false);
        caption->setObjectName(QStringLiteral("RateCaption"));
        MyListTileOptions row;
        row.leading = new CurrencyFlag(currency, kMultiFlagEmojiSize, kMultiFlagIconSize, kMultiIconRetries);
        row.title = currency.name;
        row.trailing = caption;
        row.showArrow = true;
        // The index is captured by value and matches the record's position, since rows and records
        // are made in the same order.
        row.onTap = [this, index] { typeRate(index); };
        auto *tile = new MyListTile(row);
        rows_.append(tile);
        listColumn_->addWidget(tile);
    }
    // Brings the list to the size of its new rows, as the old ones may have been of another
    // height.
    list_->adjustSize();
    refreshConfirm();
}

// Asks for 4 decimals, for display only; the stored rate keeps its full precision. An unusable
// rate gives a text such as "1USD ≈ ? CNY", where the currency names stand on both sides.
QString MultiExchangerateDialog::rateCaption(int index) const
{
    const CurrencyBean &currency = currencies_.at(index);
    // A rate no amount can be converted with is not shown as one.
    const QString rate = isUsableRate(currency.rate) ? NumExtension::toStringAsFixedWithoutZero(currency.rate, 4)
                                                     : QStringLiteral("?");
    return QStringLiteral("1") + currency.name + QStringLiteral(" ≈ ") + rate + QStringLiteral(" ") + target_.name;
}

// Reads the working records in order, typed rates included, so the answer lines up entry by entry
// with the rates given.
CurrencyRates MultiExchangerateDialog::result() const
{
    CurrencyRates rates;
    for (const CurrencyBean &currency : currencies_)
        rates.append({currency.code, currency.rate});
    return rates;
}

// True for an empty list as well, so a dialog without rows can still be confirmed.
bool MultiExchangerateDialog::allRatesUsable() const
{
    return std::all_of(currencies_.cbegin(), currencies_.cend(),
                       [](const CurrencyBean &currency) { return isUsableRate(currency.rate); });
}

// An empty function takes the tap away while a rate is unusable. The result is collected inside
// the handler, at the time of the tap, not when the handler is set.
void MultiExchangerateDialog::refreshConfirm()
{
    // Bills are divided by these rates: one that is not above 0 must be
    // typed before the switch can go ahead.
    confirm_->button()->setOnTap(
        allRatesUsable() ? std::function<void()>([this] { closeZyDialog(this, QVariant::fromValue(result())); })
                         : std::function<void()>());
}

// Works on a copy of the record, because a reload during the wait clears the list and would leave
// a reference dangling.
QCoro::Task<> MultiExchangerateDialog::typeRate(int index)
{
    QPointer<MultiExchangerateDialog> self(this);
    const int asked = generation_;
    const CurrencyBean currency = currencies_.at(index);
    NumberDialogRequest request;
    request.title = translate(kCustomRate);
    request.placeholder = translateArgs(QStringLiteral("输入%s兑%s的汇率"), {target_.name, currency.name});
    // An unusable rate is not offered as the starting value; the request then keeps its own
    // default.
    if (isUsableRate(currency.rate))
        request.def = currency.rate;
    request.digit = 6;
    const std::optional<double> entered = co_await showNumberDialog(request);
    // Stops when the dialog is gone, when nothing was entered, or when a reload came in between: a
    // question asked in generation 1 is dropped once the number is 2. An unchanged number also
    // means that the index still points at the same record.
    if (!self || !entered || asked != generation_)
        co_return;
    // A rate such as 0 is refused with a toast and the former rate stays in place.
    if (!isUsableRate(*entered)) {
        showToast(translate(QStringLiteral("汇率需大于0")));
        co_return;
    }
    currencies_[index].rate = *entered;
    rebuildRows();
}

// Neither a click outside nor Escape closes it, so the switch is not abandoned by accident halfway
// through.
QCoro::Task<std::optional<CurrencyRates>> MultiExchangerateDialog::show(CurrencyRates rates, CurrencyBean target)
{
    QWidget *context = zyRootContext();
    if (!context) {
        logInfo(target.code, QStringLiteral("MultiExchangerateDialog"));
        co_return std::nullopt;
    }
    ZyDialogOptions options = exchangeRateDialogOptions();
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new MultiExchangerateDialog(std::move(rates), std::move(target)), std::move(options));
    const std::optional<QVariant> answer = co_await shown;
    // The type is checked before unpacking; otherwise a foreign answer would turn into an empty
    // list that looks like a confirmed one.
    if (!answer || !answer->canConvert<CurrencyRates>())
        co_return std::nullopt;
    co_return answer->value<CurrencyRates>();
}
