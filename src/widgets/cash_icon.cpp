#include "widgets/cash_icon.h"

#include "core/db/beans/cash_display.h"
#include "widgets/image_loader.h"
#include "widgets/zy_image.h"

#include <QPainter>

CashIcon::CashIcon(const std::optional<CashBean> &cash, int size, QWidget *parent)
    : QWidget(parent)
    , cash_(cash)
    , size_(size)
{
    setFixedSize(size, size);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

void CashIcon::paint(QPainter &painter, const QRectF &rect, const std::optional<CashBean> &cash, const QWidget *context)
{
    const ImageSource defaultSource {ImageSource::Kind::asset, QLatin1String(kDefaultPicture)};
    const ImageSource source = cash ? CashDisplay::iconProvider(*cash) : defaultSource;
    QImage picture = ImageLoader::instance().image(source);
    if (picture.isNull())
        picture = ImageLoader::instance().image(defaultSource);
    if (!picture.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, picture);
        painter.restore();
        return;
    }
    // Without any picture the account still gets a recognisable mark.
    ZyImageOptions letter;
    letter.radius = rect.width() / 4;
    letter.fallbackText = cash ? cash->name : QString();
    ZyImage::paint(painter, rect, letter, context);
}

void CashIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), cash_, this);
}
