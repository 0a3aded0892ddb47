// The account-type catalogue of the upgrade that introduced account groups,
// and the bank records it reads from older files.
#include "support/migration_fixture.h"

#include "core/db/app_database.h"
#include "core/db/migrations.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/sql_connection.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Four accounts are written at version 27 and the upgrade runs inside AppDatabase::open. Rows are
// read back by cid, so cash[0] to cash[3] are accounts 1 to 4.
TEST(DictionaryMigration, BankRecordsAreReadAsCatalogueIcons)
{
    const QString path = QDir::home().filePath(QStringLiteral("bank_records.db"));
    {
        // The inner scope closes this connection before the file is opened again for the upgrade.
        SqlConnection db(path);
        MigrationFixture::createSchema(db, 27);
        // Account 1 has a well-formed record, 2 an icon that is a local file, 3 a fractional
        // update_time, and 4 no record but type 21.
        db.execute(QStringLiteral(
            "INSERT INTO cash (cid, name, ctid, amount, reckon, bankInfo, customIcon) VALUES "
            "(1, 'icbc', 2, 0, 0, "
            "'{\"id\":3,\"name\":\"n\",\"icon\":\"https://h/icbc.png\",\"letter\":\"g\",\"pinyin\":\"p\","
            "\"color\":11,\"update_time\":1700000000}', NULL),"
            "(2, 'local', 2, 0, 0, "
            "'{\"name\":\"n\",\"icon\":\"file:/etc/passwd\",\"letter\":\"g\",\"pinyin\":\"p\",\"color\":11}', 'mine'),"
            "(3, 'badtime', 2, 0, 0, "
            "'{\"name\":\"n\",\"icon\":\"https://h/a.png\",\"letter\":\"g\",\"pinyin\":\"p\",\"color\":11,"
            "\"update_time\":1.5}', 'kept'),"
            "(4, 'ecny', 21, 0, 0, NULL, NULL)"));
    }
    // Has to be set before the open, because the upgrade builds the icon address of account 4 from
    // it.
    MigrationSupport::setCashTypeIconHost(QStringLiteral("https://web.test"));
    const std::unique_ptr<AppDatabase> opened = AppDatabase::open(path, appMigrations(), nullptr);
    const QList<SqlRow> cash = opened->database().rawQuery(
        QStringLiteral("SELECT ctid, customIcon, customColor, bankInfo FROM cash ORDER BY cid"));
    ASSERT_EQ(cash.size(), 4);
    EXPECT_EQ(cash[0].text(QStringLiteral("customIcon")), QStringLiteral("https://h/icbc.png"));
    EXPECT_EQ(cash[0].integer(QStringLiteral("customColor")), 11);
    // Once its icon and color have moved into their own columns, the record is cleared.
    EXPECT_FALSE(cash[0].optText(QStringLiteral("bankInfo")));
    // A record naming a local file, or of the wrong form, changes nothing but the group.
    for (int row : {1, 2}) {
        EXPECT_EQ(cash[row].integer(QStringLiteral("ctid")), 1);
        // Both records carry color 11, yet none of it is taken: a refused record is refused whole
        // and stays stored.
        EXPECT_FALSE(cash[row].optInteger(QStringLiteral("customColor")));
        EXPECT_TRUE(cash[row].optText(QStringLiteral("bankInfo")));
    }
    EXPECT_EQ(cash[1].text(QStringLiteral("customIcon")), QStringLiteral("mine"));
    EXPECT_EQ(cash[3].integer(QStringLiteral("ctid")), 1);
    EXPECT_EQ(cash[3].text(QStringLiteral("customIcon")),
              QStringLiteral("https://web.test/media/cash_type/%E6%95%B0%E5%AD%97%E4%BA%BA%E6%B0%91%E5%B8%81.png"));
    // The color is above 2147483647, so it must be read as a 64-bit integer; 32 signed bits would
    // make it negative.
    EXPECT_EQ(cash[3].integer(QStringLiteral("customColor")), 4294574080);
}
