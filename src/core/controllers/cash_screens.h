#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// The account screens the accounts controller opens. The account feature
// installs them when it is built; a screen left unset answers none, which
// every caller treats as a cancellation. `context` is the window the screen
// opens in (none: the main window).
struct CashScreens
{
    // The group editor for `group` (none: a new group), showing the shared
    // book when given; the entered group, whose new icon may be "file:" and a
    // local path.
    std::function<QCoro::Task<std::optional<CashGroupBean>>(QObject *context, std::optional<CashGroupBean> group,
                                                            std::optional<BillBookBean> shareBook)>
        editGroup;
    // The groups of `book` to choose from, `current` marked.
    std::function<QCoro::Task<std::optional<CashGroupBean>>(QObject *context, CashGroupBean current,
                                                            std::optional<BillBookBean> book)>
        chooseGroup;
    // The new group for the accounts of `deleted`, out of `candidates`.
    std::function<QCoro::Task<std::optional<CashGroupBean>>(QObject *context, CashGroupBean deleted,
                                                            QList<CashGroupBean> candidates)>
        moveGroupForDelete;
    // The account editor, as a page in `context` when `asPage`, else as a
    // dialog; the saved account.
    std::function<QCoro::Task<std::optional<CashBean>>(QObject *context, std::optional<CashBean> start, bool asPage)>
        editCash;
    // The page of one account.
    std::function<QCoro::Task<>(QObject *context, CashBean cash)> openCash;
    // Moves or handles the bills of an account that is to be deleted.
    std::function<QCoro::Task<std::optional<bool>>(CashBean cash)> moveCashBills;
};
void setCashScreens(CashScreens screens);
const CashScreens &cashScreens();

// How group icons reach the image store. Until the network layer installs
// them an upload answers empty (a failed upload) and nothing is deleted.
struct CashImageStore
{
    // The stored image's address, empty on failure.
    std::function<QCoro::Task<QString>(QByteArray bytes, QString tag)> uploadImage;
    // Deletes a stored image; failures are swallowed.
    std::function<QCoro::Task<>(QString reference)> deleteImage;
};
void setCashImageStore(CashImageStore store);
const CashImageStore &cashImageStore();
// Starts deleting an account or group picture the user no longer uses,
// without waiting; an empty reference deletes nothing.
void deleteCashImage(const std::optional<QString> &reference);

// The shared-book server calls of the account screens. The shared-book
// synchroniser installs them; until then each call shows "操作失败" and
// answers failure, so no shared change is reported as done.
struct ShareBookCashCalls
{
    std::function<QCoro::Task<bool>(QList<CashGroupBean> groups)> setCashGroups;
    // `sRids`: server ids of bills to delete together with the accounts left out.
    std::function<QCoro::Task<bool>(QList<CashBean> cashes, QStringList sRids)> setCashs;
    std::function<QCoro::Task<bool>(QList<CashBean> cashes, QList<CashGroupBean> groups)> setCashsAndGroups;
    std::function<void()> throttleSyncBill;
};
void setShareBookCashCalls(ShareBookCashCalls calls);
// The installed calls, with a failing stand-in for every one left unset.
ShareBookCashCalls shareBookCashCalls();
