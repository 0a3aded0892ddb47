/*
 * Paints and sizes the tap targets of a bill editor's parameter strip: pills drawn from a value
 * struct and a square photo button, both on a shared base that adds Enter and a keyboard-only
 * focus ring. A pill's colours are worked out while painting from its look, the profile's menu
 * colour and the theme, so a new look has just to be stored and repainted. Leading pictures are
 * closures that get the painter, their box and the text colour. The focus ring is painted last,
 * over everything else.
 */
#include "widgets/bill_params_button.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/image_source.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "core/managers/member_manager.h"
#include "widgets/asset_picture.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

// `queued` is held by reference until the timer fires, so the flag must live as long as `context`;
// a member of that object fits. If `context` goes first, the action is dropped and the flag stays
// set.
void runOncePerTurn(QObject *context, bool &queued, std::function<void()> action)
{
    if (queued)
        return;
    queued = true;
    QTimer::singleShot(0, context, [&queued, action = std::move(action)] {
        // Cleared before the action runs, so a request made from inside the action queues another
        // turn instead of being swallowed.
        queued = false;
        action();
    });
}

BillEditKeyButton::BillEditKeyButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab; a click leaves the focus where it was, so the keys
    // typed next still reach the amount and Enter still saves.
    setFocusPolicy(Qt::TabFocus);
}

void BillEditKeyButton::keyPressEvent(QKeyEvent *event)
{
    // The base class presses on Space. Returning here without the base call leaves the event
    // accepted, so Enter on a focused button does not travel on to the parent as well.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void BillEditKeyButton::focusInEvent(QFocusEvent *event)
{
    // A pop-up handing the focus back leaves the ring as it was before the
    // pop-up opened.
    if (event->reason() != Qt::PopupFocusReason)
        focusByKeyboard_ = FocusRing::isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

BillParamsButton::BillParamsButton(Look look, double height, int outerMargin, QWidget *parent)
    : BillEditKeyButton(parent)
    , look_(std::move(look))
    , height_(height)
    , outerMargin_(outerMargin)
{
    setText(look_.label);
    setAccessibleName(look_.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BillParamsButton::setLook(Look look)
{
    // Compared before `look_` is overwritten. Two closures cannot be compared, so only the
    // presence of a leading picture counts; swapping one for another keeps the width, as each gets
    // the same fixed box.
    const bool resized = look.label != look_.label || bool(look.leading) != bool(look_.leading)
        || look.checkTrailing != look_.checkTrailing;
    look_ = std::move(look);
    setText(look_.label);
    setAccessibleName(look_.label);
    if (resized)
        updateGeometry();
    update();
}

// Read from the profile at each call rather than kept, so a changed setting shows at the next
// paint. Empty when the look opts out, which sends the callers to their theme colours.
std::optional<QColor> BillParamsButton::menuColor() const
{
    if (!look_.followsMenuColor)
        return std::nullopt;
    return DataCenter::instance().profile().get().bill_setting.menuColor;
}

// A highlighted pill ignores `backgroundColor`: the menu colour wins, then the tint.
QColor BillParamsButton::fillColor() const
{
    if (look_.highlighted)
        return menuColor().value_or(ZyContextExtensions::tintColor(this));
    return look_.backgroundColor.value_or(ZyContextExtensions::buttonBackground(this));
}

// The first matching case wins. Highlighted text is black or white by contrast with the fill, even
// when `primaryColor` is set. In a dark theme plain text is white at 138/255, about 54 %, so the
// menu colour reaches unhighlighted text in a light theme alone.
QColor BillParamsButton::textColor() const
{
    if (look_.highlighted)
        return ColorExt::blackOrWhiteOnColor(fillColor());
    if (look_.primaryColor)
        return *look_.primaryColor;
    if (ZyContextExtensions::isDarkAt(this))
        return QColor(255, 255, 255, 138);
    return menuColor().value_or(ZyContextExtensions::foregroundColor(this));
}

QFont BillParamsButton::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(look_.labelPixelSize.value_or(13));
    return font;
}

// Must add up the same parts as paintEvent(). A label 30 wide with picture and check gives 24 + 30
// + 20 + 18 = 92; a bare label 20 wide gives 44 and is raised to 50. The outer margin is added
// after the minimum, so the minimum holds for the pill itself.
QSize BillParamsButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    double width = kPadding * 2 + std::ceil(metrics.horizontalAdvance(look_.label));
    if (look_.leading)
        width += kLeadingSize + 4;
    if (look_.checkTrailing)
        width += 4 + 14;
    width = std::max<double>(width, kMinWidth);
    return {int(std::ceil(width)) + outerMargin_ * 2, int(std::ceil(height_))};
}

void BillParamsButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(outerMargin_, 0, -outerMargin_, 0);
    QPainterPath outline;
    outline.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(outline, fillColor());
    if (isDown())
        painter.fillPath(outline, ZyContextExtensions::color12(this));

    // Asked once and shared by the leading picture, the label and the check, so the three match.
    const QColor color = textColor();
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    double contentWidth = metrics.horizontalAdvance(look_.label);
    if (look_.leading)
        contentWidth += kLeadingSize + 4;
    if (look_.checkTrailing)
        contentWidth += 4 + 14;
    // Picture, label and check are centred as one group, and the padding is simply what remains at
    // the sides. In a pill 92 wide, content of 68 starts at 46 - 34 = 12, which is `kPadding`; a
    // pill at minimum width splits its spare room evenly.
    double x = pill.center().x() - contentWidth / 2;
    if (look_.leading) {
        look_.leading(painter, QRectF(x, pill.center().y() - kLeadingSize / 2.0, kLeadingSize, kLeadingSize), color);
        x += kLeadingSize + 4;
    }
    painter.setFont(font);
    painter.setPen(color);
    const double textWidth = metrics.horizontalAdvance(look_.label);
    // The extra unit leaves room for rounding, so the last glyph is not cut.
    painter.drawText(QRectF(x, pill.top(), textWidth + 1, pill.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     look_.label);
    x += textWidth + 4;
    if (look_.checkTrailing)
        AppIcons::paint(painter, QRectF(x, pill.center().y() - 7, 14, 14), AppIcon::check, color, 14);

    if (showsFocusRing())
        FocusRing::paint(painter, outline, this);
}

BillParamsPhotoButton::BillParamsPhotoButton(QWidget *parent)
    : BillEditKeyButton(parent)
{
    setFixedSize(kPhotoSize, kPhotoSize);
    setAccessibleName(translate(QStringLiteral("图片")));
    // The signal is not filtered by picture: any finished load repaints the button, and
    // paintEvent() then asks the loader again.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void BillParamsPhotoButton::setPhotos(const QStringList &photos)
{
    photos_ = photos;
    update();
}

void BillParamsPhotoButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a 40 by 40 box in the 44 square, so the shadow, moved down by 1, still fits
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath outline;
    outline.addRoundedRect(box, 4, 4);
    if (photos_.isEmpty()) {
        painter.fillPath(outline, ZyContextExtensions::buttonBackground(this));
        AppIcons::paint(painter, box, AppIcon::cameraAlt, ZyContextExtensions::tintColor(this), 24);
    } else {
        // The soft shadow under the photo.
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, 1), 4, 4);
        painter.fillPath(shadow, QColor(0, 0, 0, 40));
        painter.save();
        // The clip rounds the photo's corners. It is undone by restore() before the badge and the
        // ring are drawn, as the ring would otherwise be cut at the outline.
        painter.setClipPath(outline);
        // Shows through for as long as the loader has no picture to draw.
        painter.fillPath(outline, ZyContextExtensions::color12(this));
        ImageLoader::instance().paint(painter, box, getImageProvider(photos_.first()), ImageFit::cover);
        painter.restore();
        QFont badgeFont = font();
        badgeFont.setPixelSize(12);
        badgeFont.setBold(true);
        const QString count = QString::number(photos_.size());
        // A count 7 wide needs 15 and gets the minimum of 16; one 14 wide gets 22. The badge grows
        // leftwards from the photo's lower right corner.
        const double badgeWidth = std::max(16.0, QFontMetricsF(badgeFont).horizontalAdvance(count) + 8);
        const QRectF badge(box.right() - badgeWidth, box.bottom() - 16, badgeWidth, 16);
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, 4, 4);
        painter.fillPath(badgePath, QColor(0, 0, 0, 120));
        painter.setFont(badgeFont);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, count);
    }
    if (showsFocusRing())
        FocusRing::paint(painter, outline, this);
}

namespace BillParamsLeadings {

BillParamsButton::Leading icon(AppIcon icon)
{
    return [icon](QPainter &painter, const QRectF &box, const QColor &color) {
        AppIcons::paint(painter, box, icon, color, box.height());
    };
}

// The member is looked up once, when the closure is made, so a later change of avatar needs a new
// closure. A non-empty `image` wins, then a non-empty `sImage`, then the default picture.
BillParamsButton::Leading memberAvatar(qint64 mid)
{
    QString avatar = QStringLiteral("assets/images/def_user.png");
    const std::optional<MemberBean> member = MemberManager::instance().memberOf(mid);
    if (member && member->image && !member->image->isEmpty())
        avatar = *member->image;
    else if (member && member->sImage && !member->sImage->isEmpty())
        avatar = *member->sImage;
    const ImageSource source = getImageProvider(avatar);
    return [source](QPainter &painter, const QRectF &box, const QColor &) {
        QPainterPath circle;
        circle.addEllipse(box);
        painter.save();
        painter.setClipPath(circle);
        // The loader reports whether it drew anything; until it does, the default picture fills
        // the same circle.
        if (!ImageLoader::instance().paint(painter, box, source, ImageFit::cover))
            AssetPicture::paint(painter, box, QStringLiteral("assets/images/def_user.png"), ImageFit::cover);
        painter.restore();
    };
}

} // namespace BillParamsLeadings
