/*
 * Serves tags from an in-memory list with an index by id, and writes tags and their bill links to
 * the database. Both the live query and reload feed replaceTags, which keeps list and index in
 * step. Methods that write tag rows call reload before they return, so the caller sees the new
 * state without waiting for the live query. Where links or bill texts change outside a caller's
 * batch, the touched tables are announced by hand once the write is done.
 */
#include "core/managers/tag_manager.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/placeholders.h"
#include "core/db/daos/tag_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/id_order.h"

namespace {

const QString kTagLinkTable = QStringLiteral("bill_tag_rel");

// The tags text without the first entry equal to `tagId`; entries that are
// not numbers read as 0. None when nothing is left.
std::optional<QString> tagsTextWithout(const std::optional<QString> &text, qint64 tagId)
{
    // None and empty text both give none. Without tag 7, "3,7,9" becomes "3,9", "7" becomes none,
    // and "3,x,7" becomes "3,0" because the unreadable entry is written back as 0.
    if (!text || text->isEmpty())
        return std::nullopt;
    QList<qint64> ids;
    for (const QString &part : text->split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = part.toLongLong(&ok);
        ids.append(ok ? id : 0);
    }
    ids.removeOne(tagId);
    if (ids.isEmpty())
        return std::nullopt;
    QStringList parts;
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

} // namespace

TagManager &TagManager::instance()
{
    static TagManager manager;
    return manager;
}

QCoro::Task<> TagManager::init()
{
    // The old subscription goes first, so it cannot deliver rows while the new one is being set
    // up. The reload then fills the cache at once, before the stream has delivered anything.
    subscription_.cancel();
    reload();
    subscription_.follow(dbInstance().dao<TagDao>().findAllStream(),
                         [this](const QList<TagBean> &tags) { replaceTags(tags); });
    co_return;
}

void TagManager::reload()
{
    replaceTags(dbInstance().dao<TagDao>().findAll());
}

void TagManager::setTags(const QList<TagBean> &tags)
{
    replaceTags(tags);
}

void TagManager::replaceTags(const QList<TagBean> &tags)
{
    // The index is rebuilt before the list is set, so an observer told of the new list can already
    // call tagOf. Ids 4, 9, 4 give the positions 4 at 0 and 9 at 1; rows without an id get no
    // entry.
    indexById_.clear();
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // The first of two rows with one id wins, as a linear search would.
        if (tags[i].tagId && !indexById_.contains(*tags[i].tagId))
            indexById_.insert(*tags[i].tagId, i);
    }
    tags_.set(tags);
}

std::optional<TagBean> TagManager::tagOf(qint64 tagId) const
{
    const auto found = indexById_.constFind(tagId);
    if (found == indexById_.cend())
        return std::nullopt;
    // The stored position is valid only because replaceTags renews index and list together;
    // changing tags_ anywhere else would break this lookup.
    return tags()[*found];
}

std::optional<TagBean> TagManager::tagOfSTagId(const QString &sTagId) const
{
    // The index covers tagId only, so this scans the list and returns the first match.
    for (const TagBean &tag : tags()) {
        if (tag.sTagId == sTagId)
            return tag;
    }
    return std::nullopt;
}

QList<TagBean> TagManager::tagsOf(const QList<qint64> &tagIds) const
{
    // All ids travel as one JSON parameter, so the statement stays the same for any number of
    // them. SQL does not return rows in the order of the ids, hence the helper that arranges them
    // by tagId.
    return readInIdOrder(QStringLiteral("SELECT * FROM tag WHERE tagId IN (SELECT value FROM json_each(?1))"), tagIds,
                         &TagBean::tagId, &TagDao::fromRow);
}

std::optional<TagBean> TagManager::updateTag(TagBean tag)
{
    // Checked against the cache, not the table. The tagId comparison lets a tag keep its own name:
    // tag 5 does not clash with its cached row, while a new tag, having no id, clashes with any
    // keyed row of the same name, book and group.
    for (const TagBean &cached : tags()) {
        if (cached.sBid == tag.sBid && cached.name == tag.name && cached.father == tag.father
            && cached.tagId != tag.tagId)
            return std::nullopt;
    }
    const TagDao &dao = dbInstance().dao<TagDao>();
    if (tag.tagId)
        dao.updateFn(tag);
    else
        tag.tagId = dao.insertFn(tag);
    reload();
    return tag;
}

void TagManager::updateTags(const QList<TagBean> &tags)
{
    if (tags.isEmpty())
        return;
    const TagDao &dao = dbInstance().dao<TagDao>();
    if (tags.first().tagId)
        dao.updatesFn(tags);
    else
        dao.insertsFn(tags);
    reload();
}

bool TagManager::isTagUsing(const TagBean &tag) const
{
    const QList<SqlRow> rows = dbInstance().database().rawQuery(
        QStringLiteral("SELECT 1 FROM bill_tag_rel WHERE tagId = ?1 LIMIT 1"), {SqlValue(tag.tagId)});
    // One link is enough to answer, so the query stops at the first row. It looks at the links,
    // not at the bills' tags text.
    return !rows.isEmpty();
}

void TagManager::recreateBillTagRel(const QList<TagBean> &tags, qint64 rid, SqlBatch &batch) const
{
    // The delete must be queued before the inserts, or it would remove the new links too. An empty
    // list therefore leaves the bill without links. Nothing is announced here.
    batch.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId = ?1"), {rid});
    for (const TagBean &tag : tags) {
        if (!tag.tagId || *tag.tagId <= 0)
            continue;
        // A tag listed twice is one link, not a failed save of the bill.
        batch.execute(QStringLiteral("INSERT OR IGNORE INTO bill_tag_rel (billId, tagId) VALUES (?1, ?2)"),
                      {rid, *tag.tagId});
    }
}

void TagManager::deleteTagRels(const QList<qint64> &rids, SqlBatch *batch) const
{
    if (rids.isEmpty())
        return;
    const QString sql = QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN (SELECT value FROM json_each(?1))");
    const SqlArgs args {idListJson(rids)};
    // With a batch the delete is only handed over, and no change is announced from here.
    if (batch) {
        batch->execute(sql, args);
        return;
    }
    AppDatabase &database = dbInstance();
    // Announced only when rows were really removed, so watchers do not query again for nothing.
    if (database.database().execute(sql, args) > 0)
        database.changeListener().announce(kTagLinkTable);
}

void TagManager::deleteTag(const TagBean &tag)
{
    if (!tag.tagId) {
        reload();
        return;
    }
    const qint64 tagId = *tag.tagId;
    AppDatabase &database = dbInstance();
    SqlConnection &sql = database.database();
    // Counted outside the lambda because the announcements below need the numbers after the
    // transaction has ended.
    qint64 removedLinks = 0;
    qsizetype changedBills = 0;
    qint64 removedTags = 0;
    sql.transaction([&] {
        // Must run before the links are deleted: the join finds the bills through those links and
        // would return nothing afterwards.
        const QList<SqlRow> bills = sql.rawQuery(QStringLiteral("SELECT B.rid, B.tags FROM bill_record B "
                                                                "JOIN bill_tag_rel R ON R.billId = B.rid "
                                                                "WHERE R.tagId = ?1"),
                                                 {tagId});
        // Every link goes, those of bills that no longer exist included.
        removedLinks = sql.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE tagId = ?1"), {tagId});
        for (const SqlRow &bill : bills) {
            // Each bill's own text is rewritten; for tag 7, "3,7" is stored as "3", and a lone "7"
            // as no text.
            sql.execute(QStringLiteral("UPDATE bill_record SET tags = ?1 WHERE rid = ?2"),
                        {SqlValue(tagsTextWithout(bill.optText(QStringLiteral("tags")), tagId)),
                         bill.value(QStringLiteral("rid"))});
        }
        changedBills = bills.size();
        removedTags = sql.execute(QStringLiteral("DELETE FROM tag WHERE tagId = ?1"), {tagId});
    });
    // Announced after the transaction, so that watchers reading again see the finished state; an
    // exception from it skips all of this.
    ChangeStream &changes = database.changeListener();
    if (removedTags > 0)
        changes.announce(QStringLiteral("tag"));
    if (removedLinks > 0)
        changes.announce(kTagLinkTable);
    if (changedBills > 0)
        changes.announce(QStringLiteral("bill_record"));
    reload();
}
