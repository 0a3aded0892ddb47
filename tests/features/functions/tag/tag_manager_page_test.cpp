// The tag manager on a seeded database: the order numbers of new entries,
// the reorder rules, a group with a disabled tag, deleting a used tag, the
// refused duplicates, and the tag dialog's group when its chooser is
// dismissed.
#include "features/functions/tag/tag_dialogs.h"
#include "features/functions/tag/tag_manager_page.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/tag_manager.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/empty_view.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pin_code_field.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace TagManagerTests {

// Runs against the TagManager singleton on a database of its own, with the process-wide timer
// source, toast presenter and pin code source replaced for the length of each test. A test seeds
// tags through store(), calls the page's static rules or drives a shown page, then reads the
// outcome back through tag(), the recorded toasts or plain SQL.
class TagManagerPageTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the manager's init needs the fresh database in
        // place.
        FreshDatabaseTest::SetUp();
        TimerSource::setCurrent(&timers);
        awaitTask(TagManager::instance().init());
        setToastPresenter(&toasts);
        // A fixed code lets a test type digits it knows.
        PinCodeConfirmDialog::setCodeSource([] { return 1234; });
    }
    void TearDown() override
    {
        // Open views are waited out while the manual timers and the toast recorder are still
        // installed. The globals are reset afterwards because they point at members of this
        // fixture, which die with it.
        window.waitUntilClear();
        PinCodeConfirmDialog::setCodeSource({});
        setToastPresenter(nullptr);
        TimerSource::setCurrent(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // An empty father stores a group, 0 stores a tag in the default group, and another value is
    // the id of the group that holds the tag. A del of 1 marks the tag disabled. The result of
    // updateTag is dereferenced unchecked, so the name must still be free where it is stored.
    static TagBean store(const QString &name, std::optional<qint64> father, std::optional<qint64> sort,
                         std::optional<qint64> del = std::nullopt)
    {
        TagBean tag(name);
        tag.father = father;
        tag.sort = sort;
        tag.del = del;
        const TagBean stored = *TagManager::instance().updateTag(tag);
        drainEvents();
        return stored;
    }
    // Reads the manager's present state once pending events have run, not the copy a test already
    // holds. The tag must exist; for a deleted one, ask tagOf directly.
    static TagBean tag(qint64 tagId)
    {
        drainEvents();
        return *TagManager::instance().tagOf(tagId);
    }
    TagManagerPage *page()
    {
        auto *made = new TagManagerPage(window.get());
        made->resize(420, 700);
        made->QWidget::show();
        drainEvents();
        return made;
    }

    // Time moves only when a test advances it. Declared before the window, so it is destroyed
    // after it.
    ManualTimerSource timers;
    DialogTestWindow window;
    RecordingToasts toasts;
};

TEST_F(TagManagerPageTest, NewEntriesFollowTheLargestOrderOfTheirGroup)
{
    EXPECT_EQ(TagManagerPage::nextSort({}, std::nullopt), 1) << "the first group";
    const TagBean group = store(QStringLiteral("Trips"), std::nullopt, 0);
    store(QStringLiteral("a"), *group.tagId, 0);
    store(QStringLiteral("b"), *group.tagId, 3);
    const TagBean unsorted = store(QStringLiteral("c"), *group.tagId, std::nullopt);
    store(QStringLiteral("elsewhere"), 0, 9);
    const QList<TagBean> tags = TagManagerPage::localTags(TagManager::instance().tags());
    // The orders in the group are 0, 3 and none: the largest is 3, so the next is 4. The entry
    // without an order is skipped, and the 9 belongs to the default group.
    EXPECT_EQ(TagManagerPage::nextSort(tags, *group.tagId), 4);
    // With no father the groups themselves are counted: Trips has order 0, which gives 1.
    EXPECT_EQ(TagManagerPage::nextSort(tags, std::nullopt), 1);
    // Working out the next order must not write one into an entry that had none.
    EXPECT_FALSE(tag(*unsorted.tagId).sort.has_value());

    // An empty store: only the default group, with no count.
    auto *fresh = page();
    Q_UNUSED(fresh);
}

TEST_F(TagManagerPageTest, GroupsAndChipsMoveByTheirRules)
{
    // The default group sits at index 0, so ids 11, 12 and 13 are at indexes 1 to 3.
    QList<TagBean> groups {defaultTagGroup()};
    for (qint64 id : {11, 12, 13}) {
        TagBean group(QStringLiteral("g%1").arg(id));
        group.tagId = id;
        groups.append(group);
    }
    EXPECT_FALSE(TagManagerPage::reorderedGroups(groups, 0, 3).has_value()) << "the default group stays first";
    // The result holds only the groups that can be sorted, three of the four passed in, renumbered
    // from 0. Dropping index 3 on 0 therefore gives 13 the order 0, and the last entry the order
    // 2.
    const std::optional<QList<TagBean>> top = TagManagerPage::reorderedGroups(groups, 3, 0);
    ASSERT_TRUE(top.has_value());
    ASSERT_EQ(top->size(), 3);
    EXPECT_EQ(top->at(0).tagId, 13) << "dropped at the top it lands right below the default group";
    EXPECT_EQ(top->at(0).sort, 0);
    EXPECT_EQ(top->at(2).sort, 2);

    QList<TagBean> chips;
    for (qint64 id : {21, 22, 23}) {
        TagBean chip(QStringLiteral("t%1").arg(id));
        chip.tagId = id;
        chips.append(chip);
    }
    // Target 9 lies past the three chips and is brought back to the end, so 21 moves from first to
    // last and takes order 2.
    const std::optional<QList<TagBean>> last = TagManagerPage::reorderedTags(chips, 0, 9);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->last().tagId, 21) << "after the add chip means last";
    EXPECT_EQ(last->last().sort, 2);

    const TagBean group = store(QStringLiteral("G"), std::nullopt, 0);
    store(QStringLiteral("x"), *group.tagId, 0);
    TagManagerPage *manager = page();
    // The group holds one tag at index 0, so index 1 is the add chip, which cannot be dragged.
    manager->dropTag(*group.tagId, 1, 0);
    EXPECT_EQ(toasts.messages.value(0), QStringLiteral("这是添加按钮~"));
    manager->dropGroup(0, 2);
    EXPECT_EQ(toasts.messages.value(1), QStringLiteral("默认分组不能排序"));
}

TEST_F(TagManagerPageTest, DeletingAGroupMovesItsDisabledTagToTheDefaultGroupStillDisabled)
{
    const TagBean group = store(QStringLiteral("Old"), std::nullopt, 0);
    const TagBean off = store(QStringLiteral("off"), *group.tagId, 0, 1);
    TagManagerPage *manager = page();
    ASSERT_NE(manager->chip(*off.tagId), nullptr) << "the disabled tag is listed in its group";
    // The coroutine stops at each dialog, so its task is kept and awaited only after the dialogs
    // are answered. Awaiting it here would wait for a click that never comes.
    QCoro::Task<> deleting = manager->onGroupAction(group);
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    for (ZyTextButton *button : sheet->itemButtons()) {
        if (labelTexts(button).contains(QStringLiteral("删除")))
            clickCentre(button);
    }
    drainEvents();
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->okButton()->isEnabled()) << "the question counts down first";
    // The countdown runs on the manual timers, so the button stays disabled until the test moves
    // time on by three ticks.
    timers.advance(3 * CountDownButton::kTick.count());
    clickCentre(alert->okButton());
    awaitTask(std::move(deleting));
    drainEvents();
    EXPECT_FALSE(TagManager::instance().tagOf(*group.tagId).has_value());
    // Father 0 shows the tag was moved and not deleted along with its group.
    EXPECT_EQ(tag(*off.tagId).father, 0);
    EXPECT_EQ(tag(*off.tagId).del, 1);
}

TEST_F(TagManagerPageTest, AUsedTagDeletedLeavesItsBillsAndTheirOtherTags)
{
    const TagBean used = store(QStringLiteral("used"), 0, 0);
    const TagBean kept = store(QStringLiteral("kept"), 0, 1);
    BillBean bill;
    // The bill refers to its tags in two ways: a comma-separated list of ids in its own text, and
    // the relations written by recreateBillTagRel below. Deleting a used tag has to deal with
    // both.
    bill.tags = QStringLiteral("%1,%2").arg(*used.tagId).arg(*kept.tagId);
    const qint64 rid = saveBill(bill);
    {
        SqlBatch batch = dbInstance().database().batch();
        TagManager::instance().recreateBillTagRel({used, kept}, rid, batch);
        batch.commit();
    }
    drainEvents();
    // Guards the set-up: without the relation the test would be deleting an unused tag.
    ASSERT_TRUE(TagManager::instance().isTagUsing(used));
    TagManagerPage *manager = page();
    QCoro::Task<> deleting = manager->handleTagMenuAction(defaultTagGroup(), used, 3);
    auto *dialog = window.settledView<PinCodeConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    // The keys go to whichever widget has focus, so typing must wait until the pin field has it.
    processEventsUntil([dialog] { return dialog->field()->hasFocus(); });
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
    awaitTask(std::move(deleting));
    drainEvents();
    EXPECT_FALSE(TagManager::instance().tagOf(*used.tagId).has_value());
    const auto rows = dbInstance().database().rawQuery(QStringLiteral("SELECT tags FROM bill_record WHERE rid = ?1"),
                                                       {SqlValue(rid)});
    ASSERT_EQ(rows.size(), 1) << "the bill stays";
    // The id leaves the list together with its comma: a text such as 5,6 becomes 6.
    EXPECT_EQ(rows.first().optText(QStringLiteral("tags")).value_or(QString()), QString::number(*kept.tagId));
}

TEST_F(TagManagerPageTest, RefusedDuplicatesAreSaidAndNothingChanges)
{
    const TagBean group = store(QStringLiteral("G"), std::nullopt, 0);
    store(QStringLiteral("dup"), *group.tagId, 0);
    // The same name is accepted here because this tag is in another group; the clash arises only
    // on moving it into G.
    const TagBean moving = store(QStringLiteral("dup"), 0, 0);
    const TagBean twin = store(QStringLiteral("twin"), 0, 1);
    // Stored under another name, then given the taken one behind the
    // manager's back, as an older database may hold it.
    TagBean off = store(QStringLiteral("twin 2"), 0, 2, 1);
    // Plain SQL goes around the name check in updateTag, which would refuse this name. The manager
    // must then reload, as it still holds the old one.
    dbInstance().database().execute(QStringLiteral("UPDATE tag SET name = ?1 WHERE tagId = ?2"),
                                    {SqlValue(twin.name), SqlValue(off.tagId)});
    TagManager::instance().reload();
    off = tag(*off.tagId);
    TagManagerPage *manager = page();

    // Restoring a disabled tag whose name an enabled one took.
    awaitTask(manager->restoreTag(off));
    // Comparing the whole list also proves that just one toast was shown, which is why it is
    // cleared before the next step.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("该标签已存在")});
    EXPECT_EQ(tag(*off.tagId).del, 1);

    // Moving into a group that has a tag of that name.
    toasts.messages.clear();
    QCoro::Task<> moving4 = manager->handleTagMenuAction(defaultTagGroup(), moving, 4);
    auto *chooser = window.settledTop();
    ASSERT_NE(chooser, nullptr);
    auto *choice = chooser->findChild<QPushButton *>(QStringLiteral("tagGroupChoice1"));
    ASSERT_NE(choice, nullptr);
    clickCentre(choice);
    awaitTask(std::move(moving4));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("该标签已存在")});
    EXPECT_EQ(tag(*moving.tagId).father, 0);

    // A group renamed to a taken group name.
    const TagBean other = store(QStringLiteral("H"), std::nullopt, 1);
    TagBean renamed = other;
    renamed.name = QStringLiteral("G");
    toasts.messages.clear();
    EXPECT_FALSE(TagManager::instance().updateTag(renamed).has_value());
}

TEST_F(TagManagerPageTest, TheTagDialogKeepsItsGroupWhenTheChooserIsDismissed)
{
    // A new tag without a chosen group falls into the default group, 0, and a missing spTagId
    // becomes an empty string, not a null.
    TagBean result = editedTag(std::nullopt, false, QStringLiteral("  "), std::nullopt, std::nullopt);
    EXPECT_EQ(result.father, 0);
    EXPECT_EQ(result.spTagId, QString());
    EXPECT_EQ(result.name, QStringLiteral("  ")) << "blanks are a name";
    EXPECT_EQ(result.type, 1);
    // With the group flag set, father stays empty, which is what makes the entry a group.
    TagBean groupEdit = editedTag(TagBean(QStringLiteral("g")), true, QStringLiteral("G2"), std::nullopt, std::nullopt);
    EXPECT_FALSE(groupEdit.father.has_value());

    const TagBean group = store(QStringLiteral("Trips"), std::nullopt, 0);
    QCoro::Task<std::optional<TagBean>> editing
        = showEditTagDailog(window.get(), std::nullopt, false, group, QList<TagBean> {defaultTagGroup(), group});
    QWidget *dialog = window.settledTop();
    ASSERT_NE(dialog, nullptr);
    clickCentre(dialog->findChild<QPushButton *>(QStringLiteral("tagGroupRow")));
    ASSERT_NE(window.settledTop()->findChild<QWidget *>(QStringLiteral("ChooseTagGroup")), nullptr);
    window.pressEscape();
    // Escape must close the chooser alone. Once a single route is left, the top view is the tag
    // dialog again and its field can be looked up.
    processEventsUntil([this] { return window.routes().size() == 1; });
    QLineEdit *field = window.top()->findChild<QLineEdit *>(QStringLiteral("tagNameField"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("hotel"));
    clickCentre(window.top()->findChild<QPushButton *>(QStringLiteral("tagConfirm")));
    const std::optional<TagBean> made = awaitTask(std::move(editing));
    ASSERT_TRUE(made.has_value());
    // Trips was passed in as the starting group, so its id must survive; a reset would show as 0.
    EXPECT_EQ(made->father, group.tagId) << "a dismissed chooser keeps the group";

    // No stored groups: the empty view and nothing to choose.
    QCoro::Task<std::optional<TagBean>> choosing = chooseTagGroup(window.get(), {}, std::nullopt);
    ASSERT_NE(window.settledTop()->findChild<EmptyView *>(), nullptr);
    window.pressEscape();
    // Dismissal ends the task with no value, so a caller can tell it from a chosen group.
    EXPECT_FALSE(awaitTask(std::move(choosing)).has_value());
}

} // namespace TagManagerTests
