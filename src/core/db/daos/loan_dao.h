#pragma once

#include "core/db/beans/loan_bean.h"
#include "core/db/daos/dao_base.h"

// Table `loan`. `name` holds the contact's id as decimal text.
class LoanDao : public DaoBase
{
public:
    LoanDao(SqlConnection &connection, ChangeStream *changeListener);

    // Every loan, deleted ones included, newest `date` first.
    std::unique_ptr<WatchedQuery<QList<LoanBean>>> findLoanAsStream() const;
    std::unique_ptr<WatchedQuery<std::optional<LoanBean>>> findLoanWithLidAsStream(qint64 lid) const;
    std::unique_ptr<WatchedQuery<QList<LoanBean>>> findLoanWithContactAsStream(const QString &contactId) const;
    // Bound as an integer: SQLite compares it with `name` as its decimal text.
    QList<LoanBean> findLoansWithContact(qint64 contactId) const;

    qint64 insertFn(const LoanBean &loan) const;
    qint64 updatesFn(const QList<LoanBean> &loans) const;
    void deleteFn(const LoanBean &loan) const;

    static LoanBean fromRow(const SqlRow &row);
    static SqlRecord toRow(const LoanBean &loan);

private:
    EntityAdapter<LoanBean> adapter_;
};
