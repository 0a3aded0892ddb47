/*
 * Filters the events of the whole application and counts those that paint the given widget's tree,
 * without holding any back. The application object must exist first.
 */
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Counts the paint passes that reach a widget or anything inside it.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *root)
        : root_(root)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // isAncestorOf is false for the widget itself and for children in another window; root_
        // turns null once the widget is destroyed.
        if (event->type() == QEvent::Paint && widget && root_ && (widget == root_ || root_->isAncestorOf(widget)))
            ++count;
        return false;
    }

private:
    QPointer<QWidget> root_;
};
