#pragma once

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/managers/cash_statistics.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the loan pages compute from loans, their statistics and the clock:
// no widget and no write, so that each rule is checked on its own.
namespace LoanFigures {

constexpr qint64 kLent = 1;
constexpr qint64 kBorrowed = 2;

inline bool isBorrowed(const LoanBean &loan) { return loan.loanType == kBorrowed; }
inline bool isBorrowed(qint64 loanType) { return loanType == kBorrowed; }
// Principal, repayment and interest types by direction.
qint64 principalTid(qint64 loanType);
qint64 repaymentTid(qint64 loanType);
qint64 interestTid(qint64 loanType);
int interestKind(qint64 loanType);
// "借入" or "借出".
QString directionWord(qint64 loanType);
inline bool isArchived(const LoanBean &loan) { return loan.del == 1; }
inline bool isActive(const LoanBean &loan) { return !loan.del; }

// ---- currencies ----

// An amount in `source` as an amount in `target` through their rates against
// the base currency (1 for the base and for a code the manager does not
// know), rounded to cents; unchanged with currencies off, equal codes or a
// rate that is not positive.
double convertLoanAmount(const QString &source, const QString &target, double amount);
// The amount in the base currency: unchanged with currencies off, for the
// base itself and for a rate that is not positive.
double toBaseCurrency(const std::optional<QString> &code, double amount);

// ---- repayments ----

struct RepaymentSplit
{
    double repayment = 0;
    double interest = 0;
    bool settled = false;
};
// A payment of `amount` with `interest` against `owed`: what is owed is
// repaid and anything above it counts as interest.
RepaymentSplit splitRepayment(double amount, double interest, double owed);

// ---- list ----

// Orders 1..5 of the list; any other value keeps the live order. Missing
// sorts count 0 and missing dates `now` on both sides, so every order is a
// strict weak order; ties keep their order.
void sortLoans(QList<LoanBean> &loans, int order, const QDateTime &now);
bool isKnownOrder(int order);

struct ListStatistics
{
    double total = 0;
    double remain = 0;
    double paid = 0;
    int expired = 0;
    int soonExpire = 0;
    QString displayCurrencyCode;
};
// The card over the listed loans; `statistics` holds each loan's totals in
// list order. Due counts are calendar days from `today`.
ListStatistics calculateStatistics(const QList<LoanBean> &loans, const QList<LoanStatistics> &statistics,
                                   const QDate &today);
// The signature of a list whose statistics may be reused.
QString statisticsSignature(const QList<LoanBean> &loans);

// ---- card and detail ----

// Total less what was paid back, never below 0; 0 without statistics.
double openAmount(const std::optional<LoanStatistics> &statistics);
// The card's test: open amount zero within 0.000001.
bool cardSettled(const std::optional<LoanStatistics> &statistics);
// The detail page's test: exactly 0.
bool detailSettled(const std::optional<LoanStatistics> &statistics);
double progress(const std::optional<LoanStatistics> &statistics);
QColor ringColor(double progress);
// 100 × progress with at most one decimal, no trailing zero, and "%".
QString percentText(double progress);
QString remainDaysText(int days);
QColor remainDaysColor(int days);
// Whole calendar days from `today` to the loan's repayment date.
std::optional<int> daysUntil(const LoanBean &loan, const QDate &today);

// ---- reminder ----

QString reminderTitle(qint64 loanType);
// The counterparty text: the contact's name with " (phone)" when known,
// else the stored name text.
QString counterpartyText(const LoanBean &loan);
QString reminderBody(const LoanBean &loan);

} // namespace LoanFigures
