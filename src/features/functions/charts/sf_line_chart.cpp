/*
 * Draws balance lines over time with a value grid, date labels, a legend and a marker at the
 * tapped date. fromSQLNewAssets() turns changes per period into running balances, and the
 * constructor derives the fixed value range and the full date range from them. Mouse, wheel and
 * pinch input only alters the visible dates, the marked date or the legend's offset and asks for a
 * repaint. paintEvent() then works out every position anew through plotRect(), xOfDate() and
 * yOfValue(), so drawing and hit-testing share one geometry.
 */
#include "features/functions/charts/sf_line_chart.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "features/functions/charts/chart_animation.h"
#include "features/home/analysis/analyse_base.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSfAppearMs = 1500;
// Around each legend entry: its picture, the gaps and the padding.
constexpr double kSfLegendEntryRoom = 28;

// Fritsch–Carlson tangents: the curve stays monotone between its points.
QList<double> sfMonotoneTangents(const QList<QPointF> &points)
{
    // Needs at least two points, as first() and last() below read the slopes between them;
    // paintEvent() calls it only then.
    const qsizetype n = points.size();
    QList<double> slopes(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        // Two points at the same x have no finite slope; 0 avoids the division.
        slopes[i] = dx == 0 ? 0 : (points[i + 1].y() - points[i].y()) / dx;
    }
    QList<double> tangents(n);
    tangents[0] = slopes.first();
    tangents[n - 1] = slopes.last();
    // Where the slope changes sign the point is a peak or a dip, and a flat tangent keeps the
    // curve from overshooting it. Otherwise the mean is taken: slopes 2 and 4 give 3, slopes 2 and
    // -1 give 0.
    for (qsizetype i = 1; i + 1 < n; ++i)
        tangents[i] = slopes[i - 1] * slopes[i] <= 0 ? 0 : (slopes[i - 1] + slopes[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // A level stretch needs level tangents at both ends, or the curve would bulge between two
        // equal values.
        if (slopes[i] == 0) {
            tangents[i] = tangents[i + 1] = 0;
            continue;
        }
        const double a = tangents[i] / slopes[i];
        const double b = tangents[i + 1] / slopes[i];
        const double h = a * a + b * b;
        // The curve stays monotone while the pair (a, b) lies within a circle of radius 3; longer
        // pairs are scaled back onto it. With slopes 1 and 9 the first tangents are 1 and 5, so h
        // is 26, t is about 0.59, and they shrink to about 0.59 and 2.94.
        if (h > 9) {
            const double t = 3 / std::sqrt(h);
            tangents[i] = t * a * slopes[i];
            tangents[i + 1] = t * b * slopes[i];
        }
    }
    return tangents;
}

// The unit is chosen by the size without the sign, so -2500 is shortened to thousands just as 2500
// is. The symbol goes in front of the whole number, sign included.
QString sfCompactCurrency(double value, const QString &symbol)
{
    const double magnitude = std::abs(value);
    QString number;
    if (magnitude >= 1000000)
        number = NumExtension::toStringAsFixedWithoutZero(value / 1000000, 1) + QStringLiteral("M");
    else if (magnitude >= 1000)
        number = NumExtension::toStringAsFixedWithoutZero(value / 1000, 1) + QStringLiteral("K");
    else
        number = NumExtension::toStringAsFixedWithoutZero(value);
    return symbol + number;
}

} // namespace

// A line without spots counts as 0 here and in minY(), so in valueRange() it pulls the range
// towards zero.
double ZyLine::maxY() const
{
    if (spots.isEmpty())
        return 0;
    return std::max_element(spots.begin(), spots.end(),
                            [](const ZySpot &a, const ZySpot &b) { return a.value < b.value; })
        ->value;
}

double ZyLine::minY() const
{
    if (spots.isEmpty())
        return 0;
    return std::min_element(spots.begin(), spots.end(),
                            [](const ZySpot &a, const ZySpot &b) { return a.value < b.value; })
        ->value;
}

// The rows hold changes, the resulting line holds balances. With a start of 100, +20 in January
// and -5 in March, the line reads 120, 120 and 115: February has no row and repeats the balance
// before it. Rows whose date does not fit the unit's pattern are left out, and a line without
// usable rows keeps its name and colour but has no spots.
ZyLine ZyLine::fromSQLNewAssets(const QString &name, const QList<SQLNewAssetsAnalyseBean> &rows, GroupUnit unit,
                                std::optional<QColor> color, double startBalance)
{
    ZyLine line;
    line.name = name;
    line.color = color;
    const QString pattern = unit == GroupUnit::year ? QStringLiteral("yyyy")
        : unit == GroupUnit::month                  ? QStringLiteral("yyyy-MM")
                                                    : QStringLiteral("yyyy-MM-dd");
    QList<ZySpot> spots;
    for (const SQLNewAssetsAnalyseBean &row : rows) {
        // Parts that the pattern lacks default to 1, so a month becomes its first day and a year
        // its 1 January.
        const QDate date = QDate::fromString(row.date, pattern);
        if (date.isValid())
            spots.append({roundDate(date), row.amount});
    }
    if (spots.isEmpty())
        return line;
    // One point makes no line, so the start balance is placed one period earlier and the line
    // leads from there to the first result.
    if (spots.size() == 1) {
        const QDate d = spots.first().date.date();
        // The month handed over is 0 for a January date; the code counts on midnightOf() to carry
        // it into the year before.
        const QDateTime previous = unit == GroupUnit::year ? AnalyseBase::midnightOf(d.year() - 1, 1, 1)
            : unit == GroupUnit::month                     ? AnalyseBase::midnightOf(d.year(), d.month() - 1, 1)
                                                           : roundDate(d.addDays(-1));
        line.spots = {{previous, startBalance}, {spots.first().date, startBalance + spots.first().value}};
        return line;
    }
    // Both the running sum and the gap search below need ascending dates.
    std::stable_sort(spots.begin(), spots.end(), [](const ZySpot &a, const ZySpot &b) { return a.date < b.date; });
    double running = startBalance;
    for (ZySpot &spot : spots) {
        running += spot.value;
        spot.value = running;
    }
    const QDate first = spots.first().date.date();
    const QDate last = spots.last().date.date();
    // The number of periods from first to last, both included: November 2023 to February 2024
    // gives 1 * 12 + 2 - 11 + 1 = 4.
    const qint64 expected = unit == GroupUnit::year ? last.year() - first.year() + 1
        : unit == GroupUnit::day                    ? first.daysTo(last) + 1
                                 : (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
    if (spots.size() < expected) {
        // Period i belongs at index i. With one spot per period, the places before it are already
        // filled when the loop gets there, so a missing period is inserted right there with the
        // balance of its predecessor. As above, month numbers may pass 12 and are left to
        // midnightOf().
        for (qint64 i = 1; i < expected; ++i) {
            const QDateTime candidate = unit == GroupUnit::year ? AnalyseBase::midnightOf(first.year() + int(i), 1, 1)
                : unit == GroupUnit::day                        ? roundDate(first.addDays(i))
                                         : AnalyseBase::midnightOf(first.year(), first.month() + int(i), 1);
            const bool present = std::any_of(spots.begin(), spots.end(), [&candidate](const ZySpot &spot) {
                return spot.date.date() == candidate.date();
            });
            if (!present)
                spots.insert(i, {candidate, spots.at(i - 1).value});
        }
    }
    line.spots = spots;
    return line;
}

SFLineChart::SFLineChart(QList<ZyLine> lines, GroupUnit groupUnit, QString currencySymbol, bool startFromZero,
                         QWidget *parent)
    : QWidget(parent)
    , lines_(std::move(lines))
    , groupUnit_(groupUnit)
    , currencySymbol_(std::move(currencySymbol))
    , appearAnimation_(ChartAnimation::make(this, kSfAppearMs))
{
    // The range is taken once from all lines, so the value axis stays still while the dates are
    // zoomed or panned.
    std::tie(minValue_, maxValue_) = valueRange(lines_, startFromZero);
    bool any = false;
    for (const ZyLine &line : std::as_const(lines_)) {
        for (const ZySpot &spot : line.spots) {
            const qint64 ms = spot.date.toMSecsSinceEpoch();
            // The flag marks the first spot, because 0 is itself a valid time and cannot stand for
            // "nothing yet".
            fullFrom_ = any ? std::min(fullFrom_, ms) : ms;
            fullTo_ = any ? std::max(fullTo_, ms) : ms;
            any = true;
        }
    }
    // If all spots share one date, the window is widened to a day (86400000 ms), which gives the
    // date axis a span to spread over.
    if (fullTo_ == fullFrom_)
        fullTo_ = fullFrom_ + 86400000;
    visibleFrom_ = fullFrom_;
    visibleTo_ = fullTo_;
    setMinimumHeight(160);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
}

// Zero is the lowest possible top, so lines that are negative throughout hang below it: -300 to
// -100 gives -300 to 0. A positive top gets 5 % of headroom: 200 to 1000 gives 200 to 1050, or 0
// to 1050 with startFromZero.
std::pair<double, double> SFLineChart::valueRange(const QList<ZyLine> &lines, bool startFromZero)
{
    if (lines.isEmpty())
        return {0, 0};
    double highest = lines.first().maxY();
    double lowest = lines.first().minY();
    for (const ZyLine &line : lines) {
        highest = std::max(highest, line.maxY());
        lowest = std::min(lowest, line.minY());
    }
    if (NumExtension::isZero(highest) || highest < 0)
        highest = 0;
    if (NumExtension::isZero(lowest) || (lowest > 0 && startFromZero))
        lowest = 0;
    return {lowest, highest * 1.05};
}

// Below the plot, 18 pixels are kept for the date labels and 22 more for a legend. A widget of 320
// by 240 with a legend leaves 300 by 180; one too small for the margins gets an empty plot, not a
// negative one.
QRectF SFLineChart::plotRect() const
{
    const double legend = hasLegend() ? 22 : 0;
    return QRectF(10, 10, std::max(0.0, width() - 20.0), std::max(0.0, height() - 20.0 - 18 - legend));
}

// Dates outside the visible window give an x outside the plot; nothing is clamped here, and the
// clip in paintEvent() cuts the lines off.
double SFLineChart::xOfDate(qint64 ms) const
{
    const QRectF plot = plotRect();
    const double span = double(visibleTo_ - visibleFrom_);
    return plot.left() + (span <= 0 ? 0 : (ms - visibleFrom_) / span * plot.width());
}

// The inverse of xOfDate(). A plot without width has no scale, so the start of the window is
// returned.
qint64 SFLineChart::dateAtX(double x) const
{
    const QRectF plot = plotRect();
    if (plot.width() <= 0)
        return visibleFrom_;
    return visibleFrom_ + qint64((x - plot.left()) / plot.width() * double(visibleTo_ - visibleFrom_));
}

// Screen y grows downwards, so the minimum lies on the bottom edge. A range without height puts
// every value there.
double SFLineChart::yOfValue(double value) const
{
    const QRectF plot = plotRect();
    const double span = maxValue_ - minValue_;
    return span <= 0 ? plot.bottom() : plot.bottom() - (value - minValue_) / span * plot.height();
}

// Changes the window's length while the date under x keeps its place; a factor above 1 zooms in.
// From days 0 to 100 with x on day 25, a factor of 2 gives a span of 50 and a share of 0.25, so
// the window becomes days 12.5 to 62.5.
void SFLineChart::zoomAt(double x, double factor)
{
    const qint64 anchor = dateAtX(x);
    const double span = double(visibleTo_ - visibleFrom_) / factor;
    // No closer than a day, no wider than everything.
    const double clamped = std::clamp(span, 86400000.0, double(fullTo_ - fullFrom_));
    // The share has to be taken from the old window, before the next lines overwrite it.
    const double share = double(anchor - visibleFrom_) / double(std::max<qint64>(1, visibleTo_ - visibleFrom_));
    visibleFrom_ = anchor - qint64(clamped * share);
    visibleTo_ = visibleFrom_ + qint64(clamped);
    // A shift of nothing still pushes the window back inside the full range and repaints.
    panBy(0);
}

// Dragging to the right brings earlier dates into view, hence the minus: on a plot of 300 pixels
// showing 30 days, 30 pixels to the right move the window 3 days back. The window keeps its length
// and stops at either end of the full range.
void SFLineChart::panBy(double dx)
{
    const QRectF plot = plotRect();
    const qint64 span = visibleTo_ - visibleFrom_;
    const qint64 shift = plot.width() > 0 ? qint64(-dx / plot.width() * double(span)) : 0;
    // The inner max keeps the upper bound from falling below the lower one when the window is
    // longer than the full range, as std::clamp requires.
    visibleFrom_ = std::clamp(visibleFrom_ + shift, fullFrom_, std::max(fullFrom_, fullTo_ - span));
    visibleTo_ = visibleFrom_ + span;
    update();
}

void SFLineChart::showTrackballAt(double x)
{
    // The date is kept, not the x, so the marker stays with its date when the view is zoomed or
    // panned.
    trackball_ = dateAtX(x);
    update();
}

// Measuring and painting both use this font, otherwise the legend's computed width would not match
// what is drawn.
QFont SFLineChart::legendFont() const
{
    QFont legend = font();
    legend.setPixelSize(10);
    legend.setWeight(QFont::DemiBold);
    return legend;
}

double SFLineChart::legendWidth() const
{
    const QFontMetricsF metrics(legendFont());
    double width = 0;
    // paintEvent() advances by the same amount per entry; the two have to change together.
    for (const ZyLine &line : std::as_const(lines_))
        width += kSfLegendEntryRoom + metrics.horizontalAdvance(line.name);
    return width;
}

QRectF SFLineChart::legendRect() const
{
    if (!hasLegend())
        return {};
    const QRectF plot = plotRect();
    return QRectF(plot.left(), height() - 22.0, plot.width(), 22);
}

double SFLineChart::legendOverflow() const
{
    return hasLegend() ? std::max(0.0, legendWidth() - legendRect().width()) : 0;
}

// A negative dx, a drag to the left, raises the offset and uncovers later entries. The offset
// stays between 0 and the overflow, and at either end no repaint is asked for.
void SFLineChart::scrollLegendBy(double dx)
{
    const double offset = std::clamp(legendOffset_ - dx, 0.0, legendOverflow());
    if (offset == legendOffset_)
        return;
    legendOffset_ = offset;
    update();
}

void SFLineChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (appeared_)
        return;
    // The lines rise only at the first show; showing the widget again leaves them standing.
    appeared_ = true;
    ChartAnimation::restart(appearAnimation_);
}

void SFLineChart::mousePressEvent(QMouseEvent *event)
{
    dragFrom_ = event->position();
    dragged_ = false;
    // A drag along an overflowing legend scrolls it, not the dates.
    draggingLegend_ = legendOverflow() > 0 && legendRect().contains(event->position());
}

void SFLineChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragFrom_)
        return;
    const double dx = event->position().x() - dragFrom_->x();
    // Up to 3 pixels of movement still count as a tap. Once that is passed, each further move is
    // followed, however small.
    if (std::abs(dx) > 3 || dragged_) {
        dragged_ = true;
        if (draggingLegend_)
            scrollLegendBy(dx);
        else
            panBy(dx);
        // The start moves along, so dx is the step since the last handled move and not the whole
        // distance.
        dragFrom_ = event->position();
    }
}

void SFLineChart::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a tap outside the legend sets the marker; the end of a drag leaves it where it was.
    if (!dragged_ && !legendRect().contains(event->position()))
        showTrackballAt(event->position().x());
    dragFrom_.reset();
    dragged_ = false;
    draggingLegend_ = false;
}

// Goes back to the full date range; the marker and the legend's offset stay as they are.
void SFLineChart::mouseDoubleClickEvent(QMouseEvent *)
{
    visibleFrom_ = fullFrom_;
    visibleTo_ = fullTo_;
    update();
}

void SFLineChart::wheelEvent(QWheelEvent *event)
{
    if (legendOverflow() > 0 && legendRect().contains(event->position())) {
        const QPoint delta = event->angleDelta();
        // A sideways delta takes precedence over a vertical one. A usual wheel notch of 120 moves
        // the legend by 30 pixels.
        scrollLegendBy((delta.x() != 0 ? delta.x() : delta.y()) / 4.0);
        event->accept();
        return;
    }
    // One notch is 120 units and zooms by 1.2, three notches by about 1.73. As the steps are an
    // exponent, a notch back divides by 1.2 again, and the fractions sent by touchpads work too.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAt(event->position().x(), std::pow(1.2, steps));
    event->accept();
}

bool SFLineChart::event(QEvent *event)
{
    // Pinching, where the platform reports it.
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports the change since its last event, so 0.05 means a zoom by 1.05.
            zoomAt(gesture->position().x(), 1 + gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

// The text is no finer than the grouping: a year alone, year and month, or the full date.
QString SFLineChart::dateText(const QDateTime &date) const
{
    const QString skeleton = groupUnit_ == GroupUnit::year ? QStringLiteral("y")
        : groupUnit_ == GroupUnit::month                   ? QStringLiteral("yM")
                                                           : QStringLiteral("yMd");
    return formatDateSkeleton(date.date(), skeleton, DataCenter::instance().languageCode());
}

// Layers are painted from back to front: grid and labels, the clipped lines, the legend, then the
// marker with its box on top.
void SFLineChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QColor faint = ZyContextExtensions::color54(this);
    QFont axis = font();
    axis.setPixelSize(10);
    axis.setWeight(QFont::DemiBold);
    painter.setFont(axis);

    // Value grid and labels inside the plot.
    QPen grid(ZyContextExtensions::color12(this), 0.7, Qt::CustomDashLine);
    // Dash lengths count in pen widths, so at 0.7 these are 4.2 drawn and 2.8 left open.
    grid.setDashPattern({6, 4});
    // Five lines at quarters of the range: 0 to 1050 gives 0, 262.5, 525, 787.5 and 1050.
    for (int i = 0; i <= 4; ++i) {
        const double value = minValue_ + (maxValue_ - minValue_) * i / 4;
        const double y = yOfValue(value);
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ZyContextExtensions::color38(this));
        painter.drawText(QRectF(plot.left() + 2, y - 13, 120, 12), Qt::AlignLeft | Qt::AlignBottom,
                         sfCompactCurrency(value, currencySymbol_));
    }
    // Date labels, those that would overlap left out.
    painter.setPen(faint);
    const QFontMetricsF metrics(axis);
    // Far to the left of everything, so the first label never counts as overlapping.
    double lastRight = -1e9;
    QString lastText;
    for (int i = 0; i <= 4; ++i) {
        const qint64 ms = visibleFrom_ + (visibleTo_ - visibleFrom_) * i / 4;
        const QString text = dateText(QDateTime::fromMSecsSinceEpoch(ms));
        // Ticks closer than the unit name the same month (or year) twice.
        if (text == lastText)
            continue;
        const double w = metrics.horizontalAdvance(text);
        // The label is centred on its tick but held inside the plot, which moves the first and
        // last ones inwards.
        const double left = std::clamp(xOfDate(ms) - w / 2, plot.left(), plot.right() - w);
        if (left < lastRight + 4)
            continue;
        painter.drawText(QRectF(left, plot.bottom() + 4, w, 14), Qt::AlignCenter, text);
        lastRight = left + w;
        lastText = text;
    }

    // When zoomed in, the lines run past both sides of the plot; the clip cuts them there and is
    // lifted again before the legend below is drawn.
    painter.save();
    painter.setClipRect(plot);
    const double rise = ChartAnimation::progress(appearAnimation_);
    for (const ZyLine &line : std::as_const(lines_)) {
        if (line.spots.isEmpty())
            continue;
        const QColor color = line.color.value_or(ZyContextExtensions::tintColor(this));
        QList<QPointF> points;
        for (const ZySpot &spot : line.spots) {
            // While appearing, every point rises from the bottom of the plot.
            const double y = ChartAnimation::between(plot.bottom(), yOfValue(spot.value), rise);
            points.append(QPointF(xOfDate(spot.date.toMSecsSinceEpoch()), y));
        }
        QPainterPath path(points.first());
        if (points.size() > 1) {
            const QList<double> tangents = sfMonotoneTangents(points);
            for (qsizetype i = 0; i + 1 < points.size(); ++i) {
                // A cubic Bézier segment follows given tangents when its control points lie a
                // third of the way along them. For points 30 apart with a tangent of 0.5 at the
                // first, the first control point lies 10 to the right and 5 further in y.
                const double h = (points[i + 1].x() - points[i].x()) / 3;
                path.cubicTo(QPointF(points[i].x() + h, points[i].y() + tangents[i] * h),
                             QPointF(points[i + 1].x() - h, points[i + 1].y() - tangents[i + 1] * h), points[i + 1]);
            }
        }
        // The curve is closed along the bottom of the plot for the fill only; the stroke uses the
        // open path, so no line runs down the sides.
        QPainterPath area = path;
        area.lineTo(points.last().x(), plot.bottom());
        area.lineTo(points.first().x(), plot.bottom());
        area.closeSubpath();
        QLinearGradient gradient(0, plot.top(), 0, plot.bottom());
        QColor top = color;
        top.setAlphaF(0.3);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, QColor(color.red(), color.green(), color.blue(), 0));
        painter.fillPath(area, gradient);
        painter.setPen(QPen(color, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();

    if (hasLegend()) {
        const QRectF strip = legendRect();
        const double overflow = legendOverflow();
        // Centred when it fits, else scrolled inside its strip.
        double x = overflow > 0 ? strip.left() - legendOffset_ : strip.left() + (strip.width() - legendWidth()) / 2;
        const double y = height() - 18.0;
        painter.save();
        painter.setClipRect(strip);
        painter.setFont(legendFont());
        const QFontMetricsF metrics(legendFont());
        for (const ZyLine &line : std::as_const(lines_)) {
            const QColor color = line.color.value_or(ZyContextExtensions::tintColor(this));
            if (!line.icon.isNull())
                painter.drawImage(QRectF(x + 4, y, 14, 14), line.icon);
            else
                painter.fillRect(QRectF(x + 4, y + 6, 10, 2), color);
            painter.setPen(palette().color(QPalette::WindowText));
            const double w = metrics.horizontalAdvance(line.name);
            painter.drawText(QRectF(x + 20, y, w + 2, 14), Qt::AlignLeft | Qt::AlignVCenter, line.name);
            x += kSfLegendEntryRoom + w;
        }
        painter.restore();
    }

    if (!trackball_)
        return;
    const double tx = xOfDate(*trackball_);
    QPen dashed(ZyContextExtensions::color38(this), 0.5, Qt::CustomDashLine);
    dashed.setDashPattern({4, 2});
    painter.setPen(dashed);
    painter.drawLine(QPointF(tx, plot.top()), QPointF(tx, plot.bottom()));
    // The spot nearest the tapped date on every line.
    QList<std::pair<const ZyLine *, ZySpot>> shown;
    for (const ZyLine &line : std::as_const(lines_)) {
        if (line.spots.isEmpty())
            continue;
        // The distance is measured in time, separately for each line, as the lines need not have
        // spots on the same dates. Of two equally near spots the earlier in the list wins.
        const auto nearest
            = std::min_element(line.spots.begin(), line.spots.end(), [this](const ZySpot &a, const ZySpot &b) {
                  return std::abs(a.date.toMSecsSinceEpoch() - *trackball_)
                      < std::abs(b.date.toMSecsSinceEpoch() - *trackball_);
              });
        // The pointer refers into lines_ and holds only while that list stays unchanged, as it
        // does during this paint.
        shown.append({&line, *nearest});
        const QColor color = line.color.value_or(ZyContextExtensions::tintColor(this));
        painter.setPen(QPen(color, 3));
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawEllipse(QPointF(xOfDate(nearest->date.toMSecsSinceEpoch()), yOfValue(nearest->value)), 4, 4);
    }
    if (shown.isEmpty())
        return;
    const bool dark = AppTheme::instance().installed().dark;
    // The box stands 8 pixels right of the marker and is pushed back at the plot's right edge. The
    // inner max keeps the bounds in order on a plot narrower than 108. Two lines make it 42 + 2 *
    // 20 = 82 high.
    const QRectF box(std::clamp(tx + 8, plot.left(), std::max(plot.left(), plot.right() - 108)), plot.top(), 108,
                     42 + 20 * shown.size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint);
    painter.drawRoundedRect(box, 6, 6);
    const QColor text = dark ? QColor(0xFF1A1A1A) : QColor(Qt::white);
    QFont title = font();
    title.setPixelSize(12);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(text);
    // The heading is the date of the first listed line's spot.
    painter.drawText(QRectF(box.left() + 6, box.top() + 6, 96, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     dateText(shown.first().second.date));
    painter.fillRect(QRectF(box.left() + 6, box.top() + 28, 96, 1), dark ? QColor(0xFF3D3D3D) : QColor(0xFFEEEEEE));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRectF row(box.left() + 6, box.top() + 35 + 20 * i, 96, 20);
        if (!shown[i].first->icon.isNull())
            painter.drawImage(QRectF(row.left(), row.top() + 3, 14, 14), shown[i].first->icon);
        QFont value = font();
        value.setPixelSize(12);
        const QString amount = NumExtension::formatCurrency(shown[i].second.value);
        // The left 18 pixels are kept free for the 14-pixel icon, also on rows without one, so the
        // amounts line up.
        const QRectF textBox = row.adjusted(18, 0, 0, 0);
        // A long amount is first set smaller, from 12 down to 10 pixels; what still does not fit
        // is cut with an ellipsis below.
        while (value.pixelSize() > 10 && QFontMetricsF(value).horizontalAdvance(amount) > textBox.width())
            value.setPixelSize(value.pixelSize() - 1);
        painter.setFont(value);
        painter.setPen(text);
        painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter,
                         QFontMetricsF(value).elidedText(amount, Qt::ElideRight, textBox.width()));
    }
}
