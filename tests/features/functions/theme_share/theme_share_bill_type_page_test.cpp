// The read-only view of a theme's bill types: the kind it opens on, the
// parents of a kind with their children, fold states kept across kind
// switches, and the rows of children spread over the width.
#include "features/functions/theme_share/theme_share_bill_type_page.h"

#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/zy_sliding_control.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The income value is the kind that the page switches between: 1 for income, 2 for expense. A pid
// names the id of the parent, and the tests leave it out for a top-level type.
ThemeShareBillType pageThemeType(const char *id, const char *name, qint64 income, const char *pid = "")
{
    return ThemeShareBillType {QString::fromUtf8(name),  false, QStringLiteral("canyin"), QString::fromLatin1(id),
                               QString::fromLatin1(pid), income};
}

// Keeps the order of the list, so comparing the result with a QStringList checks the order shown
// as well as the members.
QStringList typeIds(const QList<ThemeShareBillType> &types)
{
    QStringList list;
    for (const ThemeShareBillType &t : types)
        list.append(t.id);
    return list;
}

TEST(ThemeShareBillTypePageTest, OpensOnTheKindTheThemeHasAndShowsEmptyForTheOther)
{
    ThemeShareBillTypePage incomes({pageThemeType("a", "工资", 1), pageThemeType("b", "奖金", 1)});
    EXPECT_EQ(incomes.kind.get(), 1) << "no expense type: income first";
    EXPECT_EQ(incomes.kindControl()->value().toInt(), 1);
    EXPECT_EQ(incomes.emptyView(), nullptr);
    EXPECT_EQ(incomes.parentPanels().size(), 2);
    incomes.kind.set(2);
    // Read straight after set(), with no event loop run in between, so the page has to rebuild its
    // panels within the change of kind itself.
    EXPECT_NE(incomes.emptyView(), nullptr);
    EXPECT_TRUE(incomes.parentPanels().isEmpty());

    ThemeShareBillTypePage mixed({pageThemeType("a", "工资", 1), pageThemeType("b", "餐饮", 2)});
    EXPECT_EQ(mixed.kind.get(), 2) << "expense whenever there is any";
    ThemeShareBillTypePage none({});
    EXPECT_NE(none.emptyView(), nullptr);
}

TEST(ThemeShareBillTypePageTest, ParentsTheirChildrenAndTypesWithoutParent)
{
    // A child of the other kind still sits under its parent; a type whose
    // parent is not in the list shows nowhere.
    ThemeShareBillTypePage page({pageThemeType("p", "餐饮", 2), pageThemeType("c1", "早餐", 2, "p"),
                                 pageThemeType("c2", "午餐", 2, "p"), pageThemeType("c3", "退款", 1, "p"),
                                 pageThemeType("q", "交通", 2), pageThemeType("x", "孤儿", 2, "gone")});
    // Of the five expense types, p and q come through in list order: c1 and c2 name p as their
    // parent, and x names an id that no type has.
    EXPECT_EQ(typeIds(page.parentsShown()), QStringList({"p", "q"}));
    EXPECT_EQ(typeIds(page.childrenOf(page.parentsShown().at(0))), QStringList({"c1", "c2", "c3"}));
    EXPECT_TRUE(page.childrenOf(page.parentsShown().at(1)).isEmpty());
    page.kind.set(1);
    EXPECT_TRUE(page.parentsShown().isEmpty()) << "a child is never a parent of its own kind";

    page.kind.set(2);
    EXPECT_TRUE(page.isExpanded(QStringLiteral("p"))) << "parents start unfolded";
    // A parent without children has nothing to fold: its header takes no
    // keyboard focus and no children grid follows it.
    QWidget *lonely = page.parentPanels().at(1);
    EXPECT_EQ(lonely->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(lonely->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).first()->focusPolicy(),
              Qt::NoFocus);
}

TEST(ThemeShareBillTypePageTest, FoldStatesOutliveKindSwitchesAndKeysFold)
{
    ThemeShareBillTypePage page({pageThemeType("p", "餐饮", 2), pageThemeType("c", "早餐", 2, "p"), pageThemeType("i", "工资", 1),
                                 pageThemeType("j", "年终", 1, "i")});
    page.resize(360, 600);
    // The window has to be exposed first, because the click needs a laid out header and the key
    // presses below need one that can take focus.
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QWidget *header
        = page.parentPanels().first()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).first();
    clickCentre(header);
    EXPECT_FALSE(page.isExpanded(QStringLiteral("p")));
    page.kind.set(1);
    EXPECT_TRUE(page.isExpanded(QStringLiteral("i")));
    page.kind.set(2);
    EXPECT_FALSE(page.isExpanded(QStringLiteral("p"))) << "folded before the switch, folded after";

    // The header is looked up again after the two kind switches, so the test does not depend on a
    // panel surviving them.
    header = page.parentPanels().first()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).first();
    header->setFocus();
    // Space and Return both toggle: the first unfolds the parent that the click had folded, the
    // second folds it again.
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_TRUE(page.isExpanded(QStringLiteral("p")));
    QTest::keyClick(header, Qt::Key_Return);
    EXPECT_FALSE(page.isExpanded(QStringLiteral("p")));
}

TEST(ThemeShareBillTypePageTest, ChildrenRowsSpreadOverTheWidth)
{
    // The numbers follow from a child width of 50. At 320, six children take 300 and the 20 left
    // over are shared as 20 / 6 each; at 984, nineteen take 950 and leave 34. A width of 49 holds
    // no whole child, yet the answer is one per row with no negative spacing.
    const struct
    {
        int width;
        int perRow;
        double spacing;
    } cases[]
        = {{300, 6, 0.0}, {320, 6, 20.0 / 6}, {349, 6, 49.0 / 6}, {350, 7, 0.0}, {49, 1, 0.0}, {984, 19, 34.0 / 19}};
    for (const auto &c : cases) {
        EXPECT_EQ(ThemeShareBillTypePage::childrenPerRow(c.width), c.perRow) << c.width;
        EXPECT_DOUBLE_EQ(ThemeShareBillTypePage::childSpacing(c.width), c.spacing) << c.width;
        // The row fills the width exactly.
        if (c.width >= ThemeShareBillTypePage::kChildWidth)
            EXPECT_DOUBLE_EQ(c.perRow * (ThemeShareBillTypePage::kChildWidth + c.spacing), c.width) << c.width;
    }
}

} // namespace
