/*
 * Turns an installment plan into what the user reads about its progress: a painted bar with
 * caption and dates, and the rows of a period schedule. setPlan formats the bar's texts once and
 * stores them, while InstallmentProgressLayout works out the geometry at each paint because it
 * depends on the current width. The free functions hold no state; they take a plan and yield
 * texts, amounts, bill ids and timeline rows. Both halves measure progress by the plan's
 * paidPeriod().
 */
#include "features/functions/installment/installment_progress.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/installment_calculator.h"

#include "core/db/beans/json_kinds.h"
#include "widgets/period_timeline.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Vertical bands from the top: caption 36, a gap of 6, bar 12, period labels 20, dates 22,
// together 96. The side pad of 6 leaves room for the end points, whose radius of 4 plus half the 2
// wide pen reaches 5.
constexpr double kProgressSidePad = 6;
constexpr double kProgressPointRadius = 4;
constexpr int kProgressCaptionHeight = 36;
constexpr int kProgressBarTop = kProgressCaptionHeight + 6;
constexpr int kProgressBarHeight = 12;
constexpr int kProgressLabelHeight = 20;
constexpr int kProgressDateHeight = 22;

} // namespace

// The paid-off test comes first, so paid + 1 names a period only while the plan still has one to
// book. With 3 of 12 booked the figures are those of period 4.
QString installmentProgressCaption(const InstallmentBean &plan, const QString &languageCode)
{
    const int paid = plan.paidPeriod();
    if (paid >= plan.realPeriods())
        return translate(QStringLiteral("已还清"));
    const std::optional<InstallmentComponent> next = InstallmentCalculator::getComponentByPeriod(plan, paid + 1, false);
    if (!next)
        return QString();
    const QString date
        = formatDateSkeleton(InstallmentCalculator::nextPeriodDate(plan).date(), QStringLiteral("MMMd"), languageCode);
    return translateArgs(QStringLiteral("%s 待还\n%s"),
                         {date, NumExtension::numCurrencyWithCode(next->total(), plan.currency)});
}

InstallmentProgressBar::InstallmentProgressBar(InstallmentBean plan, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("installmentProgressBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlan(std::move(plan));
}

// The texts are fixed here, so a changed plan or language shows up only after another call. They
// also go to accessibility, since a screen reader can't read painted text.
void InstallmentProgressBar::setPlan(InstallmentBean plan)
{
    plan_ = std::move(plan);
    const QString language = DataCenter::instance().languageCode();
    caption_ = installmentProgressCaption(plan_, language);
    const auto dateText = [&language](const QDateTime &date) {
        return formatDateSkeleton(date.date(), QStringLiteral("yMMMd"), language);
    };
    startText_ = translateArgs(QStringLiteral("开始时间: %s"), {dateText(plan_.date.value_or(QDateTime()))});
    endText_ = translateArgs(QStringLiteral("结束时间: %s"),
                             {dateText(InstallmentCalculator::getPeriodDate(plan_, plan_.periods))});
    setAccessibleName(caption_);
    setAccessibleDescription(startText_ + QLatin1Char(' ') + endText_);
    update();
}

InstallmentProgressLayout InstallmentProgressBar::layoutNow() const
{
    // At the hinted width of 360 this gives 348; a widget narrower than both pads gets 0 and not a
    // negative width.
    return InstallmentProgressLayout::of(plan_, std::max(0.0, width() - 2 * kProgressSidePad));
}

QSize InstallmentProgressBar::sizeHint() const
{
    return QSize(360, kProgressBarTop + kProgressBarHeight + kProgressLabelHeight + kProgressDateHeight);
}

QSize InstallmentProgressBar::minimumSizeHint() const
{
    return QSize(200, sizeHint().height());
}

void InstallmentProgressBar::paintEvent(QPaintEvent *)
{
    const InstallmentProgressLayout layout = layoutNow();
    const QColor tint = ZyContextExtensions::tintColor(this);
    const QColor grey = ZyContextExtensions::color24(this);
    const QColor text = ZyContextExtensions::color87(this);
    const QColor secondary = ZyContextExtensions::color54(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double left = kProgressSidePad;
    // The layout counts from the start of the line, so each x from it is moved right by the pad.
    const double right = kProgressSidePad + layout.width;
    const double marker = kProgressSidePad + layout.markerX;
    const double y = kProgressBarTop + kProgressBarHeight / 2.0;

    QFont small = font();
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(text);
    QRectF captionBox(kProgressSidePad + layout.captionLeft, 0, InstallmentProgressLayout::kCaptionWidth, kProgressCaptionHeight);
    Qt::Alignment captionAlign = Qt::AlignHCenter;
    if (layout.captionAlign == InstallmentProgressLayout::CaptionAlign::start)
        captionAlign = Qt::AlignLeft;
    else if (layout.captionAlign == InstallmentProgressLayout::CaptionAlign::end)
        captionAlign = Qt::AlignRight;
    painter.drawText(captionBox, int(captionAlign | Qt::AlignBottom), caption_);

    QPen solid(tint, 2);
    QPen dotted(tint, 2, Qt::DotLine);
    if (layout.single) {
        // A single line has one style for its whole length: dotted until the first period is
        // booked, then solid.
        painter.setPen(layout.dottedRest ? dotted : solid);
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    } else {
        painter.setPen(solid);
        painter.drawLine(QPointF(left, y), QPointF(marker, y));
        if (layout.dottedRest) {
            painter.setPen(QPen(grey, 2, Qt::DotLine));
            painter.drawLine(QPointF(marker, y), QPointF(right, y));
        }
    }
    // Points are drawn after the lines because a hollow one is filled with the base colour to hide
    // the line beneath it.
    const auto point = [&](double x, const QColor &color, bool hollow) {
        painter.setPen(QPen(color, 2));
        painter.setBrush(hollow ? palette().color(QPalette::Base) : color);
        painter.drawEllipse(QPointF(x, y), kProgressPointRadius, kProgressPointRadius);
    };
    point(left, tint, layout.startHollow);
    point(right, layout.endTinted ? tint : grey, layout.endHollow);
    // With nothing booked the marker sits on the start point, which is already drawn hollow.
    if (layout.markerPoint && layout.paid > 0)
        point(marker, tint, true);

    const double labelTop = kProgressBarTop + kProgressBarHeight;
    const auto label = [&](const QRectF &box, int align, bool tinted, int period) {
        painter.setPen(tinted ? tint : secondary);
        painter.drawText(box, align | Qt::AlignVCenter, translateArgs(QStringLiteral("%s期"), {QString::number(period)}));
    };
    label(QRectF(0, labelTop, 72, kProgressLabelHeight), Qt::AlignLeft, layout.startLabelTinted, 1);
    label(QRectF(width() - 72, labelTop, 72, kProgressLabelHeight), Qt::AlignRight, layout.endLabelTinted, layout.periods);
    // Taking 36, half the box width of 72, centres the label on the marker; it names the period
    // due next, so 3 booked gives 4.
    if (layout.middleLabel)
        label(QRectF(marker - 36, labelTop, 72, kProgressLabelHeight), Qt::AlignHCenter, true, layout.paid + 1);

    painter.setPen(secondary);
    const QRectF dates(0, labelTop + kProgressLabelHeight, width(), kProgressDateHeight);
    painter.drawText(dates, int(Qt::AlignLeft | Qt::AlignVCenter), startText_);
    painter.drawText(dates, int(Qt::AlignRight | Qt::AlignVCenter), endText_);
}

InstallmentComponent installmentPeriodComponent(const InstallmentBean &plan, int period)
{
    // The period is written after the fallback, so even an all-zero component tells its caller
    // which period it stands for.
    InstallmentComponent component
        = InstallmentCalculator::getComponentByPeriod(plan, period, false).value_or(InstallmentComponent {});
    component.peroid = period;
    return component;
}

qint64 installmentPeriodBillId(const InstallmentBean &plan, int period)
{
    // rids is read by period counted from 1, so period 2 takes index 1. A list shorter than the
    // booked count and a negative id both end up as 0.
    if (period < 1 || period > plan.paidPeriod())
        return 0;
    const QList<qint64> ids = JsonKinds::idList(plan.rids);
    return period - 1 < ids.size() ? std::max<qint64>(0, ids.at(period - 1)) : 0;
}

QString installmentPeriodBreakdown(const InstallmentBean &plan, const InstallmentComponent &component)
{
    const auto money = [&plan](double value) { return NumExtension::numCurrencyWithCode(value, plan.currency); };
    // Only a type 2 mortgage shows its two principals apart; for other plans amount and gjj are
    // added into one.
    if (plan.isMortgage() && plan.mortgage().type == 2)
        return translateArgs(QStringLiteral("商业%s 公积金%s 利息%s"),
                             {money(component.amount), money(component.gjj), money(component.interest)});
    return translateArgs(QStringLiteral("本金 %s    利息 %s"),
                         {money(component.amount + component.gjj), money(component.interest)});
}

PeriodTimelineRow installmentTimelineRow(const InstallmentBean &plan, const InstallmentComponent &component)
{
    const int period = component.peroid;
    const int paid = plan.paidPeriod();
    PeriodTimelineRow row;
    row.title = translateArgs(QStringLiteral("%s期"), {QString::number(period)});
    row.date = formatDateSkeleton(InstallmentCalculator::getPeriodDate(plan, period).date(), QStringLiteral("yMMMd"),
                                  DataCenter::instance().languageCode());
    // With 3 booked, period 3 is done, 4 is next and 5 is later.
    row.marker = period <= paid       ? PeriodTimelineRow::Marker::done
                 : period == paid + 1 ? PeriodTimelineRow::Marker::next
                                      : PeriodTimelineRow::Marker::later;
    row.custom = component.custom;
    if (component.prepayment)
        row.tag = translate(QStringLiteral("提前还款"));
    row.total = NumExtension::numCurrencyWithCode(component.total(), plan.currency);
    row.breakdown = installmentPeriodBreakdown(plan, component);
    // Uses the same bound as installmentPeriodBillId, which gives no id past the booked count.
    row.breakdownLink = period <= paid;
    return row;
}
