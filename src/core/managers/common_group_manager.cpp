/*
 * Serves filtered views of one cached row list and sends edits to the database. The views read
 * `groups_`, by type mainly through `groupsWhere`, while the methods that write rows leave that
 * cache alone and rely on the subscription made in `init` to refresh it. The two deletion
 * coroutines put dialogs and toasts around `deleteGroup`. Contact deletion also looks for linked
 * loans and bills and has them moved before the row goes.
 */
#include "core/managers/common_group_manager.h"

#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/common_group_dao.h"
#include "core/db/daos/loan_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/contact_chooser.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Stored in each row's `type`, so changing a value would hide the rows already saved under it.
constexpr qint64 kReimburse = 1;
constexpr qint64 kContact = 2;
constexpr qint64 kShopping = 3;
constexpr qint64 kMerchant = 4;

const CommonGroupDao &groupDao()
{
    return dbInstance().dao<CommonGroupDao>();
}

// Tags the action sheet's one entry; `deleteContact` goes on only when the choice equals it.
constexpr int kMoveToOtherContact = 1;

// Translates `message` itself, so callers pass the source text.
QCoro::Task<bool> confirmed(QString message)
{
    // Named first: GCC 12 cannot keep string literals of a co_await
    // expression in the coroutine frame.
    const QString title = translate(QStringLiteral("提示"));
    const QString ok = translate(QStringLiteral("确定"));
    const QString cancel = translate(QStringLiteral("取消"));
    const std::optional<bool> answer = co_await showConfirmDialog(title, translate(message), ok, cancel);
    // An empty optional is not equal to true, so a dialog that ends without an answer counts as a
    // refusal.
    co_return answer == true;
}

// Returns false so that a deletion can show the toast and end in one `co_return cancelled()`.
bool cancelled()
{
    showToast(translate(QStringLiteral("操作已取消")));
    return false;
}

// Moves the loans and bills of contact `from` to contact `to` in one
// transaction; raises and leaves everything as it was when any part fails.
void moveContactData(QList<LoanBean> loans, bool hasBills, qint64 from, qint64 to)
{
    AppDatabase &database = dbInstance();
    const QString fromText = QString::number(from);
    const QString toText = QString::number(to);
    // An exception leaves through this call, so the announcements below go out only for a finished
    // move.
    database.database().transaction([&] {
        if (!loans.isEmpty()) {
            // A loan keeps its contact's key as text in `name`: contact 12 is "12" here, while
            // `bill_record.contact` is given the number. The list is a copy, so the caller's loans
            // keep the old name.
            for (LoanBean &loan : loans)
                loan.name = toText;
            database.dao<LoanDao>().updatesFn(loans);
        }
        // The loan statement works on the table rather than the passed list, so it also catches
        // rows still naming the old contact that the list lacks.
        SqlBatch batch = database.database().batch();
        if (!loans.isEmpty())
            batch.execute(QStringLiteral("UPDATE loan SET name = ? WHERE name = ?"), {toText, fromText});
        if (hasBills)
            batch.execute(QStringLiteral("UPDATE bill_record SET contact = ? WHERE contact = ?"), {to, from});
        batch.commit();
    });
    // The batch's statements announce nothing of their own.
    if (!loans.isEmpty())
        database.changeListener().announce(QStringLiteral("loan"));
    if (hasBills)
        database.changeListener().announce(QStringLiteral("bill_record"));
}

} // namespace

CommonGroupManager &CommonGroupManager::instance()
{
    static CommonGroupManager manager;
    return manager;
}

QCoro::Task<> CommonGroupManager::init()
{
    // Cancelled first, so that a second `init` does not leave the earlier query feeding the cache
    // as well.
    subscription_.cancel();
    // Loaded directly, so the views hold rows without waiting for the stream's first delivery.
    reload();
    subscription_.follow(groupDao().allStream(), [this](const QList<CommonGroupBean> &groups) { groups_.set(groups); });
    co_return;
}

void CommonGroupManager::reload()
{
    groups_.set(groupDao().all());
}

std::optional<CommonGroupBean> CommonGroupManager::groupOf(std::optional<qint64> cmgid) const
{
    // Two empty optionals compare equal, so without this guard an empty key would match a cached
    // row that has no key.
    if (!cmgid)
        return std::nullopt;
    for (const CommonGroupBean &group : groups()) {
        if (group.cmgid == cmgid)
            return group;
    }
    return std::nullopt;
}

std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> CommonGroupManager::groupOfStream(qint64 cmgid) const
{
    // Watches the database instead of the cache; the caller owns the query.
    return groupDao().ofCmgid(cmgid);
}

QList<CommonGroupBean> CommonGroupManager::groupsWhere(qint64 type, std::optional<bool> archived) const
{
    QList<CommonGroupBean> result;
    for (const CommonGroupBean &group : groups()) {
        // A row is archived when `del` holds a value, whichever it is. An empty `archived` accepts
        // both kinds, false only rows without `del`, true only rows with it.
        if (group.type == type && (!archived || group.del.has_value() == *archived))
            result.append(group);
    }
    return result;
}

QList<Contact> CommonGroupManager::contactsWhere(std::optional<bool> archived) const
{
    QList<Contact> contacts;
    for (const CommonGroupBean &group : groupsWhere(kContact, archived))
        contacts.append(Contact(group));
    return contacts;
}

QList<CommonGroupBean> CommonGroupManager::reimburseGroups() const
{
    // An empty filter: archived projects are listed too.
    return groupsWhere(kReimburse, std::nullopt);
}

QList<CommonGroupBean> CommonGroupManager::activeMerchants() const
{
    return groupsWhere(kMerchant, false);
}

QList<CommonGroupBean> CommonGroupManager::archivedMerchants() const
{
    return groupsWhere(kMerchant, true);
}

QList<Contact> CommonGroupManager::activeContacts() const
{
    return contactsWhere(false);
}

QList<Contact> CommonGroupManager::archivedContacts() const
{
    return contactsWhere(true);
}

QList<Contact> CommonGroupManager::allContacts() const
{
    return contactsWhere(std::nullopt);
}

QList<ShoppingGroup> CommonGroupManager::shoppingGroups() const
{
    QList<ShoppingGroup> lists;
    for (const CommonGroupBean &group : groupsWhere(kShopping, std::nullopt))
        lists.append(ShoppingGroup(group));
    return lists;
}

// Compares names untrimmed and counts archived rows, so an archived "Rent" still makes "Rent"
// exist.
bool CommonGroupManager::exist(const QString &name, qint64 type) const
{
    for (const CommonGroupBean &group : groups()) {
        if (group.type == type && group.name == name)
            return true;
    }
    return false;
}

std::optional<CommonGroupBean> CommonGroupManager::groupOfName(const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const CommonGroupBean &group : groups()) {
        if (group.type == kMerchant && group.name.trimmed() == trimmed)
            return group;
    }
    return std::nullopt;
}

std::optional<CommonGroupBean> CommonGroupManager::findOrCreateGroup(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (std::optional<CommonGroupBean> found = groupOfName(trimmed)) {
        // `found` is a copy: clearing `del` restores the row in the database and in the result,
        // while the cache follows with the next delivery.
        if (found->del) {
            found->del.reset();
            groupDao().updateFn(*found);
        }
        return found;
    }
    CommonGroupBean merchant;
    merchant.type = kMerchant;
    merchant.name = trimmed;
    merchant.date = QDateTime::currentDateTime();
    // Positions count from 0 and archived merchants are included: with three merchants at 0, 1 and
    // 2 the new one gets 3.
    merchant.sort = groupsWhere(kMerchant, std::nullopt).size();
    merchant.cmgid = groupDao().insertFn(merchant);
    return merchant;
}

// Sets the key on its own copy, so the caller must take the returned row to learn it.
CommonGroupBean CommonGroupManager::updateGroup(CommonGroupBean group)
{
    if (group.cmgid)
        groupDao().updateFn(group);
    else
        group.cmgid = groupDao().insertFn(group);
    return group;
}

void CommonGroupManager::onReorder(QList<CommonGroupBean> groups, qsizetype oldIndex, qsizetype newIndex)
{
    if (oldIndex < 0 || oldIndex >= groups.size())
        return;
    const CommonGroupBean moved = groups.takeAt(oldIndex);
    // Taking the row out shifts the later ones down by one. Moving B from 1 to 3 in A B C D leaves
    // A C D, the target becomes 2, and the result is A C B D.
    const qsizetype target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    // The list is one shorter by now; inserting at its size appends, so a `newIndex` past the end
    // puts the row last.
    groups.insert(std::clamp<qsizetype>(target, 0, groups.size()), moved);
    for (qsizetype position = 0; position < groups.size(); ++position)
        groups[position].sort = position;
    groupDao().updatesFn(groups);
}

bool CommonGroupManager::archiveGroup(CommonGroupBean group)
{
    if (!group.cmgid)
        return false;
    // The views test only whether `del` holds a value, so setting it archives the row and
    // resetting it restores the row.
    group.del = 1;
    groupDao().updateFn(group);
    return true;
}

bool CommonGroupManager::unarchiveGroup(CommonGroupBean group)
{
    if (!group.cmgid)
        return false;
    group.del.reset();
    groupDao().updateFn(group);
    return true;
}

void CommonGroupManager::deleteGroup(const CommonGroupBean &group)
{
    if (group.cmgid)
        groupDao().deleteFn(group);
}

// Takes the row by value because the coroutine suspends at the dialog, and a reference could
// outlive the caller's object.
QCoro::Task<bool> CommonGroupManager::deleteMerchant(CommonGroupBean merchant)
{
    if (!merchant.cmgid)
        co_return false;
    // Named before the await for the same reason as the strings in `confirmed`.
    const QString question = QStringLiteral("确定要删除该商家吗？");
    if (!co_await confirmed(question))
        co_return cancelled();
    deleteGroup(merchant);
    showToast(translate(QStringLiteral("删除成功")));
    co_return true;
}

QCoro::Task<bool> CommonGroupManager::deleteContact(Contact contact)
{
    const QString question = QStringLiteral("确定要删除该联系人吗？");
    if (!co_await confirmed(question))
        co_return cancelled();

    const qint64 cmgid = contact.group().cmgid.value_or(0);
    const QList<LoanBean> loans = CashManager::instance().getLoansByContact(cmgid);
    BillQuery query;
    query.where.contactIds.append(cmgid);
    // Only whether bills exist matters here; the move finds them by contact in SQL.
    const bool hasBills = !BillController::instance().queryBills(query).isEmpty();

    if (!loans.isEmpty() || hasBills) {
        QList<ActionSheetItem> items;
        items.append({translate(QStringLiteral("移至其他联系人")), kMoveToOtherContact});
        const QString title = translate(QStringLiteral("联系人的关联数据处理"));
        const std::optional<int> choice = co_await showActionSheetDialog(title, items);
        // An empty choice differs from the tag too, so closing the sheet cancels the deletion.
        if (choice != kMoveToOtherContact)
            co_return cancelled();
        // The query's contact list holds just the contact being deleted, so it serves as the
        // exclusion list.
        const std::optional<Contact> target = co_await chooseContact(true, query.where.contactIds);
        // Moving data to the same contact would leave it pointing at the row about to be deleted,
        // and a contact without key cannot be referred to.
        if (!target || !target->group().cmgid || *target->group().cmgid == cmgid)
            co_return cancelled();
        try {
            moveContactData(loans, hasBills, cmgid, *target->group().cmgid);
        } catch (const std::exception &error) {
            logError(QStringLiteral("moving the data of contact %1 failed").arg(cmgid), error);
            showToast(translate(QStringLiteral("操作失败")));
            co_return false;
        }
    }

    // Reached when nothing was linked or the move has finished. The deletion is not part of the
    // move's transaction, so if it fails the moved data stays with the new contact.
    deleteGroup(contact.group());
    showToast(translate(QStringLiteral("删除成功")));
    co_return true;
}
