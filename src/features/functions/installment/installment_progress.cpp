#include "features/functions/installment/installment_progress.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/installment_calculator.h"

#include "core/db/beans/json_kinds.h"
#include "widgets/sheet/bill_detail_sheet.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kProgressSidePad = 6;
constexpr double kProgressPointRadius = 4;
constexpr int kProgressCaptionHeight = 36;
constexpr int kProgressBarTop = kProgressCaptionHeight + 6;
constexpr int kProgressBarHeight = 12;
constexpr int kProgressLabelHeight = 20;
constexpr int kProgressDateHeight = 22;

int progressBarPeriods(const InstallmentBean &plan)
{
    if (!plan.isMortgage())
        return plan.periods;
    return std::min(std::max(plan.periods, plan.mortgage().gjjPeriods.value_or(0)), InstallmentBean::kMaxPeriods);
}

} // namespace

InstallmentProgressLayout InstallmentProgressLayout::of(const InstallmentBean &plan, double width)
{
    return of(progressBarPeriods(plan), plan.paidPeriod(), width);
}

InstallmentProgressLayout InstallmentProgressLayout::of(int periods, int paid, double width)
{
    InstallmentProgressLayout layout;
    const int n = std::max(periods, 0);
    const int a = std::max(paid, 0);
    layout.periods = n;
    layout.paid = a;
    layout.width = width;
    const bool atEnd = a >= n - 1;
    if (a == 0)
        layout.markerX = 0;
    else if (atEnd)
        layout.markerX = width;
    else
        // A marker close to an end would push its caption off the bar.
        layout.markerX = std::clamp(a * width / (n - 1), kMarkerInset, std::max(kMarkerInset, width - kMarkerInset));

    if (a == 0) {
        layout.captionAlign = CaptionAlign::start;
        layout.captionLeft = 0;
    } else if (!atEnd) {
        layout.captionAlign = CaptionAlign::marker;
        layout.captionLeft = layout.markerX - kCaptionWidth / 2;
    } else {
        layout.captionAlign = CaptionAlign::end;
        layout.captionLeft = width - kCaptionWidth;
    }

    layout.single = n < 3;
    layout.startHollow = a == 0;
    if (layout.single) {
        layout.dottedRest = a == 0;
        layout.endTinted = a >= 1;
        layout.endHollow = a == 1;
    } else {
        layout.dottedRest = !atEnd;
        layout.endTinted = atEnd;
        layout.endHollow = a != n;
        layout.markerPoint = !atEnd;
    }
    layout.startLabelTinted = a != 0;
    layout.endLabelTinted = atEnd;
    layout.middleLabel = n > 2 && a >= 1 && !atEnd;
    return layout;
}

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
    const auto point = [&](double x, const QColor &color, bool hollow) {
        painter.setPen(QPen(color, 2));
        painter.setBrush(hollow ? palette().color(QPalette::Base) : color);
        painter.drawEllipse(QPointF(x, y), kProgressPointRadius, kProgressPointRadius);
    };
    point(left, tint, layout.startHollow);
    point(right, layout.endTinted ? tint : grey, layout.endHollow);
    if (layout.markerPoint && layout.paid > 0)
        point(marker, tint, true);

    const double labelTop = kProgressBarTop + kProgressBarHeight;
    const auto label = [&](const QRectF &box, int align, bool tinted, int period) {
        painter.setPen(tinted ? tint : secondary);
        painter.drawText(box, align | Qt::AlignVCenter, translateArgs(QStringLiteral("%s期"), {QString::number(period)}));
    };
    label(QRectF(0, labelTop, 72, kProgressLabelHeight), Qt::AlignLeft, layout.startLabelTinted, 1);
    label(QRectF(width() - 72, labelTop, 72, kProgressLabelHeight), Qt::AlignRight, layout.endLabelTinted, layout.periods);
    if (layout.middleLabel)
        label(QRectF(marker - 36, labelTop, 72, kProgressLabelHeight), Qt::AlignHCenter, true, layout.paid + 1);

    painter.setPen(secondary);
    const QRectF dates(0, labelTop + kProgressLabelHeight, width(), kProgressDateHeight);
    painter.drawText(dates, int(Qt::AlignLeft | Qt::AlignVCenter), startText_);
    painter.drawText(dates, int(Qt::AlignRight | Qt::AlignVCenter), endText_);
}

InstallmentScheduleRow::InstallmentScheduleRow(const InstallmentBean &plan, int period, int lastPeriod,
                                               std::function<void(const InstallmentComponent &)> onAdjust,
                                               QWidget *parent)
    : QWidget(parent)
    , onAdjust_(std::move(onAdjust))
    , currency_(plan.currency)
    , period_(period)
    , paid_(plan.paidPeriod())
    , last_(lastPeriod)
{
    setObjectName(QStringLiteral("installmentScheduleRow%1").arg(period));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    component_ = InstallmentCalculator::getComponentByPeriod(plan, period, false).value_or(InstallmentComponent {});
    component_.peroid = period;
    booked_ = period <= paid_;
    const QList<qint64> ids = JsonKinds::idList(plan.rids);
    if (booked_ && period - 1 < ids.size())
        billId_ = std::max<qint64>(0, ids.at(period - 1));
    periodText_ = translateArgs(QStringLiteral("%s期"), {QString::number(period)});
    dateText_ = formatDateSkeleton(InstallmentCalculator::getPeriodDate(plan, period).date(), QStringLiteral("yMMMd"),
                                   DataCenter::instance().languageCode());
    if (billId_ > 0 || onAdjust_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    setAccessibleName(periodText_ + QLatin1Char(' ') + dateText_ + QLatin1Char(' ')
                      + NumExtension::numCurrencyWithCode(component_.total(), currency_) + QLatin1Char(' ')
                      + amountsText());
}

QString InstallmentScheduleRow::amountsText() const
{
    return translateArgs(QStringLiteral("本金 %s    利息 %s"),
                         {NumExtension::numCurrencyWithCode(component_.amount, currency_),
                          NumExtension::numCurrencyWithCode(component_.interest, currency_)});
}

void InstallmentScheduleRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = ZyContextExtensions::tintColor(this);
    const QColor grey = ZyContextExtensions::color24(this);
    const QColor text = ZyContextExtensions::color87(this);
    const QColor secondary = ZyContextExtensions::color54(this);
    const double markerX = 110;
    const double centre = height() / 2.0;

    QFont bold = font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::DemiBold);
    QFont small = font();
    small.setPixelSize(11);
    painter.setFont(bold);
    painter.setPen(text);
    painter.drawText(QRectF(8, 8, 96, 22), int(Qt::AlignLeft | Qt::AlignVCenter), periodText_);
    painter.setFont(small);
    painter.setPen(secondary);
    painter.drawText(QRectF(8, 30, 100, 18), int(Qt::AlignLeft | Qt::AlignVCenter), dateText_);

    // The line above joins the previous period, the one below the next.
    const auto segment = [&](double from, double to, bool solid) {
        painter.setPen(solid ? QPen(tint, 2) : QPen(grey, 2, Qt::DashLine));
        painter.drawLine(QPointF(markerX, from), QPointF(markerX, to));
    };
    if (period_ > 1)
        segment(0, centre - 6, period_ <= paid_ + 1);
    if (period_ < last_)
        segment(centre + 6, height(), period_ <= paid_);
    const bool next = period_ == paid_ + 1;
    if (booked_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QPointF(markerX, centre), 6, 6);
    } else if (component_.custom) {
        // A custom period: a small diamond in place of the ring.
        QPainterPath diamond;
        diamond.moveTo(markerX, centre - 6);
        diamond.lineTo(markerX + 6, centre);
        diamond.lineTo(markerX, centre + 6);
        diamond.lineTo(markerX - 6, centre);
        diamond.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(next ? tint : grey);
        painter.drawPath(diamond);
    } else {
        painter.setPen(QPen(next ? tint : grey, 2));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawEllipse(QPointF(markerX, centre), 5, 5);
    }

    const QRectF right(markerX + 20, 6, width() - markerX - 28, 24);
    double totalLeft = right.left();
    if (component_.prepayment) {
        const QColor green = AppTheme::googleGreen();
        painter.setFont(small);
        const QString tag = translate(QStringLiteral("提前还款"));
        const double tagWidth = painter.fontMetrics().horizontalAdvance(tag) + 10;
        const QRectF tagBox(right.left(), right.top() + 4, tagWidth, 16);
        painter.setPen(QPen(green, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tagBox, 3, 3);
        painter.drawText(tagBox, int(Qt::AlignCenter), tag);
        totalLeft += tagWidth + 6;
    }
    painter.setFont(bold);
    painter.setPen(text);
    QString total = NumExtension::numCurrencyWithCode(component_.total(), currency_);
    if (onAdjust_)
        total += QStringLiteral("  \u270E");
    painter.drawText(QRectF(totalLeft, right.top(), right.right() - totalLeft, right.height()),
                     int(Qt::AlignLeft | Qt::AlignVCenter), total);
    QFont amounts = small;
    amounts.setUnderline(booked_);
    painter.setFont(amounts);
    painter.setPen(booked_ ? tint : secondary);
    painter.drawText(QRectF(right.left(), 30, right.width(), 20), int(Qt::AlignLeft | Qt::AlignVCenter),
                     amountsText());
    if (hasFocus()) {
        painter.setPen(QPen(tint, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void InstallmentScheduleRow::openBill()
{
    if (billId_ > 0)
        BillDetailSheet::show(this, billId_, false);
}

void InstallmentScheduleRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->position().x() > 120) {
        if (event->position().y() >= 28)
            openBill();
        else if (onAdjust_)
            onAdjust_(component_);
    }
    QWidget::mouseReleaseEvent(event);
}

void InstallmentScheduleRow::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (press && onAdjust_)
        onAdjust_(component_);
    else if (press)
        openBill();
    else
        QWidget::keyPressEvent(event);
}
