/*
 * Draws the loading ring or the broken-picture mark in one painter function, and wraps that
 * function in a widget whose height follows its width. The widget runs a looping animation whose
 * value is the ring's angle: each step only asks for a repaint, and the paint event hands the
 * current angle on. A view without such a widget calls the function with an angle of its own.
 */
#include "widgets/image_load_state.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/asset_picture.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr const char *kBrokenPicture = "assets/images/picture_break.png";
constexpr double kSpinnerDiameter = 18;
constexpr int kPreferredWidth = 96;

class ImageLoadPlaceholder : public QWidget
{
public:
    ImageLoadPlaceholder(ImageLoadState state, double aspectRatio, QWidget *parent)
        : QWidget(parent)
        , state_(state)
        , aspectRatio_(aspectRatio > 0 ? aspectRatio : 1)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (state_ == ImageLoadState::loading) {
            spin_.setStartValue(0.0);
            spin_.setEndValue(360.0);
            spin_.setDuration(kImageLoadSpinMs);
            spin_.setLoopCount(-1);
            connect(&spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
    }

    QSize sizeHint() const override { return QSize(kPreferredWidth, heightForWidth(kPreferredWidth)); }
    bool hasHeightForWidth() const override { return true; }
    // At the preferred width of 96, a ratio of 1.5 gives a height of 64.
    int heightForWidth(int width) const override { return qRound(width / aspectRatio_); }

protected:
    // The indicator turns only while it can be seen.
    void showEvent(QShowEvent *) override
    {
        if (state_ == ImageLoadState::loading)
            spin_.start();
    }
    void hideEvent(QHideEvent *) override { spin_.stop(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // After a failure the animation was given no start or end value, so its current value is
        // invalid and the angle is 0.
        const double angle = spin_.currentValue().isValid() ? spin_.currentValue().toDouble() : 0.0;
        paintImageLoadState(painter, QRectF(rect()), state_, aspectRatio_, angle, this);
    }

private:
    ImageLoadState state_;
    double aspectRatio_;
    QVariantAnimation spin_;
};

} // namespace

void paintImageLoadState(QPainter &painter, const QRectF &rect, ImageLoadState state, double aspectRatio, double angle,
                         const QWidget *place)
{
    if (state == ImageLoadState::loaded)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest box of the ratio inside the rectangle, centred.
    QSizeF size(aspectRatio > 0 ? aspectRatio : 1, 1);
    // A ratio of 2 in a rectangle of 100 by 100 gives a box of 100 by 50.
    size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF box(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (state == ImageLoadState::failed) {
        const AppTheme &theme = AppTheme::instance();
        const bool dark = ZyContextExtensions::isDarkAt(place);
        painter.fillRect(box, dark ? theme.buildMaterialDarkTheme().divider : theme.buildMaterialLightTheme().divider);
        QSizeF mark = AssetPicture::naturalSize(QLatin1String(kBrokenPicture));
        // At its own size, smaller only in a box too small for it.
        mark.scale(mark.boundedTo(box.size() * 0.6), Qt::KeepAspectRatio);
        AssetPicture::paint(painter, QRectF(box.center() - QPointF(mark.width() / 2, mark.height() / 2), mark),
                            QLatin1String(kBrokenPicture));
        painter.restore();
        return;
    }
    // A box 20 high and wide gets a ring of 12 instead of 18, with a stroke of 12 / 9 = 1.33.
    const double diameter = std::min({kSpinnerDiameter, box.width() * 0.6, box.height() * 0.6});
    const QRectF ring(box.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    const double stroke = std::max(1.0, diameter / 9);
    // A pen is centred on its path, so moving in by half a stroke keeps the ring within its
    // diameter.
    const QRectF inner = ring.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.setPen(QPen(ZyContextExtensions::color12(place), stroke));
    painter.drawEllipse(inner);
    painter.setPen(QPen(ZyContextExtensions::color54(place), stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. Angle 0
    // therefore starts at the top, and the negative span and the subtracted angle both run
    // clockwise.
    painter.drawArc(inner, int((90 - angle) * 16), -100 * 16);
    painter.restore();
}

QWidget *extendImageLoadState(ImageLoadState state, double aspectRatio, QWidget *parent)
{
    if (state == ImageLoadState::loaded)
        return nullptr;
    return new ImageLoadPlaceholder(state, aspectRatio, parent);
}
