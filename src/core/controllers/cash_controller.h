#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

class QObject;

// The controller behind the account screens, bound to one book: which
// groups, accounts and tags the book shows (a shared book its own, else the
// local ones), and the user's account actions. Every screen makes its own;
// it keeps nothing but the book id, so each query reads the managers' lists
// as they are now. Local changes go through the account manager, changes of
// a shared book to the server through the shared-book calls.
class CashController
{
public:
    explicit CashController(std::optional<qint64> bookId = std::nullopt);

    Observable<std::optional<qint64>> &bookId() { return bookId_; }

    BillBookBean book() const;
    bool isShare() const;
    bool isMulti() const;

    // The book's groups, led by the entry "默认分组" (no id, sort 0) while
    // some account has no group that can be found.
    QList<CashGroupBean> groups() const;
    QList<CashBean> cashes() const;
    // The accounts of `group`; for the entry without id those without a
    // group that can be found.
    QList<CashBean> cashesOfGroup(const CashGroupBean &group) const;
    // `cashes` without the archived ones.
    QList<CashBean> availableCashesIncludeHidden() const;
    bool hasHideCashes() const;
    QList<TagBean> tags() const;

    QCoro::Task<std::optional<CashGroupBean>> addGroup(QObject *context);
    QCoro::Task<std::optional<CashBean>> addCash(std::optional<CashGroupBean> group = std::nullopt, bool asPage = false,
                                                 QObject *context = nullptr);
    QCoro::Task<> showCashAction(QObject *context, CashGroupBean group, CashBean cash);
    QCoro::Task<> openCash(QObject *context, CashBean cash);
    QCoro::Task<> showGroupAction(QObject *context, QList<CashGroupBean> groups, CashGroupBean group);
    // Moves the group at `from` before the one at `to` (counted with it still
    // in place) and saves every group's position as its sort.
    void groupSort(QList<CashGroupBean> groups, qsizetype from, qsizetype to);
    // Saves the edited account `edited`, whose amount holds the new current
    // balance; `stored` is the account before the edit (none: a new one). A
    // changed balance is either carried by a difference bill or absorbed by
    // the opening value, as the user chooses.
    // `written`, when given, receives the account as stored (a local
    // creation with its new id).
    QCoro::Task<bool> setCash(CashBean edited, std::optional<CashBean> stored, CashBean *written = nullptr);
    // Sets the current balance of `cash` to `balance`, as setCash does.
    QCoro::Task<bool> updateAmount(CashBean cash, double balance);
    QCoro::Task<bool> deleteCash(QObject *context, CashBean cash);

    // The balance an account record shows without its bills.
    static double shownBalance(const CashBean &cash);
    // The credit limit that shownBalance subtracts.
    static double countedLimit(const CashBean &cash);

private:
    // Saves the income (510) or expense (511) bill that carries `difference`.
    void createAdjuestBill(const CashBean &cash, double difference) const;
    QCoro::Task<> editGroup(QObject *context, QList<CashGroupBean> groups, CashGroupBean group);
    QCoro::Task<> deleteGroup(QObject *context, QList<CashGroupBean> groups, CashGroupBean group);
    std::optional<BillBookBean> shareBook() const;
    bool belongsTo(const CashBean &cash, const CashGroupBean &group) const;
    bool hasKnownGroup(const CashBean &cash) const;
    // Writes an account; a shared one goes to the server as part of its
    // book's accounts, and only then into the local table.
    QCoro::Task<bool> saveExisting(CashBean cash);

    Observable<std::optional<qint64>> bookId_;
};
