/*
 * Draws an account's icon, or the default picture while the icon is not loaded. shownSource()
 * makes that choice for both sizeHint() and paint(), so size and picture belong together. When the
 * loader reports the widget's own web picture as ready, the widget asks for a new layout and
 * repaints. paint() works from its arguments alone, so an icon can also be drawn into another
 * painter without a widget.
 */
#include "widgets/cash_icon.h"

#include "core/db/beans/cash_display.h"
#include "widgets/asset_picture.h"
#include "widgets/image_loader.h"
#include "widgets/paint_target.h"

#include <QPaintDevice>
#include <QPainterPath>

namespace {

const ImageSource kDefaultSource {ImageSource::Kind::asset, QLatin1String(CashIcon::kDefaultPicture)};

QSizeF naturalSizeOf(const ImageSource &source)
{
    if (source.kind == ImageSource::Kind::asset)
        return AssetPicture::naturalSize(source.location);
    // Web icons are drawn at scale 1: a picture pixel is a point.
    const QImage picture = ImageLoader::instance().image(source);
    return QSizeF(picture.size()) / picture.devicePixelRatio();
}

// How many device pixels a point covers where `painter` draws.
} // namespace

CashIcon::CashIcon(const CashIconOptions &options, QWidget *parent)
    : QWidget(parent)
    , options_(options)
{
    if (options_.size)
        setFixedSize(qRound(*options_.size), qRound(*options_.size));
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (options_.cash) {
        const ImageSource source = CashDisplay::iconProvider(*options_.cash);
        // Only web pictures are waited for; with other sources webKey_ stays as it was.
        if (source.kind == ImageSource::Kind::network)
            webKey_ = ImageLoader::keyOf(source);
    }
    // The loader is shared and reports each picture it finishes, so the key filters out those of
    // other icons.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &key) {
        if (key != webKey_)
            return;
        // The natural size is the picture's own, known only now.
        updateGeometry();
        update();
    });
}

QSize CashIcon::sizeHint() const
{
    if (options_.size)
        return QSize(qRound(*options_.size), qRound(*options_.size));
    return naturalSizeOf(shownSource(options_.cash)).toSize();
}

ImageSource CashIcon::shownSource(const std::optional<CashBean> &cash)
{
    if (!cash)
        return kDefaultSource;
    const ImageSource source = CashDisplay::iconProvider(*cash);
    ImageLoader &loader = ImageLoader::instance();
    // The returned picture is dropped on purpose: the call makes the loader deal with this source
    // before its state is read below.
    if (source.kind != ImageSource::Kind::asset)
        loader.image(source);
    return loader.state(source) == ImageLoadState::loaded ? source : kDefaultSource;
}

void CashIcon::paint(QPainter &painter, const QRectF &rect, const CashIconOptions &options)
{
    if (rect.isEmpty())
        return;
    const ImageSource source = shownSource(options.cash);
    const ImageFit fit = options.fit.value_or(ImageFit::contain);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (options.shape == CashIconOptions::Shape::circle) {
        QPainterPath oval;
        oval.addEllipse(rect);
        // Intersecting keeps a clip the caller has already set; replacing it could let the icon
        // spill out.
        painter.setClipPath(oval, Qt::IntersectClip);
    }
    if (!options.color) {
        ImageLoader::instance().paint(painter, rect, source, fit);
        painter.restore();
        return;
    }
    // The tint meets the icon alone, not what lies under it: both go into a
    // layer at the device's resolution, which is then drawn in one piece.
    const qreal scale = paintDeviceScale(painter);
    // A 32 x 32 icon at scale 1.5 gets a 48 x 48 layer. The minimum of one pixel matters for tiny
    // rectangles, which would round to an empty image that cannot be painted on.
    QImage layer((rect.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is drawn below.
        QPainter onLayer(&layer);
        onLayer.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF local(QPointF(0, 0), rect.size());
        ImageLoader::instance().paint(onLayer, local, source, fit);
        // SourceIn, the default, keeps the icon's opacity and replaces its colours with the tint,
        // so clear spots stay clear.
        onLayer.setCompositionMode(options.colorBlendMode.value_or(QPainter::CompositionMode_SourceIn));
        onLayer.fillRect(local, *options.color);
    }
    painter.drawImage(rect, layer);
    painter.restore();
}

void CashIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), options_);
}
