#include "widgets/zy_progress_indicator.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/asset_picture.h"
#include "widgets/styled_font.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// One grow-and-shrink of the arc, and one turn of the whole ring.
constexpr int kCycleMs = 1333;
constexpr int kTurnMs = 2000;
constexpr double kMaxSweep = 270;
constexpr double kMinSweep = 8;

} // namespace

ZyProgressIndicator::ZyProgressIndicator(const QString &text, QWidget *parent)
    : QWidget(parent)
    , text_(text)
{
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    clock_.start();
}

QString ZyProgressIndicator::pictureAsset()
{
    return QStringLiteral("assets/images/add.png");
}

ZyProgressIndicator::Arc ZyProgressIndicator::arcAt(qint64 elapsedMs)
{
    const QEasingCurve ease(QEasingCurve::InOutCubic);
    const qint64 cycle = elapsedMs / kCycleMs;
    const double progress = double(elapsedMs % kCycleMs) / kCycleMs;
    // The head runs ahead in the first half, the tail catches up in the second.
    const double head = ease.valueForProgress(std::clamp(progress * 2, 0.0, 1.0));
    const double tail = ease.valueForProgress(std::clamp(progress * 2 - 1, 0.0, 1.0));
    const double turn = double(elapsedMs % kTurnMs) / kTurnMs * 360;
    // Each cycle ends where the next begins, the arc shrunk to its least.
    const double travelled
        = std::fmod(double(cycle) * (kMaxSweep - kMinSweep), 360) + tail * (kMaxSweep - kMinSweep) + turn;
    Arc arc;
    arc.start = 90 - std::fmod(travelled, 360);
    arc.sweep = kMinSweep + (head - tail) * (kMaxSweep - kMinSweep);
    return arc;
}

void ZyProgressIndicator::showFrameForPreview(int elapsedMs)
{
    frozenMs_ = elapsedMs;
    timer_.stop();
    update();
}

QString ZyProgressIndicator::shownText() const
{
    return text_.isEmpty() ? QString() : translate(text_);
}

QFont ZyProgressIndicator::captionFont() const
{
    return styledFont(font(), 12, QFont::DemiBold);
}

QSize ZyProgressIndicator::columnSize() const
{
    const QString caption = shownText();
    if (caption.isEmpty())
        return QSize(kRingBox, kRingBox);
    const QFontMetrics metrics(captionFont());
    return QSize(std::max(kRingBox, metrics.horizontalAdvance(caption)), kRingBox + kCaptionGap + metrics.height());
}

QSize ZyProgressIndicator::sizeHint() const
{
    return columnSize();
}

QRect ZyProgressIndicator::ringRect() const
{
    const QSize column = columnSize();
    const int top = (height() - column.height()) / 2;
    return QRect((width() - kRingBox) / 2, top, kRingBox, kRingBox);
}

QRect ZyProgressIndicator::captionRect() const
{
    if (shownText().isEmpty())
        return {};
    const QRect ring = ringRect();
    return QRect(0, ring.bottom() + 1 + kCaptionGap, width(), QFontMetrics(captionFont()).height());
}

void ZyProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor primary = ZyContextExtensions::tintColor(this);
    const QRectF ring = QRectF(ringRect());

    // The picture is tinted at the device's own pixels, so it stays sharp.
    const QRectF pictureBox(ring.center().x() - kPictureSize / 2.0, ring.center().y() - kPictureSize / 2.0,
                            kPictureSize, kPictureSize);
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(kPictureSize * ratio)), int(std::ceil(kPictureSize * ratio)));
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter tint(&tinted);
        tint.setRenderHint(QPainter::Antialiasing);
        tint.setRenderHint(QPainter::SmoothPixmapTransform);
        if (AssetPicture::paint(tint, QRectF(QPointF(0, 0), QSizeF(pixels)), pictureAsset(), ImageFit::contain)) {
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(tinted.rect(), primary);
        }
    }
    tinted.setDevicePixelRatio(ratio);
    painter.drawImage(pictureBox.topLeft(), tinted);

    const Arc arc = arcAt(frozenMs_ ? *frozenMs_ : clock_.elapsed());
    QPen pen(primary, kStroke);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle = ring.adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    painter.drawArc(circle, int(std::lround(arc.start * 16)), -int(std::lround(arc.sweep * 16)));

    if (const QString caption = shownText(); !caption.isEmpty()) {
        painter.setFont(captionFont());
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(captionRect(), Qt::AlignHCenter | Qt::AlignTop, caption);
    }
}

void ZyProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!frozenMs_)
        timer_.start();
}

void ZyProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}
