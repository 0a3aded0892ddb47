#include "core/managers/share_book_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/bill_type_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"
#include "core/http/apis_book.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QHash>
#include <QSet>

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kMoveFirstSystemType = 495;
constexpr qint64 kMoveLastSystemType = 512;

bool moveIsSystemType(qint64 tid)
{
    return tid >= kMoveFirstSystemType && tid <= kMoveLastSystemType;
}

bool moveHasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// "?, ?, ?": one bound value each.
QString moveMarksOf(qsizetype count)
{
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(QStringLiteral("?"));
    return list.join(QStringLiteral(", "));
}

// The columns a move writes of each bill. The move reads them all, with
// the rid first: what it reads is what a refusal of the server puts back.
const QStringList kMovedBillColumns {QStringLiteral("bid"),  QStringLiteral("sBid"),    QStringLiteral("sRid"),
                                     QStringLiteral("tid"),  QStringLiteral("updator"), QStringLiteral("creator"),
                                     QStringLiteral("cid"),  QStringLiteral("toCid"),   QStringLiteral("unsync"),
                                     QStringLiteral("tags"), QStringLiteral("members")};
enum MovedColumn {
    movedBid,
    movedSBid,
    movedSRid,
    movedTid,
    movedUpdator,
    movedCreator,
    movedCid,
    movedToCid,
    movedUnsync,
    movedTags,
    movedMembers
};

// What the move reads of one bill: its rid and its written columns as
// stored, in the order of kMovedBillColumns.
struct MovedBill
{
    qint64 rid = 0;
    SqlArgs stored;
    std::optional<qint64> tid;
    std::optional<qint64> cid;
    std::optional<qint64> toCid;
    std::optional<qint64> creator;
    std::optional<qint64> updator;
    std::optional<QString> members;
    std::optional<QString> tags;
    std::optional<QString> sRid;
    std::optional<QString> sBid;
    std::optional<qint64> unsync;
};

MovedBill moveBillOf(const SqlRow &row)
{
    MovedBill bill;
    bill.rid = row.optInteger(QStringLiteral("rid")).value_or(0);
    for (int i = 0; i < int(kMovedBillColumns.size()); ++i)
        bill.stored.append(row.at(i + 1));
    bill.tid = row.optInteger(QStringLiteral("tid"));
    bill.cid = row.optInteger(QStringLiteral("cid"));
    bill.toCid = row.optInteger(QStringLiteral("toCid"));
    bill.creator = row.optInteger(QStringLiteral("creator"));
    bill.updator = row.optInteger(QStringLiteral("updator"));
    bill.members = row.optText(QStringLiteral("members"));
    bill.tags = row.optText(QStringLiteral("tags"));
    bill.sRid = row.optText(QStringLiteral("sRid"));
    bill.sBid = row.optText(QStringLiteral("sBid"));
    bill.unsync = row.optInteger(QStringLiteral("unsync"));
    return bill;
}

// What a refusal of the server after the commit puts back: the moved bills'
// written columns as the move read them, and their links, copied by the
// database into temporary tables of the connection in the transaction that
// rewrites them (the links never leave the database).
class BillMoveKept
{
public:
    BillMoveKept()
    {
        static int moves = 0;
        const QString suffix = QString::number(++moves);
        members_ = QStringLiteral("move_kept_member_") + suffix;
        tags_ = QStringLiteral("move_kept_tag_") + suffix;
    }

    // Inside the rewrite's transaction, before it: a rollback takes the
    // copies away with it. Of the bills only `columns`, the ones the move
    // writes, go back; the move leaves the others as they are.
    void keep(SqlConnection &sql, const QString &ridsJson, const QList<int> &columns)
    {
        columns_ = columns;
        for (const auto &[copy, table] : {std::pair {members_, QStringLiteral("bill_member_rel")},
                                          std::pair {tags_, QStringLiteral("bill_tag_rel")}})
            sql.execute(QStringLiteral("CREATE TEMP TABLE `%1` AS SELECT * FROM main.`%2` WHERE billId IN (SELECT "
                                       "value FROM json_each(?1))")
                            .arg(copy, table),
                        {ridsJson});
        kept_ = true;
    }

    // The bills and their links back as stored, through the bills' own
    // triggers so that every figure kept beside them follows; the categories
    // the move made go. One transaction.
    void restore(SqlConnection &sql, const QList<MovedBill> &bills, const QList<qint64> &createdTypes)
    {
        if (!kept_)
            return;
        QStringList names;
        for (const int column : std::as_const(columns_))
            names.append(kMovedBillColumns.at(column));
        sql.transaction([&] {
            for (const char *table : {"bill_member_rel", "bill_tag_rel"})
                sql.execute(QStringLiteral("DELETE FROM main.%1 WHERE billId IN (SELECT value FROM json_each(?1))")
                                .arg(QLatin1String(table)),
                            {idListJson(ridsOf(bills))});
            constexpr qsizetype kRows = 100;
            for (qsizetype from = 0; from < bills.size(); from += kRows) {
                const qsizetype rows = std::min(kRows, bills.size() - from);
                SqlArgs values;
                for (qsizetype i = from; i < from + rows; ++i) {
                    values.append(bills.at(i).rid);
                    for (const int column : std::as_const(columns_))
                        values.append(bills.at(i).stored.at(column));
                }
                sql.execute(BillDao::groupedUpdateSql(names, rows), values);
            }
            sql.execute(QStringLiteral("INSERT INTO main.bill_member_rel SELECT * FROM temp.`%1`").arg(members_));
            sql.execute(QStringLiteral("INSERT INTO main.bill_tag_rel SELECT * FROM temp.`%1`").arg(tags_));
            if (!createdTypes.isEmpty())
                sql.execute(QStringLiteral("DELETE FROM main.bill_type WHERE tid IN (SELECT value FROM json_each(?1))"),
                            {idListJson(createdTypes)});
        });
    }

    // Called whatever the outcome, once the copies are of no more use.
    void drop(SqlConnection &sql) noexcept
    {
        if (!kept_)
            return;
        kept_ = false;
        try {
            for (const QString &table : {members_, tags_})
                sql.execute(QStringLiteral("DROP TABLE IF EXISTS temp.`%1`").arg(table));
        } catch (const std::exception &error) {
            logError(QStringLiteral("moveBookBills"), error);
        }
    }

    static QList<qint64> ridsOf(const QList<MovedBill> &bills)
    {
        QList<qint64> rids;
        rids.reserve(bills.size());
        for (const MovedBill &bill : bills)
            rids.append(bill.rid);
        return rids;
    }

private:
    QString members_;
    QString tags_;
    QList<int> columns_;
    bool kept_ = false;
};

// What a move made, so that a failure can take it away again.
struct BillMoveState
{
    QHash<qint64, qint64> types;
    QHash<qint64, qint64> members;
    QHash<qint64, qint64> tags;
    QHash<QString, qint64> parentTags;
    QHash<qint64, qint64> cashes;
    qint64 nextTid = 0;
    QList<qint64> createdTypes;
    QList<qint64> createdMembers;
    QList<qint64> createdTags;
    QList<qint64> createdGroups;
    QList<qint64> createdCashes;
    // What this move made, by name (a tag by its parent and name): the
    // caches learn of new rows only later, and two source rows of one name
    // must meet on one personal row.
    QHash<QString, qint64> madeMembers;
    QHash<QString, qint64> madeTags;
    QHash<QString, qint64> madeGroups;
    QHash<QString, qint64> madeCashes;
};

QString moveTagKey(const QString &name, const std::optional<qint64> &father)
{
    return QString::number(father.value_or(0)) + QLatin1Char('\x1f') + name;
}

// A personal copy of `source` as a new category row in `batch`.
qint64 moveCopyType(SqlBatch &batch, BillMoveState &state, const BillTypeBean &source, std::optional<qint64> parent)
{
    BillTypeBean copy = source;
    copy.tid = state.nextTid++;
    copy.fatherTid = parent;
    copy.sTid.reset();
    copy.spTid.reset();
    copy.sBid.reset();
    batch.insert(QStringLiteral("bill_type"), BillTypeDao::toRow(copy));
    state.createdTypes.append(*copy.tid);
    return *copy.tid;
}

void moveMapTypes(SqlBatch &batch, BillMoveState &state, const QList<MovedBill> &bills, const BillBookBean &from)
{
    QList<BillTypeBean> candidates;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (!type.isShare() && !moveIsSystemType(type.tid.value_or(0)))
            candidates.append(type);
    }
    const QList<BillTypeBean> sources = from.allTypes();
    const auto sourceOf = [&sources](qint64 tid) -> std::optional<BillTypeBean> {
        for (const BillTypeBean &type : sources) {
            if (type.tid == tid)
                return type;
        }
        return std::nullopt;
    };
    const auto isTop = [](const BillTypeBean &type) { return type.fatherTid.value_or(0) < 1; };
    for (const MovedBill &bill : bills) {
        const qint64 tid = bill.tid.value_or(0);
        if (tid == 0 || state.types.contains(tid))
            continue;
        if (moveIsSystemType(tid)) {
            state.types.insert(tid, tid);
            continue;
        }
        const std::optional<BillTypeBean> source = sourceOf(tid);
        if (!source)
            continue;
        if (isTop(*source)) {
            const auto found = std::find_if(candidates.cbegin(), candidates.cend(), [&](const BillTypeBean &type) {
                return type.income == source->income && type.name == source->name && isTop(type);
            });
            state.types.insert(tid, found != candidates.cend() ? found->tid.value_or(0)
                                                               : moveCopyType(batch, state, *source, std::nullopt));
            continue;
        }
        const qint64 p = *source->fatherTid;
        if (!state.types.contains(p)) {
            const BillTypeBean parent = BillTypeManager::instance().typeOfTid(p);
            const auto found = std::find_if(candidates.cbegin(), candidates.cend(), [&](const BillTypeBean &type) {
                return type.income == parent.income && type.shortname() == parent.shortname() && isTop(type);
            });
            state.types.insert(p, found != candidates.cend() ? found->tid.value_or(0)
                                                             : moveCopyType(batch, state, parent, std::nullopt));
        }
        const qint64 mappedParent = state.types.value(p);
        const auto found = std::find_if(candidates.cbegin(), candidates.cend(), [&](const BillTypeBean &type) {
            return type.fatherTid == mappedParent && type.shortname() == source->shortname();
        });
        state.types.insert(tid, found != candidates.cend() ? found->tid.value_or(0)
                                                           : moveCopyType(batch, state, *source, mappedParent));
    }
}

void moveMapMembers(BillMoveState &state, const QList<qint64> &ids)
{
    MemberManager &manager = MemberManager::instance();
    for (const qint64 mid : ids) {
        if (state.members.contains(mid))
            continue;
        const std::optional<MemberBean> source = manager.memberOf(mid);
        if (!source)
            continue;
        const QList<MemberBean> &members = manager.members();
        const auto found = std::find_if(members.cbegin(), members.cend(), [&](const MemberBean &member) {
            return !member.isShare() && member.name == source->name;
        });
        if (found != members.cend()) {
            state.members.insert(mid, found->mid.value_or(0));
            continue;
        }
        if (state.madeMembers.contains(source->name)) {
            state.members.insert(mid, state.madeMembers.value(source->name));
            continue;
        }
        MemberBean copy = MemberBean::fromJson(source->toJson());
        copy.mid.reset();
        copy.sBid.reset();
        copy.sMid.reset();
        copy.userId.reset();
        const MemberBean saved = manager.updateMember(copy);
        state.members.insert(mid, saved.mid.value_or(0));
        state.createdMembers.append(saved.mid.value_or(0));
        state.madeMembers.insert(source->name, saved.mid.value_or(0));
    }
}

// A personal tag like `source` under `father` (none: a top-level one).
qint64 moveMadeTag(BillMoveState &state, const TagBean &source, std::optional<qint64> father)
{
    TagBean tag;
    tag.name = source.name;
    tag.type = source.type;
    tag.bookId = source.bookId;
    tag.color = source.color;
    tag.del = source.del;
    tag.sort = source.sort;
    tag.father = father;
    const std::optional<TagBean> saved = TagManager::instance().updateTag(tag);
    if (!saved || !saved->tagId)
        throw AppException(QStringLiteral("迁移失败"));
    state.createdTags.append(*saved->tagId);
    state.madeTags.insert(moveTagKey(source.name, father), *saved->tagId);
    return *saved->tagId;
}

void moveMapTags(BillMoveState &state, const QList<qint64> &ids)
{
    TagManager &manager = TagManager::instance();
    const auto personal = [&manager, &state](const QString &name,
                                             const std::optional<qint64> &father) -> std::optional<qint64> {
        for (const TagBean &tag : manager.tags()) {
            if (!tag.isShare() && tag.name == name && tag.father.value_or(0) == father.value_or(0))
                return tag.tagId;
        }
        const QString key = moveTagKey(name, father);
        if (state.madeTags.contains(key))
            return state.madeTags.value(key);
        return std::nullopt;
    };
    for (const qint64 id : ids) {
        if (state.tags.contains(id))
            continue;
        const std::optional<TagBean> source = manager.tagOf(id);
        if (!source)
            continue;
        qint64 parent = 0;
        if (moveHasText(source->spTagId)) {
            const QString &server = *source->spTagId;
            if (state.parentTags.contains(server)) {
                parent = state.parentTags.value(server);
            } else {
                if (const std::optional<TagBean> group = manager.tagOfSTagId(server)) {
                    const std::optional<qint64> found = personal(group->name, std::nullopt);
                    parent = found ? *found : moveMadeTag(state, *group, std::nullopt);
                }
                state.parentTags.insert(server, parent);
            }
        }
        const std::optional<qint64> father = parent > 0 ? std::optional<qint64>(parent) : std::nullopt;
        const std::optional<qint64> found = personal(source->name, father);
        state.tags.insert(id, found ? *found : moveMadeTag(state, *source, father));
    }
}

void moveMapCashes(BillMoveState &state, const QList<qint64> &ids, const BillBookBean &from)
{
    CashManager &manager = CashManager::instance();
    for (const qint64 cid : ids) {
        if (state.cashes.contains(cid))
            continue;
        const CashBean source = manager.cashOf(cid);
        if (!source.cid)
            continue;
        const QString name = source.name + QStringLiteral(" (") + from.name + QStringLiteral(")");
        const QList<CashBean> &cashes = manager.cashes();
        const auto found = std::find_if(cashes.cbegin(), cashes.cend(), [&](const CashBean &cash) {
            return !cash.isShare() && cash.name == name;
        });
        if (found != cashes.cend()) {
            state.cashes.insert(cid, found->cid.value_or(0));
            continue;
        }
        if (state.madeCashes.contains(name)) {
            state.cashes.insert(cid, state.madeCashes.value(name));
            continue;
        }
        qint64 group = 0;
        if (moveHasText(source.sCgid)) {
            const QList<CashGroupBean> &groups = manager.cashGroups();
            const auto sourceGroup = std::find_if(groups.cbegin(), groups.cend(),
                                                  [&](const CashGroupBean &g) { return g.sCgid == source.sCgid; });
            if (sourceGroup != groups.cend()) {
                const auto personal = std::find_if(groups.cbegin(), groups.cend(), [&](const CashGroupBean &g) {
                    return !moveHasText(g.sBid) && g.name == sourceGroup->name;
                });
                if (personal != groups.cend()) {
                    group = personal->cgid.value_or(0);
                } else if (state.madeGroups.contains(sourceGroup->name)) {
                    group = state.madeGroups.value(sourceGroup->name);
                } else {
                    CashGroupBean made;
                    made.name = sourceGroup->name;
                    made.sort = sourceGroup->sort;
                    made.icon = sourceGroup->icon;
                    group = manager.updateCashGroup(made).cgid.value_or(0);
                    state.createdGroups.append(group);
                    state.madeGroups.insert(made.name, group);
                }
            }
        }
        CashBean copy = source;
        copy.name = name;
        copy.ctid = group;
        copy.cid.reset();
        copy.bid.reset();
        copy.sCid.reset();
        copy.sBid.reset();
        copy.sCgid.reset();
        const CashBean saved = manager.updateCash(copy);
        state.cashes.insert(cid, saved.cid.value_or(0));
        state.createdCashes.append(saved.cid.value_or(0));
        state.madeCashes.insert(name, saved.cid.value_or(0));
    }
}

// Which of kMovedBillColumns a move writes: a column every moved bill
// holds empty before and after is left out, and with it the upkeep of every
// index over it (a shared book's bills without transfers leave the target
// account's indexes alone).
QList<int> moveWrittenColumns(const QList<MovedBill> &bills)
{
    bool sBid = false, sRid = false, tid = false, updator = false, creator = false, cid = false, toCid = false,
         unsync = false, tags = false, members = false;
    for (const MovedBill &bill : bills) {
        sBid = sBid || bill.sBid;
        sRid = sRid || bill.sRid;
        tid = tid || bill.tid;
        updator = updator || bill.updator;
        creator = creator || bill.creator;
        cid = cid || bill.cid;
        toCid = toCid || bill.toCid;
        unsync = unsync || bill.unsync;
        tags = tags || moveHasText(bill.tags);
        members = members || bill.members;
    }
    const bool written[] = {true, sBid, sRid, tid, updator, creator, cid, toCid, unsync, tags, members};
    QList<int> columns;
    for (int i = 0; i < int(std::size(written)); ++i) {
        if (written[i])
            columns.append(i);
    }
    return columns;
}

// The splits of the moved bills, read once for each stored text: most
// bills of a book share a few splits.
class MovedSplits
{
public:
    const std::optional<BillMembers> &of(const std::optional<QString> &text)
    {
        if (!text)
            return none_;
        auto found = splits_.find(*text);
        if (found == splits_.end())
            found = splits_.insert(*text, BillMembersConverter::instance().decode(text));
        return *found;
    }
    const QHash<QString, std::optional<BillMembers>> &all() const { return splits_; }

private:
    QHash<QString, std::optional<BillMembers>> splits_;
    std::optional<BillMembers> none_;
};

std::optional<qint64> moveMappedOrNone(const QHash<qint64, qint64> &map, const std::optional<qint64> &id)
{
    if (!id || !map.contains(*id))
        return std::nullopt;
    return map.value(*id);
}

// The rewrite of the moved bills: each stored split and tag list is mapped
// once (most bills of a book share a few), its links go into a temporary
// table, and the database writes every bill's links from it in one
// statement a table, joined on the bills' stored texts; the bills' rows
// follow a hundred to a statement. The table lives in the rewrite's
// transaction and goes with it.
class BillMoveRewrite
{
public:
    BillMoveRewrite(const BillMoveState &state, const BillBookBean &to)
        : state_(state)
        , bid_(to.bid.value_or(0))
    {
    }

    // The split stored as `text`, mapped: its members moved onto their
    // counterparts (0 for none), and one link a distinct counterpart with
    // the amounts of the members merged onto it added up.
    void addSplit(const QString &text, std::optional<BillMembers> split)
    {
        if (split) {
            QList<qint64> order;
            QHash<qint64, double> amounts;
            for (BillMember &member : split->members) {
                member.mid = state_.members.value(member.mid, 0);
                if (member.mid == 0)
                    continue;
                if (!amounts.contains(member.mid))
                    order.append(member.mid);
                amounts[member.mid] += member.amount;
            }
            for (qsizetype i = 0; i < order.size(); ++i)
                links_.append({qint64(memberLink), text, i, order.at(i), amounts.value(order.at(i))});
        }
        splits_.insert(text, BillMembersConverter::instance().encode(split));
    }

    // The tag list stored as `text`, mapped: each id onto its counterpart
    // (0 for none), one link a distinct counterpart. An empty list stays.
    void addTags(const QString &text)
    {
        if (text.isEmpty()) {
            tags_.insert(text, text);
            return;
        }
        QStringList mapped;
        QList<qint64> linked;
        for (const QString &piece : text.split(QLatin1Char(','))) {
            const qint64 target = state_.tags.value(piece.trimmed().toLongLong(), 0);
            mapped.append(QString::number(target));
            if (target != 0 && !linked.contains(target))
                linked.append(target);
        }
        for (qsizetype i = 0; i < linked.size(); ++i)
            links_.append({qint64(tagLink), text, i, linked.at(i), SqlValue()});
        tags_.insert(text, mapped.join(QLatin1Char(',')));
    }

    // In the rewrite's transaction: the old links of `bills` go, the new
    // ones come from their stored splits and tags, and the `columns` of
    // kMovedBillColumns are written, the bills made personal bills of the
    // target book.
    void write(SqlConnection &sql, const QList<MovedBill> &bills, const QString &ridsJson, const QList<int> &columns)
    {
        sql.execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(kLinks));
        sql.execute(QStringLiteral("CREATE TEMP TABLE %1 (kind INTEGER NOT NULL, old NOT NULL, seq INTEGER NOT "
                                   "NULL, id INTEGER NOT NULL, amount REAL, PRIMARY KEY (kind, old, seq)) WITHOUT "
                                   "ROWID")
                        .arg(kLinks));
        constexpr qsizetype kLinkRows = 150;
        const QString row = QStringLiteral("(?, ?, ?, ?, ?)");
        for (qsizetype from = 0; from < links_.size(); from += kLinkRows) {
            const qsizetype count = std::min(kLinkRows, links_.size() - from);
            QStringList marks;
            SqlArgs values;
            for (qsizetype i = from; i < from + count; ++i) {
                marks.append(row);
                values.append(links_.at(i));
            }
            sql.execute(QStringLiteral("INSERT INTO temp.%1 VALUES %2").arg(kLinks, marks.join(QLatin1Char(','))),
                        values);
        }
        const SqlArgs args {ridsJson};
        for (const char *table : {"bill_member_rel", "bill_tag_rel"})
            sql.execute(QStringLiteral("DELETE FROM main.%1 WHERE billId IN (SELECT value FROM json_each(?1))")
                            .arg(QLatin1String(table)),
                        args);
        // The links follow the stored texts, so they are written before the
        // bills' texts are.
        sql.execute(QStringLiteral("INSERT INTO main.bill_member_rel (billId, memberId, amount) SELECT B.rid, L.id, "
                                   "L.amount FROM json_each(?1) AS R JOIN main.bill_record AS B ON B.rid = R.value "
                                   "JOIN temp.%1 AS L ON L.kind = %2 AND L.old = B.members")
                        .arg(kLinks)
                        .arg(int(memberLink)),
                    args);
        sql.execute(QStringLiteral("INSERT INTO main.bill_tag_rel (billId, tagId) SELECT B.rid, L.id FROM "
                                   "json_each(?1) AS R JOIN main.bill_record AS B ON B.rid = R.value JOIN temp.%1 AS "
                                   "L ON L.kind = %2 AND L.old = B.tags")
                        .arg(kLinks)
                        .arg(int(tagLink)),
                    args);
        sql.execute(QStringLiteral("DROP TABLE temp.%1").arg(kLinks));

        // Bound a hundred bills to a statement: cheaper for the database
        // than a lookup of each mapped column in a table, a subquery each.
        QStringList names;
        for (const int column : columns)
            names.append(kMovedBillColumns.at(column));
        constexpr qsizetype kBillRows = 100;
        for (qsizetype from = 0; from < bills.size(); from += kBillRows) {
            const qsizetype count = std::min(kBillRows, bills.size() - from);
            SqlArgs values;
            for (qsizetype i = from; i < from + count; ++i)
                appendRow(values, bills.at(i), columns);
            sql.execute(BillDao::groupedUpdateSql(names, count), values);
        }
    }

private:
    enum LinkKind { memberLink, tagLink };
    static constexpr QLatin1StringView kLinks {"move_link"};

    // The bill's rid and the new values of its `columns`: the server's ids
    // and the unsent mark go, as a personal bill has none.
    void appendRow(SqlArgs &values, const MovedBill &bill, const QList<int> &columns) const
    {
        const SqlValue written[] = {bid_,
                                    SqlValue(),
                                    SqlValue(),
                                    moveMappedOrNone(state_.types, bill.tid),
                                    moveMappedOrNone(state_.members, bill.updator),
                                    moveMappedOrNone(state_.members, bill.creator),
                                    moveMappedOrNone(state_.cashes, bill.cid),
                                    moveMappedOrNone(state_.cashes, bill.toCid),
                                    SqlValue(),
                                    bill.tags ? tags_.value(*bill.tags) : SqlValue(),
                                    bill.members ? splits_.value(*bill.members) : SqlValue()};
        static_assert(std::size(written) == movedMembers + 1);
        values.append(bill.rid);
        for (const int column : columns)
            values.append(written[column]);
    }

    const BillMoveState &state_;
    qint64 bid_ = 0;
    QHash<QString, SqlValue> splits_;
    QHash<QString, SqlValue> tags_;
    QList<SqlArgs> links_;
};

// Runs `run` for each chunk of at most 500 ids with their placeholders.
void moveForIdChunks(const QList<qint64> &ids, const std::function<void(const QString &, const SqlArgs &)> &run)
{
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QList<qint64> chunk = ids.mid(from, 500);
        SqlArgs args;
        for (const qint64 id : chunk)
            args.append(id);
        run(moveMarksOf(chunk.size()), args);
    }
}

// Deletes the members, tags, groups and accounts the move inserted, each
// table announced after its rows went.
void moveRemoveCreated(const BillMoveState &state)
{
    const std::pair<const char *, const char *> tables[] = {
        {"member", "mid"}, {"tag", "tagId"}, {"cash_group", "cgid"}, {"cash", "cid"}};
    const QList<qint64> *sets[] = {&state.createdMembers, &state.createdTags, &state.createdGroups,
                                   &state.createdCashes};
    for (int i = 0; i < 4; ++i) {
        if (sets[i]->isEmpty())
            continue;
        moveForIdChunks(*sets[i], [&](const QString &list, const SqlArgs &args) {
            DB::instance().sql().execute(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                                             .arg(QLatin1String(tables[i].first), QLatin1String(tables[i].second), list),
                                         args);
        });
        DB::instance().streamController().announce(QLatin1String(tables[i].first));
    }
}

void moveReloadAfterMove()
{
    BillTypeManager::instance().reload();
    MemberManager::instance().reload();
    TagManager::instance().reload();
    QCoro::Task<> cashes = CashManager::instance().reload();
    Q_UNUSED(cashes);
}

} // namespace

QCoro::Task<bool> ShareBookManager::moveBookBills(BillBookBean from, BillBookBean to)
{
    BillQuery query;
    query.where.bids = {from.bid.value_or(0)};
    // A closed database (during a restore) has no bills to move.
    if (DB::instance().streamController().isClosed())
        co_return true;
    SqlConnection &sql = DB::instance().sql();
    // One reading of what the mapping and the rewrite need of each bill, in
    // the list's order.
    const SqlCondition statement
        = BillController::billsStatement(query, QStringLiteral("rid, ") + kMovedBillColumns.join(QStringLiteral(", ")));
    QList<MovedBill> bills;
    sql.rawQueryEach(statement.text, statement.args, [&bills](const SqlRow &row) { bills.append(moveBillOf(row)); });
    if (bills.isEmpty())
        co_return true;
    const QList<qint64> rids = BillMoveKept::ridsOf(bills);
    const QString ridsJson = idListJson(rids);

    BillMoveState state;
    BillMoveKept kept;
    bool committed = false;
    LoadingGuard loading;
    try {
        state.nextTid = BillTypeManager::instance().getNextTid();
        SqlBatch batch = sql.batch();
        moveMapTypes(batch, state, bills, from);
        MovedSplits splits;
        QList<qint64> memberIds;
        QList<qint64> tagIds;
        QList<qint64> cashIds;
        QSet<QString> tagTexts;
        for (const MovedBill &bill : bills) {
            if (const std::optional<BillMembers> &split = splits.of(bill.members)) {
                for (const BillMember &member : split->members)
                    memberIds.append(member.mid);
                if (bill.creator)
                    memberIds.append(*bill.creator);
                if (bill.updator)
                    memberIds.append(*bill.updator);
            }
            // A list met before names no tag not met before.
            if (bill.tags && !tagTexts.contains(*bill.tags)) {
                tagTexts.insert(*bill.tags);
                if (moveHasText(bill.tags)) {
                    for (const QString &piece : bill.tags->split(QLatin1Char(',')))
                        tagIds.append(piece.trimmed().toLongLong());
                }
            }
            if (bill.cid)
                cashIds.append(*bill.cid);
            if (bill.toCid)
                cashIds.append(*bill.toCid);
        }
        // The members, tags, groups and accounts a move makes are written
        // one by one for their ids, in one transaction: a book's dozens of
        // them cost one commit, not one each.
        sql.transaction([&] {
            moveMapMembers(state, memberIds);
            moveMapTags(state, tagIds);
            moveMapCashes(state, cashIds, from);
        });
        BillMoveRewrite rewrite(state, to);
        for (auto it = splits.all().cbegin(); it != splits.all().cend(); ++it)
            rewrite.addSplit(it.key(), it.value());
        for (const QString &text : std::as_const(tagTexts))
            rewrite.addTags(text);
        const QList<int> columns = moveWrittenColumns(bills);
        Json deleteList = Json::array();
        for (const MovedBill &bill : std::as_const(bills)) {
            Json entry = Json::object();
            entry["id"] = bill.sRid.value_or(QString()).toStdString();
            entry["book_id"] = bill.sBid.value_or(QString()).toStdString();
            deleteList.push_back(std::move(entry));
        }

        // The bills are personal before the server forgets them: a sync in
        // between cannot delete them, and a failure below puts them back. A
        // crash in between leaves copies on both sides, never a loss. The
        // rewrite writes bills and their links only: the sums of the bills
        // follow in grouped statements instead of their triggers a bill.
        // The bills keep their months and weights: their month rows move to
        // the target book and the mapped types from one grouped reading.
        const BillMonthSums::MovedKeys keys {to.bid.value_or(0), state.types};
        BillMonthSums::rewriteWithoutTriggers(
            sql, rids,
            [&] {
                kept.keep(sql, ridsJson, columns);
                batch.commit();
                rewrite.write(sql, bills, ridsJson, columns);
            },
            &keys);
        committed = true;
        const ResponseBean answer = co_await ApisBook::deleteBillMany(std::move(deleteList));
        if (!answer.isOk()) {
            kept.restore(sql, bills, state.createdTypes);
            kept.drop(sql);
            moveReloadAfterMove();
            AppEventBus::instance().post(EventBill {BillChange::broad, {}});
            loading.hide();
            showToast(answer.shownMessage());
            co_return false;
        }
        kept.drop(sql);
        BillTypeManager::instance().reload();
        AppEventBus::instance().post(EventBill {BillChange::broad, {}});
        loading.hide();
        co_return true;
    } catch (const std::exception &error) {
        loading.hide();
        showToast(translate(QStringLiteral("迁移失败")));
        logError(QStringLiteral("moveBookBills"), error);
        try {
            if (committed)
                kept.restore(sql, bills, state.createdTypes);
            moveRemoveCreated(state);
        } catch (const std::exception &cleanup) {
            logError(QStringLiteral("moveBookBills"), cleanup);
        }
        kept.drop(sql);
        moveReloadAfterMove();
        AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    }
    co_return false;
}
