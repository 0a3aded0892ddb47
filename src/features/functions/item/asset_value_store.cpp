#include "features/functions/item/asset_value_store.h"

#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

namespace AssetValueStore {

namespace {

// Once committed only: a rolled back write must not make watchers read again.
void announceAssets(AppDatabase &db)
{
    ChangeStream *stream = &db.changeListener();
    db.database().afterCommit([stream] { stream->announce(QStringLiteral("assets")); });
}

} // namespace

QStringList knownLocations()
{
    QStringList locations;
    for (const SqlRow &row : dbInstance().database().rawQuery(
             QStringLiteral("SELECT DISTINCT location FROM assets WHERE location IS NOT NULL AND location != ''")))
        locations.append(row.text(QStringLiteral("location")));
    return locations;
}

void applyLocationRenames(const LocationRenames &renames)
{
    if (renames.isEmpty())
        return;
    AppDatabase &db = dbInstance();
    SqlConnection &sql = db.database();
    sql.transaction([&] {
        const QList<SqlRow> rows = sql.rawQuery(
            QStringLiteral("SELECT aid, location FROM assets WHERE location IS NOT NULL AND location != ''"));
        for (const SqlRow &row : rows) {
            const QString old = row.text(QStringLiteral("location"));
            const QString rewritten = transformLocationPath(old, renames);
            if (rewritten != old)
                sql.execute(QStringLiteral("UPDATE assets SET location = ?1 WHERE aid = ?2"),
                            {rewritten, row.integer(QStringLiteral("aid"))});
        }
        announceAssets(db);
    });
}

void applyColumnRenames(OptionRenameColumn column, const QMap<QString, QString> &renames)
{
    if (renames.isEmpty())
        return;
    // The column name comes from this fixed pair, never from the caller's text.
    const QString name = column == OptionRenameColumn::channel ? QStringLiteral("channel")
                                                                : QStringLiteral("subcategory");
    AppDatabase &db = dbInstance();
    SqlConnection &sql = db.database();
    sql.transaction([&] {
        // A snapshot of who held what before any update, so that a new name
        // equal to another listed value is not renamed a second time.
        QList<QPair<qint64, QString>> targets;
        for (auto it = renames.begin(); it != renames.end(); ++it) {
            for (const SqlRow &row : sql.rawQuery(
                     QStringLiteral("SELECT aid FROM assets WHERE %1 = ?1").arg(name), {it.key()}))
                targets.append({row.integer(QStringLiteral("aid")), it.value()});
        }
        for (const auto &[aid, value] : targets)
            sql.execute(QStringLiteral("UPDATE assets SET %1 = ?1 WHERE aid = ?2").arg(name), {value, aid});
        announceAssets(db);
    });
}

} // namespace AssetValueStore
