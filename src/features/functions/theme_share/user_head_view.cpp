/*
 * Paints the head of the user centre straight onto one widget, without child widgets. The Values
 * struct is the input: the constructor and setValues() store it, and paintEvent() works out the
 * rest from it, from the current size and from shared services. The announcement count, the
 * colours and the image states are read again on each paint, so a change in one of them needs no
 * more than an update(). The rect methods hold the geometry that painting and hit testing share.
 * Mouse and keyboard both end in onAvatarTap(), while the focus handlers only decide whether the
 * ring is drawn.
 */
#include "features/functions/theme_share/user_head_view.h"

#include "app/app_pages.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "features/settings/account/user_page_openers.h"
#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double kHeadSideInset = 20;
constexpr double kHeadRingGap = 3;
constexpr double kHeadTextGap = 16;
constexpr double kHeadButtonSide = 40;
constexpr double kHeadButtonIcon = 22;
constexpr double kHeadButtonTop = 8;
constexpr double kHeadButtonRight = 8;
constexpr double kHeadBadgeSide = 16;

// Starts from the widget's own font, so family and style follow the widget, and sets the size in
// pixels to fit the pixel layout below.
QFont headFont(const QWidget *place, int pixels, QFont::Weight weight)
{
    QFont font = place->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

UserHeadView::UserHeadView(Values values, QWidget *parent)
    : QWidget(parent)
    , values_(std::move(values))
{
    setObjectName(QStringLiteral("UserHeadView"));
    setFocusPolicy(Qt::StrongFocus);
    // The fixed vertical policy holds the head at the height of sizeHint() inside a layout, while
    // the width takes what there is.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(values_.name);
    // An image that is still loading is painted as its fallback, and this repaint puts the real
    // one in its place. Using this as the context ends the connection together with the widget.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, qOverload<>(&QWidget::update));
    DataCenter::instance().versionCheck().appConfig().listen(this, [this](const auto &) { update(); });
}

void UserHeadView::setValues(Values values)
{
    // The accessible name is a copy of the name, so it has to be set again whenever the values
    // change.
    values_ = std::move(values);
    setAccessibleName(values_.name);
    update();
}

int UserHeadView::announceCount()
{
    const std::optional<AppConfig> &config = DataCenter::instance().versionCheck().appConfig().get();
    if (!config || !config->announce)
        return 0;
    // Clamps while the value is still 64 bits wide, so the cast to int cannot overflow. A count of
    // 12000 becomes 9999, and -3 becomes 0, for which no badge is drawn.
    return int(std::clamp<qint64>(*config->announce, 0, 9999));
}

QString UserHeadView::daysText() const
{
    return translateArgs(QStringLiteral("记账第%s天"), {QString::number(values_.bookkeepingDays)});
}

// In the dark theme this is the page background itself. As paintEvent() has already filled the box
// with that colour, the head then blends into the page instead of showing a tint.
QColor UserHeadView::gradientTop() const
{
    return ZyContextExtensions::isDarkAt(this) ? ZyContextExtensions::pageBackgroundColor()
                                               : AppTheme::instance().tintColor();
}

QColor UserHeadView::gradientBottom() const
{
    // At 0.7 opacity the page background painted underneath shows through at the lower end.
    return ColorExt::withSafeOpacity(gradientTop(), 0.7);
}

QRectF UserHeadView::avatarRect() const
{
    // The inset is measured to the ring, not to the picture, hence the added gap. At the height of
    // 180 the avatar starts at x 23 and y (180 - 76) / 2 = 52.
    return QRectF(kHeadSideInset + kHeadRingGap, (height() - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
}

QRectF UserHeadView::settingButtonRect() const
{
    return QRectF(width() - kHeadButtonRight - kHeadButtonSide, kHeadButtonTop, kHeadButtonSide, kHeadButtonSide);
}

QRectF UserHeadView::messageButtonRect() const
{
    // Sits directly left of the settings button, with no space between. In a head 360 wide,
    // settings starts at 360 - 8 - 40 = 312 and messages at 272.
    return settingButtonRect().translated(-kHeadButtonSide, 0);
}

QSize UserHeadView::sizeHint() const
{
    return QSize(360, kHeight);
}

void UserHeadView::onAvatarTap()
{
    if (UserController::instance().logined()) {
        if (userPageOpeners().profile) {
            // A QCoro task starts at once and runs on after its handle is dropped, so the tap
            // returns without waiting for it.
            QCoro::Task<> opening = userPageOpeners().profile(this);
            Q_UNUSED(opening);
        } else {
            // Start-up installs the account page; only a view shown without
            // it (the gallery, a test) gets here.
            logInfo(QStringLiteral("user head: no account page opener installed"), QStringLiteral("ThemeShare"));
        }
        return;
    }
    AppPages::openLoginUnlessShown();
}

void UserHeadView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());

    // Square at the top, rounded at the bottom, on the page background.
    painter.fillRect(box, ZyContextExtensions::pageBackgroundColor());
    QPainterPath shape;
    shape.moveTo(box.topLeft());
    shape.lineTo(box.topRight());
    shape.lineTo(box.right(), box.bottom() - kBottomRadius);
    shape.quadTo(box.bottomRight(), QPointF(box.right() - kBottomRadius, box.bottom()));
    shape.lineTo(box.left() + kBottomRadius, box.bottom());
    shape.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - kBottomRadius));
    shape.closeSubpath();
    // The clip must be undone before the avatar is painted, and the save and restore pair does
    // that.
    painter.save();
    painter.setClipPath(shape);
    bool covered = false;
    if (values_.coverImage) {
        ImageLoader &loader = ImageLoader::instance();
        covered = loader.paint(painter, box, *values_.coverImage, ImageFit::cover);
        // A cover that cannot be had shows the broken-picture mark.
        if (!covered && loader.state(*values_.coverImage) == ImageLoadState::failed)
            covered = loader.paint(painter, box,
                                   {ImageSource::Kind::asset, QStringLiteral("assets/images/picture_break.png")},
                                   ImageFit::cover);
    }
    // Reached without a cover picture, and also while one is still loading, so the head is never
    // left blank.
    if (!covered) {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, gradientTop());
        gradient.setColorAt(1, gradientBottom());
        painter.fillPath(shape, gradient);
    }
    painter.restore();

    // The avatar in its ring.
    const QRectF avatar = avatarRect();
    painter.setPen(QPen(ColorExt::withSafeOpacity(values_.textColor, 0.6), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(avatar.adjusted(-kHeadRingGap, -kHeadRingGap, kHeadRingGap, kHeadRingGap));
    painter.save();
    QPainterPath circle;
    circle.addEllipse(avatar);
    painter.setClipPath(circle);
    if (!ImageLoader::instance().paint(painter, avatar, values_.avatarImage, ImageFit::cover)) {
        painter.fillRect(avatar, ColorExt::withSafeOpacity(values_.textColor, 0.2));
        ImageLoader::instance().paint(
            painter, avatar, {ImageSource::Kind::asset, QStringLiteral("assets/images/icon.png")}, ImageFit::cover);
    }
    painter.restore();
    // Both checks are needed: focusOutEvent() leaves keyboardFocus_ as it was, so hasFocus() is
    // what takes the ring away.
    if (keyboardFocus_ && hasFocus()) {
        QPainterPath ring;
        ring.addEllipse(avatar.adjusted(-kHeadRingGap - 2, -kHeadRingGap - 2, kHeadRingGap + 2, kHeadRingGap + 2));
        FocusRing::paint(painter, ring, this);
    }

    // The name over the days, beside the avatar.
    const double textLeft = avatar.right() + kHeadRingGap + kHeadTextGap;
    // Keeps the text clear of the message button. In a head 360 wide the text starts at 99 + 3 +
    // 16 = 118 and gets 272 - 118 = 154 pixels. In a very narrow one the width stops at 0 instead
    // of going negative.
    const double textWidth = std::max(0.0, messageButtonRect().left() - textLeft);
    const QFont nameFont = headFont(this, 18, QFont::DemiBold);
    const QFont daysFont = headFont(this, 12, QFont::DemiBold);
    const double nameHeight = QFontMetricsF(nameFont).height();
    const double daysHeight = QFontMetricsF(daysFont).height();
    // Centres both lines, with the 4 pixels between them, as one block on the avatar's middle.
    // Line heights of 24 and 16 would put the top 22 pixels above the centre.
    const double top = avatar.center().y() - (nameHeight + 4 + daysHeight) / 2;
    painter.setPen(values_.textColor);
    painter.setFont(nameFont);
    painter.drawText(QRectF(textLeft, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(values_.name, Qt::ElideRight, textWidth));
    painter.setFont(daysFont);
    painter.drawText(QRectF(textLeft, top + nameHeight + 4, textWidth, daysHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     daysText());

    paintIconButton(painter, messageButtonRect(), int(AppIcon::chat), announceCount());
    paintIconButton(painter, settingButtonRect(), int(AppIcon::settings), 0);
}

void UserHeadView::paintIconButton(QPainter &painter, const QRectF &box, int icon, int badge) const
{
    AppIcons::paint(painter, box, AppIcon(icon), values_.textColor, kHeadButtonIcon);
    if (badge <= 0)
        return;
    const QString text = QString::number(badge);
    const QFont font = headFont(this, 10, QFont::Bold);
    // The badge is a circle for short numbers and stretches to a pill for long ones. A text 6
    // pixels wide gives 14 and is raised to 16, and one 24 wide gives 32.
    const double width = std::max(kHeadBadgeSide, QFontMetricsF(font).horizontalAdvance(text) + 8);
    // Centres the pill on the icon's right edge and lets it begin 6 pixels above the icon's top.
    const QRectF pill(box.center().x() + kHeadButtonIcon / 2 - width / 2, box.center().y() - kHeadButtonIcon / 2 - 6,
                      width, kHeadBadgeSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::googleRed());
    painter.drawRoundedRect(pill, kHeadBadgeSide / 2, kHeadBadgeSide / 2);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(pill, Qt::AlignCenter, text);
}

void UserHeadView::mouseReleaseEvent(QMouseEvent *event)
{
    // The target is the square around the ring, 82 pixels a side, so its corners outside the
    // circle count as well.
    if (event->button() == Qt::LeftButton
        && avatarRect().adjusted(-kHeadRingGap, -kHeadRingGap, kHeadRingGap, kHeadRingGap).contains(event->position()))
        onAvatarTap();
}

void UserHeadView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        onAvatarTap();
        return;
    }
    // Other keys go to the base class, which ignores them so that they can reach the parent.
    QWidget::keyPressEvent(event);
}

void UserHeadView::focusInEvent(QFocusEvent *event)
{
    // Remembers how the focus came, so that a click on the head does not bring up the ring.
    keyboardFocus_ = FocusRing::isKeyboardReason(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void UserHeadView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
