#include "widgets/capture_widget.h"

#include "common/errors.h"

#include <QImage>
#include <QVBoxLayout>

#include <png.h>

namespace {

void appendCapturePng(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushCapturePng(png_structp) {}

// Writes the rows of `rgba`; false on a libpng error. Nothing here owns
// anything, so that the error's jump back leaves nothing behind.
bool writeCapturePng(const QImage &rgba, QByteArray *bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, appendCapturePng, flushCapturePng);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A shared picture is written once and read once. Trying every row
    // filter at the default level (what QImage's writer does) takes most
    // of a share; unfiltered rows at the fastest deflate take a third of
    // that for a page of a few megapixels, and the file stays lossless and
    // hardly larger (flat paper and text compress well either way).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < rgba.height(); ++y)
        png_write_row(png, rgba.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray CaptureController::capture(double pixelRatio) const
{
    if (!boundary_ || !boundary_->isVisible())
        throw StateError(QStringLiteral("No capture boundary is shown for this key"));
    if (!(pixelRatio > 0))
        pixelRatio = 1;
    QImage picture(boundary_->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    boundary_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QByteArray bytes;
    if (!writeCapturePng(picture.convertToFormat(QImage::Format_RGBA8888), &bytes))
        throw StateError(QStringLiteral("The captured picture could not be written as PNG"));
    return bytes;
}

CaptureWidget::CaptureWidget(QWidget *child, CaptureController *controller, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , controller_(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_);
    if (controller_)
        controller_->boundary_ = this;
}
