#include "widgets/tip_view.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "platform/key_value_store.h"
#include "widgets/asset_picture.h"
#include "widgets/part_size.h"
#include "widgets/text_styles.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTextFlags = Qt::TextWordWrap;

// The hover wash around the close icon reaches this far past the icon.
constexpr double kCloseHoverOutset = 3;
constexpr double kCloseHoverOpacity = 0.15;

} // namespace

TipView::TipView(const QString &text, Options options, QWidget *parent)
    : QWidget(parent)
    , text_(text)
    , options_(std::move(options))
{
    // As wide as it is given, as high as its text needs there and no higher.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    if (options_.icon) {
        options_.icon->setParent(this);
        options_.icon->show();
    }
    if (options_.closable || options_.closeWidget) {
        QWidget *mark = options_.closeWidget;
        if (!mark) {
            closeIcon_ = new ZyIconView(AppIcon::close, kCloseIconSize);
            mark = closeIcon_;
        }
        // The whole box of the control closes, its empty parts included.
        closeControl_ = new ZyGestureDetector(
            mark, [this] { dismiss(); }, HitTestBehavior::opaque, this);
        closeControl_->installEventFilter(this);
        closeControl_->show();
    }

    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &TipView::refreshColors);
    refreshColors();

    if (!options_.dismissKey.isEmpty() && KeyValueStore::instance().hasData(tipKey())) {
        shown_ = false;
        QWidget::setVisible(false);
    }
}

QString TipView::pictureAsset()
{
    return QStringLiteral("assets/images/tip.png");
}

QString TipView::tipKey(const QString &dismissKey)
{
    return QStringLiteral("tip_key_") + dismissKey;
}

QColor TipView::tint() const
{
    return options_.color.value_or(ZyContextExtensions::tintColor(this));
}

QFont TipView::textFont() const
{
    return fontOfStyle(smallBodyStyle(this), font());
}

QSize TipView::leadingSize() const
{
    if (options_.icon)
        return partSizeHint(options_.icon);
    const QSizeF natural = AssetPicture::naturalSize(pictureAsset());
    if (natural.isEmpty())
        return QSize(kPictureHeight, kPictureHeight);
    return QSize(int(std::ceil(kPictureHeight * natural.width() / natural.height())), kPictureHeight);
}

QSize TipView::closeSize() const
{
    return closeControl_ ? partSizeHint(closeControl_) : QSize(0, 0);
}

int TipView::fixedWidth() const
{
    return 2 * kHorizontalPadding + leadingSize().width() + kPictureGap + kCloseGap + closeSize().width();
}

TipView::Parts TipView::partsFor(int width) const
{
    Parts parts;
    const QSize leading = leadingSize();
    const QSize close = closeSize();
    const QFontMetricsF metrics(textFont());
    const double textWidth = std::max(0, width - fixedWidth());
    const double textHeight
        = std::max(metrics.height(), metrics.boundingRect(QRectF(0, 0, textWidth, 1e6), kTextFlags, text_).height());
    const int row = std::max({leading.height(), int(std::ceil(textHeight)), close.height()});
    parts.height = row + 2 * kVerticalPadding;

    // Every part stands in the middle of the row.
    const auto top = [row](double height) { return kVerticalPadding + (row - height) / 2; };
    const QRect leadingBox(kHorizontalPadding, int(std::round(top(leading.height()))), leading.width(),
                           leading.height());
    if (options_.icon)
        parts.icon = leadingBox;
    else
        parts.picture = QRectF(leadingBox);
    parts.text = QRectF(kHorizontalPadding + leading.width() + kPictureGap, top(textHeight), textWidth, textHeight);
    if (closeControl_)
        parts.close = QRect(width - kHorizontalPadding - close.width(), int(std::round(top(close.height()))),
                            close.width(), close.height());
    return parts;
}

QSize TipView::sizeHint() const
{
    if (!shown_)
        return QSize(0, 0);
    // Its text on one line (each line of a text with breaks on its own).
    const QFontMetricsF metrics(textFont());
    const double natural = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), 0, text_).width();
    const int width = fixedWidth() + int(std::ceil(natural));
    // Once placed, the height is what the text needs at the width it got:
    // the band then grows to fit a wrapped hint, and never beyond it.
    return QSize(width, heightForWidth(testAttribute(Qt::WA_Resized) ? this->width() : width));
}

QSize TipView::minimumSizeHint() const
{
    if (!shown_)
        return QSize(0, 0);
    // A few characters of the hint still fit beside the side parts; the
    // height then follows the width through heightForWidth.
    const QFontMetricsF metrics(textFont());
    const double fewCharacters = 4 * metrics.horizontalAdvance(QChar(0x4E2D));
    const int width = fixedWidth() + int(std::ceil(std::min(fewCharacters, double(sizeHint().width() - fixedWidth()))));
    return QSize(width, partsFor(sizeHint().width()).height);
}

int TipView::heightForWidth(int width) const
{
    if (!shown_)
        return 0;
    return partsFor(width).height;
}

void TipView::setVisible(bool visible)
{
    QWidget::setVisible(visible && shown_);
}

void TipView::dismiss()
{
    if (!shown_)
        return;
    if (!options_.dismissKey.isEmpty())
        KeyValueStore::instance().write(tipKey(), true);
    shown_ = false;
    QWidget::setVisible(false);
    updateGeometry();
    // The callback may delete the band: nothing of it is touched afterwards.
    if (const std::function<void()> onClose = options_.onClose)
        onClose();
}

void TipView::refreshColors()
{
    if (closeIcon_)
        closeIcon_->setPalette([this] {
            QPalette colors = closeIcon_->palette();
            colors.setColor(QPalette::WindowText, ZyIconButton::defaultIconColor(this));
            return colors;
        }());
    update();
}

void TipView::placeParts()
{
    const Parts parts = partsFor(width());
    if (options_.icon)
        options_.icon->setGeometry(parts.icon);
    if (closeControl_)
        closeControl_->setGeometry(parts.close);
}

void TipView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QColor color = tint();
    painter.fillRect(rect(), ColorExt::withSafeOpacity(color, kFillOpacity));

    const Parts parts = partsFor(width());
    if (!parts.picture.isEmpty())
        paintTintedPicture(painter, parts.picture, pictureAsset(), color);

    const TextStyleData style = smallBodyStyle(this);
    painter.setFont(textFont());
    painter.setPen(style.color);
    painter.drawText(parts.text, kTextFlags | Qt::AlignLeft | Qt::AlignVCenter, text_);

    // The plain close icon has no look of its own to show the pointer over it.
    if (closeIcon_ && closeControl_->isHovered()) {
        QPainterPath wash;
        const QRectF around
            = QRectF(parts.close)
                  .adjusted(-kCloseHoverOutset, -kCloseHoverOutset, kCloseHoverOutset, kCloseHoverOutset);
        wash.addEllipse(around);
        painter.fillPath(wash, ColorExt::withSafeOpacity(color, kCloseHoverOpacity));
    }
}

void TipView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
    placeParts();
}

bool TipView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        // The place decides light or dark.
        refreshColors();
        break;
    case QEvent::LayoutRequest:
        // A view of the caller's changed its size.
        updateGeometry();
        placeParts();
        update();
        return true;
    case QEvent::FontChange:
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TipView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == closeControl_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        update();
    return QWidget::eventFilter(watched, event);
}
