/*
 * Maps `asset_log` rows to AssetLog beans and back, and offers them by item, by item and type, or
 * by their own id. Reads run fixed statements with bound ids through the query adapter and decode
 * each row with fromRow; writes hand a bean to the entity adapter, which calls toRow.
 */
#include "core/db/daos/asset_log_dao.h"

#include "core/db/type_converters.h"

namespace {

const QString kAssetLogTable = QStringLiteral("asset_log");

} // namespace

// `alid` is the key the adapter works with; `aid` names the item a log belongs to and may repeat
// across rows.
AssetLogDao::AssetLogDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<AssetLog>(kAssetLogTable, {QStringLiteral("alid")}, &AssetLogDao::toRow))
{
}

// No ORDER BY here or in the queries below, so a caller that needs the logs by date must sort
// them.
std::unique_ptr<WatchedQuery<QList<AssetLog>>> AssetLogDao::logsOf(qint64 aid) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM asset_log WHERE aid=?1"), {aid}, kAssetLogTable,
                                          &fromRow);
}

std::unique_ptr<WatchedQuery<QList<AssetLog>>> AssetLogDao::logsWithType(qint64 aid, qint64 type) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM asset_log WHERE aid=?1 AND type=?2"),
                                          {aid, type}, kAssetLogTable, &fromRow);
}

// Same condition as logsWithType; change both together, or the first result of the stream and this
// read will differ.
QList<AssetLog> AssetLogDao::logsOfType(qint64 aid, qint64 type) const
{
    return queryAdapter().queryList(QStringLiteral("SELECT * FROM asset_log WHERE aid=?1 AND type=?2"), {aid, type},
                                    &fromRow);
}

// Takes the id of the log itself, not of the item as the methods above do.
std::unique_ptr<WatchedQuery<std::optional<AssetLog>>> AssetLogDao::streamOf(qint64 alid) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM asset_log WHERE alid=?1"), {alid}, kAssetLogTable,
                                      &fromRow);
}

qint64 AssetLogDao::insertFn(const AssetLog &log) const
{
    return adapter_.insert(log);
}

void AssetLogDao::updateFn(const AssetLog &log) const
{
    adapter_.update(log);
}

void AssetLogDao::deleteFn(const AssetLog &log) const
{
    adapter_.remove(log);
}

// `aid` and `type` are read as required values, the rest as optional ones, so a NULL amount stays
// distinct from 0 and a NULL `cost` from false.
AssetLog AssetLogDao::fromRow(const SqlRow &row)
{
    AssetLog log;
    log.alid = row.optInteger(QStringLiteral("alid"));
    log.aid = row.integer(QStringLiteral("aid"));
    log.rid = row.optInteger(QStringLiteral("rid"));
    log.type = row.integer(QStringLiteral("type"));
    log.date = DateTimeConverter::instance().decode(row.optInteger(QStringLiteral("date")));
    log.amount = row.optReal(QStringLiteral("amount"));
    log.quantity = row.optReal(QStringLiteral("quantity"));
    log.reason = row.optText(QStringLiteral("reason"));
    log.cost = row.optFlag(QStringLiteral("cost"));
    log.remark = row.optText(QStringLiteral("remark"));
    log.extra = row.optText(QStringLiteral("extra"));
    log.photos = row.optText(QStringLiteral("photos"));
    return log;
}

// Must name the same columns as fromRow, with the date encoded by the converter that decodes it
// there.
SqlRecord AssetLogDao::toRow(const AssetLog &log)
{
    return {
        {QStringLiteral("alid"), log.alid},
        {QStringLiteral("aid"), log.aid},
        {QStringLiteral("rid"), log.rid},
        {QStringLiteral("type"), log.type},
        {QStringLiteral("date"), DateTimeConverter::instance().encode(log.date)},
        {QStringLiteral("amount"), log.amount},
        {QStringLiteral("quantity"), log.quantity},
        {QStringLiteral("reason"), log.reason},
        {QStringLiteral("cost"), log.cost},
        {QStringLiteral("remark"), log.remark},
        {QStringLiteral("extra"), log.extra},
        {QStringLiteral("photos"), log.photos},
    };
}
