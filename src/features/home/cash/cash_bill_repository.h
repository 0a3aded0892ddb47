#pragma once

#include "core/beans/sql_income_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/managers/bill_repository.h"
#include "core/managers/cash_bill_totals.h"

#include <QHash>
#include <QSet>
#include <QString>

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
// for every bill of the account in one narrow statement, a few dozen bytes
// a bill, while the bills themselves are read a page at a time as their
// rows are shown.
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
// day. The order, the balances and the totals come from one narrow reading
// of the account's bills; the bills themselves (with their relations) are
// read a page at a time when their rows are asked for. Bill events keep it
// current, one at a time under the list's lock: only the bills they name are
// read again, and only the balances newer than the oldest of them change.
class CashBillRepository : public BillRepository
{
    Q_OBJECT
public:
    // How many bills one reading of rows brings.
    static constexpr int kRowPage = 50;
    // Beyond this many read bills, the ones no row shows now are let go.
    static constexpr int kMostReadBills = 3000;
    // From this many bills of the account on, a full reading of its rows is
    // shared among connections of their own, each on a thread of its own.
    static constexpr qint64 kPartedReadFrom = 40000;
    // Tests only: the count from which readings are shared (0: the default).
    static void setPartedReadFrom(qint64 bills);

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

    // The listed bills, newest first; none until the first reload.
    const std::vector<CashBillRow> &rows() const { return rows_; }
    int rowCount() const { return int(rows_.size()); }
    // Nothing listed, and the reading is done.
    bool hasNoBills() const { return rows_.empty() && readings_ > 0; }
    // The periods of the list, newest first.
    const std::vector<CashBillPeriod> &periods() const { return periods_; }
    // The place of the listed bill of this money time and id; -1 when none
    // is listed there.
    int indexOf(qint64 time, qint64 rid) const;
    int indexOf(const BillBean &bill) const;
    // The bill of row `index`, read with its relations and its balance; the
    // page of rows from it on that `ahead` names is read with it.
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
    // total.
    QList<qint64> leftOut() const;
    // Recomputes the running balances, both totals maps and the periods.
    void calculateMonthIncome();

    // "yyyy-MM" of the period start, "yyyy-MM-dd" of the day; a bill
    // without money time falls on the epoch.
    QString periodKey(const BillBean &bill) const;
    static QString dayKey(const BillBean &bill);
    const QHash<QString, SQLIncomeBean> &monthIncomes() const { return monthIncomes_; }
    const QHash<QString, SQLIncomeBean> &dayIncomes() const { return dayIncomes_; }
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
    // The rows of the account's bills (every one, or those of `rids`),
    // sorted, their days worked out.
    std::vector<CashBillRow> readRows(const QList<qint64> *rids) const;
    void readBills(int first, int count) const;
    // The row's period key, from its day (each day's worked out once).
    QString periodOfRow(const CashBillRow &row) const;
    QString dayOfRow(const CashBillRow &row) const;
    void rebuildPeriods();
    // What calculateMonthIncome gives, after `gone` left the list and
    // `joined` joined it: only the balances of the bills newer than the
    // oldest of them and the totals of their periods and days are worked
    // out again, adding in the same order as the full computation.
    void patchMonthIncome(const std::vector<CashBillRow> &gone, const std::vector<CashBillRow> &joined);
    void publish();

    CashBean cash_;
    int startDay_ = 1;
    std::vector<CashBillRow> rows_;
    std::vector<CashBillPeriod> periods_;
    QHash<QString, SQLIncomeBean> monthIncomes_;
    QHash<QString, SQLIncomeBean> dayIncomes_;
    // The period key of each day met, for the current start code.
    mutable QHash<qint64, QString> dayPeriods_;
    mutable int dayPeriodsCode_ = 0;
    // Bills read with their relations, by id.
    mutable QHash<qint64, BillBean> read_;
    QSet<qint64> changed_;
    quint64 readings_ = 0;
    // The start balance and every listed bill's effect, exactly, as of the
    // last computation; valid while `computed_`, which a new account or
    // code ends.
    ExactSum total_;
    bool computed_ = false;
};
