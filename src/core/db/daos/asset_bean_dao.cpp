/*
 * Reads and writes the `assets` table and keeps a per-connection record of which of its rows were
 * written. Reads go through the query adapter, once or as a watched stream, and turn rows into
 * beans with fromRow; writes go through the entity adapter, which gets its columns from toRow. The
 * change log works beside both: temporary triggers in SQLite note the ids, so writes that bypass
 * this DAO on the same connection are noted too. Its owner calls take() repeatedly and falls back
 * to a full read when that returns none.
 */
#include "core/db/daos/asset_bean_dao.h"

#include "common/file_logger.h"
#include "core/db/change_stream.h"
#include "core/db/daos/placeholders.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"

#include <QSet>

#include <atomic>
#include <exception>

namespace {

const QString kAssetBeanTable = QStringLiteral("assets");

// Has no condition on `del`, so archived rows come along with live ones. `count` must equal the
// number of values bound with the statement: three types need three placeholders.
QString assetRowsOfTypesSql(qsizetype count)
{
    return QStringLiteral("SELECT * FROM assets WHERE type in (%1) order by sort").arg(numberedPlaceholders(count));
}

} // namespace

AssetBeanDao::AssetBeanDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<AssetBean>(kAssetBeanTable, {QStringLiteral("aid")}, &AssetBeanDao::toRow))
{
}

namespace {
// Shared by the stream and the one-time read below, so both give the same rows in the same order.
const QString kAvailableOfType = QStringLiteral("SELECT * FROM assets WHERE type=?1 and del is null order by sort");
} // namespace

AssetBeanDao::ListStream AssetBeanDao::availableAssetsOfType(qint64 type) const
{
    return queryAdapter().queryListStream(kAvailableOfType, {type}, kAssetBeanTable, &fromRow);
}

QList<AssetBean> AssetBeanDao::availableAssetsOf(qint64 type) const
{
    return queryAdapter().queryList(kAvailableOfType, {type}, &fromRow);
}

// Unlike its neighbours this neither filters on `del` nor sorts: live and archived rows come in
// whatever order SQLite yields them.
AssetBeanDao::ListStream AssetBeanDao::assetsOfType(qint64 type) const
{
    return queryAdapter().queryListStream(QStringLiteral("SELECT * FROM assets WHERE type=?1"), {type}, kAssetBeanTable,
                                          &fromRow);
}

// Any non-NULL `del` counts as archived, even 0.
AssetBeanDao::ListStream AssetBeanDao::archivedassetsOfType(qint64 type) const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM assets WHERE type=?1 and del is not null order by sort"), {type}, kAssetBeanTable,
        &fromRow);
}

AssetBeanDao::ListStream AssetBeanDao::allAssetsOfTypes(const QList<qint64> &types) const
{
    return queryAdapter().queryListStream(assetRowsOfTypesSql(types.size()), integerArgs(types), kAssetBeanTable,
                                          &fromRow);
}

QList<AssetBean> AssetBeanDao::allAssetsOf(const QList<qint64> &types) const
{
    return queryAdapter().queryList(assetRowsOfTypesSql(types.size()), integerArgs(types), &fromRow);
}

// Rows come back by `sort`, not in the order of `aids`, and an id given twice yields its row once,
// since IN only tests membership. A caller matching results to ids must go by `aid`, not by
// position.
QList<AssetBean> AssetBeanDao::assetsOfIds(const QList<qint64> &aids) const
{
    if (aids.isEmpty())
        return {};
    // One bound value for the whole list: no list is too long to bind.
    return queryAdapter().queryList(
        QStringLiteral("SELECT * FROM assets WHERE aid IN (SELECT value FROM json_each(?1)) order by sort"),
        {idListJson(aids)}, &fromRow);
}

// Recording starts inside the constructor, so a caller that mirrors the table should create the
// log before its first full read; a write between the two would otherwise go unnoticed. The log
// keeps a reference to the connection and does not own it.
std::unique_ptr<AssetRowChangeLog> AssetBeanDao::rowChangeLog() const
{
    return std::make_unique<AssetRowChangeLog>(connection(), changeListener());
}

AssetBeanDao::ListStream AssetBeanDao::archivedAssetsOfTypes(const QList<qint64> &types) const
{
    return queryAdapter().queryListStream(
        QStringLiteral("SELECT * FROM assets WHERE type in (%1) and del is not null order by sort")
            .arg(numberedPlaceholders(types.size())),
        integerArgs(types), kAssetBeanTable, &fromRow);
}

std::unique_ptr<WatchedQuery<std::optional<AssetBean>>> AssetBeanDao::streamOf(qint64 aid) const
{
    return queryAdapter().queryStream(QStringLiteral("SELECT * FROM assets WHERE aid=?1"), {aid}, kAssetBeanTable, &fromRow);
}

std::optional<AssetBean> AssetBeanDao::assetOf(qint64 aid) const
{
    return queryAdapter().query(QStringLiteral("SELECT * FROM assets WHERE aid=?1"), {aid}, &fromRow);
}

qint64 AssetBeanDao::insertFn(const AssetBean &asset) const
{
    return adapter_.insert(asset);
}

void AssetBeanDao::updateFn(const AssetBean &asset) const
{
    adapter_.update(asset);
}

void AssetBeanDao::updatesFn(const QList<AssetBean> &assets) const
{
    adapter_.updateList(assets);
}

void AssetBeanDao::deleteFn(const AssetBean &asset) const
{
    adapter_.remove(asset);
}

// Columns are looked up by name, so their order in the table does not matter. The opt readers keep
// NULL as an empty optional, which matters for `del`, where NULL means live. A column added here
// must be added to toRow as well, or its value is read but not written back.
AssetBean AssetBeanDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    AssetBean asset;
    asset.aid = row.optInteger(QStringLiteral("aid"));
    asset.type = row.integer(QStringLiteral("type"));
    asset.name = row.text(QStringLiteral("name"));
    asset.quantity = row.real(QStringLiteral("quantity"));
    asset.consumed = row.optReal(QStringLiteral("consumed"));
    asset.unitPrice = row.real(QStringLiteral("unitPrice"));
    asset.totalCost = row.real(QStringLiteral("totalCost"));
    // The three time columns pass through the converter here and again in toRow; `del` stays the
    // plain integer it is stored as.
    asset.date = dates.decode(row.optInteger(QStringLiteral("date")));
    asset.status = row.optText(QStringLiteral("status"));
    asset.del = row.optInteger(QStringLiteral("del"));
    asset.photos = row.optText(QStringLiteral("photos"));
    asset.remark = row.optText(QStringLiteral("remark"));
    asset.bid = row.optInteger(QStringLiteral("bid"));
    asset.rid = row.optInteger(QStringLiteral("rid"));
    asset.sort = row.optInteger(QStringLiteral("sort"));
    asset.extra = row.optText(QStringLiteral("extra"));
    asset.channel = row.optText(QStringLiteral("channel"));
    asset.location = row.optText(QStringLiteral("location"));
    asset.adjustCost = row.optReal(QStringLiteral("adjustCost"));
    asset.subcategory = row.optText(QStringLiteral("subcategory"));
    asset.createTime = dates.decode(row.optInteger(QStringLiteral("createTime")));
    asset.updateTime = dates.decode(row.optInteger(QStringLiteral("updateTime")));
    return asset;
}

// Lists every field, set or not, so a bean meant for an update should come from fromRow: fields
// left empty in a hand-built one go out as empty values.
SqlRecord AssetBeanDao::toRow(const AssetBean &asset)
{
    const DateTimeConverter &dates = DateTimeConverter::instance();
    return {
        {QStringLiteral("aid"), asset.aid},
        {QStringLiteral("type"), asset.type},
        {QStringLiteral("name"), asset.name},
        {QStringLiteral("quantity"), asset.quantity},
        {QStringLiteral("consumed"), asset.consumed},
        {QStringLiteral("unitPrice"), asset.unitPrice},
        {QStringLiteral("totalCost"), asset.totalCost},
        {QStringLiteral("date"), dates.encode(asset.date)},
        {QStringLiteral("status"), asset.status},
        {QStringLiteral("del"), asset.del},
        {QStringLiteral("photos"), asset.photos},
        {QStringLiteral("remark"), asset.remark},
        {QStringLiteral("bid"), asset.bid},
        {QStringLiteral("rid"), asset.rid},
        {QStringLiteral("sort"), asset.sort},
        {QStringLiteral("extra"), asset.extra},
        {QStringLiteral("channel"), asset.channel},
        {QStringLiteral("location"), asset.location},
        {QStringLiteral("adjustCost"), asset.adjustCost},
        {QStringLiteral("subcategory"), asset.subcategory},
        {QStringLiteral("createTime"), dates.encode(asset.createTime)},
        {QStringLiteral("updateTime"), dates.encode(asset.updateTime)},
    };
}

// ------------------------------------------------------------ row change log

namespace {
// Numbers the logs of the whole process. Two logs open on one connection thus get their own table
// and triggers, and taking from one does not empty the other.
std::atomic<int> assetChangeLogCount {0};
} // namespace

AssetRowChangeLog::AssetRowChangeLog(SqlConnection &connection, ChangeStream *stream)
    : connection_(connection)
    , stream_(stream)
    , table_(QStringLiteral("asset_rows_written_%1").arg(++assetChangeLogCount))
{
    // Remembers whether recording began; after a failure the first take() returns none and tries
    // again.
    trusted_ = install();
}

AssetRowChangeLog::~AssetRowChangeLog()
{
    uninstall();
}

// Creates the record table first, then one trigger for each kind of write. For the first log these
// are asset_rows_written_1 and the triggers asset_rows_written_1_i, _d and _u; uninstall() and
// installed() build the same names and must change along with them.
bool AssetRowChangeLog::install()
{
    // The stream closes before its connection does: while it is open the
    // connection is there.
    if (!stream_ || stream_->isClosed())
        return false;
    try {
        connection_.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (aid INTEGER)").arg(table_));
        const QString record = QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_%2 AFTER %3 ON assets "
                                              "BEGIN INSERT INTO %1 (aid) VALUES %4; END");
        connection_.execute(
            record.arg(table_, QStringLiteral("i"), QStringLiteral("INSERT"), QStringLiteral("(new.aid)")));
        connection_.execute(
            record.arg(table_, QStringLiteral("d"), QStringLiteral("DELETE"), QStringLiteral("(old.aid)")));
        // An update may change the key itself, so both ids are kept: moving row 5 to 9 records 5,
        // now gone, and 9, now present. An update that leaves the key alone records it twice,
        // which take() evens out.
        connection_.execute(
            record.arg(table_, QStringLiteral("u"), QStringLiteral("UPDATE"), QStringLiteral("(old.aid), (new.aid)")));
        return true;
    } catch (const std::exception &error) {
        logError(QStringLiteral("AssetRowChangeLog"), error);
        // Removes what was created before the failure, so that no half set of triggers stays
        // behind.
        uninstall();
        return false;
    }
}

// Errors are logged and go no further, because the destructor calls this and an exception leaving
// a destructor ends the program.
void AssetRowChangeLog::uninstall()
{
    if (!stream_ || stream_->isClosed())
        return;
    try {
        // The triggers go before their table: a trigger left without it would make the next write
        // to `assets` fail.
        for (const char *suffix : {"i", "d", "u"})
            connection_.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1_%2").arg(table_, QLatin1String(suffix)));
        connection_.execute(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(table_));
    } catch (const std::exception &error) {
        logError(QStringLiteral("AssetRowChangeLog"), error);
    }
}

// Looks for the table and its three triggers by name, hence 4. SQLite drops a table's triggers
// with the table, so after `assets` has been dropped and created again only the record table is
// left, the count is 1, and the record is known to have gaps.
bool AssetRowChangeLog::installed() const
{
    const QList<SqlRow> rows = connection_.rawQuery(
        QStringLiteral("SELECT count(*) AS n FROM sqlite_temp_master WHERE name IN (?1, ?2, ?3, ?4)"),
        {table_, table_ + QStringLiteral("_i"), table_ + QStringLiteral("_d"), table_ + QStringLiteral("_u")});
    return !rows.isEmpty() && rows.first().integer(QStringLiteral("n")) == 4;
}

// An empty list and none mean different things: an empty list says nothing was written since the
// last take, none says that it is unknown.
std::optional<QList<qint64>> AssetRowChangeLog::take()
{
    if (!stream_ || stream_->isClosed())
        return std::nullopt;
    try {
        if (trusted_ && installed()) {
            QList<qint64> aids;
            // Keeps the first appearance of each id: recorded 4, 7, 4, 9 gives 4, 7, 9.
            QSet<qint64> seen;
            connection_.rawQueryNumbers(
                QStringLiteral("SELECT aid FROM temp.%1 WHERE aid IS NOT NULL ORDER BY rowid").arg(table_), {},
                [&](const SqlNumericRow &row) {
                    const qint64 aid = row.integer(0);
                    if (!seen.contains(aid)) {
                        seen.insert(aid);
                        aids.append(aid);
                    }
                });
            // Emptied only after the read has succeeded. If either statement throws, the ids are
            // dropped and the path below starts a new record.
            connection_.execute(QStringLiteral("DELETE FROM temp.%1").arg(table_));
            return aids;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("AssetRowChangeLog"), error);
    }
    // Whatever was missed, the caller reads everything; record from now on.
    uninstall();
    // Returns none even when this succeeds, since earlier writes may be missing; should it fail,
    // the next take() comes through here again.
    trusted_ = install();
    return std::nullopt;
}
