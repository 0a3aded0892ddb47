#include "core/db/countable_amount.h"

#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/sql_value.h"

#include <QMutex>
#include <QSet>

#include <cmath>

namespace CountableAmount {

bool isCountable(double value)
{
    return std::isfinite(value) && std::abs(value) <= kLimit;
}

std::optional<double> read(const SqlRow &row, const QString &column, bool &countable)
{
    if (!row.hasColumn(column))
        return std::nullopt;
    const SqlValue &stored = row.value(column);
    if (stored.isNull())
        return std::nullopt;
    std::optional<double> number;
    if (const double *real = stored.real())
        number = *real;
    else if (const qint64 *integer = stored.integer())
        number = double(*integer);
    if (!number || !isCountable(*number)) {
        countable = false;
        return std::nullopt;
    }
    return number;
}

const QStringList &billMoneyColumns()
{
    static const QStringList columns {QStringLiteral("amount"),         QStringLiteral("refundAmount"),
                                      QStringLiteral("currencyAmount"), QStringLiteral("payAmount"),
                                      QStringLiteral("exchangerate"),   QStringLiteral("discount")};
    return columns;
}

QString billRowSql(const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QStringList parts;
    // A text or a blob compares above every number, and "+" strips the
    // column's declared type so that no conversion takes place whatever the
    // file declares: the range test alone is true only for a stored number
    // within the limit (no NaN is ever stored; infinities fall outside). It
    // costs a fraction of testing the type by name on every row of a year.
    for (const QString &column : billMoneyColumns()) {
        const QString name = prefix + column;
        const QString number = QStringLiteral("+%1 BETWEEN -1e15 AND 1e15").arg(name);
        parts.append(column == QStringLiteral("amount") ? QStringLiteral("(%1 IS NOT NULL AND %2)").arg(name, number)
                                                        : QStringLiteral("(%1 IS NULL OR %2)").arg(name, number));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString placeholder()
{
    return QStringLiteral("--");
}

QString leftOutNote(int count)
{
    if (count <= 0)
        return QString();
    return translateCount(QStringLiteral("%s 笔账单金额无法读取，未计入"), count, {QString::number(count)});
}

void logLeftOut(const QList<qint64> &rids, const QString &where)
{
    static QMutex mutex;
    static QSet<qint64> logged;
    QStringList fresh;
    {
        const QMutexLocker lock(&mutex);
        for (qint64 rid : rids) {
            if (!logged.contains(rid)) {
                logged.insert(rid);
                fresh.append(QString::number(rid));
            }
        }
    }
    if (!fresh.isEmpty())
        logInfo(QStringLiteral("Bills left out of %1, their money is not a countable number: %2")
                    .arg(where, fresh.join(QStringLiteral(", "))),
                QStringLiteral("AMOUNT"));
}

} // namespace CountableAmount
