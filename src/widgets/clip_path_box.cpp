#include "widgets/clip_path_box.h"

#include "widgets/dialogs/zy_dialog_route.h"

#include <QPainter>

ClipPathBox::ClipPathBox(std::unique_ptr<CustomClipper> clipper, QWidget *parent)
    : QWidget(parent)
    , clipper_(std::move(clipper))
{
    Q_ASSERT(clipper_);
    // The children are clipped by the effect; the box's own fill is drawn in
    // the shape directly.
    clip_ = new ZyDialogBoxEffect(this, [this] { return clipPath(); });
    clip_->setProgress(1);
    setGraphicsEffect(clip_);
}

ClipPathBox::~ClipPathBox() = default;

void ClipPathBox::setClipper(std::unique_ptr<CustomClipper> clipper)
{
    Q_ASSERT(clipper);
    const bool reclip = clipper->shouldReclip(*clipper_);
    clipper_ = std::move(clipper);
    if (reclip) {
        shape_.reset();
        update();
    }
}

void ClipPathBox::setFill(const std::optional<QColor> &fill)
{
    fill_ = fill;
    update();
}

QPainterPath ClipPathBox::clipPath() const
{
    // A hidden box is resized without a resize event: the size is compared
    // instead.
    if (!shape_ || shapeSize_ != size()) {
        shape_ = clipper_->getClip(QSizeF(size()));
        shapeSize_ = size();
    }
    return *shape_;
}

void ClipPathBox::paintEvent(QPaintEvent *)
{
    if (!fill_ || fill_->alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(clipPath(), *fill_);
}
