// The group form, the group chooser and the target dialog of a group that
// is deleted with accounts in it.
#include "features/home/cash/cash_group_dialogs.h"

#include "core/controllers/cash_screens.h"
#include "core/managers/cash_manager.h"
#include "support/cash_fixture.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/cash_icon_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// Each case starts a dialog coroutine, works on the dialog while the task is pending, and only
// then awaits the task for the result. Awaiting earlier would wait for an answer that nobody has
// given yet.
class CashGroupDialogsTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        // The presenter gets a plain pointer to a member, so TearDown has to take it back before
        // the fixture is destroyed.
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // Waits for the dialogs to be gone while the screens and the toast presenter are still
        // set, since a closing dialog could still reach them.
        window.waitUntilClear();
        setCashScreens({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }
    // Null when the settled view is not a View, which is why the cases assert the result before
    // using it.
    template<class View> View *shown() const { return window.settledView<View>(); }

    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(CashGroupDialogsTest, TheFormEditsACopyAndAnEmptyNameKeepsItOpen)
{
    CashGroupBean cached = storedGroup(QStringLiteral("银行"), 1);
    // Changed on the local record only, after the group was stored, so the form can know this icon
    // only from the record passed in.
    cached.icon = QStringLiteral("https://h/bank.png");
    // The coroutine runs up to the open dialog and returns; the task is kept because it delivers
    // the result after confirm().
    QCoro::Task<std::optional<CashGroupBean>> editing = showEditGroupDailog(window.get(), cached, std::nullopt);
    auto *form = shown<CashGroupEditDialog>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("银行"));

    // The icon chooser closed without a pick keeps the icon the group has.
    QCoro::Task<> choosing = form->chooseIcon();
    ASSERT_NE(shown<CashIconChooseSheet>(), nullptr);
    // A click beside the sheet closes it without a pick, which lets the pending chooseIcon()
    // finish.
    window.clickBarrier();
    awaitTask(std::move(choosing));
    EXPECT_EQ(form->group().icon, QStringLiteral("https://h/bank.png"));

    form->nameField()->clear();
    form->confirm();
    // Compares the whole list, so the icon chooser closed above must not have left a toast either.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("分组名不能为空")});
    EXPECT_EQ(window.top()->content(), form) << "the form stays open";
    form->nameField()->setText(QStringLiteral(" 储蓄 "));
    form->confirm();
    const std::optional<CashGroupBean> entered = awaitTask(std::move(editing));
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->name, QStringLiteral(" 储蓄 ")) << "taken as typed";
    EXPECT_EQ(cached.name, QStringLiteral("银行")) << "the caller's record is untouched";

    // Cancelled: nothing.
    window.waitUntilClear();
    // Without a group to edit the form opens for a new one; dismissing it gives nullopt, not an
    // empty group.
    QCoro::Task<std::optional<CashGroupBean>> cancelled = showEditGroupDailog(window.get(), std::nullopt, std::nullopt);
    ASSERT_NE(shown<CashGroupEditDialog>(), nullptr);
    window.clickBarrier();
    EXPECT_EQ(awaitTask(std::move(cancelled)), std::nullopt);
}

TEST_F(CashGroupDialogsTest, TheChooserTicksTheCurrentGroupAndOffersAnAddedOneAtOnce)
{
    const CashGroupBean bank = storedGroup(QStringLiteral("银行"), 1);
    storedGroup(QStringLiteral("网络"), 2);
    addAccount(account(1, 10)); // no group: "默认分组" leads the list
    startManager();
    CashScreens screens;
    // Stands in for the form and returns a group with a name but no cgid, so a cgid seen later can
    // only come from storing it.
    screens.editGroup = [](QObject *, std::optional<CashGroupBean>,
                           std::optional<BillBookBean>) -> QCoro::Task<std::optional<CashGroupBean>> {
        CashGroupBean entered;
        entered.name = QStringLiteral("投资");
        co_return entered;
    };
    setCashScreens(screens);

    QCoro::Task<std::optional<CashGroupBean>> choosing = showChooseGroup(window.get(), std::nullopt, std::nullopt);
    auto *chooser = shown<CashGroupChooseDialog>();
    ASSERT_NE(chooser, nullptr);
    QStringList names;
    for (const CashGroupBean &group : chooser->groups().get())
        names.append(group.name);
    // At least 3, not exactly 3: the default entry and the two groups made here, whatever else the
    // fixture's database holds.
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.first(), QStringLiteral("默认分组"));
    // Looked up by name, as the position depends on the other groups. The check for more than 0
    // rules out both -1 for not found and the default entry's place.
    const qsizetype bankRow = names.indexOf(QStringLiteral("银行"));
    ASSERT_GT(bankRow, 0);
    const qsizetype listed = names.size();
    ASSERT_EQ(chooser->rows().size(), listed);
    // The trailing widget is the tick: present on the current group's row, null on the others. The
    // cast is unchecked, so the rows have to be MyListTiles.
    EXPECT_NE(static_cast<MyListTile *>(chooser->rows().at(0))->options().trailing, nullptr)
        << "no current group: the default entry is ticked";
    EXPECT_EQ(static_cast<MyListTile *>(chooser->rows().at(bankRow))->options().trailing, nullptr);

    // The open chooser has to take the new group in as its last row, without being opened again.
    awaitTask(chooser->addGroup());
    ASSERT_EQ(chooser->rows().size(), listed + 1);
    EXPECT_EQ(chooser->groups().get().last().name, QStringLiteral("投资"));
    // A click on a row is the whole choice; it closes the chooser and completes the task without a
    // confirm button.
    QTest::mouseClick(chooser->rows().last(), Qt::LeftButton);
    const std::optional<CashGroupBean> chosen = awaitTask(std::move(choosing));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, QStringLiteral("投资"));
    EXPECT_TRUE(chosen->cgid.has_value()) << "stored by the add button";

    window.waitUntilClear();
    QCoro::Task<std::optional<CashGroupBean>> again = showChooseGroup(window.get(), bank, std::nullopt);
    chooser = shown<CashGroupChooseDialog>();
    ASSERT_NE(chooser, nullptr);
    // The added group went to the end, so bankRow still points at the same group in the second
    // chooser. The size is checked first because at() needs a valid index.
    ASSERT_GT(chooser->rows().size(), bankRow);
    EXPECT_EQ(static_cast<MyListTile *>(chooser->rows().at(0))->options().trailing, nullptr);
    EXPECT_NE(static_cast<MyListTile *>(chooser->rows().at(bankRow))->options().trailing, nullptr);
    window.clickBarrier();
    EXPECT_EQ(awaitTask(std::move(again)), std::nullopt);
}

TEST_F(CashGroupDialogsTest, TheTargetDialogLeavesTheDeletedGroupOut)
{
    const CashGroupBean bank = storedGroup(QStringLiteral("银行"), 1);
    const CashGroupBean web = storedGroup(QStringLiteral("网络"), 2);

    // The deleted group is the only one passed in, so filtering it out leaves no candidate, and
    // dismissing the dialog is the way to end it.
    QCoro::Task<std::optional<CashGroupBean>> lonely = showMoveCashGroupForDelete(window.get(), bank, {bank});
    auto *dialog = shown<CashGroupMoveDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->candidates().isEmpty());
    EXPECT_TRUE(dialog->rows().isEmpty());
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    window.clickBarrier();
    EXPECT_EQ(awaitTask(std::move(lonely)), std::nullopt);
    window.waitUntilClear();

    QCoro::Task<std::optional<CashGroupBean>> moving = showMoveCashGroupForDelete(window.get(), bank, {bank, web});
    dialog = shown<CashGroupMoveDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->rows().size(), 1);
    // Even a single candidate is not preselected; the user has to tap the row first.
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    QTest::mouseClick(dialog->rows().first(), Qt::LeftButton);
    // Waits for the button, because a click on a disabled one does nothing and the task would stay
    // pending.
    ASSERT_TRUE(processEventsUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    const std::optional<CashGroupBean> target = awaitTask(std::move(moving));
    ASSERT_TRUE(target);
    // Compared by cgid, the key under which the accounts would be moved.
    EXPECT_EQ(target->cgid, web.cgid);
}

} // namespace
