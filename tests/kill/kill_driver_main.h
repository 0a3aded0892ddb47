#pragma once
// The main of a kill driver: runs `run` with the program's arguments on the
// event loop, then closes the database and saves the device store as a
// regular exit does. A thrown error is printed and fails the program.
#include "core/db/db.h"
#include "platform/key_value_store.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <exception>
#include <functional>

inline int runKillDriver(int argc, char **argv, std::function<QCoro::Task<int>(QStringList)> run)
{
    QCoreApplication application(argc, argv);
    int status = 1;
    QTimer::singleShot(0, [&] {
        [](std::function<QCoro::Task<int>(QStringList)> body, QStringList arguments, int &result) -> QCoro::Task<> {
            try {
                result = co_await body(std::move(arguments));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "failed: %s\n", error.what());
                result = 1;
            }
            QCoreApplication::exit(0);
        }(run, QCoreApplication::arguments(), status);
    });
    application.exec();
    DB::instance().close();
    KeyValueStore::instance().save();
    return status;
}
