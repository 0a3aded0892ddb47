#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ChangeStream;
class SqlConnection;

// The two maintenance operations on the open database: repairing its data in
// place, and emptying it to start again as a new file.
namespace DBRepair {

struct FixOptions
{
    // The profile's extended setting: foreign-currency bills keep their
    // converted amount only when it is on.
    bool currencyEnable = false;
    // Redistributes the refunded amounts over each given paid-back bill and
    // the bills linked to it, writing those that changed; runs inside the
    // repair's transaction. Without it the amounts are left as they are.
    std::function<void(SqlConnection &connection, const QList<qint64> &rids)> recalculateRefundAmounts;
};

// Repairs bill types, books, shared tags, budgets, tag links, refund links
// and the member splits of combined payments, all in one transaction: either
// every repair is written or none is. Returns the error text when it failed
// (logged as "FIXDB"), none when it finished; never throws. On success the
// changed tables are announced on `changes`.
std::optional<QString> fixDatabase(SqlConnection &connection, ChangeStream &changes, const FixOptions &options = {});

// The bills whose stored money cannot be counted (text, non-finite, beyond
// ±1e15), by rid; fixDatabase names them in the log and leaves them as they
// are, since no value of theirs can be trusted to repair from.
QList<qint64> uncountableBills(SqlConnection &connection);

// Empties every table, asset_log included, and runs `seed` (the default
// data of a new file), all in one transaction: a failure leaves the file as
// it was. Errors reach the caller.
void cleanDatabase(SqlConnection &connection, const std::function<void(SqlConnection &)> &seed);

} // namespace DBRepair
