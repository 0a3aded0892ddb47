#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

// Runs the event loop until `task` ends, rethrowing what it threw.
// (QCoro::waitFor loses a thrown exception and never returns.)
inline void awaitTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    QCoro::Task<> runner = run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    if (error)
        std::rethrow_exception(error);
}

// The same for a task with a value, which it gives back.
template<class T>
T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> value;
    auto keep = [&]() -> QCoro::Task<> {
        T result = co_await task;
        value.emplace(std::move(result));
    };
    awaitTask(keep());
    return std::move(*value);
}
