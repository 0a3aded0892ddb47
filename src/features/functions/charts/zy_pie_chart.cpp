/*
 * Draws a ring of shares with a total in its middle and optional labels on leader lines, and turns
 * taps into slice or centre actions. The geometry functions keep no state and work inside a square
 * with its origin at the top left; the widget converts to and from that square through
 * chartRect(). Shares are fractions, so 0.25 is a quarter turn. After setItems the ring is painted
 * from shares blended over time, while hit testing and label layout read the final ones in items_.
 * The centre action is one function shared by all charts, installed through setCenterOpener.
 */
#include "features/functions/charts/zy_pie_chart.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/font_manager.h"
#include "features/functions/charts/chart_animation.h"
#include "widgets/app_icons.h"
#include "widgets/color_palette.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace ZyPieGeometry {

// Brings an angle into the single turn that starts at 0. std::fmod keeps the sign of its input, so
// a negative remainder needs one more turn: -90° becomes 270°.
double normalize(double radians)
{
    double a = std::fmod(radians, 2 * M_PI);
    if (a < 0)
        a += 2 * M_PI;
    return a;
}

// Adds up the shares clockwise until they pass the point's angle. With shares 0.25 and 0.75, a
// point 100° after the start is beyond the first slice's 90° but within the second's 360°, so the
// result is 1. The y axis points down, which makes atan2 grow clockwise on screen.
std::optional<int> sectionIndexAt(const QPointF &point, const QList<PieChartItem> &items, const QSizeF &size)
{
    const double dx = point.x() - size.width() / 2;
    const double dy = point.y() - size.height() / 2;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > 90 || r < kCenterRadius)
        return std::nullopt;
    // Angles are measured from the first slice's start, so no slice ever
    // wraps: a single slice of 100 % covers the whole disc instead of
    // normalising its end one ulp past its start.
    const double offset = normalize(std::atan2(dy, dx) - qDegreesToRadians(kStartDegrees));
    double reached = 0;
    std::optional<int> last;
    for (int i = 0; i < items.size(); ++i) {
        const double share = items.at(i).percentage;
        // Written as a negation so that NaN is skipped along with zero and negative shares.
        // Skipped items still count in i, so the result indexes the caller's list.
        if (!(share > 0))
            continue;
        last = i;
        reached += share * 2 * M_PI;
        if (offset < reached)
            return i;
    }
    // Shares that add up to 1 but for rounding leave a sliver: it belongs
    // to the last slice.
    if (last && reached >= 2 * M_PI * (1 - 1e-9))
        return last;
    // Reached when the shares leave part of the ring open: with 0.25 and 0.25, a point 200° after
    // the start belongs to no slice.
    return std::nullopt;
}

// Spreads label heights at least kLabelGap apart and returns them in ascending order, not in the
// order given. Fewer than two heights come back as they are, without being held to the margins.
QList<double> resolveCollisions(QList<double> ys, double height)
{
    const qsizetype n = ys.size();
    if (n < 2)
        return ys;
    std::sort(ys.begin(), ys.end());
    const auto downward = [&ys, n] {
        for (qsizetype i = 1; i < n; ++i) {
            if (ys[i] - ys[i - 1] < kLabelGap)
                ys[i] = ys[i - 1] + kLabelGap;
        }
    };
    // First pass: each height pushes the next one down. If the gap were 10 and the height 100,
    // then 90, 92, 95 would become 90, 100, 110.
    downward();
    const double bottom = height - 4;
    if (ys[n - 1] > bottom) {
        // Second pass: the lowest label is pinned to the bottom margin and the ones above are
        // pushed up as needed. The example's 90, 100, 110 end as 76, 86, 96.
        ys[n - 1] = bottom;
        for (qsizetype i = n - 2; i >= 0; --i) {
            if (ys[i] > ys[i + 1] - kLabelGap)
                ys[i] = ys[i + 1] - kLabelGap;
        }
    }
    // The upward pass may have pushed the first label over the top edge. This step comes last, so
    // the top margin takes precedence over the bottom one.
    if (ys[0] < 4) {
        ys[0] = 4;
        downward();
    }
    return ys;
}

namespace {

// Fits the labels of one side into the height. The sides are handled apart because labels left and
// right of the ring cannot collide with each other.
void pieTrimAndSpread(QList<LabelInfo> &side, double height)
{
    const qsizetype limit = qsizetype(std::floor(height / kLabelGap));
    if (side.size() > limit) {
        // When there are more labels than gaps in the height, the ones with the largest shares are
        // kept.
        std::stable_sort(side.begin(), side.end(),
                         [](const LabelInfo &a, const LabelInfo &b) { return a.share > b.share; });
        side.resize(limit);
    }
    // resolveCollisions returns sorted heights, so the labels must be in that same order for the
    // heights to be written back by position. This also undoes the order by share and keeps the
    // leader lines in the order of their slices.
    std::stable_sort(side.begin(), side.end(),
                     [](const LabelInfo &a, const LabelInfo &b) { return a.labelY < b.labelY; });
    QList<double> ys;
    for (const LabelInfo &label : std::as_const(side))
        ys.append(label.labelY);
    ys = resolveCollisions(ys, height);
    for (qsizetype i = 0; i < side.size(); ++i)
        side[i].labelY = ys.at(i);
}

} // namespace

// Angles are scaled by the sum of the positive shares, so the labelled slices always fill a whole
// turn: shares 0.2 and 0.3 sweep 144° and 216°. The text still shows the unscaled 20% and 30%. The
// result holds the left side first, each side from top to bottom.
QList<LabelInfo> layoutLabels(const QList<PieChartItem> &items, std::optional<int> touchedIndex, const QSizeF &size)
{
    double total = 0;
    for (const PieChartItem &item : items) {
        if (item.percentage > 0)
            total += item.percentage;
    }
    // Without a positive share there is nothing to label, and the division by total below would be
    // meaningless.
    if (!(total > 0))
        return {};
    const double cx = size.width() / 2;
    const double cy = size.height() / 2;
    QList<LabelInfo> left;
    QList<LabelInfo> right;
    double start = qDegreesToRadians(kStartDegrees);
    for (int i = 0; i < items.size(); ++i) {
        const PieChartItem &item = items.at(i);
        if (!(item.percentage > 0))
            continue;
        const double sweepDegrees = item.percentage / total * 360;
        const double sweep = qDegreesToRadians(sweepDegrees);
        if (sweepDegrees >= kMinLabelSweepDegrees) {
            const double ra = kCenterRadius + kSliceRadius + (touchedIndex == i ? kPullOut : 0);
            const double mid = start + sweep / 2;
            LabelInfo label;
            label.index = i;
            label.anchor = QPointF(cx + ra * std::cos(mid), cy + ra * std::sin(mid));
            const double normalized = normalize(mid);
            // With angles running clockwise from 3 o'clock, the left half lies between 90° and
            // 270°. A slice whose middle points straight up or down counts as right.
            label.isLeft = normalized > M_PI / 2 && normalized < 3 * M_PI / 2;
            label.text = item.name + QStringLiteral("  ")
                + NumExtension::toStringAsFixedWithoutZero(item.percentage * 100) + QStringLiteral("%");
            label.share = item.percentage;
            label.labelY = cy + (ra + kLineExtension) * std::sin(mid);
            (label.isLeft ? left : right).append(label);
        }
        // Advances for slices too narrow to be labelled as well; otherwise every later anchor
        // would sit on the wrong slice.
        start += sweep;
    }
    pieTrimAndSpread(left, size.height());
    pieTrimAndSpread(right, size.height());
    return left + right;
}

// Finds where the leader line bends: on a circle outside the ring, at the height the label ended
// up with. Were the radius 100, a label 60 from the centre line would bend 80 to the side. One at
// 99 would give about 14 and is held at a quarter of the radius, 25, which also covers labels
// pushed beyond the circle, where the root does not exist.
QPointF elbowOf(const LabelInfo &label, const QSizeF &size)
{
    const double cx = size.width() / 2;
    const double cy = size.height() / 2;
    const double radius = kCenterRadius + kSliceRadius + kLineExtension;
    const double dy = label.labelY - cy;
    const double radicand = radius * radius - dy * dy;
    const double q = std::max(radicand > 0 ? std::sqrt(radicand) : 0.0, radius / 4);
    return QPointF(label.isLeft ? cx - q : cx + q, label.labelY);
}

} // namespace ZyPieGeometry

namespace {

// The function-local static is built on first use, so the opener can be installed before any chart
// exists.
std::function<void(QWidget *, const QList<PieChartItem> &)> &pieCenterOpener()
{
    static std::function<void(QWidget *, const QList<PieChartItem> &)> opener;
    return opener;
}

constexpr double kPieVerticalPadding = 20;

constexpr int kPieChangeMs = 150;

// Items without a colour take the palette's, counted among themselves.
QList<PieChartItem> pieColoured(QList<PieChartItem> items)
{
    // The palette is given the number of uncoloured items along with each one's position, so they
    // must be counted before the first colour is handed out.
    int uncoloured = 0;
    for (const PieChartItem &item : std::as_const(items))
        uncoloured += item.color.isValid() ? 0 : 1;
    int n = 0;
    for (PieChartItem &item : items) {
        if (!item.color.isValid())
            item.color = ColorPalette::colorWithId(n++, uncoloured);
    }
    return items;
}

} // namespace

ZyPieChart::ZyPieChart(QList<PieChartItem> items, bool showLabelLine, SectionTap onSectionTap,
                       std::optional<QColor> backgroundColor, QWidget *parent)
    : QWidget(parent)
    , items_(pieColoured(std::move(items)))
    , showLabelLine_(showLabelLine)
    , onSectionTap_(std::move(onSectionTap))
    , backgroundColor_(backgroundColor)
    , changeAnimation_(ChartAnimation::make(this, kPieChangeMs))
{
    // Without a focus policy the widget would get no key presses, and Enter could not open the
    // chart.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(int(ZyPieGeometry::kSide + 2 * kPieVerticalPadding));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ZyPieChart::setItems(QList<PieChartItem> items)
{
    // Must run before items_ is replaced and the animation restarted, since shownShares reads
    // both. A change that arrives midway then continues from what is on screen: a slice caught at
    // 0.4 on its way from 0.2 to 0.6 starts its next move at 0.4.
    fromShares_ = shownShares();
    items_ = pieColoured(std::move(items));
    // A highlight kept past the end of a shorter list would point at no slice.
    if (touchedIndex_ && *touchedIndex_ >= items_.size())
        touchedIndex_.reset();
    ChartAnimation::restart(changeAnimation_);
    update();
}

// Slices are matched with their former shares by position, not by name. Once the progress reaches
// 1 the target is returned as it is, so no rounding from the blend remains.
QList<double> ZyPieChart::shownShares() const
{
    const double t = ChartAnimation::progress(changeAnimation_);
    QList<double> shares;
    shares.reserve(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const double to = items_.at(i).percentage;
        // A slice that is new grows out of nothing.
        shares.append(t >= 1 ? to : ChartAnimation::between(fromShares_.value(i, 0), to, t));
    }
    return shares;
}

void ZyPieChart::setCenterOpener(std::function<void(QWidget *, const QList<PieChartItem> &)> opener)
{
    pieCenterOpener() = std::move(opener);
}

QSize ZyPieChart::sizeHint() const
{
    return QSize(int(ZyPieGeometry::kSide), int(ZyPieGeometry::kSide + 2 * kPieVerticalPadding));
}

QRectF ZyPieChart::chartRect() const
{
    return QRectF((width() - ZyPieGeometry::kSide) / 2, kPieVerticalPadding, ZyPieGeometry::kSide,
                  ZyPieGeometry::kSide);
}

// Takes a point in widget coordinates. Distance from the centre decides first: the hole plus a
// margin of kTouchedGrowth counts as the centre, and anything further out is looked up as a slice.
// Points outside the ring end there without effect.
void ZyPieChart::tapAt(const QPointF &point)
{
    logInfo(QStringLiteral("Outer gesture detector tapped"), QStringLiteral("ZyPieChart"));
    if (items_.isEmpty())
        return;
    const QRectF square = chartRect();
    const QPointF local = point - square.topLeft();
    const QPointF centre(ZyPieGeometry::kSide / 2, ZyPieGeometry::kSide / 2);
    const double d = std::hypot(local.x() - centre.x(), local.y() - centre.y());
    if (d >= ZyPieGeometry::kCenterRadius + ZyPieGeometry::kTouchedGrowth) {
        const std::optional<int> index = ZyPieGeometry::sectionIndexAt(local, items_);
        if (!index)
            return;
        touchedIndex_ = index;
        update();
        if (onSectionTap_)
            onSectionTap_(*index, items_.at(*index));
        QPointer<ZyPieChart> guard(this);
        // The highlight lasts 300 ms. Passing this as the context drops the call if the chart is
        // destroyed in the meantime.
        QTimer::singleShot(300, this, [guard] {
            if (guard && guard->isVisible()) {
                guard->touchedIndex_.reset();
                guard->update();
            }
        });
        return;
    }
    logInfo(QStringLiteral("In center area, handling center tap directly"), QStringLiteral("ZyPieChart"));
    if (pieCenterOpener())
        pieCenterOpener()(this, items_);
    else
        logInfo(QStringLiteral("the full-window chart is not installed"), QStringLiteral("ZyPieChart"));
}

void ZyPieChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        tapAt(event->position());
    QWidget::mouseReleaseEvent(event);
}

void ZyPieChart::keyPressEvent(QKeyEvent *event)
{
    // Enter opens the full-window chart, as a tap on the centre does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The centre has distance 0, so tapAt takes its centre branch; with no items it returns
        // early and Enter does nothing.
        tapAt(chartRect().center());
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZyPieChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StandardThemeData &theme = AppTheme::instance().installed();
    const QColor background = backgroundColor_.value_or(theme.card);
    painter.fillRect(rect(), background);
    const QRectF square = chartRect();
    const QPointF centre = square.center();

    // A copy takes the blended shares, leaving items_ with the final ones.
    QList<PieChartItem> slices = items_;
    const QList<double> shares = shownShares();
    for (qsizetype i = 0; i < slices.size(); ++i)
        slices[i].percentage = shares.at(i);
    const bool empty = slices.isEmpty();
    // An empty chart is drawn as one full grey ring, which the touched check below leaves out of
    // highlighting.
    if (empty) {
        PieChartItem placeholder;
        placeholder.value = 1;
        placeholder.percentage = 1;
        placeholder.color = theme.dark ? QColor(255, 255, 255, 138) : QColor(0xFFE0E0E0);
        slices = {placeholder};
    }
    double start = ZyPieGeometry::kStartDegrees;
    for (int i = 0; i < slices.size(); ++i) {
        const PieChartItem &slice = slices.at(i);
        if (!(slice.percentage > 0))
            continue;
        const double sweep = slice.percentage * 360;
        const bool touched = !empty && touchedIndex_ == i;
        const double outer = ZyPieGeometry::kCenterRadius + ZyPieGeometry::kSliceRadius
            + (touched ? ZyPieGeometry::kTouchedGrowth : 0);
        const QRectF outerBox(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
        const double inner = ZyPieGeometry::kCenterRadius;
        const QRectF innerBox(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
        // Qt's angles run counter-clockwise; the chart's run clockwise.
        QPainterPath path;
        // Each slice is one closed outline: along the outer arc, across to the inner one, and back
        // the opposite way. With start 0 and sweep 90 the outer arc runs from 3 to 6 o'clock.
        path.arcMoveTo(outerBox, -start);
        path.arcTo(outerBox, -start, -sweep);
        path.arcTo(innerBox, -(start + sweep), sweep);
        path.closeSubpath();
        // The background-coloured outline separates neighbouring slices. A lone slice gets none,
        // as it would show a seam where the ring closes.
        painter.setPen(slices.size() > 1 ? QPen(background, 1) : Qt::NoPen);
        painter.setBrush(touched ? ColorExt::darkenColor(slice.color) : slice.color);
        painter.drawPath(path);
        start += sweep;
    }

    // The opaque disc of radius 40 covers the translucent one of radius 44 except for a rim 4
    // pixels wide.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 61));
    painter.drawEllipse(centre, 44, 44);
    painter.setBrush(background);
    painter.drawEllipse(centre, 40, 40);

    const QColor faint = ZyContextExtensions::color54(this);
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    if (empty) {
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(faint);
        painter.drawText(QRectF(centre.x() - 40, centre.y() - 40, 80, 80), Qt::AlignCenter,
                         translate(QStringLiteral("暂无数据")));
    } else {
        double total = 0;
        // Adds the items' values, not their shares, so the number does not count up during the
        // animation. It is shown without its sign.
        for (const PieChartItem &item : std::as_const(items_))
            total += item.value;
        font.setPixelSize(12);
        painter.setFont(font);
        painter.setPen(faint);
        const QString title = translate(QStringLiteral("合计"));
        // The extra 14 is the 12 pixel icon and a gap of 2, so that icon and title are centred
        // together.
        const double titleWidth = QFontMetricsF(font).horizontalAdvance(title) + 14;
        const QRectF titleRow(centre.x() - titleWidth / 2, centre.y() - 18, titleWidth, 16);
        AppIcons::paint(painter, QRectF(titleRow.left(), titleRow.top(), 12, 16), AppIcon::pieChart, faint, 12);
        painter.drawText(titleRow.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        QFont number = AppTheme::instance().numberStyle();
        number.setWeight(QFont::DemiBold);
        const QString text = NumExtension::formatCurrency(std::abs(total));
        double size = 14;
        number.setPixelSize(int(size));
        // Shrinks the number one pixel at a time until it fits in 74 pixels, and stops at 8 even
        // if it is still wider.
        while (size > 8 && QFontMetricsF(number).horizontalAdvance(text) > 74) {
            size -= 1;
            number.setPixelSize(int(size));
        }
        painter.setFont(number);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(centre.x() - 38, centre.y(), 76, 20), Qt::AlignCenter, text);
    }
    if (showLabelLine_ && !empty)
        paintLabels(painter, square);
}

void ZyPieChart::paintLabels(QPainter &painter, const QRectF &square) const
{
    QFont font = this->font();
    const QString family = FontManager::instance().font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF size(ZyPieGeometry::kSide, ZyPieGeometry::kSide);
    // The layout gets the same items_ that label.index is used on below, so the index is valid for
    // the colour lookup.
    for (const ZyPieGeometry::LabelInfo &label : ZyPieGeometry::layoutLabels(items_, touchedIndex_)) {
        const QColor lineColor = items_.at(label.index).color;
        // Wraps long names at a width of 100; the tall box only leaves room for the lines, and the
        // measured size is used from here on.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, 100, 1000), Qt::TextWordWrap, label.text);
        const QPointF elbow = ZyPieGeometry::elbowOf(label, size);
        const double reach = box.width() + 4;
        const QPointF end(label.isLeft ? elbow.x() - reach : elbow.x() + reach, elbow.y());
        painter.setPen(QPen(lineColor, 1.5));
        painter.drawLine(square.topLeft() + label.anchor, square.topLeft() + elbow);
        painter.drawLine(square.topLeft() + elbow, square.topLeft() + end);
        // The text stands on the horizontal part of the line, 4 pixels clear of the bend. For a
        // text 50 wide and a bend at 200 on the right, the line runs from 200 to 254 and the text
        // from 204 to 254. Extra lines of text grow upward, because the box ends 1 pixel above the
        // line.
        const double left = label.isLeft ? elbow.x() - reach : elbow.x() + 4;
        const QRectF textBox(square.left() + left, square.top() + label.labelY - box.height() - 1, box.width(),
                             box.height());
        painter.setPen(ColorExt::darkenColor(lineColor));
        painter.drawText(textBox, Qt::TextWordWrap | (label.isLeft ? Qt::AlignRight : Qt::AlignLeft), label.text);
    }
}
