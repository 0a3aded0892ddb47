/*
 * Keeps the bill types in memory as an observable list plus a map by tid, and both change in
 * replaceTypes alone. init fills them from the table and then subscribes to a live query, so later
 * table changes come back through the same path. Plain lookups read this cache, while findInDB,
 * offenUseList and createTypesIfNeed query the database. New types take their tid from getNextTid
 * and are appended to the cache straight after the insert, so that a caller can use them before
 * the live query runs again. The icon catalogue is separate: it is downloaded, kept in the
 * key-value store and parsed on request.
 */
#include "core/managers/bill_type_manager.h"

#include "common/app_settings.h"
#include "common/bounded_json.h"
#include "common/digests.h"
#include "common/file_logger.h"
#include "common/gzip_text.h"
#include "common/http_fetch.h"
#include "common/integer_list.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/bill_type_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_writes.h"
#include "core/managers/book_manager.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

namespace {

const QString kStorageTypeIcons = QStringLiteral("kStorageTypeIcons");
// Holds the MD5 of the address the stored catalogue came from, not of the catalogue itself.
const QString kStorageTypeIconsMd5 = QStringLiteral("kStorageTypeIcons_md5");
// SQLite's message for a duplicate tid, which updateType looks for inside the exception text. It
// contains the table and column name, so renaming either one would make a taken tid look like any
// other failure.
const QString kUniqueTidFailure = QStringLiteral("UNIQUE constraint failed: bill_type.tid");
constexpr qint64 kFirstUserTid = 1001;
// An insert that fails for another reason than a taken tid is tried again
// with a fresh tid this many times in all.
constexpr int kInsertAttempts = 3;

BillTypeDao &billTypeDao()
{
    return dbInstance().dao<BillTypeDao>();
}

// Both an absent father and a father of 0 mean top level, and the SQL in findInDB tests the same
// two cases.
bool isTopLevel(const BillTypeBean &type)
{
    return !type.fatherTid || *type.fatherTid == 0;
}

// Gives the comma-separated form that integersOf reads back, for example 3,7,12. An empty list
// gives an empty string, which would make an empty IN list, so offenUseList returns before that
// can happen.
QString idList(const QList<qint64> &ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

// The catalogue text of a downloaded body: gzip when it starts with the gzip
// signature, else plain UTF-8; a body that is neither reads as no groups.
QString catalogueText(const QByteArray &body)
{
    if (body.size() >= 2 && quint8(body.at(0)) == 31 && quint8(body.at(1)) == 139) {
        if (std::optional<QString> text = gunzipText(body, BillTypeManager::kCatalogueLimit))
            return *text;
        logInfo(QStringLiteral("the type icon catalogue is not a readable gzip stream"), QStringLiteral("types"));
    }
    return utf8Text(body).value_or(QStringLiteral("[]"));
}

} // namespace

BillTypeManager &BillTypeManager::instance()
{
    static BillTypeManager manager;
    return manager;
}

QCoro::Task<> BillTypeManager::init()
{
    // A repeated init drops the earlier subscription first, so that one listener at a time feeds
    // the cache.
    typesSubscription_.reset();
    // Not awaited: the coroutine runs on by itself, and a slow download does not hold up the
    // loading of the types.
    loadIcons();
    if (!DB::instance().isOpen())
        replaceTypes({});
    reload();
    // Subscribed after the direct read above, so the cache is already filled when init ends and
    // does not depend on the first delivery of the query.
    typesSubscription_ = typesStream();
    typesSubscription_->listen(nullptr, [this](const QList<BillTypeBean> &types) { replaceTypes(types); });
    co_return;
}

void BillTypeManager::reload()
{
    replaceTypes(billTypeDao().findAllBillType());
}

std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> BillTypeManager::typesStream() const
{
    return billTypeDao().findAllBillTypeAsStream();
}

void BillTypeManager::setTypesForTest(const QList<BillTypeBean> &types)
{
    replaceTypes(types);
}

void BillTypeManager::replaceTypes(const QList<BillTypeBean> &types)
{
    // The map is built whole before it replaces the old one, so a lookup
    // made from a listener of the list already sees the new rows.
    QHash<qint64, BillTypeBean> map;
    for (const BillTypeBean &type : types) {
        // A type without a tid stays in the list but cannot be found by tid. If two types share a
        // tid, the later one wins in the map while the list keeps both.
        if (type.tid)
            map.insert(*type.tid, type);
    }
    typeMap_ = std::move(map);
    types_.set(types);
}

std::optional<BillTypeBean> BillTypeManager::typeOf(qint64 tid) const
{
    const auto found = typeMap_.constFind(tid);
    if (found == typeMap_.cend())
        return std::nullopt;
    return *found;
}

// Unlike typeOf this has an answer for any tid: an unknown one gives a placeholder with a
// translated name and the qita icon, so callers that only display a type need no empty case.
BillTypeBean BillTypeManager::typeOfTid(qint64 tid) const
{
    if (std::optional<BillTypeBean> type = typeOf(tid))
        return *type;
    BillTypeBean unknown;
    unknown.name = translate(QStringLiteral("未知"));
    unknown.icon = QStringLiteral("qita");
    return unknown;
}

// Without sBid the first type in list order with this sTid is returned, whichever book it belongs
// to.
std::optional<BillTypeBean> BillTypeManager::typeOfSTid(const QString &sTid, const std::optional<QString> &sBid) const
{
    for (const BillTypeBean &type : types()) {
        if (type.sTid == sTid && (!sBid || type.sBid == sBid))
            return type;
    }
    return std::nullopt;
}

// An absent fatherTid equals no number, so asking for 0 finds the types that store 0 but not those
// without a father, although isTopLevel treats both alike.
QList<BillTypeBean> BillTypeManager::subTypesOf(qint64 fatherTid) const
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types()) {
        if (type.fatherTid == fatherTid)
            result.append(type);
    }
    return result;
}

QList<BillTypeBean> BillTypeManager::usefulSubTypesOf(qint64 fatherTid) const
{
    QList<BillTypeBean> result = subTypesOf(fatherTid);
    // A type counts as deleted as soon as del holds a value, whatever that value is.
    result.removeIf([](const BillTypeBean &type) { return type.del.has_value(); });
    return result;
}

bool BillTypeManager::hasChild(qint64 tid) const
{
    // 0 stands for no father, so without this check every top-level type storing 0 would count as
    // a child of tid 0.
    if (tid <= 0)
        return false;
    return std::any_of(types().cbegin(), types().cend(),
                       [tid](const BillTypeBean &type) { return type.fatherTid == tid; });
}

bool BillTypeManager::hasUsefulChild(qint64 tid) const
{
    if (tid <= 0)
        return false;
    return std::any_of(types().cbegin(), types().cend(),
                       [tid](const BillTypeBean &type) { return type.fatherTid == tid && !type.del; });
}

// Without income, types of any income are returned. The order is by ascending count with a missing
// count read as 0, and ties keep their list order: counts 5, none, 2, 0 come out as none, 0, 2, 5.
QList<BillTypeBean> BillTypeManager::usefulLocalTypes(std::optional<qint64> income) const
{
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : types()) {
        if (!type.del && !type.isShare() && (!income || type.income == income))
            result.append(type);
    }
    std::stable_sort(result.begin(), result.end(), [](const BillTypeBean &a, const BillTypeBean &b) {
        return a.count.value_or(0) < b.count.value_or(0);
    });
    return result;
}

QList<BillTypeBean> BillTypeManager::usefulTypesOfIncome(qint64 income) const
{
    QList<BillTypeBean> result = usefulLocalTypes(income);
    // Filtering after the sort keeps the order by count.
    result.removeIf([](const BillTypeBean &type) { return !isTopLevel(type); });
    return result;
}

// Returns up to six types that are not deleted, the one with the latest bill first. Without sBid
// only types that have no sBid are considered. A database error is logged and gives an empty list.
QList<BillTypeBean> BillTypeManager::offenUseList(qint64 income, const std::optional<QString> &sBid,
                                                  const std::optional<QString> &tids) const
{
    try {
        QString sql
            = QStringLiteral("SELECT bill_type.tid AS tid, MAX(bill_record.billTime) AS lastTime FROM bill_record "
                             "JOIN bill_type ON bill_record.tid = bill_type.tid "
                             "WHERE bill_record.income = ?1 AND bill_type.del IS NULL");
        SqlArgs args {income};
        if (sBid) {
            sql += QStringLiteral(" AND bill_type.sBid = ?2");
            args.append(*sBid);
        } else {
            sql += QStringLiteral(" AND bill_type.sBid IS NULL");
        }
        // An absent or empty tids means no restriction, whereas a text in which no integer is
        // found allows nothing and gives an empty result.
        if (tids && !tids->isEmpty()) {
            const QList<qint64> allowed = integersOf(*tids);
            if (allowed.isEmpty())
                return {};
            // Only integers parsed here reach the statement text.
            sql += QStringLiteral(" AND bill_type.tid IN (%1)").arg(idList(allowed));
        }
        // Each type appears once with the time of its newest bill, and equal times are ordered by
        // tid so that the result is stable.
        sql += QStringLiteral(" GROUP BY bill_type.tid ORDER BY lastTime DESC, bill_type.tid ASC LIMIT 6");
        QList<BillTypeBean> result;
        // The rows give just the order. The types themselves come from the cache, and a tid the
        // cache does not hold is left out, so fewer than six may be returned.
        for (const SqlRow &row : DB::instance().sql().rawQuery(sql, args)) {
            for (const BillTypeBean &type : types()) {
                if (type.tid == row.integer(QStringLiteral("tid"))) {
                    result.append(type);
                    break;
                }
            }
        }
        return result;
    } catch (const std::exception &error) {
        logError(QStringLiteral("offenUseList"), error);
        return {};
    }
}

qint64 BillTypeManager::getNextTid() const
{
    // Deleted tids stay behind in budgets, templates, recurring bills and
    // the default parameters, so the next tid starts above every one ever
    // given, not just above those the table still holds.
    qint64 highest = 1000;
    // With a closed database the cache alone decides.
    if (DB::instance().isOpen())
        highest = BillTypeWrites::highestGivenTid(DB::instance().sql());
    // The cache counts too: it may hold types the table lost behind its back.
    for (const BillTypeBean &type : types())
        highest = std::max(highest, type.tid.value_or(highest));
    // Tids up to 1000 are never handed out here. With 40 as the highest the result is 1001; with
    // 1007 given in the database and 1009 in the cache it is 1010. Nothing is reserved, so two
    // calls without an insert between them return the same number.
    return std::max<qint64>(kFirstUserTid - 1, highest) + 1;
}

// Looks up a sub type under its parent, or a top-level type when subName is absent or empty.
// Deleted types match as well, so createTypeIfNeed reuses them instead of adding a second type of
// the same name.
std::optional<BillTypeBean> BillTypeManager::findInDB(const QString &parentName, const std::optional<QString> &subName,
                                                      qint64 income) const
{
    // A letter-icon type is named by its first character plus the name
    // proper; any other extend1 value never matches.
    const auto matches = [](const QString &alias, const QString &parameter) {
        // With extend1 '1' a stored name XFood matches Food, since substr counts from 1 and
        // position 2 skips the letter. With extend1 NULL the whole name has to be equal.
        return QStringLiteral(
                   "((%1.extend1 = '1' AND substr(%1.name, 2) = %2) OR (%1.extend1 IS NULL AND %1.name = %2))")
            .arg(alias, parameter);
    };
    // Tids 495 to 512 are left out, both ends included. isLocal in createTypesIfNeed repeats this
    // rule, so the two must change together.
    const QString local = QStringLiteral("t.sBid IS NULL AND (t.tid < 495 OR t.tid > 512) AND t.income = ?1");
    QString sql;
    SqlArgs args {income};
    if (subName && !subName->isEmpty()) {
        // The local and income conditions apply to the sub type only; the parent is matched by
        // name alone.
        sql = QStringLiteral("SELECT t.* FROM bill_type t JOIN bill_type p ON t.fatherTid = p.tid WHERE ") + local
            + QStringLiteral(" AND ") + matches(QStringLiteral("t"), QStringLiteral("?2")) + QStringLiteral(" AND ")
            + matches(QStringLiteral("p"), QStringLiteral("?3")) + QStringLiteral(" LIMIT 1");
        args << *subName << parentName;
    } else {
        sql = QStringLiteral("SELECT t.* FROM bill_type t WHERE ") + local
            + QStringLiteral(" AND (t.fatherTid IS NULL OR t.fatherTid = 0) AND ")
            + matches(QStringLiteral("t"), QStringLiteral("?2")) + QStringLiteral(" LIMIT 1");
        args << parentName;
    }
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return BillTypeDao::fromRow(rows.first());
}

// Returns the type and how many types were added. If neither Food nor its sub type Lunch exists,
// both are made and the answer is Lunch with 2; if Food exists, Lunch with 1; if both exist, Lunch
// with 0.
std::pair<BillTypeBean, int> BillTypeManager::createTypeIfNeed(const QString &parentName,
                                                               const std::optional<QString> &subName, qint64 income)
{
    if (parentName.isEmpty())
        return {BillTypeBean(), 0};
    if (std::optional<BillTypeBean> found = findInDB(parentName, subName, income))
        return {*found, 0};
    int created = 0;
    std::optional<BillTypeBean> parent = findInDB(parentName, std::nullopt, income);
    if (!parent) {
        BillTypeBean fresh;
        fresh.name = parentName;
        fresh.icon = QStringLiteral("qita");
        fresh.income = income;
        fresh.tid = updateType(fresh);
        parent = fresh;
        created = 1;
    }
    if (!subName || subName->isEmpty())
        return {*parent, created};
    BillTypeBean sub;
    sub.name = *subName;
    sub.icon = QStringLiteral("qita");
    sub.income = income;
    // A sub type made under a deleted parent is marked deleted like it, so it does not show up as
    // useful on its own.
    sub.del = parent->del;
    sub.fatherTid = parent->tid;
    updateType(sub);
    return {sub, created + 1};
}

// Does the work of createTypeIfNeed for a whole batch with one read of the table and one insert.
// The answers are in the order of the requests, one for each, with an empty type for a request
// without a parent name or with income 0.
std::pair<QList<BillTypeBean>, int> BillTypeManager::createTypesIfNeed(const QList<TypeRequest> &requests)
{
    // The names findInDB matches: a letter-icon type by its name after the
    // letter, a type without extend1 by its name, any other by none.
    const auto properName = [](const BillTypeBean &type) -> std::optional<QString> {
        if (type.useWord())
            return type.name.value_or(QString()).mid(1);
        if (!type.extend1)
            return type.name.value_or(QString());
        return std::nullopt;
    };
    const auto isLocal = [](const BillTypeBean &type) {
        const qint64 tid = type.tid.value_or(0);
        return !type.sBid && (tid < 495 || tid > 512);
    };
    // The separator character keeps the parts of a key apart: without it parent ab with sub c and
    // parent a with sub bc would give the same key.
    const auto parentKey
        = [](qint64 income, const QString &name) { return QString::number(income) + QChar(0x1f) + name; };
    const auto subKey = [](qint64 income, const QString &parentName, const QString &name) {
        return QString::number(income) + QChar(0x1f) + parentName + QChar(0x1f) + name;
    };

    // The first match in table order wins, as findInDB's does.
    const QList<BillTypeBean> stored = billTypeDao().findAllBillType();
    // The pointers lead into stored, which is const and must outlive this map.
    QHash<qint64, const BillTypeBean *> byTid;
    for (const BillTypeBean &type : stored) {
        if (type.tid)
            byTid.insert(*type.tid, &type);
    }
    QHash<QString, BillTypeBean> parents;
    QHash<QString, BillTypeBean> subs;
    for (const BillTypeBean &type : stored) {
        const std::optional<QString> name = properName(type);
        // A type without income is passed over because in findInDB a NULL income equals nothing.
        if (!name || !isLocal(type) || !type.income)
            continue;
        const qint64 father = type.fatherTid.value_or(0);
        if (father == 0) {
            const QString key = parentKey(*type.income, *name);
            if (!parents.contains(key))
                parents.insert(key, type);
            continue;
        }
        // A sub type whose father is not in the table is skipped, as the join in findInDB drops it
        // too.
        const BillTypeBean *parent = byTid.value(father, nullptr);
        if (!parent)
            continue;
        if (const std::optional<QString> parentName = properName(*parent)) {
            const QString key = subKey(*type.income, *parentName, *name);
            if (!subs.contains(key))
                subs.insert(key, type);
        }
    }
    // Asked for once and then counted up here, because the new rows are not inserted until the end
    // and getNextTid would keep returning the same number. Starting at 1005, a new parent gets
    // 1005 and its sub type 1006.
    qint64 nextTid = getNextTid();
    QList<BillTypeBean> fresh;
    int created = 0;
    QList<BillTypeBean> answers;
    answers.reserve(requests.size());
    for (const TypeRequest &request : requests) {
        if (request.parentName.isEmpty() || request.income == 0) {
            answers.append(BillTypeBean());
            continue;
        }
        const bool hasSub = request.subName && !request.subName->isEmpty();
        if (hasSub) {
            const auto found = subs.constFind(subKey(request.income, request.parentName, *request.subName));
            if (found != subs.cend()) {
                answers.append(*found);
                continue;
            }
        }
        const QString pKey = parentKey(request.income, request.parentName);
        auto parent = parents.find(pKey);
        if (parent == parents.end()) {
            BillTypeBean made;
            made.name = request.parentName;
            made.icon = QStringLiteral("qita");
            made.income = request.income;
            made.tid = nextTid++;
            fresh.append(made);
            ++created;
            // Entered at once, so that a later request in the batch with the same parent and
            // income reuses this type instead of making another.
            parent = parents.insert(pKey, made);
        }
        if (!hasSub) {
            answers.append(*parent);
            continue;
        }
        BillTypeBean sub;
        sub.name = *request.subName;
        sub.icon = QStringLiteral("qita");
        sub.income = request.income;
        sub.del = parent->del;
        sub.fatherTid = parent->tid;
        sub.tid = nextTid++;
        fresh.append(sub);
        ++created;
        // A repeated request finds this entry, gets the same tid and does not raise the count.
        subs.insert(subKey(request.income, request.parentName, *request.subName), sub);
        answers.append(sub);
    }
    if (!fresh.isEmpty()) {
        // Parents come before their sub types in the list. An exception from the insert is not
        // caught here, so it reaches the caller with the cache unchanged.
        billTypeDao().insertsFn(fresh);
        // Cached at once and once, so that the caller's next steps find them.
        QList<BillTypeBean> withNew = types();
        withNew.append(fresh);
        replaceTypes(withNew);
    }
    return {answers, created};
}

// Saves a type and returns its tid, or 0 when it is refused or cannot be inserted. A tid of at
// least 1 means update, anything else means insert, in which case the new tid is also written into
// the caller's object.
qint64 BillTypeManager::updateType(BillTypeBean &type)
{
    // Only a letter-icon type may do without an icon.
    if ((!type.icon || type.icon->isEmpty()) && !type.useWord())
        return 0;
    if (!type.income)
        return 0;
    if (type.tid && *type.tid >= 1) {
        // The cache is not touched on this path, it follows through the live query. Errors are not
        // caught here either, unlike those of an insert.
        billTypeDao().updatesFn({type});
        return *type.tid;
    }
    for (int attempt = 1;; ++attempt) {
        type.tid = getNextTid();
        try {
            billTypeDao().insertFn(type);
            break;
        } catch (const std::exception &error) {
            // A taken tid ends the call at once with 0. Other errors go round the loop again until
            // the third attempt has failed.
            if (QString::fromUtf8(error.what()).contains(kUniqueTidFailure)) {
                logError(QStringLiteral("continue updateType ") + QString::number(*type.tid), error);
                // Cleared so that the caller's object does not carry a tid for which no row was
                // written.
                type.tid.reset();
                return 0;
            }
            if (attempt == kInsertAttempts) {
                logError(QStringLiteral("updateType gave up after %1 attempts").arg(attempt), error);
                type.tid.reset();
                return 0;
            }
        }
    }
    // Cached at once, so that the caller finds it before the live query has
    // run again.
    QList<BillTypeBean> withNew = types();
    withNew.append(type);
    replaceTypes(withNew);
    return *type.tid;
}

void BillTypeManager::updateTypes(const QList<BillTypeBean> &types) const
{
    billTypeDao().updatesFn(types);
}

void BillTypeManager::deleteType(const BillTypeBean &type) const
{
    BillTypeWrites::deleteType(type, std::nullopt);
}

// Takes the tid out of the types of each book that lists it, so 3,7,12 becomes 3,12 for tid 7.
// Returns whether a book changed.
bool BillTypeManager::removeAllBookOfType(qint64 tid) const
{
    QList<BillBookBean> changed;
    // Works on a copy of each book; the changes reach the book manager in one update of all
    // changed books below.
    for (BillBookBean book : BookManager::instance().books()) {
        if (!book.types || book.types->isEmpty())
            continue;
        QList<qint64> ids = integersOf(*book.types);
        if (!ids.removeOne(tid))
            continue;
        book.types = idList(ids);
        changed.append(book);
    }
    if (changed.isEmpty())
        return false;
    BookManager::instance().updateBillBooks(changed);
    return true;
}

void BillTypeManager::setTypeIconAddressProvider(std::function<QString()> provider)
{
    addressProvider_ = std::move(provider);
}

// The provider has precedence, and an empty answer from it falls back to the configured site.
QString BillTypeManager::typeIconAddress() const
{
    if (addressProvider_) {
        if (QString address = addressProvider_(); !address.isEmpty())
            return address;
    }
    return AppSettings::instance().value(QStringLiteral("static_site")) + QStringLiteral("/types/type.gz");
}

// Returns the catalogue as a JSON array and logs errors instead of passing them on, so callers get
// an empty array on failure.
QCoro::Task<nlohmann::ordered_json> BillTypeManager::onlineTypes() const
{
    using Json = nlohmann::ordered_json;
    try {
        const QString address = typeIconAddress();
        const QString fingerprint = generateMD5(address);
        KeyValueStore &store = KeyValueStore::instance();
        QString text = store.hasData(kStorageTypeIcons) ? store.readString(kStorageTypeIcons) : QString();
        // The fingerprint depends on the address alone, so a stored catalogue is used without a
        // request until the address changes.
        if (store.readString(kStorageTypeIconsMd5) != fingerprint) {
            const HttpAnswer answer = co_await fetchOnce(QNetworkRequest(QUrl(address)));
            // With any other answer the text stored earlier stays in use, and because the
            // fingerprint is not updated the next call tries the download again.
            if (answer.status == 200 && !answer.body.isEmpty()) {
                text = catalogueText(answer.body);
                store.write(kStorageTypeIcons, Json(text.toStdString()));
                // Written after the text: if the first write fails with an exception, the old
                // fingerprint remains and the catalogue is fetched again.
                store.write(kStorageTypeIconsMd5, Json(fingerprint.toStdString()));
            }
        }
        if (text.isEmpty())
            co_return Json::array();
        Json groups = BoundedJson::parseOrdered(text.toStdString());
        // Valid JSON that is not an array counts as no groups.
        co_return groups.is_array() ? groups : Json::array();
    } catch (const std::exception &error) {
        logError(QStringLiteral("onlineTypes"), error);
    }
    co_return Json::array();
}

QCoro::Task<> BillTypeManager::loadIcons() const
{
    // The result is dropped; the call is made for its effect of filling the store.
    co_await onlineTypes();
}
