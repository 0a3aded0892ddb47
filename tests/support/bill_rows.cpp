/*
 * Turns a BillRow into a column map and hands it to the open SQL connection, with both times
 * converted to epoch milliseconds on the way.
 */
#include "support/bill_rows.h"

#include "core/db/db.h"
#include "core/db/sql_connection.h"

namespace {

// An empty time stays empty instead of becoming 0, which would be a real instant; one second after
// the epoch gives 1000. The explicit optional gives both branches one type, without which the
// conditional would not compile.
std::optional<qint64> millis(const std::optional<QDateTime> &time)
{
    return time ? std::optional<qint64>(time->toMSecsSinceEpoch()) : std::nullopt;
}

} // namespace

qint64 insertBillRow(const BillRow &row)
{
    // The map has no rid, so the id comes back from the insert. A field added to BillRow reaches
    // the table only once it is listed here too.
    return DB::instance().sql().insert(QStringLiteral("bill_record"),
                                       {
                                           {QStringLiteral("bid"), row.bid},
                                           {QStringLiteral("income"), row.income},
                                           {QStringLiteral("tid"), row.tid},
                                           {QStringLiteral("cid"), row.cid},
                                           {QStringLiteral("toCid"), row.toCid},
                                           {QStringLiteral("amount"), row.amount},
                                           {QStringLiteral("payAmount"), row.payAmount},
                                           {QStringLiteral("currencyAmount"), row.currencyAmount},
                                           {QStringLiteral("billTime"), millis(row.billTime)},
                                           {QStringLiteral("extend3"), row.extend3},
                                           {QStringLiteral("discount"), row.discount},
                                           {QStringLiteral("payState"), row.payState},
                                           {QStringLiteral("bnplPreCid"), row.bnplPreCid},
                                           {QStringLiteral("bnplPaidTime"), millis(row.bnplPaidTime)},
                                       });
}
