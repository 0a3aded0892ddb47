/*
 * Passes a released lock straight to the longest waiting coroutine.
 */
#include "common/async_mutex.h"

#include <QCoreApplication>
#include <QTimer>

void AsyncMutex::unlock()
{
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    // locked_ stays true, so no newcomer can take the lock before the waiter resumes.
    const std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    QTimer::singleShot(0, QCoreApplication::instance(), [next] { next.resume(); });
}
