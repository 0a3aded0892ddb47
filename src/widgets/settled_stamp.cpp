/*
 * Draws a picture on a square child widget, which an event filter on the parent keeps in the
 * top-right corner.
 */
#include "widgets/settled_stamp.h"

#include "widgets/asset_picture.h"

#include <QEvent>
#include <QPainter>

SettledStamp::SettledStamp(QWidget *card, int side, int inset)
    : QWidget(card)
    , inset_(inset)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The card's width is known only once it is laid out.
    card->installEventFilter(this);
}

bool SettledStamp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // On a card 300 wide, a side of 60 and an inset of 8 give x = 232 and y = 8.
        move(parentWidget()->width() - width() - inset_, inset_);
        // Keeps the stamp above siblings that were added to the card later.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void SettledStamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AssetPicture::paint(painter, QRectF(rect()), QStringLiteral("assets/images/jieqing.png"));
}
