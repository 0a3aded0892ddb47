#pragma once

#include "common/observable.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/query_subscription.h"

#include <QCoro/QCoroTask>

#include <QList>

#include <functional>
#include <memory>
#include <optional>

// The process-wide owner of the money containers in memory: accounts,
// account groups, loans and fixed deposits, each mirroring its table through
// a live query once `init` ran. Balances are computed elsewhere.
class CashManager
{
public:
    static CashManager &instance();

    // Drops the subscriptions of the run before and follows the four live
    // queries; their first results arrive through the event loop right after.
    // Runs at start-up and again after the file was replaced.
    QCoro::Task<> init();

    // By `sort`, then cid.
    const QList<CashBean> &cashes() const { return cashes_.get(); }
    Observable<QList<CashBean>> &observableCashes() { return cashes_; }
    // Test only: replaces the cache without the database.
    void setCashes(const QList<CashBean> &cashes) { cashes_.set(cashes); }
    // The account with that id, else `orElse`, else a placeholder named "?"
    // without id.
    CashBean cashOf(qint64 cid, std::optional<CashBean> orElse = std::nullopt) const;
    std::optional<CashBean> cashOfOrNull(std::optional<qint64> cid) const;
    std::optional<CashBean> cashOfSCid(const QString &sCid) const;
    // Accounts belong to books once there are two local books and some
    // account is bound to one, or as soon as any book is shared.
    bool isMultiAssets() const;
    // Two local books, and the accounts outside shared books lie in more
    // than one of them (no book counting as one).
    bool isLocalMultiAssets() const;

    // By `sort`.
    const QList<CashGroupBean> &cashGroups() const { return groups_.get(); }
    Observable<QList<CashGroupBean>> &observableCashGroups() { return groups_; }
    // Test only: replaces the cache without the database.
    void setCashGroups(const QList<CashGroupBean> &groups) { groups_.set(groups); }

    // Newest `date` first.
    const QList<LoanBean> &loans() const { return loans_.get(); }
    Observable<QList<LoanBean>> &observableLoans() { return loans_; }
    // Test only: replaces the cache without the database.
    void setLoans(const QList<LoanBean> &loans) { loans_.set(loans); }
    std::optional<LoanBean> loanOf(qint64 lid) const;
    // The loan of that id, again after every change of table loan.
    std::unique_ptr<WatchedQuery<std::optional<LoanBean>>> findLoanWithLid(qint64 lid) const;
    // Two local books, and the loans lie in more than one of them.
    bool isMultiLoan() const;

    // Fixed deposits are recurring records of type 1 carrying deposit terms;
    // by `sort`.
    const QList<RecycleBillBean> &fixedDeposits() const { return fixedDeposits_.get(); }
    Observable<QList<RecycleBillBean>> &observableFixedDeposits() { return fixedDeposits_; }
    // Test only: replaces the cache without the database.
    void setFixedDeposits(const QList<RecycleBillBean> &deposits) { fixedDeposits_.set(deposits); }
    std::optional<RecycleBillBean> fixedDepositOf(qint64 rbid) const;

    // The currency of `code` with its rate against the base currency `base`:
    // a custom currency first (with its custom rate), else the cached list of
    // the base currency from the device store; none when neither knows it.
    std::optional<CurrencyBean> currencyOf(const QString &code, const QString &base) const;
    // The user's own currencies and rates; until they are installed there are
    // none.
    std::function<std::optional<CurrencyBean>(const QString &code)> customCurrencyOf;
    std::function<std::optional<double>(const QString &base, const QString &code)> customExchangerate;

private:
    CashManager() = default;

    Observable<QList<CashBean>> cashes_;
    Observable<QList<CashGroupBean>> groups_;
    Observable<QList<LoanBean>> loans_;
    Observable<QList<RecycleBillBean>> fixedDeposits_;
    QuerySubscription cashesSubscription_;
    QuerySubscription groupsSubscription_;
    QuerySubscription loansSubscription_;
    QuerySubscription fixedDepositsSubscription_;
};
