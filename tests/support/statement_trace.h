#pragma once

#include <QString>

#include <vector>

// The statements SQLite finishes on every connection opened while a trace
// is installed (the program's own and its read connections, whichever
// thread runs them), in the order they finished, with the number of values
// each binds. A connection opened before the trace is not seen: install it
// before the database opens, or reopen the database after it.
struct TracedStatement
{
    QString sql;
    int parameters = 0;
};

class StatementTrace
{
public:
    StatementTrace();
    ~StatementTrace();
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    // What was finished since the last take (or the install), and forgets it.
    std::vector<TracedStatement> take();
};
