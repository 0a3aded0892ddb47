#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The threads that long file work (backups, restores, their copies) runs on,
// apart from Qt's shared pool so that picture work never waits behind a
// backup of the whole database.
inline QThreadPool &fileWorkPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

// Runs `work` on a worker thread and completes on the caller's thread with
// what it returned, or throws there what it threw: the exception itself, not
// Qt's wrapper around it. `work` must touch nothing of the caller's thread.
template<typename Work> auto runOffThread(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        const std::exception_ptr error
            = co_await QtConcurrent::run(&fileWorkPool(), [work = std::move(work)]() mutable -> std::exception_ptr {
                  try {
                      work();
                      return nullptr;
                  } catch (...) {
                      return std::current_exception();
                  }
              });
        if (error)
            std::rethrow_exception(error);
    } else {
        using Outcome = std::pair<std::optional<Result>, std::exception_ptr>;
        Outcome outcome = co_await QtConcurrent::run(&fileWorkPool(), [work = std::move(work)]() mutable -> Outcome {
            try {
                return Outcome {work(), nullptr};
            } catch (...) {
                return Outcome {std::nullopt, std::current_exception()};
            }
        });
        if (outcome.second)
            std::rethrow_exception(outcome.second);
        co_return std::move(*outcome.first);
    }
}
