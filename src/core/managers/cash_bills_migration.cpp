/*
 * Hands the bills of one account to another, or to no account, and then removes the account.
 * moveBillsAndDelete is the entry point: canTakeOver vets the target, replaceCashReferences
 * rewrites the bills, and the account row goes in the same transaction. Listeners are told only
 * once that transaction is through.
 */
#include "core/managers/cash_bills_migration.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"

namespace CashBillsMigration {

QString currencyCodeOf(const CashBean &cash)
{
    // A null and an empty currency both mean the base currency, so with base "CNY" an account
    // without a currency matches one that says "CNY".
    if (cash.currency && !cash.currency->isEmpty())
        return *cash.currency;
    return CashManager::baseCurrency();
}

bool canTakeOver(const CashBean &cash, const CashBean &target)
{
    if (!target.cid || target.cid == cash.cid)
        return false;
    return currencyCodeOf(cash) == currencyCodeOf(target);
}

qint64 replaceCashReferences(SqlConnection &sql, qint64 source, std::optional<qint64> target)
{
    const SqlValue to(target);
    qint64 changed = 0;
    sql.transaction([&] {
        // A bill that names the source in two columns, say cid and toCid, adds 2 to the result.
        changed += sql.execute(QStringLiteral("UPDATE bill_record SET cid = ?1 WHERE cid = ?2"), {to, source});
        changed += sql.execute(QStringLiteral("UPDATE bill_record SET toCid = ?1 WHERE toCid = ?2"), {to, source});
        changed += sql.execute(QStringLiteral("UPDATE bill_record SET bnplPreCid = ?1 WHERE bnplPreCid = ?2"),
                               {to, source});
    });
    return changed;
}

bool moveBillsAndDelete(const CashBean &cash, const std::optional<CashBean> &target)
{
    if (!cash.cid)
        return false;
    if (target && !canTakeOver(cash, *target)) {
        logInfo(QStringLiteral("bills of account %1 not moved to %2: other currency or the same account")
                    .arg(*cash.cid)
                    .arg(target->cid.value_or(0)),
                QStringLiteral("CashBillsMigration"));
        return false;
    }
    AppDatabase &database = dbInstance();
    SqlConnection &sql = database.database();
    // canTakeOver has already refused a target without a cid, so this is empty only when the
    // caller passed no target.
    const std::optional<qint64> to = target ? target->cid : std::nullopt;
    sql.transaction([&] {
        replaceCashReferences(sql, *cash.cid, to);
        database.dao<CashDao>().deleteFn(cash);
    });
    database.changeListener().announce(QStringLiteral("bill_record"));
    // With no bill ids in the event, CashManager has to read every bill again.
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    return true;
}

} // namespace CashBillsMigration
