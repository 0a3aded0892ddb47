#pragma once

#include "core/db/beans/saving_bank_bean.h"
#include "core/db/watched_query.h"

#include <QList>

#include <memory>
#include <optional>

// The saving plans' data service: saves, reorders and deletes plans and
// hands out their live queries. It keeps no state of its own, so there is
// nothing to re-bind after the database was replaced; every call reaches the
// database open at that moment (and raises the database's StateError while
// none is).
class SavingBankManager
{
public:
    static SavingBankManager &instance();

    // Gives withdrawals without a slot the next free slots first; a plan
    // without id is inserted and gets its new id, else its row is rewritten.
    SavingBankBean update(SavingBankBean plan) const;
    // Rewrites the rows of all plans in one call (after a reorder or an
    // archive of several).
    void updates(const QList<SavingBankBean> &plans) const;
    // Deletes the plan's row; a plan that was never saved is left alone.
    void remove(const SavingBankBean &plan) const;
    // Whether a stored plan still shows `image`: such a picture must stay.
    bool namesImage(const QString &image) const;

    // Live queries of the open database; they emit at once and after every
    // change of saving_bank. The caller owns them and drops them with the
    // database.
    std::unique_ptr<WatchedQuery<std::optional<SavingBankBean>>> savingBankOfAsStream(qint64 savingId) const;
    // Every plan, archived ones included, by `sort`.
    std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> all() const;
    std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> archives() const;

private:
    SavingBankManager() = default;
};
