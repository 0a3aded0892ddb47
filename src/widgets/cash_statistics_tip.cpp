/*
 * Shows a figure that opens a summary bubble when tapped, and works out what the bubble says. A
 * tap reaches open(), which builds the lines with rows() and netRow() from the options held at
 * that moment and hands them to a new bubble. The static functions depend on their arguments, the
 * translations and the currency manager, not on a widget, so they can be called without one.
 */
#include "widgets/cash_statistics_tip.h"

#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/others/currency_bean.h"
#include "core/managers/cash_manager.h"
#include "widgets/styled_font.h"
#include "widgets/tip_bubble.h"
#include "widgets/tip_summary_view.h"
#include "widgets/zy_gesture_detector.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

QString amount(double value)
{
    return NumExtension::numCurrencyWithCode(value);
}

QString negative(double value)
{
    return QLatin1Char('-') + amount(value);
}

} // namespace

CashStatisticsTip::CashStatisticsTip(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , anchor_(new ZyGestureDetector(child, {}, HitTestBehavior::opaque))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The detector was created without a parent; adding it to this widget's layout makes it a
    // child, which is then deleted together with the widget.
    layout->addWidget(anchor_);
    anchor_->setOnTap([this] { open(); });
}

CashStatisticsTip::~CashStatisticsTip()
{
    // The summary points at a figure that is going.
    if (bubble_)
        bubble_->close();
}

void CashStatisticsTip::open()
{
    // A bubble that is already closing does not count as open, so a click during its closing
    // starts a new one and bubble_ moves on to that.
    if (bubble_ && !bubble_->isClosing())
        return;
    // The lines are computed here once; a later setOptions() does not alter a bubble that is
    // already showing.
    bubble_ = TipBubble::open(anchor_, new TipSummaryView(rows(options_), netRow(options_), kWidth));
}

TipBubble *CashStatisticsTip::bubble() const
{
    return bubble_;
}

QStringList CashStatisticsTip::currenciesWithoutRate(const CashStatistics &statistics)
{
    const CashManager &manager = CashManager::instance();
    const QString base = CashManager::baseCurrency();
    QStringList codes;
    for (const CashBean &cash : statistics.cashs) {
        // The checks for a missing or empty currency come before the value is read. The last test
        // keeps a code from being listed twice when several accounts share it.
        if (!cash.reckon || !cash.currency || cash.currency->isEmpty() || *cash.currency == base
            || codes.contains(*cash.currency))
            continue;
        const std::optional<CurrencyBean> currency = manager.currencyOf(*cash.currency);
        if (!currency || currency->rateMissing || !isUsableRate(currency->rate))
            codes.append(*cash.currency);
    }
    return codes;
}

QList<CashStatisticsTip::Row> CashStatisticsTip::rows(const Options &options)
{
    const CashStatistics &totals = options.statistics;
    QList<Row> rows;
    // The raw figure decides whether a line appears, not its formatted text, so a signed text such
    // as "-0" never has to be recognised.
    const auto add = [&rows](const QString &label, double figure, const QString &value) {
        if (NumExtension::isNotZero(figure))
            rows.append({label, value});
    };
    add(translate(QStringLiteral("资产账户")), totals.posAmount, amount(totals.posAmount));
    add(translate(QStringLiteral("负债账户")), totals.negAmount, negative(totals.negAmount));
    add(translate(QStringLiteral("分期负债")), totals.installmentAmount, negative(totals.installmentAmount));
    add(translate(QStringLiteral("先用后付")), totals.bnplAmount, negative(totals.bnplAmount));
    if (options.showLoan) {
        add(translate(QStringLiteral("借入")), totals.loanIn, negative(totals.loanIn));
        add(translate(QStringLiteral("借出")), totals.loanOut, amount(totals.loanOut));
    }
    if (options.showReimburse)
        add(translate(QStringLiteral("未报销")), totals.unreimbursed, amount(totals.unreimbursed));
    if (options.showGold)
        add(translate(QStringLiteral("黄金")), totals.goldAmount, amount(totals.goldAmount));
    if (options.showFixedDeposit)
        add(translate(QStringLiteral("定期存款")), totals.fixedDeposit, amount(totals.fixedDeposit));
    return rows;
}

double CashStatisticsTip::netAssets(const Options &options)
{
    // The switches that choose the optional lines are passed on here as well, so the lines and the
    // net figure are asked for the same blocks.
    return options.statistics.netAssetsWith(options.showLoan, options.showReimburse, options.showGold,
                                            options.showFixedDeposit);
}

CashStatisticsTip::Row CashStatisticsTip::netRow(const Options &options)
{
    // Unlike the lines from rows(), this one is returned even when the figure is zero.
    return {translate(QStringLiteral("净资产")), amount(netAssets(options))};
}
