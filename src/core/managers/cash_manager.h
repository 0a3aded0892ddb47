#pragma once

#include "core/beans/others/currency_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/beans/recycle_bill_bean.h"

#include <QList>

#include <functional>
#include <optional>

// The process-wide cache of accounts; loading and balances are the caller's.
class CashManager
{
public:
    static CashManager &instance();

    void setCashes(const QList<CashBean> &cashes) { cashes_ = cashes; }
    const QList<CashBean> &cashes() const { return cashes_; }
    // A missing account gives a placeholder named "?".
    CashBean cashOf(qint64 cid) const;
    std::optional<CashBean> cashOfOrNull(std::optional<qint64> cid) const;
    // Accounts belong to books once there are two local books and some
    // account is bound to one, or as soon as any book is shared.
    bool isMultiAssets() const;

    void setCashGroups(const QList<CashGroupBean> &groups) { groups_ = groups; }
    const QList<CashGroupBean> &cashGroups() const { return groups_; }

    void setLoans(const QList<LoanBean> &loans) { loans_ = loans; }
    const QList<LoanBean> &loans() const { return loans_; }
    std::optional<LoanBean> loanOf(qint64 lid) const;

    // Fixed deposits are recurring records carrying deposit terms.
    void setFixedDeposits(const QList<RecycleBillBean> &deposits) { fixedDeposits_ = deposits; }
    const QList<RecycleBillBean> &fixedDeposits() const { return fixedDeposits_; }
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
    QList<CashBean> cashes_;
    QList<CashGroupBean> groups_;
    QList<LoanBean> loans_;
    QList<RecycleBillBean> fixedDeposits_;
};
