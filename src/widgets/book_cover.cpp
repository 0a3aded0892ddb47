#include "widgets/book_cover.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/image_source.h"
#include "widgets/asset_picture.h"
#include "widgets/image_loader.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kCoverRatio = 0.8;
const QString kDefaultCover = QStringLiteral("assets/images/daily.jpg");

// The default cover: the accent colour lit from the top, with a darker
// spine band and a hairline where the spine meets the cover.
void paintDefaultCover(QPainter &painter, const QRectF &box, const QWidget *place)
{
    const QColor tint = ZyContextExtensions::tintColor(place);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, ColorExt::adjustColorLightness(tint, 0.12));
    fill.setColorAt(1, tint);
    painter.fillRect(box, fill);
    const QRectF spine(box.left(), box.top(), std::max(2.0, box.width() * 0.12), box.height());
    painter.fillRect(spine, QColor(0, 0, 0, 28));
    painter.fillRect(QRectF(spine.right(), box.top(), std::max(0.5, box.width() / 80), box.height()),
                     QColor(255, 255, 255, 90));
    // A label block across the upper third, as printed covers have.
    const QRectF label(spine.right() + box.width() * 0.12, box.top() + box.height() * 0.22,
                       box.right() - spine.right() - box.width() * 0.24, box.height() * 0.16);
    if (label.width() > 4 && label.height() > 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.drawRoundedRect(label, label.height() / 4, label.height() / 4);
    }
}

} // namespace

BookCover::BookCover(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    if (options_.child) {
        options_.child->setParent(this);
        options_.child->show();
    }
    if (options_.width && options_.height)
        setFixedSize(int(std::ceil(*options_.width)), int(std::ceil(*options_.height)));
    else if (options_.height)
        setFixedHeight(int(std::ceil(*options_.height)));
    // A web picture repaints the cover when it arrives.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void BookCover::setBook(const BillBookBean &book)
{
    options_.book = book;
    update();
}

QPainterPath BookCover::coverPath(const QRectF &box, double radius)
{
    const double spine = radius / 4;
    QPainterPath path;
    path.moveTo(box.left() + spine, box.top());
    path.lineTo(box.right() - radius, box.top());
    path.arcTo(QRectF(box.right() - 2 * radius, box.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(box.right(), box.bottom() - radius);
    path.arcTo(QRectF(box.right() - 2 * radius, box.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(box.left() + spine, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * spine, 2 * spine, 2 * spine), 270, -90);
    path.lineTo(box.left(), box.top() + spine);
    path.arcTo(QRectF(box.left(), box.top(), 2 * spine, 2 * spine), 180, -90);
    path.closeSubpath();
    return path;
}

std::optional<ImageSource> BookCover::coverSource(const BillBookBean &book)
{
    if (book.customIcon && !book.customIcon->isEmpty() && *book.customIcon != kDefaultCover) {
        const ImageSource source = getImageProvider(*book.customIcon);
        const bool nothing = source.kind == ImageSource::Kind::asset
            && source.location == QLatin1String(kDefaultImageAsset);
        if (!nothing)
            return source;
    }
    if (book.assetIcon && !book.assetIcon->isEmpty() && *book.assetIcon != kDefaultCover
        && book.assetIcon->startsWith(QStringLiteral("assets/")) && AssetPicture::exists(*book.assetIcon))
        return ImageSource {ImageSource::Kind::asset, *book.assetIcon};
    return std::nullopt;
}

void BookCover::paintCover(QPainter &painter, const QRectF &box, const BillBookBean &book, double radius,
                           const QWidget *place, const std::optional<RotatedCornerDecoration> &decoration)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = coverPath(box, radius);
    // Black at 26 %, one unit down and to the right, softened by a second,
    // fainter pass.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawPath(shape.translated(1.5, 1.5));
    painter.setBrush(QColor(0, 0, 0, 66));
    painter.drawPath(shape.translated(1, 1));
    painter.setClipPath(shape);
    paintDefaultCover(painter, box, place);
    if (const std::optional<ImageSource> source = coverSource(book))
        ImageLoader::instance().paint(painter, box, *source, ImageFit::cover);
    if (decoration)
        decoration->createBoxPainter().paint(painter, box.topLeft(), box.size());
    painter.restore();
}

QSize BookCover::sizeHint() const
{
    const double height = options_.height.value_or(options_.width ? *options_.width / kCoverRatio : 60);
    const double width = options_.width.value_or(height * kCoverRatio);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

int BookCover::heightForWidth(int width) const
{
    return options_.height ? int(std::ceil(*options_.height)) : int(std::ceil(width / kCoverRatio));
}

void BookCover::resizeEvent(QResizeEvent *)
{
    if (options_.child)
        options_.child->setGeometry(rect());
    if (options_.child)
        options_.child->setMask(QRegion(coverPath(QRectF(rect()), options_.radius).toFillPolygon().toPolygon()));
}

void BookCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF box(rect());
    if (!options_.width) {
        // Keeps the ratio inside whatever box the layout gives.
        const double width = std::min(box.width(), box.height() * kCoverRatio);
        box = QRectF(box.left() + (box.width() - width) / 2, box.top(), width,
                     std::min(box.height(), width / kCoverRatio));
    }
    paintCover(painter, box.adjusted(0, 0, -1, -1), options_.book, options_.radius, this, options_.decoration);
}

BookForTile::BookForTile(BillBookBean book, QWidget *parent)
    : QWidget(parent)
    , book_(std::move(book))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

QSize BookForTile::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(kCoverWidth + 1 + kGap + metrics.horizontalAdvance(book_.name))),
                 int(std::ceil(std::max(kCoverHeight + 1, metrics.height()))));
}

void BookForTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = (height() - kCoverHeight - 1) / 2;
    BookCover::paintCover(painter, QRectF(0, top, kCoverWidth, kCoverHeight), book_, 4, this);
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(font());
    const QRectF text(kCoverWidth + 1 + kGap, 0, width() - kCoverWidth - 1 - kGap, height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(book_.name, Qt::ElideRight, text.width()));
}
