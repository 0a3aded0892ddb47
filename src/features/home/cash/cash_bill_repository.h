#pragma once

#include "core/beans/sql_income_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/managers/bill_repository.h"
#include "core/managers/cash_bill_totals.h"

#include <QHash>
#include <QSet>
#include <QString>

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

// Every bill of one account, newest money time first, with the account's
// balance after each bill and the income and payout of every period (cut
// by the statement-day code `startDay`, 1 for calendar months) and every
// day. The whole history loads at once; bill events keep it current, one
// at a time under the list's lock.
class CashBillRepository : public BillRepository
{
    Q_OBJECT
public:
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

    // Every bill of the account, sorted and loaded; the page size is not
    // used, an offset drops that many from the front.
    QCoro::Task<QList<BillBean>> query(std::optional<qint64> pageSize, std::optional<qint64> offset) override;
    QCoro::Task<bool> reload() override;

    // Whether the stored bill is listed on this account: its account or its
    // target account is this one, except a bill from the account to itself
    // that is no pay-later bill.
    bool belongs(const BillBean &bill) const;

    // Newest money time first; equal times by descending id.
    static void sortByCashTime(QList<BillBean> &bills);
    // Puts `bill` into the sorted `bills` where that order places it.
    static void insertByCashTime(QList<BillBean> &bills, BillBean bill);
    // The listed bills whose money cannot be read, counted in no balance or
    // total.
    QList<qint64> leftOut() const;
    // Recomputes the running balances and both totals maps from the list.
    void calculateMonthIncome();

    // "yyyy-MM" of the period start, "yyyy-MM-dd" of the day; a bill
    // without money time falls on the epoch.
    QString periodKey(const BillBean &bill) const;
    static QString dayKey(const BillBean &bill);
    // Flags, row by row of the listed bills, those whose period is one of
    // `periods`.
    std::vector<char> rowsOfPeriods(const QSet<QString> &periods) const;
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
    QList<BillBean> loadAccountBills() const;
    void loadListed(BillBean &bill) const;
    // The list out of its observable and back, without notice.
    QList<BillBean> takeBills();
    void restoreBills(QList<BillBean> bills);
    // Stores the list, recomputes the balances and announces it once.
    void publish(QList<BillBean> bills);
    // Each returns the listed copies that left the list, and adds the
    // fresh ones that joined it to `joined`.
    QList<BillBean> updateBills(QList<BillBean> &bills, const QList<qint64> &rids, QList<BillBean> &joined);
    QList<BillBean> removeBills(QList<BillBean> &bills, const QList<qint64> &rids);
    // What calculateMonthIncome gives, after `gone` left the list and
    // `joined` joined it: only the balances of the bills newer than the
    // oldest of them and the totals of their periods and days are worked
    // out again, adding in the same order as the full computation.
    void patchMonthIncome(QList<BillBean> &bills, const QList<BillBean> &gone, const QList<BillBean> &joined);

    CashBean cash_;
    int startDay_ = 1;
    QHash<QString, SQLIncomeBean> monthIncomes_;
    QHash<QString, SQLIncomeBean> dayIncomes_;
    // The start balance and every listed bill's effect, exactly, as of the
    // last computation; valid while `computed_`, which a new account or
    // code ends.
    ExactSum total_;
    bool computed_ = false;
};
