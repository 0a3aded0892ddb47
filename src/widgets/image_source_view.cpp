#include "widgets/image_source_view.h"

#include "widgets/image_loader.h"

#include <QPainter>

ImageSourceView::ImageSourceView(ImageSource source, int size, QWidget *parent)
    : QWidget(parent)
    , source_(std::move(source))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void ImageSourceView::setSource(ImageSource source)
{
    source_ = std::move(source);
    update();
}

void ImageSourceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ImageLoader::instance().paint(painter, QRectF(rect()), source_, ImageFit::contain);
}
