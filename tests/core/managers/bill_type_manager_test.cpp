#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "support/dictionary_builders.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

TEST(BillTypeManagerLists, LocalTypesInUseByCount)
{
    BillTypeBean deleted = makeType(6, 2, 0);
    deleted.del = 2;
    BillTypeBean shared = makeType(7, 2, 0);
    shared.sTid = QStringLiteral("s7");
    BillTypeManager::instance().setTypes({makeType(1, 2, 4), makeType(2, 2, std::nullopt), makeType(3, 1, 1),
                                          makeType(4, 2, 0, 1), makeType(5, 2, 4), deleted, shared});
    const BillTypeManager &manager = BillTypeManager::instance();
    EXPECT_EQ(tidsOf(manager.usefulLocalTypes()), (QList<qint64> {2, 4, 3, 1, 5}));
    EXPECT_EQ(tidsOf(manager.usefulLocalTypes(2)), (QList<qint64> {2, 4, 1, 5}));
    EXPECT_EQ(tidsOf(manager.usefulTypesOfIncome(2)), (QList<qint64> {2, 1, 5}));

    const BillTypeBean unknown = manager.typeOfTid(99);
    EXPECT_FALSE(unknown.tid.has_value());
    EXPECT_FALSE(unknown.sTid.has_value());
    EXPECT_EQ(unknown.name, translate(QStringLiteral("未知")));
    EXPECT_EQ(unknown.icon, QStringLiteral("qita"));
}
