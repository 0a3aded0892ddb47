#include "core/managers/cash_manager.h"

#include "common/file_logger.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_value.h"
#include "core/managers/bill_where_sql.h"
#include "core/db/countable_amount.h"

#include <cmath>

namespace {

// The balance of the `cash` row in its own currency: the initial amount
// (less a positive credit limit) plus the net effect of its bills, term by
// term as in billAmount.
const QString kCashStartSql
    = QStringLiteral("(CASE WHEN isCredit=1 AND IFNULL(creditLimit,0) > 0 THEN amount-creditLimit ELSE amount END)");
const QString kCashBalanceSql = kCashStartSql + QStringLiteral(R"( +
          (SELECT
            TOTAL(
              CASE
                WHEN income = 4 AND tid IN (501, 508) THEN IFNULL(payAmount, amount)
                WHEN income = 4 AND tid IN (502, 509) THEN -IFNULL(payAmount, amount)
                WHEN income = 1 THEN IFNULL(payAmount, amount)
                WHEN income = 2 THEN -IFNULL(payAmount, amount)
                WHEN income = 5 AND tid=498 THEN IFNULL(payAmount, amount)
                WHEN income = 3 and cid=cash.cid and (toCid IS NULL OR toCid!=cash.cid) then -IFNULL(payAmount, amount)
                when income = 3 and (cid IS NULL OR cid!=cash.cid) and toCid=cash.cid then IFNULL(currencyAmount, amount)
                ELSE 0
              END
            ) AS total
            FROM bill_record WHERE (cid=cash.cid or toCid=cash.cid) AND )") + CountableAmount::billRowSql() + QStringLiteral(R"(
          ))");

// A paid pay-later bill counts when it was paid.
const QString kFlowTimeSql
    = QStringLiteral("CASE WHEN A.payState = 2 AND A.bnplPaidTime IS NOT NULL THEN A.bnplPaidTime ELSE A.billTime END");

const QString kAllAccountsFlowColumns = QStringLiteral(R"(
      TOTAL(
        case
          when A.income = 1 and ((c1.state is null or c1.state=0) and c1.reckon=1) then A.amount
          when A.income = 3 and ((c2.state is null or c2.state=0) and c2.reckon=1) then A.amount + IFNULL(A.discount, 0)
          else 0
        end
      ) AS income,
      TOTAL(
        case
          when A.income = 2 and ((c1.state is null or c1.state=0) and c1.reckon=1) then A.amount
          when A.income = 3 and ((c1.state is null or c1.state=0) and c1.reckon=1) then A.amount
          else 0
        end
      ) AS payout)");

QString accountFlowColumns(qint64 cid)
{
    return QStringLiteral(R"(
      TOTAL(
        CASE
          WHEN A.income = 4 AND A.tid IN (501, 508) THEN IFNULL(A.payAmount, A.amount)
          WHEN A.income = 1 THEN IFNULL(A.payAmount, A.amount)
          WHEN A.income = 5 AND A.tid = 498 THEN IFNULL(A.payAmount, A.amount)
          WHEN A.income = 3 AND A.toCid=%1 AND (A.cid is null or A.cid!=%1) THEN IFNULL(A.currencyAmount, A.amount)
          ELSE 0
        END
      ) AS income,
      TOTAL(
        CASE
          WHEN A.income = 4 AND A.tid IN (502, 509) THEN IFNULL(A.payAmount, A.amount)
          WHEN A.income = 2 THEN IFNULL(A.payAmount, A.amount)
          WHEN A.income = 3 AND A.cid=%1 AND (A.toCid is null or A.toCid!=%1) THEN IFNULL(A.payAmount, A.amount)
          ELSE 0
        END
      ) AS payout)")
        .arg(cid);
}

// The sum of the balances of the visible counted accounts in the base
// currency. Each balance is divided by its currency's rate; an account whose
// rate is unknown is left out rather than counted as if it were in the base
// currency.
double visibleAccountsNetAssets(const QueryAdapter &queries, const CashManager &manager)
{
    const QString base = CashManager::baseCurrency();
    const QList<SqlRow> rows = queries.queryRows(
        QStringLiteral("SELECT cid, currency, %1 as total FROM cash WHERE (state is null or state=0) and reckon=1")
            .arg(kCashBalanceSql));
    double sum = 0;
    for (const SqlRow &row : rows) {
        double balance = row.optReal(QStringLiteral("total")).value_or(0.0);
        const std::optional<QString> code = row.optText(QStringLiteral("currency"));
        if (code && !code->isEmpty() && *code != base) {
            const std::optional<CurrencyBean> currency = manager.currencyOf(*code);
            if (!currency || !std::isfinite(currency->rate) || !(currency->rate > 0)) {
                logInfo(QStringLiteral("net assets leave out account %1: no rate of %2 against %3")
                            .arg(row.optInteger(QStringLiteral("cid")).value_or(0))
                            .arg(*code, base),
                        QStringLiteral("cash"));
                continue;
            }
            balance /= currency->rate;
        }
        sum += balance;
    }
    return sum;
}

} // namespace

SQLNewAssetsAnalyseBean SQLNewAssetsAnalyseBean::fromRow(const SqlRow &row)
{
    SQLNewAssetsAnalyseBean bean;
    bean.date = row.optText(QStringLiteral("date")).value_or(QString());
    bean.income = row.optReal(QStringLiteral("income")).value_or(0.0);
    bean.payout = row.optReal(QStringLiteral("payout")).value_or(0.0);
    bean.amount = bean.income - bean.payout;
    return bean;
}

std::unique_ptr<WatchedQuery<std::optional<double>>> CashManager::newAssetsStream(qint64 cid) const
{
    AppDatabase &database = dbInstance();
    const QueryAdapter *queries = &database.dao<BillDao>().queryAdapter();
    ChangeStream *stream = &database.changeListener();
    if (cid != 0) {
        const QString sql
            = QStringLiteral("SELECT total(%1) as total FROM cash WHERE cid=%2").arg(kCashBalanceSql).arg(cid);
        // No row for an account that is gone, whose balance reads 0.
        const QString startSql
            = QStringLiteral("SELECT %1 as total FROM cash WHERE cid=%2").arg(kCashStartSql).arg(cid);
        return std::make_unique<WatchedQuery<std::optional<double>>>(
            stream, QStringLiteral("bill_record"),
            [this, cid, queries, sql, startSql, first = true]() mutable -> std::optional<double> {
                // The bill total the balance pass keeps, patched by the
                // bill event that a save posts before this runs, spares
                // going through the account's whole history after every
                // save; the statement is the way when it may lag, and for
                // the first reading, which no save announced.
                const std::optional<double> bills = first ? std::nullopt : knownBillAmount(cid);
                first = false;
                const std::optional<SqlRow> row = queries->queryRow(bills ? startSql : sql);
                const double total = row ? row->optReal(QStringLiteral("total")).value_or(0.0) : 0.0;
                return bills && row ? total + *bills : total;
            });
    }
    return std::make_unique<WatchedQuery<std::optional<double>>>(
        stream, QStringLiteral("bill_record"), [this, queries]() -> std::optional<double> {
            double total = visibleAccountsNetAssets(*queries, *this);
            const QList<double> loans = loanAmountNow(std::nullopt);
            if (loans.size() >= 2)
                total += loans.at(1) - loans.at(0);
            return total;
        });
}

std::unique_ptr<WatchedQuery<QList<SQLNewAssetsAnalyseBean>>> CashManager::newAssetsAnalyse(qint64 cid,
                                                                                            GroupUnit unit) const
{
    AppDatabase &database = dbInstance();
    const bool allAccounts = cid < 1;
    const QString rowFilter = (allAccounts ? QStringLiteral(" WHERE A.cid is not null ")
                                           : QStringLiteral(" WHERE (A.cid=%1 or A.toCid=%1) ").arg(cid))
        + QStringLiteral(" AND ") + CountableAmount::billRowSql(QStringLiteral("A")) + QLatin1Char(' ');
    const QString columns = allAccounts ? kAllAccountsFlowColumns : accountFlowColumns(cid);
    const QString sql = QStringLiteral(R"(
        SELECT %1 as date, %2 FROM bill_record as A
         left join cash as c1 on c1.cid = A.cid
         left join cash as c2 on c2.cid = A.toCid
          %3
        group by date ORDER BY COALESCE(%4, 0) ASC)")
                            .arg(localDateSql(kFlowTimeSql, unit), columns, rowFilter, kFlowTimeSql);
    return database.dao<BillDao>().queryAdapter().queryListStream(sql, {}, QStringLiteral("bill_record"),
                                                                  &SQLNewAssetsAnalyseBean::fromRow);
}
