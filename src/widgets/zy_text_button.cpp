/*
 * Paints text buttons with their icon or picture labels, and builds two flat link buttons. A paint
 * of ZyTextButton takes the colours of the current state from backgroundNow() and foregroundNow(),
 * fills the outline from shapePath() and lays the ink and the focus ring over it. Derived buttons
 * that override restForeground() call refreshColors() again in their own constructor, because
 * during the base constructor a virtual call still reaches the base version. The labels look their
 * colours up while painting, in their palette or from the owning button.
 */
#include "widgets/zy_text_button.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/asset_picture.h"
#include "widgets/focus_ring.h"
#include "widgets/ink_ripple.h"
#include "widgets/paint_target.h"
#include "widgets/text_lines.h"
#include "widgets/title_bar_colors.h"

#include <QPushButton>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Scales the alpha the colour already has instead of replacing it: a half-transparent colour (0.5)
// with 0.12 ends at 0.06. The clamp keeps factors above 1 in range.
QColor withAlphaF(QColor color, double alpha)
{
    color.setAlphaF(float(std::clamp(color.alphaF() * alpha, 0.0, 1.0)));
    return color;
}

QFont captionFont(const QWidget *owner)
{
    QFont font = owner->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The label of a colourful title-bar button: the tinted picture over its
// caption.
class PictureOverCaption : public QWidget
{
public:
    PictureOverCaption(const ZyAppbarColorfulIconButton *owner, QString image, QString caption)
        : owner_(owner)
        , image_(std::move(image))
        , caption_(std::move(caption))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Without a caption the box is just the picture, with no gap. Otherwise the wider of the two
    // sets the width, with one pixel to spare so that rounding does not elide the text: a caption
    // 30.4 wide asks for 32.
    QSize sizeHint() const override
    {
        if (caption_.isEmpty())
            return QSize(int(kPictureSize), int(kPictureSize));
        const QFontMetricsF metrics(captionFont(this));
        return QSize(int(std::ceil(std::max(kPictureSize, metrics.horizontalAdvance(caption_) + 1))),
                     int(std::ceil(kPictureSize + kGap + metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintTintedPicture(painter, QRectF((width() - kPictureSize) / 2, 0, kPictureSize, kPictureSize), image_,
                           owner_->isEnabled() ? owner_->pictureColor() : ZyContextExtensions::color38(this));
        if (caption_.isEmpty())
            return;
        const QFont font = captionFont(this);
        painter.setFont(font);
        painter.setPen(owner_->captionColor());
        const QRectF line(0, kPictureSize + kGap, width(), QFontMetricsF(font).height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetricsF(font).elidedText(caption_, Qt::ElideRight, width()));
    }

private:
    static constexpr double kPictureSize = 26;
    static constexpr double kGap = 2;

    const ZyAppbarColorfulIconButton *owner_;
    QString image_;
    QString caption_;
};

} // namespace

void paintTintedPicture(QPainter &painter, const QRectF &box, const QString &assetPath, const QColor &color)
{
    if (box.isEmpty())
        return;
    const double ratio = paintTargetPixelRatio(painter);
    // The layer is sized in device pixels but carries the ratio, so painting in it stays in
    // logical units: a 26 by 26 box at ratio 2 gives 52 by 52 pixels still addressed as 26 by 26.
    QImage layer((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn; an image should not be read
        // while a painter is active on it.
        QPainter picture(&layer);
        picture.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF area(QPointF(0, 0), box.size());
        if (!AssetPicture::paint(picture, area, assetPath))
            return;
        // SourceIn multiplies the fill by the alpha already in the layer: a pixel half covered at
        // an edge stays half covered, and empty pixels stay empty. The picture's own colours drop
        // out.
        picture.setCompositionMode(QPainter::CompositionMode_SourceIn);
        picture.fillRect(area, color);
    }
    painter.drawImage(box.topLeft(), layer);
}

IconOverLabel::IconOverLabel(AppIcon icon, QString label, int captionSize, int captionWeight, int maxLines,
                             QWidget *parent)
    : QWidget(parent)
    , icon_(icon)
    , label_(std::move(label))
    , captionSize_(captionSize)
    , captionWeight_(captionWeight)
    , maxLines_(std::max(1, maxLines))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont IconOverLabel::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(captionSize_);
    font.setWeight(QFont::Weight(captionWeight_));
    return font;
}

// Asks for the whole caption on one line; wrapping only starts when the layout gives less than
// this width. An empty label asks for the icon alone, 20 by 20.
QSize IconOverLabel::sizeHint() const
{
    // A point to spare: a line exactly as wide as its text may still break.
    const double textWidth = QFontMetricsF(labelFont()).horizontalAdvance(label_) + 1;
    return QSize(int(std::ceil(std::max(kIconSize, textWidth))), heightForLines(label_.isEmpty() ? 0 : 1));
}

int IconOverLabel::heightForWidth(int width) const
{
    // Asked with no width yet (a label that takes its width from its
    // button), the caption counts on one line.
    if (width <= 0)
        return sizeHint().height();
    // Breaks the text with the same arguments as paintEvent(), so the height reserved fits the
    // lines drawn.
    return heightForLines(int(brokenLines(label_, labelFont(), width, maxLines_).size()));
}

int IconOverLabel::heightForLines(int lines) const
{
    if (lines == 0)
        return int(kIconSize);
    return int(std::ceil(kIconSize + kGap + lines * QFontMetricsF(labelFont()).height()));
}

void IconOverLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = palette().color(QPalette::WindowText);
    AppIcons::paint(painter, QRectF((width() - kIconSize) / 2, 0, kIconSize, kIconSize), icon_, color, kIconSize);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    double top = kIconSize + kGap;
    for (const QString &line : brokenLines(label_, font, width(), maxLines_)) {
        painter.drawText(QRectF(0, top, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        top += metrics.height();
    }
}

namespace {

QFont textButtonFont()
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

QSize minimumBoxOf(const ZyTextButton::Options &options)
{
    return QSize(int(std::ceil(std::max(0.0, options.width))), int(std::ceil(std::max(0.0, options.height))));
}

} // namespace

// The base class is initialised before style_, so it can still read the padding and the box from
// the options; the style is moved out of them only afterwards.
ZyTextButton::ZyTextButton(QWidget *child, std::function<void()> onPressed, Options options, QWidget *parent)
    : ZyLabelButton(child, options.style ? options.style->padding : defaultStyle().padding, minimumBoxOf(options),
                    textButtonFont(), parent)
    , style_(std::move(options.style))
{
    // paintEvent() uses inkIfAny() without testing it, so the ink has to be asked for before the
    // first paint.
    ink();
    setOnLongPress(std::move(options.onLongPress));
    setOnTap(std::move(onPressed));
    refreshColors();
}

// The theme's colour is copied at the call. A button that stores this style keeps that copy until
// setStyle(), while one without a style reads the theme afresh in restForeground().
ZyButtonStyle ZyTextButton::defaultStyle()
{
    ZyButtonStyle style;
    style.text = AppTheme::instance().installed().textButtonText;
    style.padding = QMargins(8, 8, 8, 8);
    style.radius = 4;
    return style;
}

QColor ZyTextButton::restForeground() const
{
    if (style_ && style_->text)
        return *style_->text;
    return AppTheme::instance().installed().textButtonText;
}

void ZyTextButton::setStyle(std::optional<ZyButtonStyle> style)
{
    style_ = std::move(style);
    refreshColors();
}

QColor ZyTextButton::foregroundNow() const
{
    return isEnabled() ? restForeground() : disabledForeground();
}

std::optional<QColor> ZyTextButton::backgroundNow() const
{
    // A fill colour that isn't valid counts as no background, which also switches paintEvent() to
    // the full set of ink washes.
    if (!style_ || !style_->restFill.isValid())
        return std::nullopt;
    const QColor base = style_->fillFor(isHovered(), isPressed());
    if (!isEnabled()) {
        // The styles have no disabled colour of their own; a faded fill
        // keeps a disabled filled button from reading as active.
        return withAlphaF(base, 0.5);
    }
    const bool dark = ZyContextExtensions::isDarkAt(this);
    if (isPressed())
        return ColorExt::adjustColorLightness(base, dark ? 0.2 : -0.025);
    if (isHovered())
        return ColorExt::adjustColorLightness(base, dark ? 0.12 : -0.065);
    return base;
}

QPainterPath ZyTextButton::shapePath() const
{
    // One branch returns a value, so the conditional makes a temporary copy of the style; binding
    // it to a const reference keeps it alive until the method returns.
    const ZyButtonStyle &look = style_ ? *style_ : defaultStyle();
    const QRectF area(rect());
    QPainterPath outline;
    switch (look.shape) {
    case ZyButtonStyle::Shape::circle: {
        const double diameter = std::min(area.width(), area.height());
        outline.addEllipse(
            QRectF(area.center().x() - diameter / 2, area.center().y() - diameter / 2, diameter, diameter));
        break;
    }
    case ZyButtonStyle::Shape::stadium: {
        const double radius = std::min(area.width(), area.height()) / 2;
        outline.addRoundedRect(area, radius, radius);
        break;
    }
    case ZyButtonStyle::Shape::rounded: {
        // The corner may not exceed half a side, so a radius of 4 on a box 6 high is drawn as 3.
        const double radius = std::min({double(look.radius), area.width() / 2, area.height() / 2});
        outline.addRoundedRect(area, radius, radius);
        break;
    }
    }
    return outline;
}

QColor ZyTextButton::disabledForeground() const
{
    return ZyContextExtensions::color38(this);
}

void ZyTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shapePath();
    const std::optional<QColor> background = backgroundNow();
    if (background) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*background);
        painter.drawPath(outline);
    }
    if (isEnabled()) {
        // A styled background shows the hover and press itself; the ink then
        // adds only the splash.
        const QColor foreground = foregroundNow();
        InkRipple::Colors colors;
        colors.splash = withAlphaF(foreground, 0.12);
        colors.highlight = background ? QColor(Qt::transparent) : withAlphaF(foreground, 0.12);
        colors.hover = background ? QColor(Qt::transparent) : withAlphaF(foreground, 0.04);
        colors.focus = Qt::transparent;
        inkIfAny()->paint(painter, outline, colors);
    }
    if (showsFocus()) {
        // A round button's label may stand out of its circle; the ring then
        // goes round the whole button.
        const ZyButtonStyle::Shape shape = (style_ ? *style_ : defaultStyle()).shape;
        QPainterPath ring;
        if (shape == ZyButtonStyle::Shape::circle)
            ring.addRoundedRect(QRectF(rect()), 8, 8);
        FocusRing::paint(painter, shape == ZyButtonStyle::Shape::circle ? ring : outline, this);
    }
}

// The options are filled by position: long press, style, height, then width, hence the height of
// the size comes first. Passing defaultStyle() fixes padding and shape; its text colour is
// bypassed by restForeground() below.
ZyBottomActionButton::ZyBottomActionButton(AppIcon icon, const QString &label, std::function<void()> onTap,
                                           Options options, QWidget *parent)
    : ZyTextButton(
        new IconOverLabel(icon, label, 10, QFont::DemiBold, 2), std::move(onTap),
        ZyTextButton::Options {{}, defaultStyle(), double(options.size.height()), double(options.size.width())}, parent)
    , color_(options.color)
{
    // color_ is set only now, and only now does restForeground() resolve to this class, so the
    // colours have to be worked out again.
    refreshColors();
}

QColor ZyBottomActionButton::restForeground() const
{
    return color_.value_or(ZyContextExtensions::color87(this));
}

ZyAppbarTextButton::ZyAppbarTextButton(QWidget *child, std::function<void()> onPressed, QWidget *parent)
    : ZyTextButton(child, std::move(onPressed), {}, parent)
{
    refreshColors();
}

QColor ZyAppbarTextButton::restForeground() const
{
    return TitleBarColors::titleColorOverride(this).value_or(ZyContextExtensions::foregroundColor(this));
}

namespace {

ZyButtonStyle colorfulIconStyle()
{
    ZyButtonStyle style = ZyTextButton::defaultStyle();
    style.padding = QMargins();
    style.shape = ZyButtonStyle::Shape::circle;
    return style;
}

} // namespace

// The label receives this before the base class and color_ are set up, which works because
// PictureOverCaption merely keeps the pointer until it paints. Only then does it ask for
// pictureColor() and captionColor().
ZyAppbarColorfulIconButton::ZyAppbarColorfulIconButton(std::function<void()> onPressed, const QString &image,
                                                       const QColor &color, const QString &label, QWidget *parent)
    : ZyTextButton(new PictureOverCaption(this, image, label), std::move(onPressed),
                   ZyTextButton::Options {{}, colorfulIconStyle(), 48, 55}, parent)
    , color_(color)
{
}

QColor ZyAppbarColorfulIconButton::pictureColor() const
{
    return TitleBarColors::titleColorOverride(this).value_or(color_);
}

QColor ZyAppbarColorfulIconButton::captionColor() const
{
    QColor caption = isEnabled() ? TitleBarColors::titleColor(this) : ZyContextExtensions::color38(this);
    // Replaces the alpha rather than scaling it, so enabled and disabled captions are equally
    // opaque, at 153 of 255 (0.6).
    caption.setAlpha(153);
    return caption;
}

QPushButton *archiveLinkButton(const QString &text, const QWidget *)
{
    // Created without a parent and without a click handler: the caller places it in a layout or
    // deletes it, and connects clicked itself.
    auto *link = new QPushButton(text);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setUnderline(true);
    font.setPixelSize(12);
    link->setFont(font);
    // The colour comes from the widget handed to the callback, not from the unnamed second
    // parameter. HexArgb writes the alpha into the style sheet, which a plain name() would drop.
    ThemeFollow::setStyleSheet(link, [=](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; color: %1; padding: 6px; }")
            .arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
    });
    return link;
}

QPushButton *inlineLinkButton(const QString &text, std::function<void()> onTap)
{
    auto *link = new QPushButton(text);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setFocusPolicy(Qt::StrongFocus);
    QFont font = link->font();
    font.setPixelSize(12);
    link->setFont(font);
    ThemeFollow::setStyleSheet(link, [](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; color: %1; padding: 2px 4px; }")
            .arg(ZyContextExtensions::tintColor(place).name(QColor::HexArgb));
    });
    // The callback lives in the connection and goes with the link. An empty one is allowed and
    // leaves clicks without effect.
    QObject::connect(link, &QPushButton::clicked, link, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return link;
}
