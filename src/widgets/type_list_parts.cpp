/*
 * Supplies interactive and painted building blocks for lists of types. FocusTapTarget turns mouse
 * and key events into callbacks and leaves the look to subclasses. ReorderDrag watches list items
 * as an event filter and follows press, move and release through pressed_, pressAt_ and dragging_,
 * then reports two indices to its owner. The free functions build scroll areas, swap their content
 * and draw or assemble row parts.
 */
#include "widgets/type_list_parts.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "core/db/beans/bill_type_bean.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/reorder_feedback.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>

#include <cmath>
#include <limits>

FocusTapTarget::FocusTapTarget(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , onTap_(std::move(onTap))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// The content is painted between save and restore, so a pen, transform or clip set by a subclass
// does not reach the focus ring, which is drawn last and lies on top.
void FocusTapTarget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    paintContent(painter);
    painter.restore();
    if (hasFocus()) {
        painter.setOpacity(1);
        painter.setPen(QPen(AppTheme::instance().readableTint(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 keeps the 1.5 wide stroke, which reaches 0.75 to each side of its line,
        // inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

// The release must still lie inside the widget, so a press can be called off by moving away before
// letting go.
void FocusTapTarget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

// Alt with an arrow is tested first. Without an onMove_ callback it falls through to QWidget,
// which ignores the key so that a parent can use it.
void FocusTapTarget::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((event->modifiers() & Qt::AltModifier) && onMove_
        && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        onMove_(key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 1);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && onTap_) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FocusTapTarget::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void FocusTapTarget::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

// The card colour is looked up at each paint, so a repaint after a theme change picks up the new
// one.
void RoundedCardPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), standardThemeAt(this).card, 10);
}

ReorderDrag::ReorderDrag(QWidget *container, std::function<void(int, int)> onDrop)
    : QObject(container)
    , container_(container)
    , onDrop_(std::move(onDrop))
{
}

// The order of the calls defines the indices passed to onDrop_. The list holds guarded pointers,
// so an item deleted elsewhere turns null while the later ones keep their index.
void ReorderDrag::addItem(QWidget *item)
{
    if (!item)
        return;
    items_.append(item);
    item->installEventFilter(this);
}

// Qt keeps sending moves and the release to the item that was pressed, even when the pointer is
// over another one. Positions are therefore mapped into the container, where they can be compared
// with the other items; each item must be a descendant of the container.
bool ReorderDrag::eventFilter(QObject *watched, QEvent *event)
{
    const qsizetype index = items_.indexOf(qobject_cast<QWidget *>(watched));
    if (index < 0)
        return false;
    auto *item = static_cast<QWidget *>(watched);
    const auto at = [&] { return item->mapTo(container_, static_cast<QMouseEvent *>(event)->position().toPoint()); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            pressed_ = int(index);
            pressAt_ = at();
            dragging_ = false;
        }
        // The press is passed on, because it may still turn out to be a plain tap.
        return false;
    case QEvent::MouseMove:
        if (pressed_ < 0 || !(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
            return false;
        // Small movements stay a tap. With a start distance of 10, a move by (6, 3) adds up to 9
        // and does nothing, while (6, 4) starts the drag.
        if (!dragging_ && (at() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            playReorderGrabFeedback();
        }
        return dragging_;
    case QEvent::MouseButtonRelease: {
        // The state is cleared before onDrop_ runs, and no member is used after it, so the
        // callback may rebuild the list. It can also receive equal indices when an item is dropped
        // on itself.
        const int from = pressed_;
        pressed_ = -1;
        if (!dragging_)
            return false;
        dragging_ = false;
        if (from >= 0)
            onDrop_(from, dropIndex(at()));
        return true;
    }
    default:
        return false;
    }
}

// An item containing the point wins at once; otherwise the nearest centre does, and a tie keeps
// the lower index. With centres at x 20 and 80 on one line, a drop at x 45 between them is 25 and
// 35 away and gives index 0. An empty list gives -1.
int ReorderDrag::dropIndex(const QPoint &at) const
{
    int best = int(items_.size()) - 1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int index = 0; index < items_.size(); ++index) {
        const QWidget *item = items_.at(index);
        if (!item)
            continue;
        const QRect rect(item->mapTo(container_, QPoint(0, 0)), item->size());
        if (rect.contains(at))
            return index;
        const double distance = std::hypot(rect.center().x() - at.x(), rect.center().y() - at.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

namespace TypeListParts {

QScrollArea *scrollArea()
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// Fills the caller's array with the new areas, which belong to the returned stack. A kind other
// than 1 shows the first tab.
QStackedWidget *kindTabs(QScrollArea *(&areas)[2], qint64 kind)
{
    auto *tabs = new QStackedWidget;
    for (QScrollArea *&area : areas) {
        area = scrollArea();
        tabs->addWidget(area);
    }
    tabs->setCurrentIndex(kind == 1 ? 1 : 0);
    return tabs;
}

void replaceAreaContent(QScrollArea *area, QWidget *content)
{
    // The old content is taken out first because setWidget would delete it at once. Deferred
    // deletion lets a handler inside that content finish when it was the one asking for the swap.
    if (QWidget *old = area->takeWidget())
        old->deleteLater();
    area->setWidget(content);
}

// The plus is 12 units across whatever the box size. The circle is filled with the brush the
// painter already has, and the painter keeps the last pen set here.
void paintAddCircle(QPainter &painter, const QRectF &box, const QWidget *context, Qt::PenStyle outline)
{
    painter.setPen(QPen(ZyContextExtensions::color38(context), 1, outline));
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    painter.setPen(QPen(ZyContextExtensions::color54(context), 1.5));
    const QPointF centre = box.center();
    painter.drawLine(centre - QPointF(6, 0), centre + QPointF(6, 0));
    painter.drawLine(centre - QPointF(0, 6), centre + QPointF(0, 6));
}

// Only the icon is added to the row; the caller has to place the returned label.
QLabel *addIconAndName(QHBoxLayout *row, const BillTypeBean &type, const QWidget *)
{
    BillTypeIconOptions look;
    look.type = type;
    look.size = 24;
    row->addWidget(new BillTypeIcon(look));
    QLabel *name = PageKit::text(type.shortname(),
                                 PageKit::TextLook {.size = 15,
                                                    .weight = QFont::Normal,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = Qt::AlignLeft,
                                                    .wrap = true});
    name->setWordWrap(false);
    return name;
}

} // namespace TypeListParts
