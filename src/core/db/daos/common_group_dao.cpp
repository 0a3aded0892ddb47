/*
 * Maps groups to `common_group` rows and back, and offers the table as one watched row, a watched
 * list or a list read at once. Reads go through the query adapter and fromRow, writes through
 * adapter_ and toRow, keyed by cmgid. The streams and the adapter share kCommonGroupTable, so a
 * write announces the table the streams watch.
 */
#include "core/db/daos/common_group_dao.h"

#include "core/db/type_converters.h"

namespace {
const QString kCommonGroupTable = QStringLiteral("common_group");
// There is no filter on del, so callers get rows with any del value. Rows with a NULL sort come
// first.
const QString kCommonGroupAll = QStringLiteral("SELECT * FROM common_group ORDER BY sort");
} // namespace

CommonGroupDao::CommonGroupDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<CommonGroupBean>(kCommonGroupTable, {QStringLiteral("cmgid")}, &CommonGroupDao::toRow))
{
}

CommonGroupBean CommonGroupDao::fromRow(const SqlRow &row)
{
    CommonGroupBean group;
    group.cmgid = row.optInteger(QStringLiteral("cmgid"));
    group.type = row.integer(QStringLiteral("type"));
    group.name = row.text(QStringLiteral("name"));
    group.icon = row.optText(QStringLiteral("icon"));
    // This decode and the encode in toRow have to stay inverse, or an update would rewrite the
    // column of a group whose date nobody changed.
    group.date = DateTimeConverter::instance().decode(row.optInteger(QStringLiteral("date")));
    group.sort = row.optInteger(QStringLiteral("sort"));
    group.del = row.optInteger(QStringLiteral("del"));
    group.ext = row.optText(QStringLiteral("ext"));
    return group;
}

SqlRecord CommonGroupDao::toRow(const CommonGroupBean &group)
{
    return {
        {QStringLiteral("cmgid"), group.cmgid},
        {QStringLiteral("type"), group.type},
        {QStringLiteral("name"), group.name},
        {QStringLiteral("icon"), group.icon},
        {QStringLiteral("date"), DateTimeConverter::instance().encode(group.date)},
        {QStringLiteral("sort"), group.sort},
        {QStringLiteral("del"), group.del},
        {QStringLiteral("ext"), group.ext},
    };
}

std::unique_ptr<WatchedQuery<std::optional<CommonGroupBean>>> CommonGroupDao::ofCmgid(qint64 cmgid) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM common_group WHERE cmgid=?1"), {cmgid}, kCommonGroupTable,
                                      &CommonGroupDao::fromRow);
}

QList<CommonGroupBean> CommonGroupDao::all() const
{
    return queryAdapter().queryList(kCommonGroupAll, {}, &CommonGroupDao::fromRow);
}

std::unique_ptr<WatchedQuery<QList<CommonGroupBean>>> CommonGroupDao::allStream() const
{
    return queryAdapter().queryListStream(kCommonGroupAll, {}, kCommonGroupTable, &CommonGroupDao::fromRow);
}

qint64 CommonGroupDao::insertFn(const CommonGroupBean &group) const
{
    return adapter_.insert(group);
}

void CommonGroupDao::updateFn(const CommonGroupBean &group) const
{
    adapter_.update(group);
}

void CommonGroupDao::updatesFn(const QList<CommonGroupBean> &groups) const
{
    adapter_.updateList(groups);
}

// Removes the row itself; the del column plays no part here.
void CommonGroupDao::deleteFn(const CommonGroupBean &group) const
{
    adapter_.remove(group);
}
