/*
 * Turns an image text into a picture and paints it, falling back to a letter or a default picture.
 * The text is first sorted into a kind by its prefix, then the picture's load state and the
 * options decide what is shown. The static paint runs this whole path for any painter, while the
 * widget adds its size and a redraw when its web picture arrives. Between paints the widget keeps
 * just the options and the loader key.
 */
#include "widgets/zy_image.h"

#include "common/file_util.h"
#include "widgets/asset_picture.h"
#include "widgets/color_palette.h"
#include "widgets/emoji_painter.h"
#include "widgets/image_loader.h"
#include "widgets/random_avatar.h"

#include <QPainter>

namespace {

// What the `image` text names.
struct Picture
{
    enum class Kind { none, web, base64, generated, asset, file };
    Kind kind = Kind::none;
    // The web address, the base64 text, the seed, the asset or the file.
    QString location;

    // Only web, file and asset pictures may be asked for a source; the other kinds would fall into
    // the default branch and be taken for assets.
    ImageSource source() const
    {
        switch (kind) {
        case Kind::web:
            return {ImageSource::Kind::network, location};
        case Kind::file:
            return {ImageSource::Kind::file, location};
        default:
            return {ImageSource::Kind::asset, location};
        }
    }
};

const QString kBase64Prefix = QStringLiteral("data:image/png;base64,");

// The prefixes are matched as they are written: "HTTPS://…" is no web
// address here, and like every other text it names no local file either.
Picture pictureOf(const std::optional<QString> &image)
{
    if (!image)
        return {};
    const QString &text = *image;
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https:/")))
        return {Picture::Kind::web, text};
    // Here the prefix is cut off, since the loader gets the bare base64 text; web, generated and
    // asset texts stay whole as the location.
    if (text.startsWith(kBase64Prefix))
        return {Picture::Kind::base64, text.mid(kBase64Prefix.size())};
    if (text.startsWith(QLatin1String("random://")))
        return {Picture::Kind::generated, text};
    if (text.startsWith(QLatin1String("assets/")))
        return {Picture::Kind::asset, text};
    // Image texts arrive from the server, shared books, themes and backups:
    // only a "file:" reference that stays inside the picture store is read.
    if (const std::optional<QString> file = FileUtil::localImageFile(text))
        return {Picture::Kind::file, *file};
    return {};
}

ZyImage::Shown defaultShown(const ZyImageOptions &options)
{
    return options.defaultImage ? ZyImage::Shown::defaultImage : ZyImage::Shown::empty;
}

// Loads what the picture needs (starting a web fetch) and says where it stands.
ImageLoadState loadState(const Picture &picture, QImage *decoded)
{
    ImageLoader &loader = ImageLoader::instance();
    switch (picture.kind) {
    case Picture::Kind::none:
        return ImageLoadState::failed;
    case Picture::Kind::generated:
        return ImageLoadState::loaded;
    case Picture::Kind::asset:
        return loader.state(picture.source());
    case Picture::Kind::base64: {
        const QImage image = loader.base64Image(picture.location);
        if (decoded)
            *decoded = image;
        return image.isNull() ? ImageLoadState::failed : ImageLoadState::loaded;
    }
    case Picture::Kind::web:
    case Picture::Kind::file: {
        const ImageSource source = picture.source();
        const QImage image = loader.image(source);
        if (decoded)
            *decoded = image;
        // A null image can mean still loading or failed, so the loader is asked which of them it
        // is.
        return image.isNull() ? loader.state(source) : ImageLoadState::loaded;
    }
    }
    return ImageLoadState::failed;
}

ZyImage::Shown resolveWith(const ZyImageOptions &options, const Picture &picture, QImage *decoded)
{
    // Because the letter needs a non-empty text here, paintLetter can read options.text without a
    // check. With the text "Books" and no default picture, an absent image gives the letter, while
    // a web image that fails gives an empty box.
    if (picture.kind == Picture::Kind::none) {
        // The letter stands in only when the text names no picture at all;
        // a picture that fails shows the default one.
        if (!options.defaultImage && options.text && !options.text->isEmpty())
            return ZyImage::Shown::letter;
        return defaultShown(options);
    }
    return ZyImage::onLoadStateChanged(options, loadState(picture, decoded));
}

void paintLetter(QPainter &painter, const QRectF &box, const ZyImageOptions &options)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(options.textBackgroundColor.value_or(ColorPalette::staticColorWithId(0)));
    painter.drawEllipse(box);
    // The letter gets the middle half of each side: in a box of 40 by 40 it is a 20 by 20 area
    // that starts 10 in from the left and top.
    const QRectF canvas(box.center() - QPointF(box.width() / 4, box.height() / 4), box.size() / 2);
    EmojiPainter::paint(painter, canvas, EmojiPainter::firstGrapheme(*options.text), Qt::white, 700);
}

} // namespace

ZyImage::ZyImage(const ZyImageOptions &options, QWidget *parent)
    : QWidget(parent)
    , options_(options)
{
    applyOptions();
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &key) {
        // The signal is not addressed to one view, so the key tells whether this one is meant. The
        // connection ends with the widget, its context object.
        if (key == webKey_)
            update();
    });
}

void ZyImage::setOptions(const ZyImageOptions &options)
{
    options_ = options;
    applyOptions();
    update();
}

void ZyImage::applyOptions()
{
    const Picture picture = pictureOf(options_.image);
    webKey_ = picture.kind == Picture::Kind::web ? ImageLoader::keyOf(picture.source()) : QString();
    // A given side is fixed; a missing one takes the parent's.
    setMinimumSize(0, 0);
    // An earlier setFixedWidth or setFixedHeight has pinned both limits, so they are reset first;
    // otherwise a side that is no longer given would keep its old size.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (options_.width)
        setFixedWidth(qRound(*options_.width));
    if (options_.height)
        setFixedHeight(qRound(*options_.height));
    setSizePolicy(options_.width ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  options_.height ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

QSize ZyImage::sizeHint() const
{
    return QSize(options_.width ? qRound(*options_.width) : 0, options_.height ? qRound(*options_.height) : 0);
}

ZyImage *ZyImage::defW(QWidget *parent) const
{
    ZyImageOptions options;
    options.width = options_.width;
    options.height = options_.height;
    options.defaultImage = options_.defaultImage;
    // An absent radius would mean the round default of 100, so a value is set explicitly. Image
    // and text stay absent, which leaves the default picture or nothing.
    options.borderRadius = CornerRadii {};
    return new ZyImage(options, parent);
}

ZyImage::Shown ZyImage::onLoadStateChanged(const ZyImageOptions &options, ImageLoadState state)
{
    return state == ImageLoadState::loaded ? Shown::picture : defaultShown(options);
}

ZyImage::Shown ZyImage::resolve(const ZyImageOptions &options)
{
    return resolveWith(options, pictureOf(options.image), nullptr);
}

void ZyImage::paint(QPainter &painter, const QRectF &rect, const ZyImageOptions &options)
{
    const Picture picture = pictureOf(options.image);
    QImage decoded;
    // The image decoded while resolving is kept for the painting below, so it is not requested
    // again. It stays null for generated and asset pictures, which are painted from their
    // location.
    const Shown shown = resolveWith(options, picture, &decoded);
    if (shown == Shown::empty)
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // IntersectClip keeps a clip the caller has already set on the painter.
    painter.setClipPath(options.borderRadius.value_or(CornerRadii::all(kDefaultRadius)).path(rect), Qt::IntersectClip);
    switch (shown) {
    case Shown::picture:
        if (picture.kind == Picture::Kind::generated)
            RandomAvatar::paint(painter, rect, picture.location);
        else if (picture.kind == Picture::Kind::asset)
            AssetPicture::paint(painter, rect, picture.location, ImageFit::contain);
        else
            ImageLoader::paintImage(painter, rect, decoded, ImageFit::cover);
        break;
    case Shown::letter:
        paintLetter(painter, rect, options);
        break;
    case Shown::defaultImage:
        AssetPicture::paint(painter, rect, *options.defaultImage, ImageFit::cover);
        break;
    case Shown::empty:
        break;
    }
    painter.restore();
}

void ZyImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), options_);
}
