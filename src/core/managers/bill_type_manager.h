#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The process-wide keeper of the bill types: every bill_type row in an
// observable list and a map by tid, both following the table through a live
// query; the type lookups every shown bill makes; finding or creating types
// by name; saving and deleting them; the often used types; and the online
// catalogue of category icons, kept in the device-local store.
class BillTypeManager
{
public:
    static BillTypeManager &instance();

    // Start-up and the re-binding after the database file was replaced:
    // drops the live query of the database before, starts fetching the icon
    // catalogue, loads every type and follows the table from then on. Raises
    // the database's StateError when none is open (the caches are emptied
    // first, and nothing is left watching).
    QCoro::Task<> init();
    // Every row by `count`, then the map rebuilt.
    void reload();
    // All rows by `count`, emitted at once and after every change of
    // bill_type; the caller owns it.
    std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> typesStream() const;

    Observable<QList<BillTypeBean>> &observableTypes() { return types_; }
    const QList<BillTypeBean> &types() const { return types_.get(); }
    const QHash<qint64, BillTypeBean> &typeMap() const { return typeMap_; }

    // Test use only: replaces the cache without a database, as a load would.
    void setTypesForTest(const QList<BillTypeBean> &types);

    std::optional<BillTypeBean> typeOf(qint64 tid) const;
    // An unknown id gives a placeholder without id named "未知" (icon "qita").
    BillTypeBean typeOfTid(qint64 tid) const;
    // The first type of that server type id (and of that server book when
    // one is given).
    std::optional<BillTypeBean> typeOfSTid(const QString &sTid, const std::optional<QString> &sBid = {}) const;
    QList<BillTypeBean> subTypesOf(qint64 fatherTid) const;
    QList<BillTypeBean> usefulSubTypesOf(qint64 fatherTid) const;
    // False for 0 and below, whatever types claim them as parent.
    bool hasChild(qint64 tid) const;
    bool hasUsefulChild(qint64 tid) const;
    // Types in use that belong to no shared book, of one income kind when
    // given, by `count` (unset as 0); equal counts keep the cache order.
    QList<BillTypeBean> usefulLocalTypes(std::optional<qint64> income = std::nullopt) const;
    // The top-level ones of usefulLocalTypes.
    QList<BillTypeBean> usefulTypesOfIncome(qint64 income) const;

    // The types of the latest bills of that kind, newest first, at most 6:
    // local types, or those of the shared book `sBid`; limited to the tids of
    // `tids` (a comma-separated list) when it is not empty. Any failure gives
    // an empty list.
    QList<BillTypeBean> offenUseList(qint64 income, const std::optional<QString> &sBid = {},
                                     const std::optional<QString> &tids = {}) const;
    // One above the highest tid the table holds or ever gave (a deleted
    // type's tid is never given again), never below 1001.
    qint64 getNextTid() const;
    // The first local, non-system type of that kind named so (a letter-icon
    // type by its name after the letter); with a sub name, the sub-type of
    // that name under the parent of that name.
    std::optional<BillTypeBean> findInDB(const QString &parentName, const std::optional<QString> &subName,
                                         qint64 income) const;
    // The type to book an imported category on, created (parent, sub-type
    // or both) when missing, with the number of types created.
    std::pair<BillTypeBean, int> createTypeIfNeed(const QString &parentName, const std::optional<QString> &subName,
                                                  qint64 income);
    // What createTypesIfNeed is asked for: one imported category.
    struct TypeRequest
    {
        QString parentName;
        std::optional<QString> subName;
        qint64 income = 0;
    };
    // createTypeIfNeed for many categories at once, in work linear in the
    // types and the requests: one read of the table into a lookup, one batch
    // insert of what is missing, one cache update. Each request's type in
    // order (no tid for an empty name or no kind) and how many were created
    // in all. Meant to run inside the caller's transaction.
    std::pair<QList<BillTypeBean>, int> createTypesIfNeed(const QList<TypeRequest> &requests);
    // Saves one type: a type without tid (or below 1) is inserted with the
    // next tid, which it takes, and is cached at once. Returns the tid, 0 when
    // nothing was saved (no icon unless a letter-icon type, no income, or a
    // tid already taken, after which the type's tid is cleared).
    qint64 updateType(BillTypeBean &type);
    void updateTypes(const QList<BillTypeBean> &types) const;
    // A top-level type's sub-types become top-level types first and the
    // type leaves every book's type list, in one transaction; the bills of
    // the type are the caller's.
    void deleteType(const BillTypeBean &type) const;
    // Takes the tid out of every book's type list; true when a book changed.
    bool removeAllBookOfType(qint64 tid) const;

    // The online icon catalogue: a list of groups {"name", "subs": [{"name",
    // "icon"}]}. Downloaded once per address and kept in the device-local
    // store; any failure gives an empty list.
    QCoro::Task<nlohmann::ordered_json> onlineTypes() const;
    QCoro::Task<> loadIcons() const;

    // Where the catalogue lives; the application installs the server
    // configuration's address. Without one (or when it answers empty) it is
    // "/types/type.gz" on the static site of the application settings.
    void setTypeIconAddressProvider(std::function<QString()> provider);
    QString typeIconAddress() const;

    // A catalogue body is refused when it inflates past this.
    static constexpr qsizetype kCatalogueLimit = qsizetype(32) * 1024 * 1024;

private:
    BillTypeManager() = default;
    void replaceTypes(const QList<BillTypeBean> &types);

    Observable<QList<BillTypeBean>> types_;
    QHash<qint64, BillTypeBean> typeMap_;
    std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> typesSubscription_;
    std::function<QString()> addressProvider_;
};
