#include "widgets/cash_statistics_tip.h"

#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/others/currency_bean.h"
#include "core/managers/cash_manager.h"
#include "widgets/styled_font.h"
#include "widgets/text_lines.h"
#include "widgets/tip_bubble.h"
#include "widgets/zy_gesture_detector.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRowGap = 2;
constexpr int kRuleAbove = 6;
constexpr int kRuleBelow = 4;
constexpr int kLabelGap = 8;

QString amount(double value)
{
    return NumExtension::numCurrencyWithCode(value);
}

QString negative(double value)
{
    return QLatin1Char('-') + amount(value);
}

// The summary's lines, the dashed rule and the net assets, right-aligned in
// a column of the tip's width.
class SummaryView : public QWidget
{
public:
    SummaryView(QList<CashStatisticsTip::Row> rows, CashStatisticsTip::Row net)
        : rows_(std::move(rows))
        , net_(std::move(net))
    {
    }

    QSize sizeHint() const override
    {
        double height = 0;
        for (const CashStatisticsTip::Row &row : rows_)
            height += rowHeight(row, false);
        height += kRuleAbove + 1 + kRuleBelow + rowHeight(net_, true);
        return {CashStatisticsTip::kWidth, int(std::ceil(height))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double top = 0;
        for (const CashStatisticsTip::Row &row : rows_)
            top += paintRow(painter, top, row, false);
        top += kRuleAbove;
        QPen dash(ZyContextExtensions::color54(this), 1);
        dash.setCapStyle(Qt::FlatCap);
        dash.setDashPattern({4, 2});
        painter.setPen(dash);
        painter.drawLine(QPointF(0, top + 0.5), QPointF(width(), top + 0.5));
        top += 1 + kRuleBelow;
        paintRow(painter, top, net_, true);
    }

private:
    QFont labelFont() const { return styledFont(font(), 10, QFont::DemiBold); }
    QFont valueFont(bool strong) const { return styledFont(font(), 12, strong ? QFont::DemiBold : QFont::Normal); }
    double valueWidth(const CashStatisticsTip::Row &row) const
    {
        return std::max(0.0, width() - QFontMetricsF(labelFont()).horizontalAdvance(row.label) - kLabelGap);
    }
    QStringList valueLines(const CashStatisticsTip::Row &row, bool strong) const
    {
        // A long amount wraps inside the room the label leaves.
        return brokenLines(row.value, valueFont(strong), valueWidth(row), 3);
    }
    double rowHeight(const CashStatisticsTip::Row &row, bool strong) const
    {
        const double line = QFontMetricsF(valueFont(strong)).height();
        const qsizetype lines = std::max<qsizetype>(1, valueLines(row, strong).size());
        return kRowGap + std::max(QFontMetricsF(labelFont()).height(), line * double(lines));
    }
    double paintRow(QPainter &painter, double top, const CashStatisticsTip::Row &row, bool strong) const
    {
        const double height = rowHeight(row, strong);
        const QRectF box(0, top + kRowGap, width(), height - kRowGap);
        painter.setFont(labelFont());
        painter.setPen(ZyContextExtensions::color54(this));
        const double line = QFontMetricsF(valueFont(strong)).height();
        painter.drawText(QRectF(box.left(), box.top(), box.width(), line), Qt::AlignLeft | Qt::AlignVCenter, row.label);
        painter.setFont(valueFont(strong));
        painter.setPen(ZyContextExtensions::color87(this));
        double lineTop = box.top();
        for (const QString &text : valueLines(row, strong)) {
            painter.drawText(QRectF(box.left(), lineTop, box.width(), line), Qt::AlignRight | Qt::AlignVCenter, text);
            lineTop += line;
        }
        return height;
    }

    QList<CashStatisticsTip::Row> rows_;
    CashStatisticsTip::Row net_;
};

} // namespace

CashStatisticsTip::CashStatisticsTip(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , anchor_(new ZyGestureDetector(child, {}, HitTestBehavior::opaque))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    if (bubble_ && !bubble_->isClosing())
        return;
    bubble_ = TipBubble::open(anchor_, new SummaryView(rows(options_), netRow(options_)));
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
    return options.statistics.netAssetsWith(options.showLoan, options.showReimburse, options.showGold,
                                            options.showFixedDeposit);
}

CashStatisticsTip::Row CashStatisticsTip::netRow(const Options &options)
{
    return {translate(QStringLiteral("净资产")), amount(netAssets(options))};
}
