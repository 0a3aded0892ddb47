/*
 * Supplies the measurements of the home card grid, the backgrounds cards are painted on, and a
 * placeholder card with a title and a short message. Widths come from how many cards of a shape
 * share a row, and some heights are derived back from the full row width. A background is tried in
 * two steps: the card's own picture first, then the tinted default if the first step returns
 * false. The placeholder follows that order itself and repaints when the image loader reports a
 * picture.
 */
#include "features/home/cards/card_frame.h"

#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/managers/font_manager.h"
#include "features/home/dashboard/app_home_controller.h"
#include "widgets/asset_picture.h"
#include "widgets/image_loader.h"
#include "widgets/text_styles.h"

#include <QApplication>
#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>
#include <memory>

namespace HomeGrid {

int columnsOf(CardShape shape)
{
    switch (shape) {
    case CardShape::rectangle:
    case CardShape::square:
    case CardShape::list:
        return 12;
    case CardShape::rectangle2:
    case CardShape::square2:
        return 6;
    case CardShape::square3:
        return 4;
    case CardShape::square4:
        return 3;
    }
    // Reached only by a value outside the enumerators, which then takes a full row. Leaving out a
    // default label lets compilers warn when a new shape is not handled.
    return 12;
}

} // namespace HomeGrid

double cardWidthOf(CardShape shape, std::optional<double> width)
{
    double base = 0;
    // The caller's width wins, then the last known list width; the active window less 16 is only
    // the last resort.
    if (width) {
        base = *width;
    } else if (const std::optional<double> content = AppHomeController::lastListWidth()) {
        base = *content;
    } else {
        const QWidget *window = QApplication::activeWindow();
        base = (window ? window->width() : 0) - 16;
    }
    const int columns = HomeGrid::columnsOf(shape);
    const int perRow = HomeGrid::kColumns / columns;
    // Gaps lie between cards only, so there is one fewer than cards. With two per row, a base of
    // 408 and a gap of 8, each card is 200 wide.
    return (base - HomeGrid::kGap * (perRow - 1)) / perRow;
}

// Undoes the division in cardWidthOf, given a grid gap of 8: three square3 cards of 100 make 3 *
// 100 + 16 = 316. If the grid gap changes, these sums must change with it.
double homeGridFullRowWidth(CardShape shape, double cardWidth)
{
    switch (shape) {
    case CardShape::rectangle2:
    case CardShape::square2:
        return 2 * cardWidth + 8;
    case CardShape::square3:
        return 3 * cardWidth + 16;
    case CardShape::square4:
        return 4 * cardWidth + 24;
    default:
        return cardWidth;
    }
}

double homeRectangleStripHeight(CardShape shape, double cardWidth)
{
    // Four cards and three gaps of 8 fill a row, so this is the side of a square4 card. A
    // rectangle2 card 200 wide has a row of 408 and gets (408 - 24) / 4 = 96.
    return (homeGridFullRowWidth(shape, cardWidth) - 24) / 4;
}

TextStyleData baseTitleStyle()
{
    TextStyleData style;
    style.size = 14;
    style.weight = 600;
    style.family = FontManager::instance().fontFamily();
    return style;
}

ImageSource backgroundImageSource(const BackgroundParam &background)
{
    const QString value = background.value();
    // Web addresses are tested before files, and the bundled picture is used when neither fits.
    if (BackgroundParam::isWebAddress(value))
        return AppNetworkImageProvider::source(value, 5);
    if (const std::optional<QString> file = background.imageFile())
        return ImageSource {ImageSource::Kind::file, *file};
    return ImageSource {ImageSource::Kind::asset, QString::fromLatin1(BackgroundParam::kDefaultPicture)};
}

namespace CardFrame {

// The result tells whether the card has a picture of its own, not whether it was drawn. It is true
// even when the loader paints nothing, so the caller does not put the default picture in its
// place.
bool paintBackgroundDecoration(QPainter &painter, const QRectF &box, const BackgroundParam &background, bool dark)
{
    if (!background.imageAvailable())
        return false;
    if (!ImageLoader::instance().paint(painter, box, backgroundImageSource(background), ImageFit::cover))
        return true;
    if (dark) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Darken);
        painter.fillRect(box, QColor(0, 0, 0, kDarkFilterAlpha));
        painter.restore();
    }
    return true;
}

void paintDefaultBackgroundDecoration(QPainter &painter, const QRectF &box, const QColor &tint)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The picture is built in device pixels to stay sharp: a box of 100 by 50 at ratio 2 needs 200
    // by 100.
    const QSize pixels = (box.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // The tinted picture is the same for every card of one size and accent,
    // and a dashboard repaints its cards often: keep the last few.
    static QCache<QString, QImage> tinted(24);
    // The ratio belongs in the key because the kept image carries it: equal pixel sizes at
    // different ratios are drawn at different logical sizes.
    const QString key = QStringLiteral("%1x%2@%3#%4")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(tint.rgba(), 8, 16, QLatin1Char('0'));
    if (const QImage *kept = tinted.object(key)) {
        painter.drawImage(box.topLeft(), *kept);
        return;
    }
    auto picture = std::make_unique<QImage>(pixels, QImage::Format_ARGB32);
    // A new QImage has uninitialised memory, so it is cleared before anything is painted over it.
    picture->fill(Qt::transparent);
    {
        // The inner scope ends this painter before the pixels are read and changed directly.
        QPainter into(picture.get());
        AssetPicture::paint(into, QRectF(QPointF(0, 0), QSizeF(pixels)),
                            QString::fromLatin1(BackgroundParam::kDefaultPicture), ImageFit::cover);
    }
    // Colour blending: the tint's hue and saturation at the picture's own
    // lightness.
    const float hue = tint.hslHueF();
    const float saturation = tint.hslSaturationF();
    for (int y = 0; y < picture->height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture->scanLine(y));
        for (int x = 0; x < picture->width(); ++x) {
            const QColor pixel = QColor::fromRgba(line[x]);
            // Qt reports hue -1 for greys, which have no hue. Using 0 is harmless there, since
            // their saturation is 0 too.
            const QColor blended = QColor::fromHslF(hue < 0 ? 0 : hue, saturation, pixel.lightnessF(), pixel.alphaF());
            line[x] = blended.rgba();
        }
    }
    // Set only now, because the painting above worked in plain pixels; from here on the image
    // draws at its logical size.
    picture->setDevicePixelRatio(ratio);
    painter.drawImage(box.topLeft(), *picture);
    // The cache takes ownership here and picture becomes null, so the drawing has to come first.
    tinted.insert(key, picture.release());
}

} // namespace CardFrame

NullCardView::NullCardView(const BaseCard &card, CardShape shape, bool config, QWidget *parent)
    : QWidget(parent)
    , title_(card.name())
    , backgroundValue_(card.stored(ParamKeys::background).value_or(QString()))
    , shape_(shape)
    , config_(config)
{
    setObjectName(QStringLiteral("nullCardView"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The signal is not matched to this card's picture, so any finished image causes a repaint.
    // Passing this as context ends the connection with the widget.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

QString NullCardView::message() const
{
    return config_ ? translate(QStringLiteral("点击设置")) : translate(QStringLiteral("无数据"));
}

int NullCardView::heightForWidth(int width) const
{
    if (isSqure(shape_))
        return width;
    // Rounded up so that a fraction is not cut off: a width of 199 gives 95.5 and becomes 96.
    if (shape_ == CardShape::rectangle2)
        return int(std::ceil(homeRectangleStripHeight(shape_, width)));
    return 100;
}

QSize NullCardView::sizeHint() const
{
    return QSize(200, heightForWidth(200));
}

void NullCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, CardFrame::kRadius, CardFrame::kRadius);
    // Set before any painting, so background and veil both get the rounded corners.
    painter.setClipPath(clip);
    const BackgroundParam background(backgroundValue_);
    if (!CardFrame::paintBackgroundDecoration(painter, box, background, ZyContextExtensions::isDarkAt(this)))
        CardFrame::paintDefaultBackgroundDecoration(painter, box, ZyContextExtensions::tintColor(this));
    // The veil goes over the background but under the texts, keeping the white letters readable on
    // a bright picture.
    painter.fillRect(box, QColor(0, 0, 0, CardFrame::kNullVeilAlpha));

    TextStyleData titleStyle = baseTitleStyle();
    QFont titleFont = fontOfStyle(titleStyle, font());
    QFont messageFont = font();
    messageFont.setPixelSize(12);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF messageMetrics(messageFont);
    const double gap = 4;
    const double total = titleMetrics.height() + gap + messageMetrics.height();
    // Title, gap and message are centred as one group: with lines of 17 and 14 in a card 100 high,
    // the total is 35 and the title starts at 32.5.
    const double top = (box.height() - total) / 2;
    painter.setPen(Qt::white);
    painter.setFont(titleFont);
    painter.drawText(QRectF(0, top, box.width(), titleMetrics.height()), Qt::AlignCenter, title_);
    painter.setFont(messageFont);
    painter.drawText(QRectF(0, top + titleMetrics.height() + gap, box.width(), messageMetrics.height()),
                     Qt::AlignCenter, message());
}
