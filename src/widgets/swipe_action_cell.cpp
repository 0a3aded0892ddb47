#include "widgets/swipe_action_cell.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/focus_ring.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <QVBoxLayout>
#include <utility>

#include <algorithm>

namespace {

// The round button of one action: white icon on the action's colour.
class SwipeCellRoundButton : public QAbstractButton
{
public:
    SwipeCellRoundButton(const SwipeCellAction &action, QWidget *parent)
        : QAbstractButton(parent)
        , icon_(action.icon)
        , color_(action.color)
    {
        setFixedSize(SwipeActionCell::kButtonSize, SwipeActionCell::kButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(action.label);
        setToolTip(action.label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!text().isEmpty()) {
            // The armed confirm button: a red pill with the icon and its text.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(hasFocus() ? QPen(ZyContextExtensions::color87(this), 1.5) : QPen(Qt::NoPen));
            painter.setBrush(isDown() ? color_.darker(120) : color_);
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            AppIcons::paint(painter, QRectF(10, 0, 20, height()), icon_, Qt::white, 20);
            QFont face = font();
            face.setPixelSize(14);
            face.setWeight(QFont::DemiBold);
            painter.setFont(face);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(32, 0, width() - 42, height()), Qt::AlignCenter, text());
            return;
        }
        SwipeCellAction shown;
        shown.icon = icon_;
        shown.color = color_;
        SwipeActionCell::paintActionButton(painter, QRectF(rect()), shown, underMouse(), isDown());
        if (hasFocus()) {
            QPen ring(ZyContextExtensions::color87(this));
            ring.setWidthF(1.5);
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

public:
    // Widens into the confirm button of `label`, or back to the round one.
    void setConfirmText(const QString &label)
    {
        setText(label);
        if (label.isEmpty()) {
            setFixedSize(SwipeActionCell::kButtonSize, SwipeActionCell::kButtonSize);
        } else {
            QFont face = font();
            face.setPixelSize(14);
            face.setWeight(QFont::DemiBold);
            setFixedSize(QFontMetrics(face).horizontalAdvance(label) + 52, SwipeActionCell::kButtonSize);
        }
        update();
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    AppIcon icon_;
    QColor color_;
};

} // namespace

SwipeActionCell::SwipeActionCell(QWidget *content, QList<SwipeCellAction> actions, std::function<void()> onTap,
                                 Keys keys, QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , actions_(std::move(actions))
    , onTap_(std::move(onTap))
    , keys_(keys)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content_);
    for (int index = 0; index < actions_.size(); ++index) {
        auto *button = new SwipeCellRoundButton(actions_[index], this);
        button->setObjectName(QStringLiteral("swipeAction%1").arg(index));
        connect(button, &QAbstractButton::clicked, this, [this, index] { runAction(index); });
        button->installEventFilter(this);
        button->hide();
        buttons_.append(button);
    }
    // The row closes once the keyboard leaves it and its buttons.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        if (shown_ && old && buttons_.contains(old))
            QTimer::singleShot(0, this, [this] {
                if (!shouldShow())
                    setActionsShown(false);
            });
    });
}

SwipeActionCell::~SwipeActionCell()
{
    // The widget gives up the focus as it goes, after the buttons' list.
    disconnect(qApp, nullptr, this, nullptr);
}

void SwipeActionCell::runAction(int index)
{
    if (index < 0 || index >= actions_.size())
        return;
    if (!actions_[index].confirmLabel.isEmpty() && armed_ != index) {
        // The first press asks: the button widens into its confirm button.
        armed_ = index;
        setActionsShown(true);
        static_cast<SwipeCellRoundButton *>(buttons_[index])->setConfirmText(translate(actions_[index].confirmLabel));
        placeButtons();
        return;
    }
    setActionsShown(false);
    // The action may rebuild the list that holds this row.
    if (const std::function<void()> press = actions_[index].onPress)
        press();
}

void SwipeActionCell::setActionsShown(bool shown)
{
    shown_ = shown;
    if (!shown && armed_ >= 0) {
        // Closing the row takes the question back.
        static_cast<SwipeCellRoundButton *>(buttons_[armed_])->setConfirmText(QString());
        armed_ = -1;
    }
    // A closing row keeps the keyboard its button had.
    if (!shown
        && std::any_of(buttons_.cbegin(), buttons_.cend(), [](const QAbstractButton *b) { return b->hasFocus(); }))
        setFocus(Qt::OtherFocusReason);
    for (QAbstractButton *button : buttons_) {
        button->setVisible(shown);
        if (shown)
            button->raise();
    }
    placeButtons();
}

bool SwipeActionCell::shouldShow() const
{
    // Open until the keyboard leaves the row and its buttons.
    if (hasFocus())
        return true;
    for (QAbstractButton *button : buttons_)
        if (button->hasFocus())
            return true;
    return false;
}

int SwipeActionCell::slideFor(const QList<int> &buttonWidths)
{
    int slide = 0;
    for (int width : buttonWidths)
        slide += width + kButtonGap;
    return slide;
}

int SwipeActionCell::contentSlide() const
{
    if (!shown_)
        return 0;
    QList<int> widths;
    for (const QAbstractButton *button : buttons_)
        widths.append(button->width());
    return slideFor(widths);
}

void SwipeActionCell::placeButtons()
{
    // The content's end moves aside with the buttons, so that the figures
    // there stay in view beside them; the layout keeps it so on every pass.
    const int slide = contentSlide();
    if (layout()->contentsMargins().right() != slide) {
        layout()->setContentsMargins(0, 0, slide, 0);
        layout()->activate();
    }
    int x = width() - kButtonGap;
    const int y = (height() - kButtonSize) / 2;
    for (int index = int(buttons_.size()) - 1; index >= 0; --index) {
        x -= buttons_[index]->width();
        buttons_[index]->move(x, y);
        x -= kButtonGap;
    }
}

void SwipeActionCell::focusInEvent(QFocusEvent *event)
{
    // Tab brings the keyboard to the row and on to its buttons; a click
    // only taps the row.
    if (FocusRing::isKeyboardReason(event->reason()))
        setActionsShown(true);
    // Shift+Tab from the row after comes to the buttons first, last one
    // first, so that it passes the row's stops in the reverse order of Tab.
    const bool fromOwnButton = std::exchange(leavingButton_, false);
    if (event->reason() == Qt::BacktabFocusReason && !fromOwnButton && !buttons_.isEmpty()) {
        QWidget::focusInEvent(event);
        buttons_.last()->setFocus(Qt::BacktabFocusReason);
        return;
    }
    update();
    QWidget::focusInEvent(event);
}

bool SwipeActionCell::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && buttons_.contains(qobject_cast<QAbstractButton *>(watched)))
        leavingButton_ = static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason;
    if (event->type() == QEvent::FocusIn && buttons_.contains(qobject_cast<QAbstractButton *>(watched)))
        leavingButton_ = false;
    return QWidget::eventFilter(watched, event);
}

void SwipeActionCell::focusOutEvent(QFocusEvent *event)
{
    QTimer::singleShot(0, this, [this] {
        if (!shouldShow())
            setActionsShown(false);
    });
    update();
    QWidget::focusOutEvent(event);
}

void SwipeActionCell::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (keys_.deleteAction >= 0) {
            runAction(keys_.deleteAction);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (keys_.editAction >= 0) {
            runAction(keys_.editAction);
            return;
        }
        if (keys_.enterTaps && onTap_) {
            onTap_();
            return;
        }
        break;
    case Qt::Key_Space:
        if (onTap_) {
            onTap_();
            return;
        }
        break;
    case Qt::Key_Menu:
        revealActions(true);
        return;
    case Qt::Key_Escape:
        if (shown_) {
            setActionsShown(false);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SwipeActionCell::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    swiped_ = false;
    pressPoint_ = event->position();
    QWidget::mousePressEvent(event);
}

void SwipeActionCell::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_ && !actions_.isEmpty() && pressPoint_.x() - event->position().x() >= kSwipeDistance) {
        // A swipe reveals the actions; releasing it is no tap.
        pressed_ = false;
        swiped_ = true;
        setActionsShown(true);
    }
    QWidget::mouseMoveEvent(event);
}

void SwipeActionCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release in about one place; a press that
    // wandered off (a scroll, a drag) is none.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton
        && (event->position() - pressPoint_).manhattanLength() < QApplication::startDragDistance();
    pressed_ = false;
    if (clicked && shown_ && !swiped_) {
        // A click on an open row closes it, so that a second click at the
        // same spot lands on the row, never on an action.
        setActionsShown(false);
        return;
    }
    if (clicked && onTap_) {
        onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SwipeActionCell::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    revealActions(event->reason() != QContextMenuEvent::Mouse);
}

void SwipeActionCell::revealActions(bool focusFirst)
{
    if (actions_.isEmpty())
        return;
    setActionsShown(true);
    // From the keyboard, the first action takes it, and Tab walks the rest.
    if (focusFirst)
        buttons_.first()->setFocus(Qt::TabFocusReason);
}

void SwipeActionCell::openContextMenu()
{
    if (actions_.isEmpty())
        return;
    QPointer<SwipeActionCell> self(this);
    QList<SwipeCellAction> closing = actions_;
    for (int index = 0; index < closing.size(); ++index) {
        closing[index].onPress = [self, index] {
            if (self)
                self->runAction(index);
        };
    }
    openActionMenu(this, std::move(closing));
}

void SwipeActionCell::paintActionButton(QPainter &painter, const QRectF &rect, const SwipeCellAction &action,
                                        bool hovered, bool down)
{
    QColor fill = action.color;
    if (down)
        fill = fill.darker(120);
    else if (hovered)
        fill = fill.lighter(112);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    AppIcons::paint(painter, rect, action.icon, Qt::white, 20);
    painter.restore();
}

void SwipeActionCell::openActionMenu(QWidget *anchor, QList<SwipeCellAction> actions)
{
    if (!anchor || actions.isEmpty())
        return;
    PullDownMenuOptions options;
    options.routeTheme.width = 160;
    PullDownMenu::open(
        anchor,
        [actions](PullDownMenu *menu) -> QList<QWidget *> {
            QList<QWidget *> entries;
            for (int index = 0; index < actions.size(); ++index) {
                PullDownMenuCustomItem::Options item;
                item.title = actions[index].label;
                const std::function<void()> press = actions[index].onPress;
                item.onTap = [menu, press] {
                    menu->close();
                    if (press)
                        press();
                };
                auto *entry = new PullDownMenuCustomItem(item);
                entry->setObjectName(QStringLiteral("swipeMenuAction%1").arg(index));
                entries.append(entry);
            }
            return entries;
        },
        options);
}

void SwipeActionCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void SwipeActionCell::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen ring(ZyContextExtensions::tintColor(this));
    ring.setWidthF(1.5);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}
