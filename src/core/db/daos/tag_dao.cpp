/*
 * Stores TagBean values in the `tag` table and reads them back, either once or as a watched query.
 * Both reads share one SQL text and fromRow, while writes go through adapter_, which uses toRow
 * and the key column `tagId`. The two mappings have to stay mirror images, colour conversion
 * included.
 */
#include "core/db/daos/tag_dao.h"

#include "core/db/type_converters.h"

namespace {
// There is no filter on `del`, so tags with a value there are returned too. Tags with equal `sort`
// come in no fixed order.
const QString kTagAll = QStringLiteral("SELECT * FROM tag ORDER BY sort");
}

TagDao::TagDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<TagBean>(QStringLiteral("tag"), {QStringLiteral("tagId")}, &TagDao::toRow))
{
}

TagBean TagDao::fromRow(const SqlRow &row)
{
    // The name goes in through the constructor; the remaining columns are assigned afterwards.
    TagBean tag(row.text(QStringLiteral("name")));
    tag.tagId = row.optInteger(QStringLiteral("tagId"));
    tag.type = row.integer(QStringLiteral("type"));
    tag.bookId = row.optInteger(QStringLiteral("bookId"));
    // The column holds an integer, which ColorConverter turns into the bean's colour. toRow has to
    // encode with the same converter, or a colour would change on each save and reload.
    tag.color = ColorConverter::instance().decode(row.optInteger(QStringLiteral("color")));
    tag.del = row.optInteger(QStringLiteral("del"));
    tag.sort = row.optInteger(QStringLiteral("sort"));
    tag.father = row.optInteger(QStringLiteral("father"));
    tag.sBid = row.optText(QStringLiteral("sBid"));
    tag.sTagId = row.optText(QStringLiteral("sTagId"));
    tag.spTagId = row.optText(QStringLiteral("spTagId"));
    return tag;
}

SqlRecord TagDao::toRow(const TagBean &tag)
{
    return {
        {QStringLiteral("tagId"), tag.tagId},
        {QStringLiteral("type"), tag.type},
        {QStringLiteral("bookId"), tag.bookId},
        {QStringLiteral("name"), tag.name},
        {QStringLiteral("color"), ColorConverter::instance().encode(tag.color)},
        {QStringLiteral("del"), tag.del},
        {QStringLiteral("sort"), tag.sort},
        {QStringLiteral("father"), tag.father},
        {QStringLiteral("sBid"), tag.sBid},
        {QStringLiteral("sTagId"), tag.sTagId},
        {QStringLiteral("spTagId"), tag.spTagId},
    };
}

QList<TagBean> TagDao::findAll() const
{
    return queryAdapter().queryList(kTagAll, {}, &TagDao::fromRow);
}

std::unique_ptr<WatchedQuery<QList<TagBean>>> TagDao::findAllStream() const
{
    return queryAdapter().queryListStream(kTagAll, {}, QStringLiteral("tag"), &TagDao::fromRow);
}

qint64 TagDao::insertFn(const TagBean &tag) const
{
    return adapter_.insert(tag);
}

QList<qint64> TagDao::insertsFn(const QList<TagBean> &tags) const
{
    return adapter_.insertListAndReturnIds(tags);
}

void TagDao::updateFn(const TagBean &tag) const
{
    adapter_.update(tag);
}

void TagDao::updatesFn(const QList<TagBean> &tags) const
{
    adapter_.updateList(tags);
}

void TagDao::deleteFn(const TagBean &tag) const
{
    adapter_.remove(tag);
}
