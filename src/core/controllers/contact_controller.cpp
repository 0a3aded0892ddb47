/*
 * Keeps one contact's row, loans, bills and totals current by following four streams. Construction
 * only copies the contact and takes its id; start() subscribes, and close(), which the destructor
 * also runs, ends the subscriptions. Loans take an extra step: takeLoans adds statistics to each
 * row before publishing the list.
 */
#include "core/controllers/contact_controller.h"

#include "common/errors.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/cash_statistics.h"
#include "core/managers/common_group_manager.h"

#include <memory>

ContactController::ContactController(const Contact &contact, QObject *parent)
    : QObject(parent)
    , contact(contact.copy())
    , contactId_(contact.group().cmgid.value_or(0))
{
    // Here `contact` is the parameter, not the member. The 0 that stands in for a missing id never
    // gets into use, because this throw ends the construction.
    if (!contact.group().cmgid)
        throw StateError(QStringLiteral("ContactController needs a saved contact"));
}

ContactController::~ContactController()
{
    close();
}

qint64 ContactController::contactId() const
{
    return contactId_;
}

void ContactController::start()
{
    // A repeated call would follow every stream again; after close() the flag is clear and a new
    // start is possible.
    if (started_)
        return;
    started_ = true;
    contactRow_.follow(CommonGroupManager::instance().groupOfStream(contactId_),
                       [this](const std::optional<CommonGroupBean> &row) {
                           // A deleted row keeps the page on the last one it had.
                           if (row)
                               contact.replace(Contact(*row));
                       });
    loanRows_.follow(dbInstance().dao<LoanDao>().findLoanWithContactAsStream(QString::number(contactId_)),
                     [this](const QList<LoanBean> &rows) {
                         // Kept so that a bill change can recompute the statistics without a new
                         // loan list.
                         lastLoanRows_ = rows;
                         takeLoans(rows);
                     });
    billChanges_ = connect(&dbInstance().changeListener(), &ChangeStream::tableChanged, this,
                           [this](const QString &table) {
                               // Until the first loan list arrives there is nothing to recompute,
                               // and changes to other tables are ignored.
                               if (started_ && lastLoanRows_
                                   && table.compare(QStringLiteral("bill_record"), Qt::CaseInsensitive) == 0)
                                   takeLoans(*lastLoanRows_);
                           });

    BillsStreamQuery billQuery;
    billQuery.where.contactIds = {contactId_};
    billQuery.excludeRefund = true;
    billRows_.follow(BillController::instance().queryBillsAsStream(billQuery),
                     [this](const QList<BillBean> &rows) { bills.replace(rows); });

    IncomeQuery incomeQuery;
    incomeQuery.where.contactIds = {contactId_};
    incomeQuery.groupEnable = false;
    totalRows_.follow(BillController::instance().queryIncomeStream(incomeQuery),
                      [this](const QList<SQLIncomeBean> &rows) {
                          // An empty result leaves the previous totals in place.
                          if (!rows.isEmpty())
                              totals.set(rows.first());
                      });
}

void ContactController::close()
{
    contactRow_.cancel();
    loanRows_.cancel();
    billRows_.cancel();
    totalRows_.cancel();
    disconnect(billChanges_);
    // Makes a takeLoans run still under way outdated, so it publishes nothing after closing.
    ++loanGeneration_;
    started_ = false;
}

void ContactController::takeLoans(const QList<LoanBean> &rows)
{
    // The totals are read list by list; a list that arrives while an older
    // one is being completed replaces it, and the older one is dropped.
    const quint64 generation = ++loanGeneration_;
    QList<LoanBean> completed;
    completed.reserve(rows.size());
    const CashManager &cash = CashManager::instance();
    // Each loan is copied, so the received rows stay unchanged and can be passed in again.
    for (LoanBean loan : rows) {
        loan.statistics = std::make_shared<const LoanStatistics>(cash.queryLoanStatistics(loan));
        // If run 4 is interrupted by run 5, it finds 4 != 5 here and stops, leaving the publishing
        // to run 5.
        if (generation != loanGeneration_)
            return;
        completed.append(std::move(loan));
    }
    loans.replace(std::move(completed));
}

double contactLoanRemain(const LoanBean &loan)
{
    // A loan whose statistics have not been filled in counts as 0.
    return loan.statistics ? loan.statistics->remain() : 0;
}
