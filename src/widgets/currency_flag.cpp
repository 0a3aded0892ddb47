#include "widgets/currency_flag.h"

#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "core/beans/others/currency_bean.h"
#include "widgets/emoji_painter.h"
#include "widgets/image_loader.h"

#include <QPainter>

#include <cmath>

CurrencyFlag::CurrencyFlag(const CurrencyBean &currency, double emojiSize, QSizeF iconSize, int retries,
                           QWidget *parent)
    : QWidget(parent)
    , emoji_(currency.emoji)
    , icon_(currency.icon)
    , emojiSize_(emojiSize)
    , iconSize_(iconSize)
    , retries_(retries)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!showsEmoji() && !icon_.isEmpty()) {
        const QString key = ImageLoader::keyOf(AppNetworkImageProvider::source(icon_, retries_));
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this, key](const QString &ready) {
            if (ready == key)
                update();
        });
    }
}

QSize CurrencyFlag::sizeHint() const
{
    // A flag is a little wider than the emoji size; both kinds take the same
    // width, so that the names beside them line up.
    const int side = int(std::ceil(emojiSize_ * 1.25));
    const QSize icon = iconSize_.toSize();
    return showsEmoji() ? QSize(std::max(side, icon.width()), std::max(side, icon.height())) : icon;
}

void CurrencyFlag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (showsEmoji()) {
        const QRectF canvas(0, (height() - emojiSize_) / 2, width(), emojiSize_);
        EmojiPainter::paint(painter, canvas, EmojiPainter::firstGrapheme(emoji_), ZyContextExtensions::color87(this),
                            400);
        return;
    }
    // Only web icons are loaded: a currency record comes from the server and
    // names no local file.
    if (icon_.startsWith(QStringLiteral("http://")) || icon_.startsWith(QStringLiteral("https://")))
        ImageLoader::instance().paint(painter, QRectF(rect()), AppNetworkImageProvider::source(icon_, retries_),
                                      ImageFit::contain);
}
