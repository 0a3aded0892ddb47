#pragma once

#include "core/beans/sql_income_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/managers/bill_repository.h"
#include "core/managers/cash_bill_totals.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// What one bill moves on one account, split into money in and money out.
// It is the rule of the account balance the account manager computes, so
// the running balances, the period totals and the balance trend of an
// account page all add up to the balance its header shows.
struct CashBillFlow
{
    double income = 0;
    double payout = 0;

    double effect() const { return income - payout; }
    static CashBillFlow of(const BillBean &bill, qint64 cid);
};

// One listed bill as the list's order, balances and totals need it: read
// for a period's bills in one narrow statement, a few dozen bytes a bill,
// while the bills themselves are read a page at a time as their rows are
// shown.
struct CashBillRow
{
    qint64 rid = 0;
    // The money time in milliseconds; 0 for a bill without one.
    qint64 time = 0;
    // The local day of the money time, as a Julian day.
    qint64 day = 0;
    double income = 0;
    double payout = 0;
    // The account's balance after the bill.
    double balance = 0;
    bool timed = false;
    bool countable = true;
    // A part of a combined payment: its own row is empty.
    bool subCombine = false;
};

// One period of the list: its rows are [first, first + count) of the list;
// `header` is the row that draws the period's header (its first row that
// is not an empty part of a combined payment).
struct CashBillPeriod
{
    QString key;
    int first = 0;
    int count = 0;
    int header = 0;
};

// Every bill of one account, newest money time first, with the account's
// balance after each bill and the income and payout of every period (cut
// by the statement-day code `startDay`, 1 for calendar months) and every
// day. The periods, their totals and the balance after each period's
// newest bill come from the account's day sums, which the database keeps
// beside the bills (a few rows a day, whatever the length of the history);
// a period's rows are read by their time range when they are first asked
// for (only the first ones of a folded period, for its header), their
// balances worked out backwards from the balance after the period's newest
// bill, and the bills themselves (with their relations) a page at a time
// when their rows are shown. Bill events keep it current, one at a time
// under the list's lock: the day sums are read again and only the bills the
// events name are read into the rows already read.
class CashBillRepository : public BillRepository
{
    Q_OBJECT
public:
    // How many bills one reading of rows brings.
    static constexpr int kRowPage = 50;
    // Beyond this many read bills, the ones no row shows now are let go.
    static constexpr int kMostReadBills = 3000;
    // How many rows of a folded period are read for its header.
    static constexpr int kHeadRows = 8;

    CashBillRepository(CashBean cash, BillQueryFilter filter, int startDay, QObject *parent = nullptr);

    const CashBean &cash() const { return cash_; }
    void setCash(CashBean cash)
    {
        cash_ = std::move(cash);
        computed_ = false;
    }
    int startDay() const { return startDay_; }
    void setStartDay(int startDay)
    {
        startDay_ = startDay;
        computed_ = false;
    }

    // The listed bills from `offset` on, at most `pageSize` of them (all
    // without), each read with its relations and its balance.
    QCoro::Task<QList<BillBean>> query(std::optional<qint64> pageSize, std::optional<qint64> offset) override;
    QCoro::Task<bool> reload() override;

    // Whether the stored bill is listed on this account: its account or its
    // target account is this one, except a bill from the account to itself
    // that is no pay-later bill.
    bool belongs(const BillBean &bill) const;

    // The listed bill of row `index`, newest first (its period's rows are
    // read when none of them was); an empty row outside the list.
    CashBillRow row(int index) const;
    int rowCount() const { return rowCount_; }
    // Nothing listed, and the reading is done.
    bool hasNoBills() const { return rowCount_ == 0 && readings_ > 0; }
    // The periods of the list, newest first.
    const std::vector<CashBillPeriod> &periods() const { return periods_; }
    // The place of the listed bill of this money time and id; -1 when none
    // is listed there.
    int indexOf(qint64 time, qint64 rid) const;
    int indexOf(const BillBean &bill) const;
    // The bill of row `index`, read with its relations and its balance; the
    // page of rows from it on that `ahead` names is read with it (of the
    // rows already read).
    BillBean billAt(int index, int ahead = kRowPage) const;
    // A light stand-in for row `index`: its id, money time, balance and
    // whether it is a part of a combined payment, which is all the order
    // and the grouping of the rows look at.
    BillBean standIn(int index) const;
    // The ids whose bills changed since the last call, for the rows that
    // show them to be made again.
    QSet<qint64> takeChanged() { return std::exchange(changed_, {}); }
    // Counts the full readings: after a new one any bill may have changed.
    quint64 readings() const { return readings_; }

    // Newest money time first; equal times by descending id.
    static void sortByCashTime(QList<BillBean> &bills);
    // The listed bills whose money cannot be read, counted in no balance or
    // total, newest first.
    QList<qint64> leftOut() const { return leftOut_; }
    // Works the periods, their totals and the balances out again from the
    // day sums read last (after a change of start day or account).
    void calculateMonthIncome();

    // "yyyy-MM" of the period start, "yyyy-MM-dd" of the day; a bill
    // without money time falls on the epoch.
    QString periodKey(const BillBean &bill) const;
    static QString dayKey(const BillBean &bill);
    const QHash<QString, SQLIncomeBean> &monthIncomes() const { return monthIncomes_; }
    // Every day's totals, made when first asked for after a change.
    const QHash<QString, SQLIncomeBean> &dayIncomes() const;
    // The entry of a key, or an empty one dated with it.
    SQLIncomeBean monthIncome(const QString &key) const;
    SQLIncomeBean dayIncome(const QString &key) const;

    // The balance before the first bill: the initial amount, less the
    // credit limit of a credit account.
    static double startBalance(const CashBean &cash);

protected:
    QCoro::Task<> onCashLoaded() override;
    QCoro::Task<> onBillEvent(EventBill event) override;

private:
    // One local day of the list: its Julian day, bills and money.
    struct DaySum
    {
        qint64 day = 0;
        int bills = 0;
        double income = 0;
        double payout = 0;
    };
    // The rows of a period read so far: its newest ones, or all of them.
    struct PeriodRows
    {
        std::vector<CashBillRow> rows;
        bool complete = false;
    };

    // The rows of the account's bills of `rids`, sorted, their days worked
    // out.
    std::vector<CashBillRow> readRows(const QList<qint64> &rids) const;
    // The day sums and the bills outside them; false when the file is closed.
    bool readDays();
    // The periods, totals and balances from days_, keeping the rows read of
    // the periods in `kept` (by key) where they still hold.
    void regroup(QHash<QString, PeriodRows> kept);
    // Reads the newest `limit` rows of period `p` (all without).
    void loadPeriod(int p, std::optional<int> limit) const;
    void placeHeader(int p) const;
    void rebalance(int p) const;
    int periodOfIndex(int index) const;
    // The row of `index` when read, else none (nothing is read).
    const CashBillRow *readRow(int index) const;
    void readBills(int first, int count) const;
    void readLeftOut();
    // The row's period key, from its day (each day's worked out once).
    QString periodOfDay(qint64 day) const;
    QString periodOfRow(const CashBillRow &row) const { return periodOfDay(row.day); }

    CashBean cash_;
    int startDay_ = 1;
    int rowCount_ = 0;
    std::vector<DaySum> days_;
    std::vector<CashBillRow> outside_;
    mutable std::vector<CashBillPeriod> periods_;
    mutable std::vector<PeriodRows> loaded_;
    // The balance after each period's newest bill, exactly.
    std::vector<ExactSum> tops_;
    // Each period's money times: [from, to).
    std::vector<std::pair<qint64, qint64>> spans_;
    QHash<QString, SQLIncomeBean> monthIncomes_;
    // Each day's money in and out, by Julian day.
    QHash<qint64, std::pair<double, double>> dayFlows_;
    mutable std::optional<QHash<QString, SQLIncomeBean>> dayIncomes_;
    QList<qint64> leftOut_;
    // The period key of each day met, for the current start code.
    mutable QHash<qint64, QString> dayPeriods_;
    mutable int dayPeriodsCode_ = 0;
    // Bills read with their relations, by id.
    mutable QHash<qint64, BillBean> read_;
    QSet<qint64> changed_;
    quint64 readings_ = 0;
    bool computed_ = false;
};
