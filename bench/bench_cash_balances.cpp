// The account balances on the generated 100,000-bill database, made richer
// with every kind of bill the balance counts (loans, settlements, fees,
// pending pay-later bills, transfers to the same account, two accounts in
// dollars with their own amounts): the whole statistics pass, which reads
// every bill, beside one grouped statement giving every balance; a saved bill
// followed by the pass its event schedules, which re-reads that bill only,
// and that pass alone; and the whole pass beside the ledger program over the
// same bills written as a journal, whose balances must agree with the
// pass's.
#include "support/bench_main.h"
#include "support/data_generator.h"
#include "support/db_bench_data.h"

#include "app/managers_rebinder.h"
#include "common/keyed_timers.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kDollarRate = 0.14;

// The terms of a bill that are the same for whichever account it counts for.
const QString kCommonTerms = QStringLiteral(R"(
        WHEN A.income = 4 AND A.tid IN (501, 508) THEN IFNULL(A.payAmount, A.amount)
        WHEN A.income = 4 AND A.tid IN (502, 509) THEN -IFNULL(A.payAmount, A.amount)
        WHEN A.income = 2 THEN -IFNULL(A.payAmount, A.amount)
        WHEN A.income = 1 THEN IFNULL(A.payAmount, A.amount)
        WHEN A.income = 5 AND A.tid = 498 THEN IFNULL(A.payAmount, A.amount))");

// Every account's balance from one grouped statement: each bill counts once
// for its account and once for a different target account, by the same
// terms as the per-account bill total.
const QString kAllBalancesSql = QStringLiteral(R"(
SELECT C.cid AS cid,
       C.amount - CASE WHEN C.isCredit THEN IFNULL(C.creditLimit, 0) ELSE 0 END + IFNULL(T.total, 0) AS balance
FROM cash AS C LEFT JOIN (
  SELECT k, TOTAL(v) AS total FROM (
    SELECT A.cid AS k,
      CASE)")
    + kCommonTerms + QStringLiteral(R"(
        WHEN A.income = 3 AND (A.toCid IS NULL OR A.toCid != A.cid) THEN -IFNULL(A.payAmount, A.amount)
        ELSE 0
      END AS v
    FROM bill_record AS A WHERE A.cid IS NOT NULL
    UNION ALL
    SELECT A.toCid,
      CASE)")
    + kCommonTerms + QStringLiteral(R"(
        WHEN A.income = 3 THEN IFNULL(A.currencyAmount, A.amount)
        ELSE 0
      END
    FROM bill_record AS A WHERE A.toCid IS NOT NULL AND (A.cid IS NULL OR A.cid != A.toCid)
  ) GROUP BY k
) AS T ON T.k = C.cid)");

struct BalanceData
{
    DataGenerator::Filled filled;
    QList<qint64> dollarAccounts;
};

// Turns some of the generated bills into the other kinds the balance
// counts, and two accounts into dollar accounts whose bills carry their own
// amounts.
void diversify(SqlConnection &sql, const QList<qint64> &dollars)
{
    const QString dollarIds = QStringLiteral("%1, %2").arg(dollars.at(0)).arg(dollars.at(1));
    sql.execute(QStringLiteral("UPDATE cash SET currency = 'USD' WHERE cid IN (%1)").arg(dollarIds));
    sql.execute(QStringLiteral("UPDATE bill_record SET income = 4, tid = CASE rid % 4 WHEN 0 THEN 501 WHEN 1 THEN 502 "
                               "WHEN 2 THEN 508 ELSE 509 END WHERE income = 2 AND rid % 50 = 3"));
    // Three loans hold the loan bills, one of them not counted.
    sql.execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, date) VALUES (1, '1', 1, 0, 1, "
                               "0), (2, '2', 2, 0, 1, 0), (3, '3', 2, 0, 0, 0)"));
    sql.execute(QStringLiteral("UPDATE bill_record SET extend3 = CAST(rid % 3 + 1 AS TEXT) WHERE income = 4"));
    sql.execute(QStringLiteral("UPDATE bill_record SET income = 5, tid = CASE rid % 2 WHEN 0 THEN 498 ELSE 499 END "
                               "WHERE income = 2 AND rid % 50 = 7"));
    sql.execute(QStringLiteral("UPDATE bill_record SET tid = 505 WHERE income = 2 AND rid % 50 = 11"));
    sql.execute(
        QStringLiteral("UPDATE bill_record SET payState = 1, bnplPreCid = cid WHERE income = 2 AND rid % 50 = 13"));
    sql.execute(QStringLiteral("UPDATE bill_record SET toCid = cid WHERE income = 3 AND rid % 20 = 0"));
    sql.execute(QStringLiteral("UPDATE bill_record SET payAmount = ROUND(amount * %1, 2) WHERE cid IN (%2)")
                    .arg(kDollarRate)
                    .arg(dollarIds));
    sql.execute(QStringLiteral("UPDATE bill_record SET currencyAmount = ROUND(amount * %1, 2) WHERE income = 3 AND "
                               "toCid IN (%2)")
                    .arg(kDollarRate)
                    .arg(dollarIds));
}

QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// The bills as a ledger journal: an opening balance per account, then one
// transaction per bill that moves an account, each account in the
// commodity of its currency, the other side left for ledger to balance.
void writeJournal(SqlConnection &sql, QTemporaryFile &file)
{
    QHash<qint64, QString> commodity;
    QTextStream out(&file);
    for (const SqlRow &row :
         sql.rawQuery(QStringLiteral("SELECT cid, amount, isCredit, creditLimit, currency FROM cash"))) {
        const qint64 cid = row.integer(QStringLiteral("cid"));
        commodity.insert(cid, row.optText(QStringLiteral("currency")).value_or(QStringLiteral("CNY")));
        double initial = row.real(QStringLiteral("amount"));
        if (row.flag(QStringLiteral("isCredit")))
            initial -= row.optReal(QStringLiteral("creditLimit")).value_or(0.0);
        out << "2000-01-01 opening\n    A" << cid << "  " << money(initial) << ' ' << commodity.value(cid)
            << "\n    Equity\n\n";
    }
    const auto posting = [&](qint64 cid, double value) {
        out << "    A" << cid << "  " << money(value) << ' ' << commodity.value(cid) << '\n';
    };
    for (const SqlRow &row : sql.rawQuery(QStringLiteral(
             "SELECT rid, cid, toCid, income, tid, billTime, amount, payAmount, currencyAmount FROM bill_record"))) {
        const std::optional<qint64> cid = row.optInteger(QStringLiteral("cid"));
        const std::optional<qint64> toCid = row.optInteger(QStringLiteral("toCid"));
        const int income = int(row.integer(QStringLiteral("income")));
        const qint64 tid = row.optInteger(QStringLiteral("tid")).value_or(0);
        const double amount = row.optReal(QStringLiteral("amount")).value_or(0.0);
        const double paid = row.optReal(QStringLiteral("payAmount")).value_or(amount);
        double sign = 0;
        const char *other = "Expenses";
        if (income == 1) {
            sign = 1;
            other = "Income";
        } else if (income == 2) {
            sign = -1;
        } else if (income == 4 && (tid == 501 || tid == 508)) {
            sign = 1;
            other = "Loans";
        } else if (income == 4 && (tid == 502 || tid == 509)) {
            sign = -1;
            other = "Loans";
        } else if (income == 5 && tid == 498) {
            sign = 1;
            other = "Settlements";
        }
        const QString date = QDateTime::fromMSecsSinceEpoch(row.optInteger(QStringLiteral("billTime")).value_or(0))
                                 .toString(QStringLiteral("yyyy-MM-dd"));
        if (income == 3) {
            if (cid == toCid)
                continue;
            out << date << " b" << row.integer(QStringLiteral("rid")) << '\n';
            if (cid)
                posting(*cid, -paid);
            if (toCid)
                posting(*toCid, row.optReal(QStringLiteral("currencyAmount")).value_or(amount));
            out << "    Transfers\n\n";
            continue;
        }
        if (sign == 0 || (!cid && !toCid))
            continue;
        out << date << " b" << row.integer(QStringLiteral("rid")) << '\n';
        if (cid)
            posting(*cid, sign * paid);
        if (toCid && toCid != cid)
            posting(*toCid, sign * paid);
        out << "    " << other << "\n\n";
    }
    out.flush();
    file.flush();
}

BalanceData &balanceData()
{
    static BalanceData data = [] {
        BalanceData made;
        made.filled = openGeneratedBenchDatabase();
        AppDatabase &database = DB::instance().database();
        made.dollarAccounts = {made.filled.cids.at(2), made.filled.cids.at(7)};
        diversify(database.database(), made.dollarAccounts);
        CurrencyBean rates(QStringLiteral("CNY"));
        CurrencyBean dollar(QStringLiteral("USD"));
        dollar.rate = kDollarRate;
        rates.rates.append(dollar);
        KeyValueStore::instance().write(QStringLiteral("kStorageCurrencyCNY"), rates.toJson());
        QCoro::waitFor(initManagers());
        while (CashManager::instance().cashes().size() < made.filled.cids.size())
            QCoreApplication::processEvents();
        return made;
    }();
    return data;
}

// Runs one pass at once and waits until it published.
void runPass()
{
    CashManager &manager = CashManager::instance();
    bool published = false;
    QObject context;
    manager.statistics().listen(&context, [&](const CashStatistics &) { published = true; });
    KeyedTimers::cancel(QStringLiteral("loadCashs"));
    manager.loadCashs();
    while (!published)
        QCoreApplication::processEvents();
}

void BM_StatisticsPass(benchmark::State &state)
{
    balanceData();
    for (auto _ : state)
        runPass();
    state.counters["accounts"] = double(CashManager::instance().cashes().size());
}
BENCHMARK(BM_StatisticsPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllBalancesOneGroupedStatement(benchmark::State &state)
{
    balanceData();
    const QueryAdapter &queries = dbInstance().dao<BillDao>().queryAdapter();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<SqlRow> balances = queries.queryRows(kAllBalancesSql);
        rows = balances.size();
        benchmark::DoNotOptimize(balances);
    }
    state.counters["accounts"] = double(rows);
}
BENCHMARK(BM_AllBalancesOneGroupedStatement)->Unit(benchmark::kMillisecond);

// Saves one bill as the bill editor does, which posts the bill event naming
// it, and delivers that event, which schedules the debounced pass.
void saveOneBill(double amount)
{
    const BalanceData &data = balanceData();
    BillBean bill;
    bill.bid = data.filled.bids.first();
    bill.cid = data.filled.cids.first();
    bill.income = 2;
    bill.tid = 1;
    bill.billTime = QDateTime::currentDateTime();
    bill.amount = amount;
    BillController::instance().createOrUpdateBill(bill);
    while (!KeyedTimers::isPending(QStringLiteral("loadCashs")))
        QCoreApplication::processEvents();
}

// Runs the pass the bill event scheduled at once, without its 300 ms wait,
// and waits until it published.
void runScheduledPass()
{
    CashManager &manager = CashManager::instance();
    bool published = false;
    QObject context;
    manager.statistics().listen(&context, [&](const CashStatistics &) { published = true; });
    manager.loadPendingNow();
    while (!published)
        QCoreApplication::processEvents();
}

// The path the application takes after a save: the save, its event, and the
// pass that re-reads only the saved bill.
void BM_SaveBillThenPass(benchmark::State &state)
{
    balanceData();
    runPass();
    double amount = 1;
    for (auto _ : state) {
        amount += 0.01;
        saveOneBill(amount);
        runScheduledPass();
    }
}
BENCHMARK(BM_SaveBillThenPass)->Unit(benchmark::kMillisecond)->UseRealTime();

// That pass alone.
void BM_PassAfterSave(benchmark::State &state)
{
    balanceData();
    runPass();
    double amount = 1;
    for (auto _ : state) {
        state.PauseTiming();
        amount += 0.01;
        saveOneBill(amount);
        state.ResumeTiming();
        runScheduledPass();
    }
}
BENCHMARK(BM_PassAfterSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// The balances ledger prints: "<amount> <commodity>  A<cid>"; an account
// whose balance is zero is left out.
QHash<qint64, double> ledgerBalances(const QByteArray &output)
{
    QHash<qint64, double> balances;
    static const QRegularExpression line(QStringLiteral(R"(^\s*(-?[0-9.]+) [A-Z]+\s+A([0-9]+)\s*$)"));
    for (const QString &text : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            balances.insert(match.captured(2).toLongLong(), match.captured(1).toDouble());
    }
    return balances;
}

QByteArray runLedger(const QString &journal, bool *ok)
{
    QProcess ledger;
    ledger.start(QStringLiteral("ledger"), {QStringLiteral("-f"), journal, QStringLiteral("bal")});
    *ok = ledger.waitForFinished(120000) && ledger.exitStatus() == QProcess::NormalExit && ledger.exitCode() == 0;
    return ledger.readAllStandardOutput();
}

void BM_LedgerBalances(benchmark::State &state)
{
    balanceData();
    // Written afresh: the saving benchmark adds bills.
    QTemporaryFile journal;
    if (!journal.open()) {
        state.SkipWithError("cannot write the journal");
        return;
    }
    writeJournal(DB::instance().sql(), journal);
    bool ok = false;
    const QHash<qint64, double> balances = ledgerBalances(runLedger(journal.fileName(), &ok));
    if (!ok) {
        state.SkipWithError("ledger did not run (is it installed?)");
        return;
    }
    runPass();
    for (const CashBean &cash : CashManager::instance().cashes()) {
        const double expected = balances.value(*cash.cid, 0.0);
        if (std::abs(cash.balance() - expected) > 0.005) {
            const std::string message = QStringLiteral("account %1: the pass gives %2, ledger %3")
                                            .arg(*cash.cid)
                                            .arg(cash.balance(), 0, 'f', 2)
                                            .arg(expected, 0, 'f', 2)
                                            .toStdString();
            state.SkipWithError(message.c_str());
            return;
        }
    }
    for (auto _ : state) {
        const QByteArray output = runLedger(journal.fileName(), &ok);
        benchmark::DoNotOptimize(output);
    }
    state.counters["accounts"] = double(CashManager::instance().cashes().size());
}
BENCHMARK(BM_LedgerBalances)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

PIMO_BENCHMARK_MAIN()
