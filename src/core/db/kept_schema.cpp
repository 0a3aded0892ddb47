#include "core/db/kept_schema.h"

#include "core/db/sql_connection.h"

#include <QCryptographicHash>

namespace KeptSchema {

QString asStored(QString statement)
{
    statement.replace(QStringLiteral(" IF NOT EXISTS"), QString());
    return statement;
}

QString fingerprintOf(const QStringList &statements)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(statements.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool hasObject(SqlConnection &connection, const QString &type, const QString &name)
{
    return !connection
                .rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2"), {type, name})
                .isEmpty();
}

} // namespace KeptSchema
