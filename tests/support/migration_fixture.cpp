/*
 * Makes database files of a given schema version and turns their content into text that can be
 * compared. createSchema replays the statements for a version, fillVersion24Bills puts generated
 * loans and bills into such tables, and dump lists the rows of each table in a repeatable order.
 * Equal content therefore gives equal lines, whichever way a file came about.
 */
#include "migration_fixture.h"

#include "core/db/schema_history.h"
#include "core/db/sql_connection.h"

#include <QList>

#include <algorithm>

namespace MigrationFixture {

void createSchema(SqlConnection &db, int version)
{
    db.transaction([&] {
        for (const QString &statement : SchemaHistory::historyStatements(version))
            db.execute(statement);
        db.setUserVersion(version);
    });
}

void fillVersion24Bills(SqlConnection &db, int count)
{
    db.transaction([&] {
        // OR IGNORE keeps a book 1 that is already there; every bill below belongs to it.
        db.execute(QStringLiteral("INSERT OR IGNORE INTO bill_book (bid, name) VALUES (1, 'book')"));
        // Names repeat on purpose of the remainder: loans 1, 5 and 9 are all "contact 1".
        for (int lid = 1; lid <= 10; ++lid)
            db.execute(QStringLiteral("INSERT INTO loan (lid, name, loanType, amount, reckon, state) VALUES (?, ?, 1, "
                                      "100, 0, 0)"),
                       {lid, QStringLiteral("contact %1").arg(lid % 4)});
        const QString insert = QStringLiteral(
            "INSERT INTO bill_record (rid, bid, cid, toCid, tid, income, billTime, amount, remark, memberId, extend2, "
            "extend3, refundAmount) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // A fixed linear congruential sequence keeps every run's file the same.
        quint32 state = 24;
        const auto next = [&state] {
            // Unsigned arithmetic wraps at 2^32; the shift drops the low bits, which repeat
            // soonest in such a sequence.
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        for (int rid = 1; rid <= count; ++rid) {
            // Each bill takes two draws in this order, so one more draw would change all that
            // follows. A pick of 34 gives income 2, cid 2, tid 35 and member 5.
            const quint32 pick = next();
            // Remainder 0 gives 3, remainders 1 and 2 give 1, and the other seven give 2.
            const int income = pick % 10 == 0 ? 3 : (pick % 10 < 3 ? 1 : 2);
            const double amount = double(next() % 100000) / 100.0;
            const SqlValue member = pick % 3 == 0 ? SqlValue() : SqlValue(qint64(1 + pick % 5));
            // The rid > 2 test keeps both ids on earlier bills: rid 3 gives "2,1".
            const SqlValue refunds = (income == 2 && pick % 17 == 0 && rid > 2)
                ? SqlValue(QStringLiteral("%1,%2").arg(rid - 1).arg(rid - 2))
                : SqlValue();
            // The result stays within the loans 1 to 10 made above: a pick of 194 gives "5".
            const SqlValue loan = pick % 97 == 0 ? SqlValue(QString::number(1 + pick % 10)) : SqlValue();
            db.execute(insert,
                       {rid, qint64(1 + pick % 3), income == 3 ? SqlValue(qint64(2)) : SqlValue(),
                        income == 3 ? qint64(497) : qint64(1 + pick % 40), income,
                        qint64(1600000000000) + qint64(rid) * 60000, amount, QStringLiteral("bill %1").arg(rid), member,
                        refunds, loan, pick % 23 == 0 ? SqlValue(amount / 2) : SqlValue()});
        }
    });
}

QStringList dump(SqlConnection &db)
{
    QStringList lines;
    for (const SqlRow &table : db.rawQuery(
             QStringLiteral("SELECT name, sql LIKE '%WITHOUT ROWID' AS keyed FROM sqlite_master WHERE type = 'table' "
                            "AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        const QString name = table.text(QStringLiteral("name"));
        // A table without row ids (the month sums) in the order of its
        // leading columns, which hold its key.
        QString order = QStringLiteral("rowid");
        if (table.integer(QStringLiteral("keyed")) == 1) {
            const qint64 columns
                = db.rawQuery(QStringLiteral("SELECT count(*) AS n FROM pragma_table_info(?1)"), {name})
                      .first()
                      .integer(QStringLiteral("n"));
            QStringList leading;
            // ORDER BY reads these as column positions: three columns give "1, 2, 3", and columns
            // past the fourth do not count.
            for (qint64 column = 1; column <= std::min<qint64>(columns, 4); ++column)
                leading.append(QString::number(column));
            order = leading.join(QStringLiteral(", "));
        }
        for (const SqlRow &row :
             db.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(quotedIdentifier(name), order))) {
            QStringList values;
            for (int column = 0; column < row.columnCount(); ++column) {
                // Quotes tell the text '5' from the number 5, and 17 digits keep different reals
                // apart, though 1.0 prints as 1 like the integer. A blob's bytes are not shown, so
                // two different blobs look equal.
                const SqlValue &value = row.at(column);
                if (value.isNull())
                    values.append(QStringLiteral("NULL"));
                else if (value.integer())
                    values.append(QString::number(*value.integer()));
                else if (value.real())
                    values.append(QString::number(*value.real(), 'g', 17));
                else if (value.text())
                    values.append(u'\'' + *value.text() + u'\'');
                else
                    values.append(QStringLiteral("<blob>"));
            }
            lines.append(name + u'|' + values.join(u'|'));
        }
    }
    return lines;
}

} // namespace MigrationFixture
