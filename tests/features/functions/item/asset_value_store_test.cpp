// The location and value renames against a real database file: chains and
// swaps take effect together, archived rows and other item kinds are
// rewritten too, and a failing statement leaves every row as it was.
#include "features/functions/item/asset_value_store.h"

#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "features/functions/item/item_database_test.h"

#include <gtest/gtest.h>

namespace AssetValueStoreTests {

// Rows are written through the DAO and read back with plain SQL, so each check sees the stored
// column itself and not what a bean makes of it.
class AssetValueStoreTest : public ItemDatabaseTest
{
protected:
    // The defaults give a live row of type 4. Tests pass another type together with del = 1 to get
    // an archived row of a different kind. The returned aid is the key that column() reads by.
    static qint64 add(const std::optional<QString> &channel, const std::optional<QString> &location,
                      qint64 type = 4, std::optional<qint64> del = std::nullopt)
    {
        AssetBean item;
        item.type = type;
        item.name = QStringLiteral("物品");
        item.channel = channel;
        item.location = location;
        item.del = del;
        return dbInstance().dao<AssetBeanDao>().insertFn(item);
    }

    // The column name is pasted into the statement because SQL cannot bind an identifier, so pass
    // only fixed literals here. The aid is bound. A NULL column comes back as nullopt.
    static std::optional<QString> column(qint64 aid, const char *name)
    {
        return sql().rawQuery(QStringLiteral("SELECT %1 AS v FROM assets WHERE aid = ?1").arg(QLatin1String(name)),
                              {aid})
            .first()
            .optText(QStringLiteral("v"));
    }
};

TEST_F(AssetValueStoreTest, ChainsAndSwapsTakeEffectTogether)
{
    const qint64 a = add(QStringLiteral("A"), std::nullopt);
    const qint64 b = add(QStringLiteral("B"), std::nullopt, 6, 1);
    const qint64 c = add(QStringLiteral("C"), std::nullopt);
    const qint64 spaced = add(QStringLiteral(" A "), std::nullopt);
    const qint64 none = add(std::nullopt, std::nullopt);

    // Both pairs are matched against the text each row had before the call: a goes from A to B and
    // stops there, while b goes from B to C. Run one after the other, the pairs would carry a on
    // to C.
    AssetValueStore::applyColumnRenames(OptionRenameColumn::channel,
                                        {{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("B"), QStringLiteral("C")}});
    EXPECT_EQ(column(a, "channel"), QStringLiteral("B"));
    EXPECT_EQ(column(b, "channel"), QStringLiteral("C")) << "archived rows of any kind follow";
    EXPECT_EQ(column(c, "channel"), QStringLiteral("C"));
    EXPECT_EQ(column(spaced, "channel"), QStringLiteral(" A ")) << "only the exact stored text";
    EXPECT_EQ(column(none, "channel"), std::nullopt);

    // A swap through a third name (B -> X, C -> B, X -> C) reaches the store as {B: C, C: B}.
    AssetValueStore::applyColumnRenames(OptionRenameColumn::channel,
                                        {{QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("C"), QStringLiteral("B")}});
    EXPECT_EQ(column(a, "channel"), QStringLiteral("C"));
    EXPECT_EQ(column(b, "channel"), QStringLiteral("B"));
    EXPECT_EQ(column(c, "channel"), QStringLiteral("B"));

    const qint64 sub = add(std::nullopt, std::nullopt);
    // add() has no parameter for this column, so the value is set by hand.
    sql().execute(QStringLiteral("UPDATE assets SET subcategory = 'x' WHERE aid = ?1"), {sub});
    AssetValueStore::applyColumnRenames(OptionRenameColumn::subcategory, {{QStringLiteral("x"), QStringLiteral("y")}});
    EXPECT_EQ(column(sub, "subcategory"), QStringLiteral("y"));
}

TEST_F(AssetValueStoreTest, RewritesLocationsAndKnowsTheNonEmptyOnes)
{
    const qint64 a = add(std::nullopt, QStringLiteral("A"));
    const qint64 ab = add(std::nullopt, QStringLiteral("A/B"), 7, 1);
    const qint64 abc = add(std::nullopt, QStringLiteral("A/B/C"));
    // This path starts with the letter A, but its first level is AB. A plain prefix match would
    // turn it into XB/C.
    const qint64 other = add(std::nullopt, QStringLiteral("AB/C"));
    add(std::nullopt, QString(QLatin1String("")));
    add(std::nullopt, std::nullopt);
    QStringList known = AssetValueStore::knownLocations();
    // Sorting keeps the check free of the order in which the store returns the places. The empty
    // and the NULL location must both be absent.
    known.sort();
    EXPECT_EQ(known, (QStringList {QStringLiteral("A"), QStringLiteral("A/B"), QStringLiteral("A/B/C"),
                                   QStringLiteral("AB/C")}));

    // The deeper path wins over its parent: A/B/C matches A/B and keeps its remaining /C, giving
    // X/C/C. The pair for A alone would have made it X/B/C.
    AssetValueStore::applyLocationRenames({{QStringLiteral("A/B"), QStringLiteral("X/C")},
                                           {QStringLiteral("A"), QStringLiteral("X")}});
    EXPECT_EQ(column(a, "location"), QStringLiteral("X"));
    EXPECT_EQ(column(ab, "location"), QStringLiteral("X/C"));
    EXPECT_EQ(column(abc, "location"), QStringLiteral("X/C/C"));
    EXPECT_EQ(column(other, "location"), QStringLiteral("AB/C"));
}

TEST_F(AssetValueStoreTest, AFailingStatementLeavesEveryRow)
{
    const qint64 first = add(QStringLiteral("A"), QStringLiteral("A/x"));
    const qint64 second = add(QStringLiteral("B"), QStringLiteral("B/y"));
    // The second row's update fails after the first row's has run.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER refuse_second BEFORE UPDATE ON assets WHEN old.aid = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                      .arg(second));
    // The trigger names a single aid, written into its text because SQLite allows no bound values
    // inside a trigger. The first row can therefore be updated before the second is refused, which
    // is the half-done state that must be undone.
    EXPECT_ANY_THROW(AssetValueStore::applyColumnRenames(
        OptionRenameColumn::channel, {{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("B"), QStringLiteral("A")}}));
    EXPECT_ANY_THROW(AssetValueStore::applyLocationRenames(
        {{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("B"), QStringLiteral("A")}}));
    sql().execute(QStringLiteral("DROP TRIGGER refuse_second"));
    // Had the first row's updates survived, it would now read B and B/x.
    EXPECT_EQ(column(first, "channel"), QStringLiteral("A"));
    EXPECT_EQ(column(second, "channel"), QStringLiteral("B"));
    EXPECT_EQ(column(first, "location"), QStringLiteral("A/x"));
    EXPECT_EQ(column(second, "location"), QStringLiteral("B/y"));
}

} // namespace AssetValueStoreTests
