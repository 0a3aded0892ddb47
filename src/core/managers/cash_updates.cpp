#include "core/managers/cash_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/daos/cash_group_dao.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_bills_migration.h"

namespace {

// Raw bill statements are invisible to the change stream, and the balances
// follow the bill event: both go out once the rows are committed.
void announceRewrittenBills(AppDatabase &database)
{
    database.changeListener().announce(QStringLiteral("bill_record"));
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
}

} // namespace

CashBean CashManager::updateCash(CashBean cash) const
{
    CashDao &dao = dbInstance().dao<CashDao>();
    if (!cash.cid)
        cash.cid = dao.insertCash(cash);
    else
        dao.updateFn(cash);
    return cash;
}

void CashManager::updateCashs(const QList<CashBean> &cashes) const
{
    dbInstance().dao<CashDao>().updatesFn(cashes);
}

CashGroupBean CashManager::updateCashGroup(CashGroupBean group) const
{
    CashGroupDao &dao = dbInstance().dao<CashGroupDao>();
    if (group.cgid.value_or(0) < 1) {
        // A key of 0 is no row: the database assigns the new one.
        group.cgid.reset();
        group.cgid = dao.insertFn(group);
    } else {
        dao.updateFn(group);
    }
    return group;
}

void CashManager::updateCashGroups(const QList<CashGroupBean> &groups) const
{
    QList<CashGroupBean> stored;
    for (const CashGroupBean &group : groups) {
        if (group.cgid.value_or(0) > 0)
            stored.append(group);
    }
    dbInstance().dao<CashGroupDao>().updatesFn(stored);
}

void CashManager::deleteCashGroup(const CashGroupBean &group) const
{
    dbInstance().dao<CashGroupDao>().deleteFn(group);
}

bool CashManager::deleteCash(const CashBean &cash) const
{
    AppDatabase &database = dbInstance();
    SqlConnection &sql = database.database();
    // The bills stay, only without this account; all of it or none, so no
    // bill is left naming an account that is gone.
    sql.transaction([&] {
        if (cash.cid)
            CashBillsMigration::replaceCashReferences(sql, *cash.cid, std::nullopt);
        database.dao<CashDao>().deleteFn(cash);
    });
    announceRewrittenBills(database);
    return true;
}

LoanBean CashManager::updateLoan(LoanBean loan) const
{
    AppDatabase &database = dbInstance();
    LoanDao &dao = database.dao<LoanDao>();
    if (!loan.lid)
        loan.lid = dao.insertFn(loan);
    else
        dao.updatesFn({loan});
    // The account list is read again, which recomputes the balances.
    database.changeListener().announce(QStringLiteral("cash"));
    return loan;
}

void CashManager::updateLoans(const QList<LoanBean> &loans) const
{
    dbInstance().dao<LoanDao>().updatesFn(loans);
}

bool CashManager::moveLoan(const LoanBean &loan, qint64 bid) const
{
    try {
        if (!loan.lid) {
            logInfo(QStringLiteral("moveLoan of a loan without id"), QStringLiteral("cash"));
            return false;
        }
        AppDatabase &database = dbInstance();
        SqlBatch batch = database.database().batch();
        batch.update(QStringLiteral("loan"), {{QStringLiteral("bid"), bid}}, QStringLiteral("lid=?"), {*loan.lid});
        batch.update(QStringLiteral("bill_record"), {{QStringLiteral("bid"), bid}}, QStringLiteral("extend3=?"),
                     {QString::number(*loan.lid)});
        batch.commit();
        database.changeListener().announce(QStringLiteral("loan"));
        database.changeListener().announce(QStringLiteral("bill_record"));
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("moveLoan %1 to book %2").arg(loan.lid.value_or(0)).arg(bid), error);
        return false;
    }
}

QCoro::Task<bool> CashManager::deleteLoan(LoanBean loan) const
{
    AppDatabase &database = dbInstance();
    SqlConnection &sql = database.database();
    const SqlValue lid(loan.lid ? std::optional<QString>(QString::number(*loan.lid)) : std::nullopt);
    // The principal and repayment bills go with the loan; its other bills
    // (interest) stay as ordinary bills. All of it or none.
    sql.transaction([&] {
        sql.execute(QStringLiteral("DELETE FROM bill_record WHERE extend3 = ? AND tid in (501, 502, 508, 509)"), {lid});
        sql.execute(QStringLiteral("UPDATE bill_record SET extend3 = null WHERE extend3 = ?"), {lid});
        database.dao<LoanDao>().deleteFn(loan);
    });
    announceRewrittenBills(database);
    database.changeListener().announce(QStringLiteral("cash"));
    // After the announcements: the lists must not wait for the calendar,
    // which may take its time and never fails the deletion.
    // Named before the await: GCC 12 mis-destroys a conditional's temporary
    // inside a co_await expression.
    std::optional<QString> notifyId;
    if (loan.notify)
        notifyId = loan.notify->notifyId;
    co_await NotificationHelper::deleteNotification(std::move(notifyId));
    co_return true;
}
