/*
 * Paints the sign-in page's controls by hand and supplies two small entry effects, a fade and a
 * sliding notice. The tappable pieces build on ZyTapSurface: they hand it a callback, then read
 * its hover, press and focus state while painting. What a piece shows is pushed in from outside
 * through setters such as setFace, setTicked and show, which store the value and call update(), so
 * a tap by itself changes no face. The paint code asks AppTheme for its colours on each repaint
 * instead of storing them. The last-login bubble is the one piece placed outside its owner's
 * bounds, so its button has to reposition it and delete it.
 */
#include "features/auth/login/login_parts.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "common/timer_source.h"
#include "common/translation_service.h"
#include "features/auth/auth_text_scale.h"
#include "widgets/asset_picture.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>

namespace {

constexpr QRgb kWechatGreen = 0xFF07C160;

QColor accent()
{
    return AppTheme::instance().desktopThemeData().accent;
}

// Black or white at alpha 222, about 87% opaque, so the text takes on a little of whatever lies
// behind it. Code that later calls setAlphaF on this colour replaces that alpha and does not
// multiply it.
QColor textColor()
{
    return isLoginDark() ? QColor(255, 255, 255, 222) : QColor(0, 0, 0, 222);
}

QColor faintColor()
{
    return isLoginDark() ? QColor(255, 255, 255, 120) : QColor(0, 0, 0, 110);
}

// Draws a glyph by its code point, for icons that are not passed as an AppIcon. It leaves its font
// and pen set on the painter, so later drawing must choose its own.
void paintGlyph(QPainter &painter, const QRectF &box, QChar glyph, double size, const QColor &color)
{
    painter.setFont(AppIcons::font(size));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, QString(glyph));
}

// Called last in the paint handlers so that the ring lies over the face. The box shrinks by 1
// because a 2 wide pen reaches 1 to either side of its path; without that the outer half would be
// clipped at the widget's edge.
void paintFocus(QPainter &painter, const ZyTapSurface &surface, const QRectF &box, bool round)
{
    if (!surface.showsFocus())
        return;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent(), 2));
    if (round)
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    else
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
}

} // namespace

// The text is translated once, here, so `source` is the untranslated string and the button keeps
// this wording for its lifetime.
WideButton::WideButton(const QString &source, std::function<void()> onTap, QWidget *parent, bool filled)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , text_(translate(source))
    , filled_(filled)
{
    setOnTap(std::move(onTap));
    setFixedHeight(44);
    setFocusPolicy(Qt::StrongFocus);
}

void WideButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The state tests below run in order of priority: disabled wins over pressed, and pressed over
    // hovered. A pressed light neutral button goes from 242 to about 210 per channel (242 / 1.15).
    QColor fill = filled_ ? AppTheme::instance().tintColor() : (isLoginDark() ? QColor(0x3A, 0x3A, 0x3A) : QColor(0xF2, 0xF2, 0xF2));
    if (!isEnabled())
        fill.setAlphaF(0.45);
    else if (isPressed())
        fill = fill.darker(115);
    else if (isHovered())
        fill = fill.lighter(108);
    painter.setPen(filled_ ? QPen(Qt::NoPen) : QPen(faintColor(), 1));
    painter.setBrush(fill);
    // Half the height gives fully round ends: 22 for the fixed height of 44. The half-pixel inset
    // on the next line puts the 1 wide outline on pixel centres, which keeps it crisp and inside
    // the widget.
    const double radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(filled_ ? QColor(Qt::white) : textColor());
    painter.drawText(rect(), Qt::AlignCenter, text_);
    paintFocus(painter, *this, QRectF(rect()), false);
}

bool isLoginDark()
{
    return AppTheme::instance().isAppAppearanceDark();
}

// A dark appearance uses its own translucent white and does not consult the installed theme. In a
// light one the theme's icon colour is optional, with mid grey standing in when it is unset.
QColor fieldGlyphColor()
{
    return isLoginDark() ? QColor(255, 255, 255, 178)
                         : AppTheme::instance().installed().icon.value_or(QColor(0x75, 0x75, 0x75));
}

LoginGlyphButton::LoginGlyphButton(AppIcon icon, std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , icon_(icon)
{
    setOnTap(std::move(onTap));
    setFocusPolicy(Qt::StrongFocus);
}

void LoginGlyphButton::setIcon(AppIcon icon)
{
    icon_ = icon;
    update();
}

void LoginGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = isHovered() ? textColor() : faintColor();
    AppIcons::paint(painter, QRectF(rect()), icon_, color, 20);
    paintFocus(painter, *this, QRectF(rect()), true);
}

LinkText::LinkText(const QString &source, int size, std::function<void()> onTap, QWidget *parent, bool underlined,
                   bool accented)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , text_(translate(source))
    , size_(size)
    , underlined_(underlined)
    , accented_(accented)
{
    setOnTap(std::move(onTap));
    setFocusPolicy(Qt::StrongFocus);
    // Fixed in both directions, so a layout gives the link exactly its sizeHint and the area that
    // takes taps stays close to the words.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Shared by sizeHint and paintEvent. Measuring and drawing must use the same font, or the text
// could be cut off.
QFont LinkText::textFont() const
{
    QFont font = this->font();
    font.setPixelSize(size_);
    font.setUnderline(underlined_);
    return font;
}

QSize LinkText::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    // Leaves 4 either side and 3 above and below the text, which keeps the focus ring off the
    // letters.
    return QSize(metrics.horizontalAdvance(text_) + 8, metrics.height() + 6);
}

void LinkText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(textFont());
    // Pressing sets the alpha to 0.6 outright: a plain link drops from about 0.87, an accented one
    // from the accent's own alpha.
    QColor color = accented_ ? accent() : textColor();
    if (isPressed())
        color.setAlphaF(0.6);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter, text_);
    paintFocus(painter, *this, QRectF(rect()), false);
}

// The callback is kept in onTap_ and not handed to the tap surface yet, so taps do nothing until
// show() is called with `enabled` true.
CodeButton::CodeButton(std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , onTap_(std::move(onTap))
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(60);
}

// The two arguments are independent: show(87, false) gives "87s", show(0, false) a faint send
// glyph and show(0, true) a tinted one. This overload hides QWidget::show() for calls made through
// a CodeButton, so making the widget visible needs the qualified name or a base pointer.
void CodeButton::show(int countdown, bool enabled)
{
    countdown_ = countdown;
    enabled_ = enabled;
    // Taps count only while a code may be asked for.
    setOnTap(enabled ? onTap_ : std::function<void()> {});
    update();
}

QString CodeButton::faceText() const
{
    // Zero and negative counts both give an empty string, which paintEvent takes as the sign to
    // draw the glyph.
    return countdown_ < 1 ? QString() : QStringLiteral("%1s").arg(countdown_);
}

void CodeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Tests enabled_, the flag from show(), and not the widget's isEnabled(); the hover patch
    // therefore appears only while a tap would do something.
    if (isHovered() && enabled_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 40));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    const QString face = faceText();
    if (face.isEmpty()) {
        paintGlyph(painter, box, LoginGlyphs::send, 20, enabled_ ? AppTheme::instance().tintColor() : faintColor());
    } else {
        QFont font = this->font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(faintColor());
        painter.drawText(box, Qt::AlignCenter, face);
    }
    paintFocus(painter, *this, box, false);
}

LoginButton::LoginButton(std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
{
    setOnTap(std::move(onTap));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(70, 70);
}

// Changes only what is painted. The tap handler from the constructor stays attached on every face,
// including loading.
void LoginButton::setFace(int face)
{
    face_ = face;
    update();
}

void LoginButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Faces other than 2 and 3 share the accent fill, and only the idle face darkens or lightens
    // under the pointer.
    QColor fill = face_ == 2 ? AppTheme::googleGreen() : face_ == 3 ? AppTheme::googleRed() : accent();
    if (face_ == 0 && isPressed())
        fill = fill.darker(115);
    else if (face_ == 0 && isHovered())
        fill = fill.lighter(108);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);
    switch (face_) {
    case 1: {
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // starts at twelve o'clock and runs 270 degrees clockwise to nine, leaving the upper left
        // quarter open. The box of 66 less 22 on each side gives an arc 22 across.
        painter.drawArc(box.adjusted(22, 22, -22, -22), 90 * 16, -270 * 16);
        break;
    }
    case 2:
        AppIcons::paint(painter, box, AppIcon::check, Qt::white, 32);
        break;
    case 3:
        AppIcons::paint(painter, box, AppIcon::close, Qt::white, 32);
        break;
    default:
        AppIcons::paint(painter, box, AppIcon::arrowForward, Qt::white, 32);
        break;
    }
    if (showsFocus()) {
        painter.setBrush(Qt::NoBrush);
        // Uses the text colour and not paintFocus, whose accent ring would be lost against the
        // accent fill of the disc.
        painter.setPen(QPen(textColor(), 2));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// Both animations start here and not when the bubble is first shown, so it should be created when
// it is about to appear. They are children of the widget and end with it.
LastLoginTooltip::LastLoginTooltip(QWidget *parent)
    : QWidget(parent)
    , appear_(new QVariantAnimation(this))
    , float_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("LastLoginTooltip"));
    // The bubble lies over other parts of the page, so clicks on it have to pass through to what
    // is underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    appear_->setDuration(600);
    appear_->setStartValue(0.0);
    appear_->setEndValue(1.0);
    appear_->setEasingCurve(QEasingCurve::OutElastic);
    connect(appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        appearance_ = value.toDouble();
        update();
    });
    // Two seconds up, two back, for as long as the bubble shows.
    float_->setDuration(2000);
    float_->setStartValue(0.0);
    float_->setEndValue(1.0);
    float_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(float_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Runs from +6 (low) at value 0 to -6 (high) at value 1. kFloatRoom is 7, so the bubble
        // stays inside the widget at either end; a larger swing needs more room there.
        floatOffset_ = (0.5 - value.toDouble()) * 12;
        update();
    });
    // A finished animation restarts from the end that its direction implies. Turning it round
    // before start() therefore carries on from the current position, without a jump.
    connect(float_, &QVariantAnimation::finished, this, [this] {
        float_->setDirection(float_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                : QAbstractAnimation::Forward);
        float_->start();
    });
    appear_->start();
    float_->start();
    // No layout manages the bubble, so it must take its size here; placeTooltip relies on that
    // size.
    resize(sizeHint());
}

// Must agree with paintEvent, which takes the same margins off again. For text 40 by 12 the widget
// is 60 by 38: the bubble is 56 by 24, with 2 spare either side and 7 above and below.
QSize LastLoginTooltip::sizeHint() const
{
    QFont font = this->font();
    font.setPixelSize(10);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // 8 either side, 4 above and below, 4 for the arrow; room for the float.
    return QSize(metrics.horizontalAdvance(translate(QStringLiteral("上次登录"))) + 16 + 4,
                 metrics.height() + 8 + 4 + 2 * kFloatRoom);
}

// The body takes all but the bottom 4, and the arrow fills those. At a width of 56 its base runs
// from 25 to 31 with the tip at 28. The two are united into one outline so that the translucent
// fill shows no seam where they meet.
QPainterPath LastLoginTooltip::tooltipPath(const QSizeF &size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height() - 4), 6, 6);
    const double left = (size.width() - 6) / 2;
    QPainterPath arrow;
    arrow.moveTo(left, size.height() - 4);
    arrow.lineTo(left + 3, size.height());
    arrow.lineTo(left + 6, size.height() - 4);
    arrow.closeSubpath();
    return path.united(arrow);
}

void LastLoginTooltip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF bubble(width() - 4, height() - 2 * kFloatRoom);
    painter.translate(2, kFloatRoom + floatOffset_);
    // Grows from its bottom middle, fading in (the overshoot keeps it opaque).
    painter.setOpacity(std::clamp(appearance_, 0.0, 1.0));
    // Moves the origin to the arrow's tip, scales, and moves it back, so the tip stays put while
    // the rest grows. At an appearance of 0.5, a 56 by 24 bubble is drawn at half size with its
    // tip still at (28, 24). The text is drawn under the same transform and grows along.
    painter.translate(bubble.width() / 2, bubble.height());
    painter.scale(std::max(0.0, appearance_), std::max(0.0, appearance_));
    painter.translate(-bubble.width() / 2, -bubble.height());
    QColor fill = AppTheme::instance().tintColor();
    fill.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(tooltipPath(bubble));
    QFont font = this->font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(accent());
    painter.drawText(QRectF(0, 0, bubble.width(), bubble.height() - 4), Qt::AlignCenter,
                     translate(QStringLiteral("上次登录")));
}

MethodButton::MethodButton(const QString &method, std::function<void()> onTap, bool lastUsed, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , method_(method)
{
    setObjectName(QStringLiteral("MethodButton_") + method);
    setOnTap(std::move(onTap));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(44, 44);
    // The bubble needs a grandparent to live in. Without a parent, or with a parent that is itself
    // top-level, the button works as usual but has no marker.
    if (lastUsed && parent && parent->parentWidget()) {
        // Floats above the button, outside its bounds: a child of the page.
        tooltip_ = new LastLoginTooltip(parent->parentWidget());
        tooltip_->show();
        // The row moves as a whole when the page lays it out again.
        parent->installEventFilter(this);
    }
}

// The bubble belongs to the page and not to this button, so it would outlive the button if not
// deleted here. If the page has already destroyed it, the QPointer is null and the delete does
// nothing.
MethodButton::~MethodButton()
{
    delete tooltip_.data();
}

// A move of the row leaves the button's position within the row unchanged, so the button gets no
// move event of its own. Watching the row covers that case. The event is then passed on and not
// consumed.
bool MethodButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeTooltip();
    return ZyTapSurface::eventFilter(watched, event);
}

void MethodButton::placeTooltip()
{
    if (!tooltip_)
        return;
    // The bottom middle of the button in the page's coordinates. mapTo needs the bubble's parent
    // to be an ancestor of the button, so moving the button to another page would break this.
    const QPoint centre = mapTo(tooltip_->parentWidget(), QPoint(width() / 2, height()));
    // Its bottom 48 above the bottom of the button's area, allowing for the
    // room kept for the float.
    tooltip_->move(centre.x() - tooltip_->width() / 2, centre.y() - 48 - tooltip_->height() + LastLoginTooltip::kFloatRoom);
    // Keeps the bubble above siblings that were added to the page later.
    tooltip_->raise();
}

void MethodButton::moveEvent(QMoveEvent *event)
{
    ZyTapSurface::moveEvent(event);
    placeTooltip();
}

void MethodButton::showEvent(QShowEvent *event)
{
    ZyTapSurface::showEvent(event);
    placeTooltip();
}

void MethodButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(faintColor(), 0.8));
    painter.setBrush(isHovered() ? QColor(128, 128, 128, 30) : QColor(Qt::transparent));
    painter.drawEllipse(box);
    // Any method name other than these three ends up with the WeChat picture. If paintTinted
    // returns false, a font glyph in the same green takes its place.
    if (method_ == QLatin1String("account"))
        AppIcons::paint(painter, box, AppIcon::person, textColor(), 22);
    else if (method_ == QLatin1String("mobile"))
        paintGlyph(painter, box, LoginGlyphs::phone, 22, textColor());
    else if (method_ == QLatin1String("email"))
        paintGlyph(painter, box, LoginGlyphs::at, 22, textColor());
    else if (!AssetPicture::paintTinted(painter, box.adjusted(11, 11, -11, -11), QStringLiteral("assets/images/wechat.png"),
                                        QColor::fromRgba(kWechatGreen)))
        paintGlyph(painter, box, QChar(0xe0b7), 22, QColor::fromRgba(kWechatGreen));
    paintFocus(painter, *this, QRectF(rect()), true);
}

MethodCaption::MethodCaption(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(350, 20);
}

void MethodCaption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QString caption = translate(QStringLiteral("其他登录方式"));
    // The extra 24 leaves 12 between the words and each line. With text 72 wide in the 350 wide
    // widget, 96 goes to the text and each line is 127 long.
    const int textWidth = QFontMetrics(font).horizontalAdvance(caption) + 24;
    const int lineWidth = (width() - textWidth) / 2;
    painter.setPen(QPen(faintColor(), 0.5));
    painter.drawLine(QPointF(0, height() / 2.0), QPointF(lineWidth, height() / 2.0));
    painter.drawLine(QPointF(width() - lineWidth, height() / 2.0), QPointF(width(), height() / 2.0));
    painter.setPen(faintColor());
    painter.drawText(QRect(lineWidth, 0, textWidth, height()), Qt::AlignCenter, caption);
}

// A tap only calls `onToggle`; the tick changes once the owner answers with setTicked(). The links
// are child widgets with callbacks of their own, so opening a document does not go through the
// toggle.
AgreementLine::AgreementLine(std::function<void()> onToggle, std::function<void()> onPolicy,
                             std::function<void()> onProtocol, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
{
    setOnTap(std::move(onToggle));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(50);
    auto *row = new QHBoxLayout(this);
    // The left margin of 34 keeps the words clear of the tick, which paintEvent draws from 8 to
    // 26.
    row->setContentsMargins(34, 0, 4, 0);
    row->setSpacing(0);
    // The line reads at the user's text scale, like the rest of the texts.
    const int textPixels = authScaledPixels(13);
    const auto plain = [this, textPixels](const QString &source) {
        auto *label = new QLabel(translate(source), this);
        label->setTextFormat(Qt::PlainText);
        // Lets a tap on the words fall through to the line itself, so they toggle the tick just as
        // the circle does.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        PageKit::style(label, PageKit::TextLook {.size = double(textPixels), .weight = -1});
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, textColor());
        label->setPalette(palette);
        return label;
    };
    row->addWidget(plain(QStringLiteral("已阅读并同意")));
    row->addWidget(plain(QStringLiteral(" ")));
    policy_ = new LinkText(QStringLiteral("隐私政策"), textPixels, std::move(onPolicy), this, false);
    policy_->setObjectName(QStringLiteral("PolicyLink"));
    row->addWidget(policy_);
    row->addWidget(plain(QStringLiteral(" 和 ")));
    protocol_ = new LinkText(QStringLiteral("用户协议"), textPixels, std::move(onProtocol), this, false);
    protocol_->setObjectName(QStringLiteral("ProtocolLink"));
    row->addWidget(protocol_);
    for (auto *link : {policy_, protocol_}) {
        QPalette palette = link->palette();
        link->setPalette(palette);
    }
}

void AgreementLine::setTicked(bool ticked)
{
    ticked_ = ticked;
    update();
}

void AgreementLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tick(8, (height() - 18) / 2.0, 18, 18);
    if (ticked_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::instance().tintColor());
        painter.drawEllipse(tick);
        AppIcons::paint(painter, tick, AppIcon::check, Qt::white, 14);
    } else {
        painter.setPen(QPen(faintColor(), 1.2));
        painter.setBrush(Qt::NoBrush);
        // Half of the 1.2 wide pen, so that the ring's outer edge matches the 18 wide filled
        // circle and the size does not jump on toggling.
        painter.drawEllipse(tick.adjusted(0.6, 0.6, -0.6, -0.6));
    }
    paintFocus(painter, *this, QRectF(rect()), false);
}

LoginLogoRow::LoginLogoRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginLogoRow"));
    setFixedSize(200, 50);
}

void LoginLogoRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AssetPicture::paintTinted(painter, QRectF(0, 0, 50, 50), QStringLiteral("assets/images/add.png"),
                              AppTheme::instance().tintColor());
    const QSizeF natural = AssetPicture::naturalSize(QStringLiteral("assets/images/name.png"));
    // Scales the picture to a height of 36 and keeps its proportions: 200 by 80 becomes 90 by 36.
    // A natural height of zero would divide by zero, so a width of 120 is used then.
    const double width = natural.height() > 0 ? natural.width() * 36 / natural.height() : 120;
    const QRectF name(60, 7, width, 36);
    // The name picture is drawn in the text colour of the appearance.
    AssetPicture::paintTinted(painter, name, QStringLiteral("assets/images/name.png"), textColor());
}

LoginTopBar::LoginTopBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(56);
}

// Hands the drag over to the window system, which moves the whole window from here on. The native
// handle is null until the window has been created, so without one, or with another button, the
// press gets the default handling.
void LoginTopBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Built without a parent. Agreeing closes the dialog with the result true, while the two document
// links only run their callbacks and leave it open.
PolicyDialogContent::PolicyDialogContent(std::function<void()> onPolicy, std::function<void()> onProtocol)
{
    setObjectName(QStringLiteral("PolicyDialogContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    auto *links = new QHBoxLayout();
    links->addStretch();
    auto *policy = new LinkText(QStringLiteral("《隐私政策》"), 14, std::move(onPolicy), this, false);
    policy->setObjectName(QStringLiteral("PolicyDocumentLink"));
    auto *protocol = new LinkText(QStringLiteral("《用户协议》"), 14, std::move(onProtocol), this, false);
    protocol->setObjectName(QStringLiteral("ProtocolDocumentLink"));
    links->addWidget(policy);
    links->addSpacing(8);
    links->addWidget(protocol);
    links->addStretch();
    column->addStretch();
    column->addLayout(links);
    column->addStretch();
    agree_ = new WideButton(QStringLiteral("同意并继续"), [this] { closeZyDialog(this, QVariant(true)); }, this);
    agree_->setObjectName(QStringLiteral("AgreeAndContinueButton"));
    column->addWidget(agree_);
    // Registers the agree button as the dialog's default, so it has to exist by this point.
    setZyDialogDefaultButton(agree_);
}

// Replaces any graphics effect the widget already has, since a widget holds only one and Qt
// deletes the old one.
void fadeIn(QWidget *widget, int ms)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    // Starts out transparent, so the widget cannot be painted at full strength before the first
    // animation step.
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The effect goes once faded in, so that the panel paints as always.
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Each call makes a new label and leaves earlier ones alone, so notices in quick succession
// overlap. The label is a child of the page and goes with it if the page closes first.
void showTopToast(QWidget *page, const QString &text)
{
    auto *toast = new QLabel(text, page);
    toast->setObjectName(QStringLiteral("LoginTopToast"));
    toast->setTextFormat(Qt::PlainText);
    toast->setAlignment(Qt::AlignCenter);
    toast->setWordWrap(true);
    // The colours are read inside the function, so each call of it picks up the theme of that
    // moment. HexArgb keeps the alpha channel, which the text colour relies on.
    ThemeFollow::setStyleSheet(toast, [=](const QWidget *) {
        return QStringLiteral("QLabel#LoginTopToast { background: %1; color: %2; border-radius: 8px;"
                              " padding: 10px 16px; }")
            .arg(AppTheme::instance().desktopThemeData().infoBarFill.name(QColor::HexArgb),
                 textColor().name(QColor::HexArgb));
    });
    // Leaves at least 20 either side on a narrow page: a page 400 wide allows 360, and from 460 up
    // the limit is 420. It must be set before adjustSize(), as the wrapped height depends on it.
    toast->setMaximumWidth(std::min(420, page->width() - 40));
    toast->adjustSize();
    // Worked out once from the final size, so a notice already on show does not recentre when the
    // page is resized.
    const int x = (page->width() - toast->width()) / 2;
    // Parks the label just above the page's top edge before show(), so it does not flash at its
    // default position before the slide begins.
    toast->move(x, -toast->height());
    toast->show();
    toast->raise();
    auto *slide = new QPropertyAnimation(toast, "pos", toast);
    slide->setDuration(1000);
    slide->setStartValue(QPoint(x, -toast->height()));
    slide->setEndValue(QPoint(x, 16));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // In for a second, then five seconds on show.
    QObject::connect(slide, &QPropertyAnimation::finished, toast,
                     [toast] { TimerSource::current().start(std::chrono::seconds(5), toast, [toast] { toast->deleteLater(); }); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
