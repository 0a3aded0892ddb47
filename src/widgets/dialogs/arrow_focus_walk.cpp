#include "widgets/dialogs/arrow_focus_walk.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

ArrowFocusWalk::ArrowFocusWalk(QWidget *scope, std::function<QList<QWidget *>()> controls)
    : QObject(scope)
    , scope_(scope)
    , controls_(std::move(controls))
{
    scope->installEventFilter(this);
}

QList<QWidget *> ArrowFocusWalk::reachable() const
{
    QList<QWidget *> shown;
    for (QWidget *control : controls_()) {
        if (control && control->isVisibleTo(scope_) && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus))
            shown.append(control);
    }
    return shown;
}

bool ArrowFocusWalk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scope_ && event->type() == QEvent::Show) {
        // The dialog holding the sheet keeps the focus itself until a choice
        // takes it: its arrows lead into the sheet.
        for (QWidget *holder = scope_->parentWidget(); holder; holder = holder->parentWidget()) {
            if (holder->inherits("ZyDialogRoute")) {
                holder->installEventFilter(this);
                break;
            }
        }
        // A scroll area between the choices and the sheet would scroll by
        // the arrows before the sheet hears of them.
        for (QAbstractScrollArea *area : scope_->findChildren<QAbstractScrollArea *>())
            area->installEventFilter(this);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down) || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget *focused = QApplication::focusWidget();
    // The sheet's keys (also on their way through its scroll areas), and the
    // dialog's while none of the sheet's controls holds the focus.
    const bool fromInside = focused && scope_->isAncestorOf(focused);
    const bool fromDialog = watched == focused && !fromInside;
    if (!fromInside && !fromDialog)
        return false;
    const QList<QWidget *> controls = reachable();
    if (controls.isEmpty())
        return false;
    const bool down = key->key() == Qt::Key_Down;
    const qsizetype current = controls.indexOf(focused);
    const qsizetype target = current < 0 ? (down ? 0 : controls.size() - 1)
        : down                           ? std::min(current + 1, controls.size() - 1)
                                         : std::max<qsizetype>(current - 1, 0);
    controls.at(target)->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    key->accept();
    return true;
}

int gridArrowStep(int key, int columns)
{
    switch (key) {
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Up:
        return -columns;
    case Qt::Key_Down:
        return columns;
    default:
        return 0;
    }
}
