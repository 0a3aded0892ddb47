/*
 * Serves the `loan` table by running fixed SQL and turning each row into a LoanBean. Reads go
 * through queryAdapter() with fromRow as the mapper, while writes go through adapter_, which was
 * built with toRow and the key column `lid`. The stream finders also pass the table name, which
 * ties them to announced writes of `loan`. fromRow and toRow are two halves of one mapping and
 * have to change together.
 */
#include "core/db/daos/loan_dao.h"

#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

namespace {

const QString kLoanTable = QStringLiteral("loan");

} // namespace

// The key list holds the column `lid` alone, and toRow is handed over here once, so the write
// methods below pass only the bean.
LoanDao::LoanDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<LoanBean>(kLoanTable, {QStringLiteral("lid")}, &LoanDao::toRow))
{
}

// The text has no condition on `del`. Loans with a NULL `date` come last, because SQLite sorts
// NULL below every value and the order is descending; loans of equal date have no fixed order
// among themselves.
std::unique_ptr<WatchedQuery<QList<LoanBean>>> LoanDao::findLoanAsStream() const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM loan ORDER BY date DESC"), {}, kLoanTable,
                                          &fromRow);
}

// Gives none while no row has this `lid`. The read goes through queryRow, which throws on a second
// row, so the condition has to stay on the key column.
std::unique_ptr<WatchedQuery<std::optional<LoanBean>>> LoanDao::findLoanWithLidAsStream(qint64 lid) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM loan WHERE lid = ?1"), {lid}, kLoanTable, &fromRow);
}

// Compares text with text, so the argument must be written just as `name` stores it: "7" finds the
// loans of contact 7, "07" does not.
std::unique_ptr<WatchedQuery<QList<LoanBean>>> LoanDao::findLoanWithContactAsStream(const QString &contactId) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM loan WHERE name = ?1 ORDER BY date DESC"),
                                          {contactId}, kLoanTable, &fromRow);
}

// A single read without ORDER BY, so callers must not rely on the order. Loans with `del` set are
// included.
QList<LoanBean> LoanDao::findLoansWithContact(qint64 contactId) const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM loan WHERE name = ?1"), {contactId}, &fromRow);
}

qint64 LoanDao::insertFn(const LoanBean &loan) const
{
    return adapter_.insert(loan);
}

qint64 LoanDao::updatesFn(const QList<LoanBean> &loans) const
{
    return adapter_.updateList(loans);
}

void LoanDao::deleteFn(const LoanBean &loan) const
{
    adapter_.remove(loan);
}

// Static, so that it can be passed as a plain function pointer to the query forms. Columns read
// with an opt accessor may be NULL and stay absent in the bean.
LoanBean LoanDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    LoanBean loan;
    loan.lid = row.optInteger(QStringLiteral("lid"));
    loan.name = row.text(QStringLiteral("name"));
    loan.loanType = row.integer(QStringLiteral("loanType"));
    loan.amount = row.real(QStringLiteral("amount"));
    loan.bid = row.optInteger(QStringLiteral("bid"));
    loan.reckon = row.flag(QStringLiteral("reckon"));
    loan.remark = row.optText(QStringLiteral("remark"));
    loan.photos = row.optText(QStringLiteral("photos"));
    loan.cid = row.optInteger(QStringLiteral("cid"));
    loan.state = row.optInteger(QStringLiteral("state"));
    loan.sort = row.optInteger(QStringLiteral("sort"));
    loan.del = row.optInteger(QStringLiteral("del"));
    // Dates are integers in the table; the same converter encodes them in toRow, so neither side
    // can change its form alone.
    loan.date = dates.decode(row.optInteger(QStringLiteral("date")));
    loan.backDate = dates.decode(row.optInteger(QStringLiteral("backDate")));
    loan.notify = NotifyConverter::instance().decode(row.optText(QStringLiteral("notify")));
    return loan;
}

// The names must match those read in fromRow. A new LoanBean field needs an entry in both, or its
// value is lost between a write and the next read.
SqlRecord LoanDao::toRow(const LoanBean &loan)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("lid"), loan.lid},
        {QStringLiteral("name"), loan.name},
        {QStringLiteral("loanType"), loan.loanType},
        {QStringLiteral("amount"), loan.amount},
        {QStringLiteral("bid"), loan.bid},
        {QStringLiteral("reckon"), loan.reckon},
        {QStringLiteral("remark"), loan.remark},
        {QStringLiteral("photos"), loan.photos},
        {QStringLiteral("cid"), loan.cid},
        {QStringLiteral("state"), loan.state},
        {QStringLiteral("sort"), loan.sort},
        {QStringLiteral("del"), loan.del},
        {QStringLiteral("date"), dates.encode(loan.date)},
        {QStringLiteral("backDate"), dates.encode(loan.backDate)},
        {QStringLiteral("notify"), NotifyConverter::instance().encode(loan.notify)},
    };
}
