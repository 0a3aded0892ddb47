/*
 * Paints the shared body of the dashboard cards and turns a click or key press into the card's
 * single tap. A paint goes in layers clipped to the rounded outline: the card colour, the picture
 * or its fallback, the veil, then the subclass's paintContent; the focus ring follows outside the
 * clip. The text helpers record what they paint and each paint starts by clearing that record, so
 * shownTexts reflects the latest paint. The card is held by reference and must outlive the view.
 */
#include "features/home/cards/figure_card_view.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"
#include "features/home/cards/card_frame.h"
#include "widgets/auto_size_label.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/styled_font.h"
#include "widgets/text_styles.h"
#include "widgets/zy_card.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Shrinks only when there is both a minimum size and a positive width; otherwise the font comes
// back unchanged. The search starts at font.pixelSize(), which Qt reports as -1 for a font set in
// points, so a text that may shrink needs a font sized in pixels.
QFont fittedFont(const FigureText &text, double width)
{
    QFont font = text.font;
    if (text.minPixelSize > 0 && width > 0) {
        const int size = AutoSizeLabel::fittingPixelSize(text.text, font, font.pixelSize(), text.minPixelSize, width);
        font.setPixelSize(size);
    }
    return font;
}

} // namespace

FigureCardView::FigureCardView(const BaseCard &card, const CardBuildArgs &args, QWidget *parent)
    : KeyboardFocusShown(parent)
    , card_(card)
    , title_(card.name())
    , shape_(args.shape)
    , config_(args.config)
    , maxWidth_(int(args.width))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The width was truncated to whole pixels, so 171.9 caps the view at 171. A width of 0 sets no
    // cap, and sizeHint then assumes 200.
    if (maxWidth_ > 0)
        setMaximumWidth(maxWidth_);
    setAccessibleName(title_);
    // A picture may become ready only after the card was painted without it. The signal is not
    // filtered by source, so one ready image repaints every living card view.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

FigureCardView::~FigureCardView() = default;

void FigureCardView::setTapAction(std::function<void()> action)
{
    tap_ = std::move(action);
    // Focus and cursor are settled here once: in configuration mode, or with an empty action, Tab
    // skips the card and the arrow cursor stays. Passing an empty action later takes the tap away
    // again.
    const bool tappable = isTappable();
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FigureCardView::tap()
{
    // tap is public, so it checks for itself; calling an empty std::function would throw.
    if (isTappable())
        tap_();
}

QStringList FigureCardView::shownTexts() const
{
    return painted_;
}

std::optional<QColor> FigureCardView::storedColor(const BaseCard &card)
{
    const std::optional<QString> stored = card.stored(ParamKeys::color);
    if (!stored)
        return std::nullopt;
    bool ok = false;
    // The colour is stored as a decimal number in text; text that does not parse as one counts as
    // no colour.
    const qint64 value = stored->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ColorParam(value).color();
}

std::optional<ImageSource> FigureCardView::ownPicture(const BaseCard &card)
{
    const BackgroundParam background(card.stored(ParamKeys::background).value_or(QString()));
    if (!background.imageAvailable())
        return std::nullopt;
    return backgroundImageSource(background);
}

double FigureCardView::aspectRatio() const
{
    return 1;
}

std::optional<int> FigureCardView::fixedHeight(int) const
{
    return std::nullopt;
}

int FigureCardView::heightForWidth(int width) const
{
    // A fixed height wins over the ratio. Otherwise a width of 171 with a ratio of 2 gives 85.5,
    // rounded to 86. The ratio is a divisor, so an override has to return more than 0.
    if (const std::optional<int> fixed = fixedHeight(width))
        return *fixed;
    return int(std::round(width / aspectRatio()));
}

QSize FigureCardView::sizeHint() const
{
    const int width = maxWidth_ > 0 ? maxWidth_ : 200;
    return QSize(width, heightForWidth(width));
}

FigureCardBackground FigureCardView::background() const
{
    // Only the picture is filled in; the struct's defaults supply the rest: the default picture as
    // fallback, no veil, no blur, and darkening in the dark theme.
    FigureCardBackground result;
    result.picture = ownPicture(card_);
    return result;
}

void FigureCardView::paintNull(QPainter &painter, const QRectF &box)
{
    painter.fillRect(box, QColor(0, 0, 0, CardFrame::kNullVeilAlpha));
    const FigureText titleText {title_, fontOfStyle(baseTitleStyle(), font()), Qt::white};
    const FigureText message {config_ ? translate(QStringLiteral("点击设置")) : translate(QStringLiteral("无数据")),
                              textFont(12, QFont::Normal), Qt::white};
    const double titleHeight = QFontMetricsF(titleText.font).height();
    const double messageHeight = QFontMetricsF(message.font).height();
    const double gap = 4;
    // Title, gap and message are centred as one block: in a box 100 high with lines of 20 and 16,
    // the title starts at (100 - 20 - 4 - 16) / 2 = 30 and the message at 54.
    const double top = box.top() + (box.height() - titleHeight - gap - messageHeight) / 2;
    paintText(painter, QRectF(box.left(), top, box.width(), titleHeight), Qt::AlignCenter, titleText);
    paintText(painter, QRectF(box.left(), top + titleHeight + gap, box.width(), messageHeight), Qt::AlignCenter,
              message);
}

void FigureCardView::paintText(QPainter &painter, const QRectF &box, Qt::Alignment align, const FigureText &text)
{
    if (text.text.isEmpty())
        return;
    // The full text is recorded before shrinking and eliding, so shownTexts may hold more than the
    // screen shows.
    painted_.append(text.text);
    const QFont font = fittedFont(text, box.width());
    painter.setFont(font);
    painter.setPen(text.color);
    // At its minimum size a text can still be too wide; the ellipsis takes care of what shrinking
    // could not.
    const QString shown = QFontMetricsF(font).elidedText(text.text, Qt::ElideRight, box.width());
    painter.drawText(box, int(align) | Qt::TextSingleLine, shown);
}

QRectF FigureCardView::paintRuns(QPainter &painter, const QRectF &box, Qt::Alignment align,
                                 const QList<FigureText> &runs)
{
    double width = 0;
    double ascent = 0;
    double descent = 0;
    // A first pass measures the whole row, since its place depends on its total size. Runs with
    // ascents 20 and 10 and descents 5 and 3 make a row 25 high with both baselines 20 below its
    // top. An empty run adds no width, but its font still counts towards the height.
    for (const FigureText &run : runs) {
        const QFontMetricsF metrics(run.font);
        width += metrics.horizontalAdvance(run.text);
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    const double height = ascent + descent;
    // Without a right, centre or bottom flag the row sits at the left and top. It is neither
    // shrunk nor elided, so a row wider than the box overflows it, on the left too when centred.
    double x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() - width;
    else if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    double y = box.top();
    if (align & Qt::AlignBottom)
        y = box.bottom() - height;
    else if (align & Qt::AlignVCenter)
        y = box.top() + (box.height() - height) / 2;
    const QRectF row(x, y, width, height);
    for (const FigureText &run : runs) {
        if (run.text.isEmpty())
            continue;
        painted_.append(run.text);
        const QFontMetricsF metrics(run.font);
        painter.setFont(run.font);
        painter.setPen(run.color);
        // Drawing at a point takes the baseline, not the top, hence the added ascent.
        painter.drawText(QPointF(x, y + ascent), run.text);
        x += metrics.horizontalAdvance(run.text);
    }
    return row;
}

QSizeF FigureCardView::textSize(const FigureText &text, double width)
{
    // Uses the same fitted font as paintText, so measure and painting agree. The width is capped
    // because paintText elides the rest.
    const QFontMetricsF metrics(fittedFont(text, width));
    const double natural = metrics.horizontalAdvance(text.text);
    return QSizeF(width > 0 ? std::min(width, natural) : natural, metrics.height());
}

void FigureCardView::paintRing(QPainter &painter, const QPointF &centre, double radius, double lineWidth, double share,
                               const QColor &color, const QColor &track)
{
    // A pen straddles its path, so the path is pulled in by half the line: radius 20 with a line
    // of 4 runs at 18, and the outer edge lands on 20.
    const double inner = radius - lineWidth / 2;
    const QRectF ring(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    // std::clamp would let NaN through, so it is caught first: a share of 0/0 shows a full ring,
    // as does 1.3, while a negative share leaves just the track.
    const double clamped = std::isnan(share) ? 1.0 : std::clamp(share, 0.0, 1.0);
    if (clamped > 0) {
        painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, from three o'clock and counterclockwise, so
        // 90 * 16 is twelve and a negative span runs clockwise. A share of 0.25 gives -1440 and
        // ends at three.
        painter.drawArc(ring, 90 * 16, -int(std::round(clamped * 360 * 16)));
    }
    painter.restore();
}

void FigureCardView::paintFaintPicture(QPainter &painter, const QRectF &box, const ImageSource &source)
{
    const double side = 0.8 * box.height();
    const double outside = 0.2 * box.height();
    // In a box 100 high at the origin, the square of 80 spans x from -20 to 60 and y from 40 to
    // 120; during paintContent the card's clip cuts off the overhang.
    const QRectF place(box.left() - outside, box.bottom() + outside - side, side, side);
    painter.save();
    painter.setOpacity(0.2);
    ImageLoader::instance().paint(painter, place, source, ImageFit::cover);
    painter.restore();
}

QFont FigureCardView::numberFont(int pixelSize, int weight)
{
    return styledFont(AppTheme::instance().numberStyle(), pixelSize, QFont::Weight(weight));
}

QFont FigureCardView::textFont(int pixelSize, int weight) const
{
    return styledFont(font(), pixelSize, QFont::Weight(weight));
}

double FigureCardView::desktopFontScale()
{
    // Missing desktop settings, or a scale that is zero, negative, infinite or NaN, count as 1, so
    // the result can be multiplied or divided by.
    const auto &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = desktop ? desktop->fontScale : 1.0;
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

namespace {

// Shrinking a picture by the radius and growing it back smoothly spreads
// each pixel over about that many: a blur close enough to a Gaussian one
// for a backdrop, at a fraction of its cost.
QImage figureCardBlurred(const QImage &image, double radius)
{
    const double factor = std::clamp(radius, 1.0, 64.0);
    // A 300 x 150 image at radius 10 passes through 30 x 15. The floor of 1 x 1 keeps a thin image
    // from shrinking to an empty size, which would scale to a null image.
    const QSize small = (QSizeF(image.size()) / factor).toSize().expandedTo(QSize(1, 1));
    QImage blurred = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    blurred.setDevicePixelRatio(image.devicePixelRatio());
    return blurred;
}

// The picture over `box`, blurred by `radius` device pixels; false when it
// cannot be painted (yet).
bool paintPicture(QPainter &painter, const QRectF &box, const ImageSource &picture, double radius)
{
    if (radius <= 0)
        return ImageLoader::instance().paint(painter, box, picture, ImageFit::cover);
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The buffer is sized in device pixels so that it matches the screen's resolution: a box of
    // 100 x 50 at ratio 1.5 needs 150 x 75. An empty box gives a null image and ends in false.
    QImage sharp(QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    if (sharp.isNull())
        return false;
    sharp.setDevicePixelRatio(ratio);
    // A new QImage starts with undefined pixels, which would otherwise show wherever the picture
    // does not paint.
    sharp.fill(Qt::transparent);
    QPainter inner(&sharp);
    inner.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool drawn = ImageLoader::instance().paint(inner, QRectF(QPointF(), box.size()), picture, ImageFit::cover);
    inner.end();
    if (drawn)
        painter.drawImage(box.topLeft(), figureCardBlurred(sharp, radius));
    return drawn;
}

} // namespace

double FigureCardView::frameRadius() const
{
    return CardFrame::kRadius;
}

void FigureCardView::paintEvent(QPaintEvent *)
{
    painted_.clear();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath outline;
    outline.addRoundedRect(box, frameRadius(), frameRadius());
    painter.fillPath(outline, ZyCard::themeAt(this).card);
    painter.save();
    painter.setClipPath(outline);
    const FigureCardBackground back = background();
    const bool dark = ZyContextExtensions::isDarkAt(this);
    if (back.picture) {
        // Blur is given in points and scaled here to device pixels. The darkening depends on the
        // picture having been painted; while it cannot be, the plain card colour stays, not the
        // default picture.
        if (paintPicture(painter, box, *back.picture, back.blur * devicePixelRatioF()) && dark && back.darkenInDark) {
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_Darken);
            painter.fillRect(box, QColor(0, 0, 0, CardFrame::kDarkFilterAlpha));
            painter.restore();
        }
    } else if (back.defaultPicture) {
        CardFrame::paintDefaultBackgroundDecoration(painter, box, ZyContextExtensions::tintColor(this));
    }
    // The veil's share becomes an alpha: 0.5 gives 127.5, rounded to 128, and values above 1 are
    // cut to full black.
    if (back.veil > 0)
        painter.fillRect(box, QColor(0, 0, 0, int(std::round(255 * std::clamp(back.veil, 0.0, 1.0)))));
    paintContent(painter, box);
    painter.restore();
    if (keyboardFocused())
        FocusRing::paint(painter, outline, this);
}

void FigureCardView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release decides: letting go of the left button outside the card runs nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isTappable()) {
        event->accept();
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FigureCardView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Both Enter keys and Space act as a click. Other keys, and these on a card without a tap, go
    // on to QWidget, so that a parent can still handle them.
    if (isTappable() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}
