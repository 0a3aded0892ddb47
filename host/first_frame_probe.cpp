#include "first_frame_probe.h"

#include "app/app_navigator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

void FirstFrameProbe::installIfRequested(QWidget *window)
{
    if (qEnvironmentVariableIsSet("PIMO_STARTUP_PROBE"))
        new FirstFrameProbe(window);
}

FirstFrameProbe::FirstFrameProbe(QWidget *window)
    : QObject(window)
    , window_(window)
{
    // Paint events go to the widgets that draw; watch them all.
    qApp->installEventFilter(this);
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (reported_ || event->type() != QEvent::Paint)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    auto *navigator = AppNavigator::global();
    if (!widget || widget->window() != window_ || !navigator || navigator->currentRoute() != QLatin1String("/home"))
        return false;
    reported_ = true;
    // After this paint has finished.
    QTimer::singleShot(0, this, [] {
        std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return false;
}
