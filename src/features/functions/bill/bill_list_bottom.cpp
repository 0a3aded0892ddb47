#include "features/functions/bill/bill_list_bottom.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_repository.h"
#include "widgets/place_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kBottomPadding = 16;
constexpr int kBottomGap = 16;
constexpr int kBottomLabelGap = 4;

} // namespace

BillListBottom::BillListBottom(SQLIncomeBean summary, std::function<void(int)> onMode,
                               Observable<QSet<qint64>> *selection, std::function<void()> afterDelete,
                               BillRepository *repository, QWidget *parent)
    : QWidget(parent)
    , summary_(std::move(summary))
    , onMode_(std::move(onMode))
    , selection_(selection)
    , afterDelete_(std::move(afterDelete))
    , repository_(repository)
{
    setObjectName(QStringLiteral("billListBottom"));
    setFixedHeight(kHeight + 2 * kMargin);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void BillListBottom::setSummary(const SQLIncomeBean &summary)
{
    if (summary == summary_)
        return;
    summary_ = summary;
    setAccessibleDescription(countText() + QLatin1Char(' ') + incomeText() + QLatin1Char(' ') + payoutText());
    update();
}

QString BillListBottom::countText() const
{
    return translate(QStringLiteral("共%s笔")).replace(QStringLiteral("%s"), QString::number(summary_.count));
}

QString BillListBottom::incomeText() const
{
    return NumExtension::numCurrencyWithCode(summary_.income);
}

QString BillListBottom::payoutText() const
{
    return NumExtension::numCurrencyWithCode(summary_.payout);
}

QSize BillListBottom::sizeHint() const
{
    return {360, kHeight + 2 * kMargin};
}

void BillListBottom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    const StandardThemeData theme = standardThemeAt(this);
    painter.fillPath(shape, theme.card);
    painter.setPen(QPen(ZyContextExtensions::color12(this), 0.5));
    painter.drawPath(shape);

    QFont labelFont = font();
    labelFont.setPixelSize(12);
    QFont amountFont = AppTheme::instance().numberStyle();
    amountFont.setPixelSize(15);
    amountFont.setWeight(QFont::DemiBold);
    const QFontMetricsF labels(labelFont);
    const QFontMetricsF amounts(amountFont);

    // The count at the left, the income and the expense at the right.
    painter.setFont(labelFont);
    painter.setPen(ZyContextExtensions::color54(this));
    painter.drawText(card.adjusted(kBottomPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, countText());

    double right = card.right() - kBottomPadding;
    const auto figure = [&](const QString &label, const QString &amount, const QColor &colour) {
        const double amountWidth = amounts.horizontalAdvance(amount);
        painter.setFont(amountFont);
        painter.setPen(colour);
        painter.drawText(QRectF(right - amountWidth, card.top(), amountWidth, card.height()),
                         Qt::AlignRight | Qt::AlignVCenter, amount);
        right -= amountWidth + kBottomLabelGap;
        const double labelWidth = labels.horizontalAdvance(label);
        painter.setFont(labelFont);
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(QRectF(right - labelWidth, card.top(), labelWidth, card.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
        right -= labelWidth + kBottomGap;
    };
    figure(translate(QStringLiteral("支出")), payoutText(), DataCenter::instance().downColor());
    figure(translate(QStringLiteral("收入")), incomeText(), DataCenter::instance().upColor());
}
