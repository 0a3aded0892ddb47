/*
 * Measures start-up by gathering three conditions and printing one line once all of them hold. An
 * application-wide event filter notices the first paint of the home page, CashManager's statistics
 * signal marks the balances, and HomeShellController tells when start-up is done. The controller
 * is looked up after that first paint, not at construction. Every path ends in reportWhenReady(),
 * so the conditions may be met in any order; the last one triggers the output and ends the event
 * loop.
 */
#include "first_frame_probe.h"

#include "app/app_navigator.h"
#include "core/managers/cash_manager.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// This process's resident set in KiB, from the kernel's status page.
long long residentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read in one go: files under /proc report size 0, so a loop on atEnd() would stop at once.
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   51200 kB" becomes "51200 kB" after mid(6) and trimming, and its first word
        // gives 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

void FirstFrameProbe::installIfRequested(QWidget *window)
{
    // Being set is enough, even to an empty value. The window is the probe's parent and deletes
    // it.
    if (qEnvironmentVariableIsSet("PIMO_STARTUP_PROBE"))
        new FirstFrameProbe(window);
}

FirstFrameProbe::FirstFrameProbe(QWidget *window)
    : QObject(window)
    , window_(window)
{
    // Paint events go to the widgets that draw; watch them all.
    qApp->installEventFilter(this);
    connect(&CashManager::instance().statistics(), &ObservableBase::changed, this, [this] {
        balances_ = true;
        reportWhenReady();
    });
}

void FirstFrameProbe::watchStartUp()
{
    HomeShellController *controller = HomeShellController::find();
    if (!controller)
        return;
    // If start-up finished before this paint, startedChanged has already been emitted, so the
    // state is read directly. The caller's queued report picks it up.
    if (controller->isStarted()) {
        started_ = true;
        return;
    }
    connect(controller, &HomeShellController::startedChanged, this, [this, controller] {
        started_ = controller->isStarted();
        reportWhenReady();
    });
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Every path returns false, so the filter watches paints without swallowing them.
    if (painted_ || event->type() != QEvent::Paint)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    auto *navigator = AppNavigator::global();
    if (!widget || widget->window() != window_ || !navigator || navigator->currentRoute() != QLatin1String("/home"))
        return false;
    // The overview itself, not only the shell around it.
    const auto *shell = window_->findChild<HomeShell *>();
    const QWidget *page = shell ? shell->currentPageView() : nullptr;
    if (!page || (widget != page && !page->isAncestorOf(widget)))
        return false;
    painted_ = true;
    watchStartUp();
    // After this paint has finished.
    QTimer::singleShot(0, this, [this] { reportWhenReady(); });
    return false;
}

void FirstFrameProbe::reportWhenReady()
{
    // Signals can still arrive after exit() has been requested, so reported_ keeps the line from
    // being printed twice.
    if (reported_ || !painted_ || !started_ || !balances_)
        return;
    reported_ = true;
    std::printf("%lld %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), residentKib());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}
