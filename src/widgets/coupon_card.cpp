#include "widgets/coupon_card.h"

#include "widgets/device_clip.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// The card's colour under its three views, cut to the ticket.
class TicketBody : public QWidget
{
public:
    explicit TicketBody(CouponCard *card)
        : card_(card)
    {
        // Cuts the card and its views to the ticket's outline.
        setGraphicsEffect(new ShapeClipEffect([card] { return card->outline(); }, card));
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), card_->color()); }

private:
    CouponCard *card_;
};

} // namespace

CouponCard::CouponCard(QWidget *left, QWidget *right, QWidget *divider, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    // The ticket is drawn by a body of its own: a widget's effect takes hold
    // where its parent paints it, which a card without a parent lacks.
    auto *body = new TicketBody(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (left) {
        left->setFixedWidth(kLeftWidth);
        row->addWidget(left);
    } else {
        row->addSpacing(kLeftWidth);
    }
    if (divider)
        row->addWidget(divider);
    if (right)
        row->addWidget(right, 1);
    else
        row->addStretch(1);
    auto *fill = new QHBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(body);
}

QSize CouponCard::sizeHint() const
{
    return QSize(std::max(QWidget::sizeHint().width(), 2 * kLeftWidth), kHeight);
}
