#include "widgets/reorder_feedback.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void playReorderGrabFeedback()
{
    QTimer::singleShot(0, [] {
        QApplication::beep();
        QPointer<QWidget> window = QApplication::activeWindow();
        if (!window)
            return;
        const QPoint origin = window->pos();
        window->move(origin + QPoint(4, 0));
        QTimer::singleShot(22, window, [window, origin] {
            window->move(origin - QPoint(4, 0));
            QTimer::singleShot(22, window, [window, origin] { window->move(origin); });
        });
    });
}
