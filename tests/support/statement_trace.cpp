/*
 * Registers an SQLite auto-extension that sets a profile trace on connections as they open. The
 * callback appends finished statements to one process-wide list under a mutex, and take() swaps
 * that list for an empty one. The list is shared, so only one trace may exist at a time.
 */
#include "support/statement_trace.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

namespace {

std::mutex traceMutex;
std::vector<TracedStatement> *traced = nullptr;

int recordStatement(unsigned kind, void *, void *statement, void *)
{
    if (kind != SQLITE_TRACE_PROFILE)
        return 0;
    auto *handle = static_cast<sqlite3_stmt *>(statement);
    const std::lock_guard lock(traceMutex);
    // A connection keeps its callback after the trace object is gone, so the list can be null
    // here.
    if (traced)
        traced->push_back({QString::fromUtf8(sqlite3_sql(handle)), sqlite3_bind_parameter_count(handle)});
    return 0;
}

int installOnConnection(sqlite3 *connection, const char **, const void *)
{
    sqlite3_trace_v2(connection, SQLITE_TRACE_PROFILE, &recordStatement, nullptr);
    return SQLITE_OK;
}

using AutoExtension = void (*)();

} // namespace

StatementTrace::StatementTrace()
{
    {
        const std::lock_guard lock(traceMutex);
        traced = new std::vector<TracedStatement>;
    }
    sqlite3_auto_extension(reinterpret_cast<AutoExtension>(&installOnConnection));
}

StatementTrace::~StatementTrace()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<AutoExtension>(&installOnConnection));
    const std::lock_guard lock(traceMutex);
    delete std::exchange(traced, nullptr);
}

std::vector<TracedStatement> StatementTrace::take()
{
    const std::lock_guard lock(traceMutex);
    return std::exchange(*traced, {});
}
