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
            spin_.setDuration(900);
            spin_.setLoopCount(-1);
            connect(&spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
    }

    QSize sizeHint() const override { return QSize(kPreferredWidth, heightForWidth(kPreferredWidth)); }
    bool hasHeightForWidth() const override { return true; }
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
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = ratioBox();
        if (state_ == ImageLoadState::failed) {
            const AppTheme &theme = AppTheme::instance();
            const bool dark = ZyContextExtensions::isDarkAt(this);
            painter.fillRect(box,
                             dark ? theme.buildMaterialDarkTheme().divider : theme.buildMaterialLightTheme().divider);
            QSizeF mark = AssetPicture::naturalSize(QLatin1String(kBrokenPicture));
            // At its own size, smaller only in a box too small for it.
            mark.scale(mark.boundedTo(box.size() * 0.6), Qt::KeepAspectRatio);
            AssetPicture::paint(painter, QRectF(box.center() - QPointF(mark.width() / 2, mark.height() / 2), mark),
                                QLatin1String(kBrokenPicture));
            return;
        }
        const double diameter = std::min({kSpinnerDiameter, box.width() * 0.6, box.height() * 0.6});
        const QRectF ring(box.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
        const double stroke = std::max(1.0, diameter / 9);
        const QRectF inner = ring.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        painter.setPen(QPen(ZyContextExtensions::color12(this), stroke));
        painter.drawEllipse(inner);
        painter.setPen(QPen(ZyContextExtensions::color54(this), stroke, Qt::SolidLine, Qt::RoundCap));
        const double angle = spin_.currentValue().isValid() ? spin_.currentValue().toDouble() : 0.0;
        painter.drawArc(inner, int((90 - angle) * 16), -100 * 16);
    }

private:
    // The largest box of the ratio inside the widget, centred.
    QRectF ratioBox() const
    {
        QSizeF size(aspectRatio_, 1);
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        const QRectF area(rect());
        return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    }

    ImageLoadState state_;
    double aspectRatio_;
    QVariantAnimation spin_;
};

} // namespace

QWidget *extendImageLoadState(ImageLoadState state, double aspectRatio, QWidget *parent)
{
    if (state == ImageLoadState::loaded)
        return nullptr;
    return new ImageLoadPlaceholder(state, aspectRatio, parent);
}
