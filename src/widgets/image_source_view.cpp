/*
 * Draws one image source into a fixed square through the shared `ImageLoader`, holding only the
 * source and its look itself. Painting is also what starts the load of a web picture, and the
 * loader's `imageReady` signal then brings the repaint that shows it.
 */
#include "widgets/image_source_view.h"

#include "widgets/image_load_state.h"
#include "widgets/image_loader.h"

#include <QPainter>
#include <QPainterPath>

ImageSourceView::ImageSourceView(ImageSource source, int size, QWidget *parent)
    : QWidget(parent)
    , source_(std::move(source))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The key is ignored, so the fallback's arrival repaints the view too.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void ImageSourceView::setSource(ImageSource source)
{
    source_ = std::move(source);
    update();
}

void ImageSourceView::setLook(ImageFit fit, double cornerRadius, std::optional<ImageSource> fallback)
{
    fit_ = fit;
    cornerRadius_ = cornerRadius;
    fallback_ = std::move(fallback);
    update();
}

void ImageSourceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    if (cornerRadius_ > 0) {
        QPainterPath corners;
        corners.addRoundedRect(box, cornerRadius_, cornerRadius_);
        painter.setClipPath(corners);
    }
    ImageLoader &loader = ImageLoader::instance();
    // `paint` also returns false while loading, so the state decides whether the fallback may
    // appear.
    if (!loader.paint(painter, box, source_, fit_) && fallback_ && loader.state(source_) == ImageLoadState::failed)
        loader.paint(painter, box, *fallback_, fit_);
}
