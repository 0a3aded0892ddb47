/*
 * Shows a keypad panel for one input field and puts it away when the user is done with it. While
 * open it filters the events of the whole application, which is how it notices a press elsewhere
 * or Escape on the field. These and the done key all end in close(), which stops the filtering,
 * drops the keypad and then takes the focus from the field. The field and the keypad are held by
 * guarded pointers, so they read as null once destroyed.
 */
#include "widgets/keypad_overlay.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/app_icons.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include "app/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double kPanelRadius = 12;

// Out of the panel at once (a key may be running its press), deleted later.
void drop(QWidget *keypad)
{
    keypad->hide();
    keypad->setParent(nullptr);
    keypad->deleteLater();
}

// Covers the keypad's whole tree as it stands now, because findChildren searches recursively. A
// key added to the keypad later keeps its own focus policy.
void leaveFocusAlone(QWidget *keypad)
{
    keypad->setFocusPolicy(Qt::NoFocus);
    for (QWidget *child : keypad->findChildren<QWidget *>())
        child->setFocusPolicy(Qt::NoFocus);
}

} // namespace

KeypadOverlay::KeypadOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KeypadOverlay"));
    setAttribute(Qt::WA_StyledBackground, false);
    // An explicit hide keeps the panel closed when its parent is shown; a child widget would
    // otherwise appear along with it.
    hide();
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 4);
    column_->setSpacing(0);

    auto *toolbar = new QWidget;
    toolbar->setFixedHeight(kToolbarHeight);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    ZyIconButtonOptions arrows;
    arrows.iconSize = 22;
    arrows.constraints = QSize(36, 36);
    arrows.padding = QMargins(4, 4, 4, 4);
    previous_ = new ZyIconButton(
        AppIcon::keyboardArrowUp,
        [this] {
            // The callback is looked up at the moment of the press, so the same two buttons serve
            // whatever toolbar the latest open() brought.
            if (toolbar_.onPrevious)
                toolbar_.onPrevious();
        },
        arrows);
    previous_->setObjectName(QStringLiteral("KeypadPrevious"));
    next_ = new ZyIconButton(
        AppIcon::keyboardArrowDown,
        [this] {
            if (toolbar_.onNext)
                toolbar_.onNext();
        },
        arrows);
    next_->setObjectName(QStringLiteral("KeypadNext"));
    auto *doneLabel = new QLabel(translate(QStringLiteral("完成")));
    doneLabel->setFont(styledFont(doneLabel->font(), 15, QFont::DemiBold));
    ZyTextButtonOptions doneLook;
    doneLook.height = 32;
    done_ = new ZyTextButton(
        doneLabel, [this] { close(); }, doneLook);
    done_->setObjectName(QStringLiteral("KeypadDone"));
    for (QWidget *key : std::initializer_list<QWidget *> {previous_, next_, done_})
        key->setFocusPolicy(Qt::NoFocus);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addStretch(1);
    row->addWidget(done_);
    column_->addWidget(toolbar);
}

KeypadOverlay::~KeypadOverlay()
{
    qApp->removeEventFilter(this);
}

// May be called while the panel is already showing: the same keypad stays in place, a different
// one replaces it, and opened() is emitted only if the panel was not visible before.
void KeypadOverlay::open(QWidget *input, QWidget *keypad, KeypadOverlayToolbar toolbar)
{
    // Lets isOpen() answer true for code that runs during the steps below, before the panel is
    // visible.
    opening_ = true;
    if (keypad_ && keypad_ != keypad)
        drop(keypad_);
    input_ = input;
    toolbar_ = std::move(toolbar);
    previous_->setEnabled(bool(toolbar_.onPrevious));
    next_->setEnabled(bool(toolbar_.onNext));
    if (keypad && keypad_ != keypad) {
        keypad_ = keypad;
        leaveFocusAlone(keypad);
        column_->addWidget(keypad);
    }
    const bool wasVisible = isVisible();
    show();
    // Opening again does not stack a second filter, since Qt only moves an installed one to the
    // front.
    qApp->installEventFilter(this);
    opening_ = false;
    if (!wasVisible)
        Q_EMIT opened();
}

void KeypadOverlay::close()
{
    // Also stops a nested call: the panel is hidden before the focus is cleared, so a focus
    // handler that calls close() again returns here.
    if (!isVisible())
        return;
    qApp->removeEventFilter(this);
    hide();
    if (keypad_)
        drop(keypad_);
    keypad_ = nullptr;
    // The members are reset before the focus goes, so handlers run by clearFocus() and closed()
    // find no field or keypad left from this round. The local pointer keeps the field reachable
    // until then and turns null if it is destroyed.
    QPointer<QWidget> input = input_;
    input_ = nullptr;
    toolbar_ = {};
    if (input && input->hasFocus())
        input->clearFocus();
    Q_EMIT closed();
}

// Takes a global point because the panel and the field each have their own coordinates. Without a
// field only the panel counts.
bool KeypadOverlay::holds(const QPoint &global) const
{
    if (rect().contains(mapFromGlobal(global)))
        return true;
    return input_ && input_->rect().contains(input_->mapFromGlobal(global));
}

bool KeypadOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // An application-wide filter also sees objects that are not widgets, so the type test has to
    // come before the cast.
    if (event->type() == QEvent::MouseButtonPress && isVisible() && watched->isWidgetType()) {
        // Judged by where the press lands: a press the field passes on to
        // its parents is still a press on the field.
        const auto *target = static_cast<QWidget *>(watched);
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // Presses in another window (a dialog of its own) are not ours.
        if (target->window() == window() && !holds(global))
            close();
    }
    // Escape on the field puts the keypad away before it would close the
    // dialog around it.
    if (event->type() == QEvent::KeyPress && isVisible() && input_ && watched == input_
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    // The base class returns false, so a press that closed the panel still goes on to the widget
    // it landed on.
    return QWidget::eventFilter(watched, event);
}

void KeypadOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StandardThemeData theme = standardThemeAt(this);
    // The box reaches one radius past the lower edge, so only the upper corners look round: for a
    // panel 300 high it runs from 1 to 312.
    const QRectF box = QRectF(rect()).adjusted(0, 1, 0, kPanelRadius);
    QPainterPath panel;
    panel.addRoundedRect(box, kPanelRadius, kPanelRadius);
    // A soft edge above the panel so that it reads as lying over the form.
    for (int step = 1; step <= 3; ++step) {
        // Steps 1, 2 and 3 use 0.36, 0.24 and 0.12 of the shadow's alpha and shift the outline up
        // by 0, 1 and 2, so the shade thins out upwards.
        QColor shade = theme.shadow;
        shade.setAlphaF(shade.alphaF() * 0.12 * (4 - step));
        painter.setPen(QPen(shade, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(panel.translated(0, -step + 1));
    }
    // The fill comes after the shade to cover the parts of the outlines that fall inside the
    // panel.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ZyContextExtensions::secondaryBackgroundColor(this));
    painter.drawPath(panel);
    painter.setPen(QPen(theme.divider, 1));
    // The half pixel centres the line on row 40, the first below the toolbar; at a whole number
    // antialiasing would spread it over two rows.
    painter.drawLine(QPointF(12, kToolbarHeight + 0.5), QPointF(width() - 12, kToolbarHeight + 0.5));
}
