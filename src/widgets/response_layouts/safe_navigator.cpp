#include "widgets/response_layouts/safe_navigator.h"

#include "app/app_navigator.h"
#include "common/file_logger.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace {

// How often the queue looks for a navigator that does not exist yet; it
// announces nothing when it comes.
constexpr int kRetryMs = 100;

struct NavigationQueue
{
    QList<std::function<void()>> actions;
    bool runScheduled = false;
    // The navigator whose first page is awaited.
    QPointer<AppNavigator> watched;
    QMetaObject::Connection watch;
};

NavigationQueue &queue()
{
    static NavigationQueue instance;
    return instance;
}

bool navigatorReady()
{
    const AppNavigator *navigator = AppNavigator::global();
    return navigator && !navigator->currentRoute().isEmpty();
}

void scheduleRun(int delayMs);

void runQueued()
{
    NavigationQueue &pending = queue();
    pending.runScheduled = false;
    if (pending.actions.isEmpty())
        return;
    if (!navigatorReady()) {
        AppNavigator *navigator = AppNavigator::global();
        if (!navigator) {
            scheduleRun(kRetryMs);
            return;
        }
        if (pending.watched != navigator) {
            QObject::disconnect(pending.watch);
            pending.watched = navigator;
            pending.watch = QObject::connect(navigator, &AppNavigator::routeChanged, navigator, [] { scheduleRun(0); });
        }
        return;
    }
    // One at a time from the front: an action may queue further ones, which
    // then run after it.
    while (!pending.actions.isEmpty()) {
        const std::function<void()> action = pending.actions.takeFirst();
        try {
            action();
        } catch (const std::exception &error) {
            logError(QStringLiteral("SafeNavigator action failed"), error);
        } catch (...) {
            logError(QStringLiteral("SafeNavigator action failed"), QStringLiteral("unknown error"));
        }
    }
}

void scheduleRun(int delayMs)
{
    NavigationQueue &pending = queue();
    if (pending.runScheduled)
        return;
    pending.runScheduled = true;
    QTimer::singleShot(delayMs, QCoreApplication::instance(), &runQueued);
}

} // namespace

void SafeNavigator::go(std::function<void()> action)
{
    if (!action)
        return;
    queue().actions.append([action = std::move(action)] { action(); });
    scheduleRun(0);
}

int SafeNavigator::pendingCount()
{
    return int(queue().actions.size());
}
