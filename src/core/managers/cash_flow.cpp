#include "core/managers/cash_manager.h"

#include "common/file_logger.h"
#include "core/db/app_database.h"
#include "core/db/bill_account_sums.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_value.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_where_sql.h"
#include "core/db/countable_amount.h"

#include <cmath>

namespace {

// The balance of the `cash` row in its own currency: the initial amount
// (less a positive credit limit) plus the net effect of its bills, as the
// database keeps it beside the bills (the terms of billAmount).
const QString kCashStartSql
    = QStringLiteral("(CASE WHEN isCredit=1 AND IFNULL(creditLimit,0) > 0 THEN amount-creditLimit ELSE amount END)");
const QString kCashBalanceSql
    = kCashStartSql + QStringLiteral(" + ") + BillAccountSums::accountTotalSql(QStringLiteral("cash.cid"));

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

// The balance of one account, again after every change of bill_record:
// its start and the bill total the database keeps in the transaction of
// every write, so that one row answers whoever wrote and whether or not an
// event named the bills.
class AccountBalanceQuery final : public WatchedQuery<std::optional<double>>
{
public:
    AccountBalanceQuery(ChangeStream *stream, const QueryAdapter &queries, qint64 cid)
        : WatchedQuery(stream, QStringLiteral("bill_record"), {})
        , queries_(queries)
        // total(): no row for an account that is gone, whose balance reads 0.
        , sql_(QStringLiteral("SELECT total(%1) as total FROM cash WHERE cid=%2").arg(kCashBalanceSql).arg(cid))
    {
    }

private:
    // Nothing of this object is touched after deliver: a listener may
    // destroy it.
    void runAndDeliver() override
    {
        std::optional<double> result;
        try {
            const std::optional<SqlRow> row = queries_.queryRow(sql_);
            result = row ? row->optReal(QStringLiteral("total")).value_or(0.0) : 0.0;
        } catch (const std::exception &error) {
            deliverError(error);
            return;
        }
        deliver(&result);
    }

    const QueryAdapter &queries_;
    const QString sql_;
};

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
    if (cid != 0)
        return std::make_unique<AccountBalanceQuery>(stream, *queries, cid);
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
