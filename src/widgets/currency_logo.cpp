/*
 * Draws a currency's mark in a fixed square as an emoji, a web icon or a picture made from its
 * name. shownFor makes that choice for both the constructor, which listens for loaded images only
 * when an icon is shown, and for paint, which does the drawing for the widget and needs no widget
 * state.
 */
#include "widgets/currency_logo.h"

#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "widgets/emoji_painter.h"
#include "widgets/image_loader.h"
#include "widgets/zy_image.h"

#include <QPainter>

namespace {

bool isWebAddress(const QString &icon)
{
    return icon.startsWith(QLatin1String("http://")) || icon.startsWith(QLatin1String("https://"));
}

} // namespace

CurrencyLogo::CurrencyLogo(const CurrencyBean &currency, QWidget *parent)
    : QWidget(parent)
    , currency_(currency)
{
    setObjectName(QStringLiteral("CurrencyLogo"));
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (shown() == Shown::icon) {
        // The loader announces finished images by key, so the slot ignores other keys and repaints
        // only for this icon.
        const QString key = ImageLoader::keyOf(AppNetworkImageProvider::source(currency_.icon, 1));
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this, key](const QString &ready) {
            if (ready == key)
                update();
        });
    }
}

CurrencyLogo::Shown CurrencyLogo::shownFor(const CurrencyBean &currency)
{
    // The order is the priority. No emoji, icon "logo.png" and name "Euro" give `letter`, since an
    // icon that is no web address is passed over.
    if (!currency.emoji.isEmpty())
        return Shown::emoji;
    if (isWebAddress(currency.icon))
        return Shown::icon;
    return currency.name.isEmpty() ? Shown::empty : Shown::letter;
}

void CurrencyLogo::paint(QPainter &painter, const QRectF &rect, const CurrencyBean &currency, const QColor &ink)
{
    // The square keeps its size and is centred, whatever the size of `rect`.
    const QRectF box(rect.center() - QPointF(kSize / 2.0, kSize / 2.0), QSizeF(kSize, kSize));
    // The painter may belong to a caller, so the changed render hints are undone at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (shownFor(currency)) {
    case Shown::emoji:
        EmojiPainter::paint(painter, QRectF(box.left(), box.center().y() - kEmojiSize / 2.0, box.width(), kEmojiSize),
                            EmojiPainter::firstGrapheme(currency.emoji), ink, 400);
        break;
    case Shown::icon:
    case Shown::letter: {
        ZyImageOptions options;
        // Only one of image and text is set; the rest of the drawing is shared.
        if (shownFor(currency) == Shown::icon)
            options.image = currency.icon;
        else
            options.text = currency.name;
        options.width = kSize;
        options.height = kSize;
        ZyImage::paint(painter, box, options);
        break;
    }
    case Shown::empty:
        break;
    }
    painter.restore();
}

void CurrencyLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), currency_, ZyContextExtensions::color87(this));
}
