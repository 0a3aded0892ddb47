#include "widgets/zy_image.h"

#include "app/zy_context_extensions.h"
#include "widgets/image_loader.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QString kRandomPrefix = QStringLiteral("random://");

// A colour of its own for every text, light enough for a white letter.
QColor colorFor(const QString &text)
{
    const size_t hash = qHash(text);
    return QColor::fromHsl(int(hash % 360), 140, 150);
}

// "random://" pictures are patterns drawn from the reference itself, so the
// same reference always looks the same.
QImage randomPicture(const QString &reference)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 64, 64);
    gradient.setColorAt(0, colorFor(reference));
    gradient.setColorAt(1, colorFor(reference + QStringLiteral("#")));
    painter.fillRect(image.rect(), gradient);
    return image;
}

QPainterPath clipPath(const QRectF &rect, const std::optional<double> &radius)
{
    QPainterPath path;
    if (radius)
        path.addRoundedRect(rect, *radius, *radius);
    else
        path.addEllipse(rect);
    return path;
}

} // namespace

ZyImage::ZyImage(const ZyImageOptions &options, int width, int height, QWidget *parent)
    : QWidget(parent)
    , options_(options)
    , size_(width, height)
{
    setFixedSize(size_);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void ZyImage::setOptions(const ZyImageOptions &options)
{
    options_ = options;
    update();
}

ZyImage::Shown ZyImage::shown() const
{
    return resolve(options_, nullptr);
}

ZyImage::Shown ZyImage::resolve(const ZyImageOptions &options, QImage *picture)
{
    QImage found;
    if (options.source.startsWith(kRandomPrefix))
        found = randomPicture(options.source);
    else if (!options.source.isEmpty())
        found = ImageLoader::instance().imageForReference(options.source);
    Shown shown = Shown::picture;
    if (found.isNull() && options.placeholder && !options.placeholder->isEmpty()) {
        found = ImageLoader::instance().imageForReference(*options.placeholder);
        shown = Shown::placeholder;
    }
    if (found.isNull())
        shown = options.fallbackText.trimmed().isEmpty() ? Shown::empty : Shown::letter;
    if (picture)
        *picture = found;
    return shown;
}

void ZyImage::paint(QPainter &painter, const QRectF &rect, const ZyImageOptions &options, const QWidget *context)
{
    QImage picture;
    const Shown shown = resolve(options, &picture);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipPath(clipPath(rect, options.radius), Qt::IntersectClip);
    switch (shown) {
    case Shown::picture:
    case Shown::placeholder:
        painter.drawImage(fittedRect(rect, QSizeF(picture.size()), options.fit), picture);
        break;
    case Shown::letter: {
        const QString text = options.fallbackText.trimmed();
        painter.fillRect(rect, colorFor(text));
        QFont font = painter.font();
        font.setPixelSize(std::max(6, int(std::min(rect.width(), rect.height()) * 0.5)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // One whole character, also when it lies outside the basic plane.
        const QString letter = text.left(text.at(0).isHighSurrogate() ? 2 : 1).toUpper();
        painter.drawText(rect, Qt::AlignCenter, letter);
        break;
    }
    case Shown::empty:
        painter.fillRect(rect, ZyContextExtensions::color12(context));
        break;
    }
    painter.restore();
}

void ZyImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), options_, this);
}
