#pragma once

#include <coroutine>
#include <deque>
#include <utility>

// A lock for coroutines on the UI event loop: `co_await mutex.lock()` waits
// until every holder queued before has let go, in the order they asked, and
// gives a guard that lets go when it is destroyed. Not re-entrant: a holder
// that asks again waits for itself. A waiter is resumed through the event
// loop, never inside the releasing call, so long queues do not nest.
class AsyncMutex
{
public:
    class Guard
    {
    public:
        explicit Guard(AsyncMutex *mutex)
            : mutex_(mutex)
        {
        }
        Guard(Guard &&other) noexcept
            : mutex_(std::exchange(other.mutex_, nullptr))
        {
        }
        Guard &operator=(Guard &&) = delete;
        ~Guard()
        {
            if (mutex_)
                mutex_->unlock();
        }

    private:
        AsyncMutex *mutex_;
    };

    class LockAwaiter
    {
    public:
        explicit LockAwaiter(AsyncMutex &mutex)
            : mutex_(mutex)
        {
        }
        bool await_ready() noexcept { return mutex_.tryLock(); }
        void await_suspend(std::coroutine_handle<> waiter) { mutex_.waiters_.push_back(waiter); }
        Guard await_resume() noexcept { return Guard(&mutex_); }

    private:
        AsyncMutex &mutex_;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    LockAwaiter lock() { return LockAwaiter(*this); }
    bool isLocked() const { return locked_; }
    // Holders waiting behind the current one.
    int waiterCount() const { return int(waiters_.size()); }

private:
    bool tryLock()
    {
        if (locked_)
            return false;
        locked_ = true;
        return true;
    }
    // Hands the lock to the first waiter (it stays locked), or frees it.
    void unlock();

    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
};
