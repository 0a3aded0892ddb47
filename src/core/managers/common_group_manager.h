#pragma once

#include "common/observable.h"
#include "core/beans/contact.h"
#include "core/beans/shopping_group.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/query_subscription.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>
#include <optional>

// The process-wide keeper of the common-group rows: reimbursement projects
// (type 1), contacts (2), shopping lists (3) and merchants (4). The cache
// mirrors table `common_group` through a live query once `init` ran, so the
// views lag a write until the query has run again.
class CommonGroupManager
{
public:
    static CommonGroupManager &instance();

    // Drops the earlier subscription, loads every row and follows the table
    // from then on. Runs at start-up and again after the file was replaced.
    QCoro::Task<> init();
    void reload();

    // Every row of every kind by `sort`, archived ones included.
    const QList<CommonGroupBean> &groups() const { return groups_.get(); }
    Observable<QList<CommonGroupBean>> &observableGroups() { return groups_; }
    // Test only: replaces the cache without the database.
    void setGroups(const QList<CommonGroupBean> &groups) { groups_.set(groups); }

    std::optional<CommonGroupBean> groupOf(std::optional<qint64> cmgid) const;
    // The row of `cmgid`, again after every change of the table.
    std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> groupOfStream(qint64 cmgid) const;

    QList<CommonGroupBean> reimburseGroups() const;
    QList<CommonGroupBean> activeMerchants() const;
    QList<CommonGroupBean> archivedMerchants() const;
    QList<Contact> activeContacts() const;
    QList<Contact> archivedContacts() const;
    QList<Contact> allContacts() const;
    QList<ShoppingGroup> shoppingGroups() const;

    // Whether a row of `type` has exactly this name.
    bool exist(const QString &name, qint64 type) const;
    // The merchant, archived or not, whose trimmed name is the trimmed
    // `name`; none for a blank name.
    std::optional<CommonGroupBean> groupOfName(const QString &name) const;
    // The merchant of that name, restored when archived, or a new one at the
    // end of the merchants; none for a blank name.
    std::optional<CommonGroupBean> findOrCreateGroup(const QString &name);

    // A row without key is inserted; the row comes back with its key.
    CommonGroupBean updateGroup(CommonGroupBean group);
    // Moves the row at `oldIndex` of the list as shown to `newIndex` (counted
    // with the row still in its old place) and saves every row's new `sort`.
    void onReorder(QList<CommonGroupBean> groups, qsizetype oldIndex, qsizetype newIndex);
    // False for an unsaved row.
    bool archiveGroup(CommonGroupBean group);
    bool unarchiveGroup(CommonGroupBean group);
    // Rows pointing at it from other tables are left alone.
    void deleteGroup(const CommonGroupBean &group);

    // Asks first; true when the merchant row was deleted. Its bills keep its
    // id. A row without key gives false without asking.
    QCoro::Task<bool> deleteMerchant(CommonGroupBean merchant);
    // Asks first; a contact still named by loans or bills is deleted only
    // after they were moved to another contact the user chooses. The move is
    // one transaction: a failure (toast "操作失败", false) leaves every loan
    // and bill with the old contact and the contact in place.
    QCoro::Task<bool> deleteContact(Contact contact);

private:
    CommonGroupManager() = default;
    QList<CommonGroupBean> groupsWhere(qint64 type, std::optional<bool> archived) const;
    QList<Contact> contactsWhere(std::optional<bool> archived) const;

    Observable<QList<CommonGroupBean>> groups_;
    QuerySubscription subscription_;
};
