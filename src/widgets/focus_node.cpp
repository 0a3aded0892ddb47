#include "widgets/focus_node.h"

#include <QFocusEvent>
#include <QTimer>

#include <functional>

FocusNode::FocusNode(QObject *parent)
    : QObject(parent)
{
}

namespace {

// Runs `shown` once, after the first Show of the widget it watches has been
// handled; then it goes.
class FirstShowWatch : public QObject
{
public:
    FirstShowWatch(QWidget *owner, std::function<void()> shown)
        : QObject(owner)
        , shown_(std::move(shown))
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, shown_);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> shown_;
};

} // namespace

void FocusNode::requestFocusWhenShown(QWidget *owner)
{
    const QPointer<FocusNode> self(this);
    new FirstShowWatch(owner, [self, owner] {
        if (self && owner->isVisible())
            self->requestFocus();
    });
}

FocusNode::~FocusNode()
{
    if (widget_)
        widget_->removeEventFilter(this);
}

void FocusNode::requestFocus()
{
    if (!widget_) {
        focusRequested_ = true;
        return;
    }
    focusRequested_ = false;
    widget_->setFocus(Qt::OtherFocusReason);
    // A window that is not active yet moves the focus in when it becomes
    // active; an active one has done so now.
    setHasFocus(widget_->hasFocus());
}

void FocusNode::unfocus()
{
    focusRequested_ = false;
    if (widget_ && widget_->hasFocus())
        widget_->clearFocus();
    setHasFocus(widget_ && widget_->hasFocus());
}

void FocusNode::attach(QWidget *widget)
{
    if (widget_ == widget)
        return;
    if (widget_) {
        widget_->removeEventFilter(this);
        disconnect(widget_, nullptr, this, nullptr);
    }
    widget_ = widget;
    if (widget_) {
        widget_->installEventFilter(this);
        connect(widget_, &QObject::destroyed, this, [this] {
            if (!widget_)
                setHasFocus(false);
        });
    }
    if (widget_ && focusRequested_)
        requestFocus();
    else
        setHasFocus(widget_ && widget_->hasFocus());
}

void FocusNode::detach(QWidget *widget)
{
    if (!widget || widget_ != widget)
        return;
    widget_->removeEventFilter(this);
    disconnect(widget_, nullptr, this, nullptr);
    widget_ = nullptr;
    setHasFocus(false);
}

bool FocusNode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_) {
        if (event->type() == QEvent::FocusIn) {
            setHasFocus(true);
        } else if (event->type() == QEvent::FocusOut) {
            // The editor's own context menu takes the focus only for as long
            // as it is open; the input stays focused meanwhile.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                setHasFocus(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusNode::setHasFocus(bool hasFocus)
{
    if (hasFocus_ == hasFocus)
        return;
    hasFocus_ = hasFocus;
    Q_EMIT focusChanged(hasFocus_);
}
