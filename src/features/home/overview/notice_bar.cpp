/*
 * Draws the notice strip and picks a text colour that reads well on whatever fill the notice
 * brings. The strip itself paints the fill, the hover or press shade, the picture and the arrow; a
 * child marquee draws the text, and a tap area laid over everything takes the pointer and the
 * keys. One geometry function serves both the painting and the placing of the text, so the two
 * agree. Colours are worked out again on a theme change, a new parent and each show.
 */
#include "features/home/overview/notice_bar.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "features/home/overview/marquee_text.h"
#include "features/home/overview/overview_notice.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_gesture_detector.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kHoverOpacity = 0.06;
constexpr double kPressedOpacity = 0.12;
constexpr double kTextOpacity = 0.87;

// Relative luminance of an opaque colour (sRGB).
double luminance(const QColor &color)
{
    // Undoes the sRGB curve first, since the weights hold for linear light: a channel of 0.5
    // counts as about 0.214.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Blends by the top colour's alpha into an opaque result; the bottom's own alpha is not looked at.
// With alpha 0.1, a channel of 1.0 over 0.5 gives 0.55.
QColor over(const QColor &top, const QColor &bottom)
{
    const double alpha = top.alphaF();
    const auto mix = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

} // namespace

QString NoticeBar::pictureAsset()
{
    return QStringLiteral("assets/images/notice.png");
}

NoticeBar::NoticeBar(const NoticeBean &notice, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , notice_(notice)
    , showsArrow_(OverviewNotice::hasLink(notice))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    marquee_ = new MarqueeText(OverviewNotice::displayText(notice), this);
    marquee_->setFont(PageKit::fontOf(
        PageKit::TextLook {.size = double(kTextSize), .weight = QFont::Weight(kTextWeight)}, marquee_->font()));
    // Presses go through the text to the strip's tap area.
    marquee_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Above the text, so the whole strip takes the pointer and the keyboard.
    tapArea_ = new ZyGestureDetector(nullptr, std::move(onTap), HitTestBehavior::opaque, this);
    tapArea_->setFocusRingRadius(0);
    tapArea_->setAccessibleName(OverviewNotice::displayTitle(notice));
    tapArea_->installEventFilter(this);
    tapArea_->raise();

    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &NoticeBar::refreshColors);
    // Needs marquee_, so it comes after the children are made.
    refreshColors();
}

QColor NoticeBar::background() const
{
    return OverviewNotice::background(notice_, ZyContextExtensions::tintColor(this));
}

QColor NoticeBar::foreground() const
{
    // The fill may be see-through, so its luminance is taken after mixing it with the page colour
    // behind.
    const QColor shown = over(background(), ZyContextExtensions::pageBackgroundColor());
    // Black reads better than white above this luminance (equal contrast).
    const bool light = luminance(shown) > 0.179;
    return ColorExt::withSafeOpacity(light ? QColor(Qt::black) : QColor(Qt::white), kTextOpacity);
}

double NoticeBar::pictureWidth() const
{
    const QSizeF natural = AssetPicture::naturalSize(pictureAsset());
    // A picture without a size would divide by zero, so it gets a square. Otherwise the
    // proportions are kept: 48 by 32 becomes 36 by 24.
    if (natural.isEmpty())
        return kPictureHeight;
    return kPictureHeight * natural.width() / natural.height();
}

// In a 300 by 40 strip with an arrow and a picture 24 wide, the picture spans 8 to 32, the text
// starts at 36, the arrow at 280, and the text ends at 272, which leaves it 236.
NoticeBar::Parts NoticeBar::partsFor(const QSize &size) const
{
    Parts parts;
    const double middle = size.height() / 2.0;
    const double pictureWidth = this->pictureWidth();
    parts.picture = QRectF(kPadding, middle - kPictureHeight / 2.0, pictureWidth, kPictureHeight);
    // Rounded up here and down at the arrow, so the whole-pixel text box keeps its gaps to
    // fractional edges.
    const int textLeft = int(std::ceil(parts.picture.right())) + kPictureGap;
    int textRight = size.width() - kPadding;
    if (showsArrow_) {
        parts.arrow = QRectF(size.width() - kPadding - kArrowSize, middle - kArrowSize / 2.0, kArrowSize, kArrowSize);
        textRight = int(std::floor(parts.arrow.left())) - kArrowGap;
    }
    // On a strip too narrow for its parts the width would turn negative; it stops at 0.
    parts.text
        = QRect(textLeft, int(std::round(middle - kTextHeight / 2.0)), std::max(0, textRight - textLeft), kTextHeight);
    return parts;
}

QSize NoticeBar::sizeHint() const
{
    return QSize(minimumSizeHint().width() + marquee_->sizeHint().width(), 2 * kPadding + kPictureHeight);
}

QSize NoticeBar::minimumSizeHint() const
{
    const int arrow = showsArrow_ ? kArrowGap + kArrowSize : 0;
    return QSize(2 * kPadding + int(std::ceil(pictureWidth())) + kPictureGap + arrow,
                 2 * kPadding + std::max(kPictureHeight, kTextHeight));
}

void NoticeBar::refreshColors()
{
    marquee_->setColor(foreground());
    update();
}

void NoticeBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), background());
    const QColor ink = foreground();
    if (tapArea_->isPressed())
        painter.fillRect(rect(), ColorExt::withSafeOpacity(ink, kPressedOpacity));
    else if (tapArea_->isHovered())
        painter.fillRect(rect(), ColorExt::withSafeOpacity(ink, kHoverOpacity));

    const Parts parts = partsFor(size());
    AssetPicture::paint(painter, parts.picture, pictureAsset());
    if (showsArrow_)
        AppIcons::paint(painter, parts.arrow, AppIcon::arrowForwardIos, ink, kArrowSize);
}

void NoticeBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the children, so they are placed by hand on each resize.
    marquee_->setGeometry(partsFor(size()).text);
    tapArea_->setGeometry(rect());
}

bool NoticeBar::event(QEvent *event)
{
    // The tint is asked for through this widget, so a new parent may bring another one.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        refreshColors();
    return QWidget::event(event);
}

// The filter sees an event before the tap area does, but update() only queues the paint, so
// paintEvent reads the state that results. The event itself is passed on.
bool NoticeBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tapArea_) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The strip shows the area's hover and press.
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
