/*
 * Shows one picture, clipped to rounded corners, as a home card. The constructor settles the
 * source once: placeholder, web address or file. The height follows from the shape or the
 * picture's proportions, so when a picture finishes loading the card has to be laid out again as
 * well as repainted.
 */
#include "features/home/cards/background_card_view.h"

#include "core/beans/home/cards/background_card.h"
#include "core/beans/home/param/background_param.h"
#include "features/home/cards/card_frame.h"
#include "widgets/asset_picture.h"
#include "widgets/image_loader.h"
#include "widgets/zy_card.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr double kConfigPlaceholderRatio = 3;
} // namespace

BackgroundCardView::BackgroundCardView(const BackgroundCard &card, const CardBuildArgs &args, QWidget *parent)
    : QWidget(parent)
    , shape_(args.shape)
    , config_(args.config)
    , maxWidth_(int(args.width))
{
    setObjectName(QStringLiteral("backgroundCardView"));
    // No picture at all is what marks the placeholder. A picture that is set but cannot be shown
    // does not switch to it.
    const std::optional<QString> picture = card.background()->image();
    placeholder_ = !picture;
    if (!picture)
        source_ = ImageSource {ImageSource::Kind::asset, QString::fromLatin1(kPlaceholder)};
    else if (BackgroundParam::isWebAddress(*picture))
        source_ = AppNetworkImageProvider::source(*picture, 5);
    else
        source_ = ImageSource {ImageSource::Kind::file, *picture};
    // The height is not negotiable for a layout: it comes from heightForWidth() and sizeHint().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (maxWidth_ > 0)
        setMaximumWidth(maxWidth_);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &key) {
        // The loader announces every picture it finishes, so those of other cards are filtered out
        // by key.
        if (key != ImageLoader::keyOf(source_))
            return;
        updateGeometry();
        update();
    });
}

std::optional<double> BackgroundCardView::aspectRatio() const
{
    // Configuration mode ignores the placeholder's own proportions: 300 wide gives a height of
    // 100.
    if (placeholder_ && config_)
        return kConfigPlaceholderRatio;
    QSizeF natural;
    if (source_.kind == ImageSource::Kind::asset)
        natural = AssetPicture::naturalSize(source_.location);
    else
        natural = ImageLoader::instance().image(source_).size();
    // An image that is not loaded has an empty size. Stopping here also keeps the division below
    // from a zero height.
    if (natural.isEmpty())
        return std::nullopt;
    return natural.width() / natural.height();
}

int BackgroundCardView::heightForWidth(int width) const
{
    if (isSqure(shape_))
        return width;
    const std::optional<double> ratio = aspectRatio();
    // A web picture on its way holds a square place.
    return int(std::round(width / ratio.value_or(1.0)));
}

QSize BackgroundCardView::sizeHint() const
{
    // 200 stands in where the card was built without a width.
    const int width = maxWidth_ > 0 ? maxWidth_ : 200;
    return QSize(width, heightForWidth(width));
}

void BackgroundCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, CardFrame::kRadius, CardFrame::kRadius);
    // The card colour goes down first, so it shows while the picture is loading and through
    // transparent parts.
    painter.fillPath(clip, ZyCard::themeAt(this).card);
    painter.setClipPath(clip);
    ImageLoader::instance().paint(painter, box, source_, ImageFit::cover);
}
