// The type picker of a book: reading the stored list, single and family
// choices in their order, and both kinds kept across the switch.
#include "features/functions/book/book_type_choose_sheet.h"

#include "core/managers/bill_type_manager.h"
#include "support/dialog_test_window.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace BookTypeChooseTests {

class BookTypeChooseSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(BillTypeManager::instance().init());
    }

    // A seeded top-level expense type with at least two sub-types.
    static BillTypeBean family()
    {
        for (const BillTypeBean &type : BillTypeManager::instance().usefulTypesOfIncome(2)) {
            if (BillTypeManager::instance().usefulSubTypesOf(*type.tid).size() >= 2)
                return type;
        }
        ADD_FAILURE() << "no seeded family";
        return {};
    }
    static QList<qint64> subs(qint64 tid)
    {
        QList<qint64> ids;
        for (const BillTypeBean &sub : BillTypeManager::instance().usefulSubTypesOf(tid))
            ids.append(*sub.tid);
        return ids;
    }
};

TEST_F(BookTypeChooseSheetTest, StoredListsAreReadInOrderSkippingWhatIsNoNumber)
{
    const struct
    {
        std::optional<QString> stored;
        QList<qint64> ids;
    } cases[] = {
        {std::nullopt, {}},
        {QString(), {}},
        {QStringLiteral("3,1,20"), {3, 1, 20}},
        {QStringLiteral("3,x,,2.5, 7 ,3"), {3, 7}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BookTypeChooseSheet::parseTypes(c.stored), c.ids) << c.stored.value_or(QStringLiteral("<none>")).toStdString();
    }
    BookTypeChooseSheet sheet(QString(), std::nullopt);
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("已选 (0)"));
    EXPECT_EQ(sheet.kind(), 2);
}

TEST_F(BookTypeChooseSheetTest, FamiliesAndSingleTypesAreChosenInOrderAcrossBothKinds)
{
    const BillTypeBean top = family();
    const qint64 tid = *top.tid;
    const QList<qint64> children = subs(tid);
    const qint64 incomeTop = *BillTypeManager::instance().usefulTypesOfIncome(1).first().tid;
    BookTypeChooseSheet sheet(QStringLiteral("%1").arg(incomeTop), std::nullopt);
    sheet.resize(520, 800);
    sheet.QWidget::show();
    QApplication::processEvents();
    ASSERT_NE(sheet.card(tid), nullptr);
    ASSERT_NE(sheet.familyToggle(tid), nullptr);

    // One sub-type alone.
    clickCentre(sheet.chip(children.at(1)));
    EXPECT_EQ(sheet.chosen(), (QList<qint64> {incomeTop, children.at(1)}));
    EXPECT_FALSE(sheet.isFullyChosen(tid));
    // The toggle of a partly chosen card takes the whole family, in order.
    clickCentre(sheet.familyToggle(tid));
    QList<qint64> expected {incomeTop, children.at(1), tid};
    for (const qint64 child : children) {
        if (!expected.contains(child))
            expected.append(child);
    }
    EXPECT_EQ(sheet.chosen(), expected);
    EXPECT_TRUE(sheet.isFullyChosen(tid));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("已选 (%1)").arg(expected.size()));
    // On a fully chosen card it clears the family and nothing else.
    clickCentre(sheet.familyToggle(tid));
    EXPECT_EQ(sheet.chosen(), QList<qint64> {incomeTop});

    // The income side keeps what the expense side chose.
    sheet.toggle(tid);
    sheet.setKind(1);
    EXPECT_EQ(sheet.card(tid), nullptr);
    ASSERT_NE(sheet.card(incomeTop), nullptr);
    sheet.setKind(2);
    EXPECT_EQ(sheet.joined(), QStringLiteral("%1,%2").arg(incomeTop).arg(tid));
}

} // namespace BookTypeChooseTests
