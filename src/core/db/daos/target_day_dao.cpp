/*
 * Maps the `target_day` table to TargetDayBean values and back, and offers the whole list or a
 * single day. Reads pass through fromRow and writes through adapter_, which uses toRow and the key
 * column `targetId`. Dates, the repeat rule, the notification and the colour are stored in encoded
 * form, so each needs the same converter in both mappings.
 */
#include "core/db/daos/target_day_dao.h"

#include "core/db/structured_converters.h"
#include "core/db/type_converters.h"

namespace {

const QString kTargetDayTable = QStringLiteral("target_day");
// Shared by findAll and findAllStream so that both give the same order. SQLite ranks NULL below
// every value, so with DESC the rows without a `sort` come last: 5, 2, NULL.
const QString kTargetDayAll = QStringLiteral("SELECT * FROM target_day ORDER BY sort DESC");

} // namespace

TargetDayDao::TargetDayDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<TargetDayBean>(kTargetDayTable, {QStringLiteral("targetId")}, &TargetDayDao::toRow))
{
}

QList<TargetDayBean> TargetDayDao::findAll() const
{
    return queryAdapter().queryList(kTargetDayAll, {}, &fromRow);
}

std::unique_ptr<WatchedQuery<QList<TargetDayBean>>> TargetDayDao::findAllStream() const
{
    return queryAdapter().queryListStream(kTargetDayAll, {}, kTargetDayTable, &fromRow);
}

std::unique_ptr<WatchedQuery<std::optional<TargetDayBean>>> TargetDayDao::findAsStream(qint64 targetId) const
{
    // The watch is on the table, not on the one row. The optional result leaves room for an id
    // that has no row.
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM target_day WHERE targetId = ?1 LIMIT 1"),
                                      {targetId}, kTargetDayTable, &fromRow);
}

qint64 TargetDayDao::insertFn(const TargetDayBean &day) const
{
    return adapter_.insert(day);
}

void TargetDayDao::updateFn(const TargetDayBean &day) const
{
    adapter_.update(day);
}

void TargetDayDao::updatesFn(const QList<TargetDayBean> &days) const
{
    adapter_.updateList(days);
}

void TargetDayDao::deleteFn(const TargetDayBean &day) const
{
    adapter_.remove(day);
}

TargetDayBean TargetDayDao::fromRow(const SqlRow &row)
{
    // One converter serves both date columns, `date` and `createDate`, which are stored as
    // integers.
    const DateTimeConverter &dates = DateTimeConverter::instance();
    TargetDayBean day;
    day.targetId = row.optInteger(QStringLiteral("targetId"));
    day.name = row.text(QStringLiteral("name"));
    day.date = dates.decode(row.optInteger(QStringLiteral("date")));
    day.clazz = row.optText(QStringLiteral("clazz"));
    day.sort = row.optInteger(QStringLiteral("sort"));
    day.isNongli = row.optFlag(QStringLiteral("isNongli"));
    // Repeat and notification are structured values kept as text in one column each. A change to
    // either text format affects rows that are already stored, since they are decoded here.
    day.repeat = RepeatConverter::instance().decode(row.optText(QStringLiteral("repeat")));
    day.notification = NotifyConverter::instance().decode(row.optText(QStringLiteral("notification")));
    day.backgroundUri = row.optText(QStringLiteral("backgroundUri"));
    day.foregroundColor = ColorConverter::instance().decode(row.optInteger(QStringLiteral("foregroundColor")));
    day.blur = row.optReal(QStringLiteral("blur"));
    day.opacity = row.optReal(QStringLiteral("opacity"));
    day.createDate = dates.decode(row.optInteger(QStringLiteral("createDate")));
    day.del = row.optInteger(QStringLiteral("del"));
    return day;
}

// Reverses fromRow column by column. A field left out here would be missing from the record handed
// to adapter_, even though fromRow still reads its column.
SqlRecord TargetDayDao::toRow(const TargetDayBean &day)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("targetId"), day.targetId},
        {QStringLiteral("name"), day.name},
        {QStringLiteral("date"), dates.encode(day.date)},
        {QStringLiteral("clazz"), day.clazz},
        {QStringLiteral("sort"), day.sort},
        {QStringLiteral("isNongli"), day.isNongli},
        {QStringLiteral("repeat"), RepeatConverter::instance().encode(day.repeat)},
        {QStringLiteral("notification"), NotifyConverter::instance().encode(day.notification)},
        {QStringLiteral("backgroundUri"), day.backgroundUri},
        {QStringLiteral("foregroundColor"), ColorConverter::instance().encode(day.foregroundColor)},
        {QStringLiteral("blur"), day.blur},
        {QStringLiteral("opacity"), day.opacity},
        {QStringLiteral("createDate"), dates.encode(day.createDate)},
        {QStringLiteral("del"), day.del},
    };
}
