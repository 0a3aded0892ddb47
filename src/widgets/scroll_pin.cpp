#include "widgets/scroll_pin.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {

// The height `header` asks for, within its own limits.
int wantedHeight(const QWidget *header)
{
    const int hint = header->sizeHint().height();
    // Not std::clamp: while a header's fixed height changes, its minimum
    // passes its maximum for a moment.
    return std::max(header->minimumHeight(), std::min(hint < 0 ? 0 : hint, header->maximumHeight()));
}

} // namespace

ScrollPin::ScrollPin(QScrollArea *scroll, QWidget *slot, QWidget *header, ThemeColor backdrop)
    : QObject(slot)
    , scroll_(scroll)
    , slot_(slot)
    , header_(header)
    , backdrop_(std::move(backdrop))
{
    header->setParent(scroll->viewport());
    slot->setFixedHeight(wantedHeight(header));
    slot->installEventFilter(this);
    header->installEventFilter(this);
    scroll->viewport()->installEventFilter(this);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollPin::follow);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollPin::follow);
    if (backdrop_.isValid())
        ThemeFollow::apply(header, [this] {
            if (!header_)
                return;
            QPalette palette = header_->palette();
            palette.setColor(QPalette::Window, backdrop_.at(header_));
            header_->setPalette(palette);
        });
    follow();
}

QWidget *ScrollPin::place(QScrollArea *scroll, QWidget *header, ThemeColor backdrop)
{
    auto *slot = new QWidget;
    slot->setObjectName(header->objectName() + QStringLiteral("Slot"));
    new ScrollPin(scroll, slot, header, std::move(backdrop));
    return slot;
}

bool ScrollPin::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // A header that asks for another height (a larger text, another
        // row of tabs) gets it in the content's layout too.
        if (slot_ && header_ && slot_->height() != wantedHeight(header_))
            slot_->setFixedHeight(wantedHeight(header_));
        if (watched != header_)
            follow();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ScrollPin::follow()
{
    // The stand-in may be made before a page puts it in the content.
    if (!scroll_ || !slot_ || !header_ || !scroll_->widget() || !scroll_->widget()->isAncestorOf(slot_))
        return;
    // The stand-in's visibility is the header's: a page hides a section by
    // hiding what its layout holds.
    const bool shown = !slot_->isHidden() && slot_->isVisibleTo(scroll_->widget());
    if (header_->isHidden() == shown)
        header_->setVisible(shown);
    QWidget *viewport = scroll_->viewport();
    const QPoint inView = slot_->mapTo(viewport, QPoint(0, 0));
    // The content's own top: a content shorter than the view does not scroll.
    const int top = std::max(inView.y(), 0);
    const QRect where(inView.x(), top, slot_->width(), slot_->height());
    if (header_->geometry() != where)
        header_->setGeometry(where);
    const bool pinned = inView.y() < 0;
    if (pinned != pinned_) {
        pinned_ = pinned;
        header_->setAutoFillBackground(pinned && backdrop_.isValid());
    }
    header_->raise();
}
