#include "core/managers/cash_manager.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_value.h"

#include <QStringList>

#include <stdexcept>

// PROVISIONAL: replaced by the reimbursement, loan, pay-later and contact totals.
namespace {
[[noreturn]] void provisional(const char *what)
{
    throw std::logic_error(what);
}
} // namespace

QList<double> CashManager::queryBaoxiao(const std::optional<QList<qint64>> &, bool) const
{
    provisional("queryBaoxiao");
}

namespace {

// Outstanding lent and borrowed money of counted, undeleted loans; loan bills
// linked to no loan count as well (the join leaves L's columns NULL).
QString loanAmountSql(const std::optional<QList<qint64>> &lids)
{
    QString lidCondition;
    if (lids && !lids->isEmpty()) {
        QStringList ids;
        for (const qint64 lid : *lids)
            ids.append(QString::number(lid));
        lidCondition = QStringLiteral("L.lid IN (") + ids.join(u',') + QStringLiteral(") and ");
    }
    return QStringLiteral(R"(SELECT
  TOTAL(
    case
      when A.income=4 and A.tid=502 then A.amount
      when A.income=4 and A.tid=508 then -A.amount
      else 0
    end
  ) AS loanOut,
  TOTAL(
    case
      when A.income=4 and A.tid=501 then A.amount
      when A.income=4 and A.tid=509 then -A.amount
      else 0
    end
  ) AS loanIn
FROM bill_record as A left join loan as L on L.lid = A.extend3
WHERE )")
        + lidCondition + QStringLiteral("L.del is null and (L.reckon=1 or L.reckon is null)");
}

QList<double> loanAmountOfRow(const SqlRow &row)
{
    return {row.optReal(QStringLiteral("loanIn")).value_or(0.0), row.optReal(QStringLiteral("loanOut")).value_or(0.0)};
}

} // namespace

std::unique_ptr<WatchedQuery<QList<double>>> CashManager::loanAmount(const std::optional<QList<qint64>> &lids) const
{
    AppDatabase &database = dbInstance();
    const QueryAdapter *queries = &database.dao<BillDao>().queryAdapter();
    const QString sql = loanAmountSql(lids);
    return std::make_unique<WatchedQuery<QList<double>>>(
        &database.changeListener(), QStringLiteral("bill_record"), [queries, sql]() -> QList<double> {
            const std::optional<SqlRow> row = queries->queryRow(sql, {});
            return row ? loanAmountOfRow(*row) : QList<double>();
        });
}

QList<double> CashManager::loanAmountNow(const std::optional<QList<qint64>> &lids) const
{
    const std::optional<SqlRow> row = dbInstance().dao<BillDao>().queryAdapter().queryRow(loanAmountSql(lids), {});
    return row ? loanAmountOfRow(*row) : QList<double>();
}

LoanStatistics CashManager::queryLoanStatistics(const LoanBean &) const
{
    provisional("queryLoanStatistics");
}

ContactStatistics CashManager::queryContactStatistics(qint64) const
{
    provisional("queryContactStatistics");
}

QList<LoanBean> CashManager::getLoansByContact(qint64) const
{
    provisional("getLoansByContact");
}

double CashManager::getCurrentRepayAmount(qint64) const
{
    provisional("getCurrentRepayAmount");
}

qint64 CashManager::billCount(std::optional<qint64>) const
{
    provisional("billCount");
}
