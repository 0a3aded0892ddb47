/*
 * Turns clicks, drags, the wheel and keys into a page position, a drag offset and one zoom with
 * its pan, and paints the pages from them. The position counts in pages and the drag offset in
 * pixels; pageRect() joins the two, so a release has to fold the offset into the position before a
 * slide starts. The current index jumps to its target at once, while the position follows through
 * the animation. Zoom and pan belong to the current page alone and are reset when it changes.
 * Pictures come from the shared image loader, whose signals trigger repaints.
 */
#include "widgets/zoom_picture_pager.h"

#include "widgets/asset_picture.h"
#include "widgets/image_loader.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A drag past the first or last page moves the page by this share of the
// finger's way, and springs back on release.
constexpr double kPagerEdgeResistance = 0.35;
// A press that moves less than this is a tap.
constexpr double kPagerTapSlop = 6;

} // namespace

ZoomPicturePager::ZoomPicturePager(QList<ImageSource> pictures, int index, Options options, QWidget *parent)
    : QWidget(parent)
    , pictures_(std::move(pictures))
    , options_(std::move(options))
    , animation_(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // An empty list is handled apart because the upper bound would be -1, and std::clamp needs its
    // bounds in order.
    current_ = pictures_.isEmpty() ? 0 : std::clamp(index, 0, int(pictures_.size()) - 1);
    position_ = current_;
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        position_ = value.toDouble();
        update();
    });
    auto &loader = ImageLoader::instance();
    // The loader is shared, so keys of pictures shown elsewhere arrive too and are skipped. One
    // hit is enough, even for a picture listed twice, since update() covers the whole widget.
    const auto repaintIfShown = [this](const QString &key) {
        for (const ImageSource &picture : std::as_const(pictures_)) {
            if (ImageLoader::keyOf(picture) == key) {
                update();
                return;
            }
        }
    };
    // With `this` as context the connections end with the pager, while the loader lives on.
    connect(&loader, &ImageLoader::imageReady, this, repaintIfShown);
    connect(&loader, &ImageLoader::imageProgress, this, repaintIfShown);
}

void ZoomPicturePager::setCurrentIndex(int index, bool animated)
{
    if (pictures_.isEmpty())
        return;
    // An index past either end goes to the nearest page: with 3 pages, 5 becomes 2. The arrow keys
    // rely on this and pass current_ ± 1 unchecked.
    const int target = std::clamp(index, 0, int(pictures_.size()) - 1);
    const bool changed = target != current_;
    if (changed)
        resetZoom();
    current_ = target;
    dragOffset_ = 0;
    if (animated && isVisible() && options_.animationMs > 0) {
        animateTo(target);
    } else {
        animation_->stop();
        position_ = target;
        update();
    }
    // Emitted last, so that listeners already read the new index and the reset zoom; position()
    // may still be on its way.
    if (changed)
        Q_EMIT currentChanged(current_);
}

void ZoomPicturePager::animateTo(double position)
{
    // The slide starts from wherever position_ is now, so one that interrupts another goes on
    // without a jump.
    animation_->stop();
    animation_->setStartValue(position_);
    animation_->setEndValue(position);
    animation_->setDuration(options_.animationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    animation_->start();
}

void ZoomPicturePager::zoomBy(double factor, std::optional<QPointF> around)
{
    // Written as a negation so that NaN is turned away too, which `factor <= 0` would let through.
    if (pictures_.isEmpty() || !(factor > 0))
        return;
    const double next = std::clamp(zoom_ * factor, 1.0, options_.maxZoom);
    if (qFuzzyCompare(next, zoom_))
        return;
    // The point under the cursor stays where it is.
    const QPointF centre = rect().center();
    // Offsets are measured from the centre, as pan_ is. With no pan, a cursor 100 right of the
    // centre and a zoom from 1 to 1.25, pan_ becomes 100 - 100 * 1.25 = -25: the point that grew
    // out to 125 is back at 100.
    const QPointF anchor = around.value_or(centre) - centre;
    // Taken from the clamped zoom, not from `factor`: at 4.5 with a maximum of 5, a step of 1.25
    // applies only 5 / 4.5.
    const double applied = next / zoom_;
    pan_ = anchor - (anchor - pan_) * applied;
    zoom_ = next;
    // Must follow the new zoom_, from which the limits are worked out. Near an edge the limit wins
    // over keeping the cursor's point in place.
    clampPan();
    update();
}

void ZoomPicturePager::resetZoom()
{
    zoom_ = 1;
    pan_ = {};
    update();
}

// An empty size means that there is no picture to place yet; callers test for it before they
// scale.
QSizeF ZoomPicturePager::pictureSize(int index) const
{
    const ImageSource &source = pictures_[index];
    if (source.kind == ImageSource::Kind::asset)
        return AssetPicture::naturalSize(source.location);
    const QImage picture = ImageLoader::instance().image(source);
    if (picture.isNull())
        return {};
    return picture.deviceIndependentSize();
}

QRectF ZoomPicturePager::pageRect(int index) const
{
    // At a width of 400, position_ 1 and dragOffset_ -100, page 1 starts at -100 and page 2 at
    // 300.
    const double x = (index - position_) * width() + dragOffset_;
    return QRectF(x, 0, width(), height());
}

QRectF ZoomPicturePager::pictureRectIn(int index, const QRectF &page, bool current) const
{
    const QSizeF natural = pictureSize(index);
    if (natural.isEmpty() || page.isEmpty())
        return {};
    // Only the proportions of the natural size count here: 800 x 400 in a page of 400 x 600
    // becomes 400 x 200, and a small picture is enlarged in the same way.
    QSizeF fitted = natural;
    fitted.scale(page.size(), Qt::KeepAspectRatio);
    fitted *= options_.initialScale * (current ? zoom_ : 1.0);
    const QPointF centre = page.center() + (current ? pan_ : QPointF());
    return QRectF(centre.x() - fitted.width() / 2, centre.y() - fitted.height() / 2, fitted.width(), fitted.height());
}

QRectF ZoomPicturePager::pictureRect() const
{
    if (pictures_.isEmpty())
        return {};
    return pictureRectIn(current_, pageRect(current_), true);
}

double ZoomPicturePager::position() const
{
    // A drag to the left is negative and raises the position: -100 at a width of 400 adds 0.25.
    // The lower bound of 1 avoids dividing by a width of zero.
    return position_ - dragOffset_ / std::max(1, width());
}

std::optional<int> ZoomPicturePager::loadingPercent(int index) const
{
    if (index < 0 || index >= pictures_.size())
        return std::nullopt;
    const auto share = ImageLoader::instance().progress(pictures_[index]);
    if (!share)
        return std::nullopt;
    // Rounded down, so 0.999 gives 99 and 100 appears only when the whole share has arrived.
    return int(std::floor(*share * 100));
}

void ZoomPicturePager::clampPan()
{
    // A zoomed picture may move until its edge meets the page's edge; a side
    // smaller than the page stays centred.
    const QRectF page = pageRect(current_);
    const QSizeF natural = pictures_.isEmpty() ? QSizeF() : pictureSize(current_);
    // Without a size there are no limits to hold the pan to, so it goes back to the centre.
    if (natural.isEmpty()) {
        pan_ = {};
        return;
    }
    QSizeF fitted = natural;
    fitted.scale(page.size(), Qt::KeepAspectRatio);
    fitted *= options_.initialScale * zoom_;
    // Half of what sticks out on either side. A picture fitted to 400 x 200 in a page of 400 x 600
    // is 1000 x 500 at zoom 2.5: it may move 300 sideways and not at all up or down.
    const double spareX = std::max(0.0, (fitted.width() - page.width()) / 2);
    const double spareY = std::max(0.0, (fitted.height() - page.height()) / 2);
    pan_.setX(std::clamp(pan_.x(), -spareX, spareX));
    pan_.setY(std::clamp(pan_.y(), -spareY, spareY));
}

void ZoomPicturePager::paintPage(QPainter &painter, int index)
{
    const QRectF page = pageRect(index);
    if (!page.intersects(QRectF(rect())))
        return;
    const ImageSource &source = pictures_[index];
    auto &loader = ImageLoader::instance();
    const QImage picture = source.kind == ImageSource::Kind::asset ? QImage() : loader.image(source);
    const ImageLoadState state = loader.state(source);
    painter.save();
    // Keeps a zoomed picture, which can be larger than its page, off the neighbouring pages.
    painter.setClipRect(page);
    if (state == ImageLoadState::loaded) {
        const QRectF box = pictureRectIn(index, page, index == current_);
        if (source.kind == ImageSource::Kind::asset)
            AssetPicture::paint(painter, box, source.location, ImageFit::fill);
        else
            ImageLoader::paintImage(painter, box, picture, ImageFit::fill);
    } else if (state == ImageLoadState::failed) {
        QSizeF size = AssetPicture::naturalSize(options_.brokenAsset);
        if (size.isEmpty())
            size = QSizeF(96, 96);
        // Bounded by half the page, the mark only ever shrinks: 96 x 96 on a page of 400 x 100 is
        // bounded to 96 x 50 and ends as 50 x 50.
        size.scale(size.boundedTo(page.size() * 0.5), Qt::KeepAspectRatio);
        const QRectF box(page.center() - QPointF(size.width() / 2, size.height() / 2), size);
        AssetPicture::paint(painter, box, options_.brokenAsset, ImageFit::contain);
    } else {
        if (!options_.loadingAsset.isEmpty()) {
            const double side = options_.loadingAssetWidth;
            const QRectF box(page.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            painter.setOpacity(options_.loadingAssetOpacity);
            QPainterPath circle;
            circle.addEllipse(box);
            // Intersecting keeps the page's clip in force, so the circle cannot spill over while
            // the page slides.
            painter.setClipPath(circle, Qt::IntersectClip);
            AssetPicture::paint(painter, box, options_.loadingAsset, ImageFit::cover);
            painter.setOpacity(1);
            // Replaces the circle by the page again, or the percentage would be cut to the circle.
            painter.setClipRect(page);
        }
        const std::optional<int> percent = loadingPercent(index);
        if (options_.showsPercent && percent) {
            QFont font = painter.font();
            font.setPixelSize(14);
            painter.setFont(font);
            QColor text(Qt::white);
            text.setAlphaF(0.54f);
            painter.setPen(text);
            painter.drawText(page, Qt::AlignCenter, QString::number(*percent) + QLatin1Char('%'));
        }
    }
    painter.restore();
}

void ZoomPicturePager::paintEvent(QPaintEvent *)
{
    if (pictures_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Starts one page before the leftmost one in view and spans four at most. At position 1.25
    // that is 0 to 3, of which paintPage() drops 0 and 3 as out of view.
    const int first = std::max(0, int(std::floor(position_ - dragOffset_ / std::max(1, width()))) - 1);
    const int last = std::min(count() - 1, first + 3);
    for (int index = first; index <= last; ++index)
        paintPage(painter, index);
}

void ZoomPicturePager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limits of the pan depend on the page's size. The position needs no correction, as it
    // counts in pages.
    clampPan();
}

void ZoomPicturePager::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(current_ - 1);
        return;
    case Qt::Key_Right:
        setCurrentIndex(current_ + 1);
        return;
    case Qt::Key_Plus:
    // On many keyboards + shares its key with =, so this zooms in without Shift as well.
    case Qt::Key_Equal:
        zoomBy(options_.zoomStep);
        return;
    case Qt::Key_Minus:
        zoomBy(1 / options_.zoomStep);
        return;
    case Qt::Key_0:
        resetZoom();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ZoomPicturePager::wheelEvent(QWheelEvent *event)
{
    // Only the sign counts, so an event is one zoom step however far the wheel turned. A purely
    // sideways turn does nothing but is still accepted.
    const int steps = event->angleDelta().y();
    if (steps != 0)
        zoomBy(steps > 0 ? options_.zoomStep : 1 / options_.zoomStep, event->position());
    event->accept();
}

void ZoomPicturePager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    animation_->stop();
    // Also marks that a left press is under way; moves and releases without it are not handled
    // here.
    pressAt_ = event->position();
    lastMove_ = event->position();
    dragged_ = false;
}

void ZoomPicturePager::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressAt_)
        return;
    const QPointF step = event->position() - lastMove_;
    // Updated before the tap test, so the way covered within the slop is dropped and the page does
    // not jump once the drag begins.
    lastMove_ = event->position();
    if (!dragged_ && QLineF(*pressAt_, event->position()).length() < kPagerTapSlop)
        return;
    // Stays set until the next press, so a drag that returns to its start is not taken for a tap.
    dragged_ = true;
    if (zoom_ > 1) {
        pan_ += step;
        clampPan();
    } else {
        // Tested step by step: on the first page, 100 to the right moves the page 35. A lone page
        // resists both ways.
        const bool pastEdge
            = (current_ == 0 && dragOffset_ + step.x() > 0) || (current_ == count() - 1 && dragOffset_ + step.x() < 0);
        dragOffset_ += pastEdge ? step.x() * kPagerEdgeResistance : step.x();
    }
    update();
}

void ZoomPicturePager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pressAt_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressAt_.reset();
    if (!dragged_) {
        Q_EMIT tapped();
        return;
    }
    if (zoom_ > 1 || dragOffset_ == 0)
        return;
    // The page in view after the drag: a fifth of the width turns it.
    const double moved = dragOffset_;
    // Moves the drag into the position without shifting the page on screen: from 1, -100 at a
    // width of 400 gives 1.25 with no offset.
    position_ -= moved / std::max(1, width());
    dragOffset_ = 0;
    int target = current_;
    // At a width of 400 the limit is 80: -100 turns to the next page, 60 turns nothing.
    if (std::abs(moved) > width() / 5.0)
        target = current_ + (moved < 0 ? 1 : -1);
    target = std::clamp(target, 0, count() - 1);
    if (target != current_) {
        resetZoom();
        current_ = target;
        Q_EMIT currentChanged(current_);
    }
    // Runs for an unchanged page too, which is what springs it back.
    animateTo(current_);
}
