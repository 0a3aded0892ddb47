// The account chooser's list as a person uses it with the keyboard and the
// mouse, as assistive tools read it, and as it follows a changed account.
#include "widgets/sheet/cash_choose_list.h"

#include "common/num_extension.h"
#include "support/between_buttons.h"
#include "support/keyboard_flow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// The currency is fixed to CNY, which the balance texts read by assistive tools are compared
// against.
CashBean cashChooseListAccount(qint64 cid, const QString &name, double amount)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = name;
    cash.amount = amount;
    cash.currency = QStringLiteral("CNY");
    return cash;
}

// Two groups: a bank group of three cards, and the loose wallet.
QList<CashChooseSection> cashChooseListSections()
{
    CashGroupBean bank;
    bank.cgid = 7;
    bank.name = QStringLiteral("银行卡");
    CashGroupBean loose;
    loose.name = QStringLiteral("默认分组");
    return {
        {bank,
         {cashChooseListAccount(1, QStringLiteral("工商"), 10), cashChooseListAccount(2, QStringLiteral("建设"), 20),
          cashChooseListAccount(3, QStringLiteral("招商"), 30)}},
        {loose, {cashChooseListAccount(4, QStringLiteral("钱包"), 40)}}};
}

// The list between two buttons, "no account" first.
class CashChooseListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CashChooseList::Options options;
        options.showNoAccount = true;
        // The "no account" entry has no cid and is recorded as -1, which tells it apart from the
        // accounts 1 to 4.
        options.onPick = [this](const CashBean &cash) { picked.append(cash.cid.value_or(-1)); };
        options.onToggleLayout = [this] { ++toggles; };
        list = new CashChooseList(options);
        list->setSections(cashChooseListSections());
        // The form takes its height from what the list needs at a width of 380, plus 100 for the
        // rest.
        form = std::make_unique<BetweenButtons>(list, QSize(380, list->heightForWidth(380) + 100));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use list and
        // form without checking them.
        ASSERT_TRUE(form->shown());
    }

    // Pending events are handled at once, so a picture taken right after already reflects the new
    // pointer position.
    void hoverAt(const QPoint &point)
    {
        QTest::mouseMove(list->viewport(), point);
        QApplication::processEvents();
    }

    QImage picture() { return list->grab().toImage(); }

    std::unique_ptr<BetweenButtons> form;
    CashChooseList *list = nullptr;
    QList<qint64> picked;
    int toggles = 0;
};

TEST_F(CashChooseListViewTest, TheKeyboardWalksTheAccountsPicksAndLeaves)
{
    using namespace KeyboardFlow;
    ASSERT_TRUE(tabTo(list));
    EXPECT_EQ(list->currentIndex(), 0) << "the focus finds the current entry";
    // Down walks the accounts, the group headers between them left out.
    key(Qt::Key_Down);
    // Entry 0 is "no account", so one step down reaches cid 1, and three more reach cid 4.
    EXPECT_EQ(list->currentCash()->cid, 1);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(list->currentCash()->cid, 4) << "over the second group's header";
    key(Qt::Key_Down);
    EXPECT_EQ(list->currentCash()->cid, 4) << "the last entry stays";
    key(Qt::Key_Home);
    EXPECT_EQ(list->currentIndex(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(list->currentCash()->cid, 4);
    // From the last entry, Up goes to cid 3 and Return picks it. Home and Space then pick "no
    // account", which gives {3, -1}.
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    key(Qt::Key_Home);
    key(Qt::Key_Space);
    EXPECT_EQ(picked, (QList<qint64> {3, -1}));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), form->after) << "Tab leaves the list";

    // In the grid Down steps a line of cells; a short line lands on the last.
    list->setGridLayout(true);
    list->setFocus();
    // Focus and current entry are separate: Home makes the starting point certain after the
    // earlier walk and the change of layout.
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    EXPECT_EQ(list->currentCash()->cid, 1);
    key(Qt::Key_Down);
    // In the grid a single Down goes from cid 1 past cids 2 and 3 to cid 4. In the list layout the
    // same key would have reached cid 2.
    EXPECT_EQ(list->currentCash()->cid, 4);
}

TEST_F(CashChooseListViewTest, AClickPicksTheRowUnderItAndHoverWashesThatRowAlone)
{
    // Positions count pickable entries with "no account" as 0, so here position and cid agree: 2
    // is the second card and 3 the third.
    const QRect second = list->pickableRect(2);
    const QRect third = list->pickableRect(3);
    const QImage still = picture();
    hoverAt(second.center());
    const QImage hovered = picture();
    EXPECT_NE(hovered.copy(second), still.copy(second));
    // Every other row looks as it did.
    QImage rest = hovered;
    // The band of the hovered row is blanked across the full width in both copies, so any
    // difference that remains comes from another row.
    QImage stillRest = still;
    for (QImage *image : {&rest, &stillRest})
        for (int y = second.top(); y <= second.bottom(); ++y)
            for (int x = 0; x < image->width(); ++x)
                image->setPixel(x, y, 0);
    EXPECT_EQ(rest, stillRest);
    hoverAt(third.center());
    EXPECT_EQ(picture().copy(second), still.copy(second)) << "the wash followed the pointer";

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(picked, (QList<qint64> {3}));
    EXPECT_EQ(list->currentIndex(), 3);
    // A header folds its group, which leaves the current entry alone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->headerRect(1).center());
    // Folding changes what is listed but picks nothing, so the entry chosen by the click before it
    // stays current.
    EXPECT_EQ(list->currentCash()->cid, 3);
    // Five entries less the one account of the folded second group leaves four. Folding the bank
    // group would have left two.
    EXPECT_EQ(list->pickable().size(), 4);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->layoutSwitchRect().center());
    EXPECT_EQ(toggles, 1);
    // Neither the header nor the layout switch counts as a pick, so the list of picks is the same
    // as after the row click.
    EXPECT_EQ(picked, (QList<qint64> {3}));
}

TEST_F(CashChooseListViewTest, AssistiveToolsReadEveryRow)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(shown, nullptr);
    // Here the group headers and the layout switch count as well: "no account", a header, three
    // cards, a header, the wallet and the switch make eight.
    ASSERT_EQ(shown->childCount(), 8);
    const auto name = [shown](int row) { return shown->child(row)->text(QAccessible::Name); };
    EXPECT_EQ(name(0), QStringLiteral("不选择账户"));
    EXPECT_EQ(name(1), QStringLiteral("银行卡"));
    EXPECT_EQ(name(2), QStringLiteral("工商"));
    EXPECT_EQ(name(6), QStringLiteral("钱包"));
    EXPECT_EQ(name(7), QStringLiteral("网格视图"));
    // Child 3 is the second card, after "no account", the bank header and the first card, so its
    // description holds the balance of 20.
    EXPECT_EQ(shown->child(3)->text(QAccessible::Description),
              NumExtension::numCurrencyWithCode(20, QStringLiteral("CNY")));
    // Masked balances are read masked too.
    list->setShowBalances(false);
    EXPECT_NE(shown->child(3)->text(QAccessible::Description),
              NumExtension::numCurrencyWithCode(20, QStringLiteral("CNY")));
}

TEST_F(CashChooseListViewTest, AChangedAccountPatchesItsRowAlone)
{
    // The spies must exist before the sections change, as they record only signals sent after they
    // are attached.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(list->model(), &QAbstractItemModel::dataChanged);
    const QRect row = list->pickableRect(2);
    const QImage was = picture();
    QList<CashChooseSection> sections = cashChooseListSections();
    // Only the balance changes, from 20 to 25. The accounts and their order stay the same, which
    // is what allows a patch instead of a reset.
    sections[0].cashes[1].amount = 25;
    list->setSections(sections);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changes.size(), 1);
    // The two arguments are the first and last changed index. Both are row 3, so exactly one row
    // is reported, and the headers count among the rows.
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 3);
    EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 3);
    QApplication::processEvents();
    EXPECT_NE(picture().copy(row), was.copy(row)) << "the new balance shows";
    EXPECT_EQ(list->sections()[0].cashes[1].amount, 25);

    // Another account joins: the rows are made anew, the current one kept.
    list->setCurrentIndex(3);
    sections[1].cashes.append(cashChooseListAccount(5, QStringLiteral("零钱"), 1));
    list->setSections(sections);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(list->currentCash()->cid, 3);
    // One more account raises the five pickable entries to six.
    EXPECT_EQ(list->pickable().size(), 6);
}

} // namespace
