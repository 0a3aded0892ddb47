// The conflict dialog and the apply dialog, opened over a shown window and
// driven as a person would: clicks, the keyboard and the buttons.
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "features/functions/theme_share/theme_share_hooks.h"
#include "features/functions/theme_share/theme_share_type_conflict_dialog.h"

#include "app/data_center.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Fixture over a test database in which the real managers run against three known bill types and
// every toast is recorded. Both the managers and the hooks are process-wide, so whatever SetUp or
// a test installs there has to be taken out again in TearDown.
class ThemeShareDialogsTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so the database is available to
        // everything in between.
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        DataCenter &center = DataCenter::instance();
        // The book manager is given pointers into DataCenter rather than copies. TearDown replaces
        // them with empty bindings.
        books.setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        books.setRemoteImageDeleter([](const QStringList &) {});
        awaitTask(KVManager::instance().init());
        awaitTask(books.init());
        // The table is emptied and refilled before BillTypeManager loads, because the tests look
        // the types up by these ids. 餐饮 appears twice, with income 2 and 1, to force a name clash;
        // 工资 appears once.
        sql().execute(QStringLiteral("DELETE FROM bill_type"));
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, icon) VALUES "
                                     "(1001, '餐饮', 2, 'ic_food'), (1006, '餐饮', 1, 'ic_other'), "
                                     "(1003, '工资', 1, 'ic_salary')"));
        awaitTask(BillTypeManager::instance().init());
        // Events left over from loading run before the recorder is installed, so a toast they
        // raise does not end up in the messages a test compares.
        drainEvents();
        // The presenter is a plain pointer to a member of this fixture, so it must be cleared
        // before the fixture is destroyed.
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // Tests store lambdas here that capture their locals by reference; left in place, the hook
        // would refer to a finished test's stack.
        themeShareHooks().openMyThemes = {};
        setToastPresenter(nullptr);
        books.setAppBindings({});
        ManagerDatabaseTest::TearDown();
    }

    // Reads the text from the label inside the confirm button. The dialog must already have built
    // its buttons, since neither pointer is checked.
    static QString confirmLabel(ThemeShareTypeConflictDialog *dialog)
    {
        return dialog->actions()->confirmButton()->findChild<QLabel *>()->text();
    }

    BookManager &books = BookManager::instance();
    RecordingToasts toasts;
};

TEST_F(ThemeShareDialogsTest, TheConflictDialogChoosesAndLabelsBothSides)
{
    DialogTestWindow window;
    // The fourth field (x, y, z) is the key that links a conflict to its entry in matches, and it
    // is also what chosen() returns. The last field is the same 1 or 2 as the income column.
    const QList<ThemeShareBillType> conflicts {
        {QStringLiteral("餐饮"), false, QStringLiteral("ic_a"), QStringLiteral("x"), QString(), 2},
        {QStringLiteral("餐饮"), false, QStringLiteral("ic_b"), QStringLiteral("y"), QString(), 1},
        {QStringLiteral("工资"), false, QStringLiteral("ic_c"), QStringLiteral("z"), QString(), 1},
    };
    const QHash<QString, BillTypeBean> matches {
        {QStringLiteral("x"), *BillTypeManager::instance().typeOf(1001)},
        {QStringLiteral("y"), *BillTypeManager::instance().typeOf(1006)},
        {QStringLiteral("z"), *BillTypeManager::instance().typeOf(1003)},
    };
    // The task is kept rather than awaited here: it finishes only when the dialog is answered, and
    // the answer comes from the clicks below.
    QCoro::Task<std::optional<QSet<QString>>> shown = ThemeShareTypeConflictDialog::show(conflicts, matches);
    auto *dialog = window.settledView<ThemeShareTypeConflictDialog>();
    ASSERT_NE(dialog, nullptr);
    // The suffix tells the two 餐饮 rows apart, 支 for income 2 and 收 for income 1. 工资 has no
    // namesake in the list and stays bare.
    EXPECT_EQ(dialog->cellLabel(0), QStringLiteral("餐饮 (支)"));
    EXPECT_EQ(dialog->cellLabel(1), QStringLiteral("餐饮 (收)"));
    EXPECT_EQ(dialog->cellLabel(2), QStringLiteral("工资"));
    EXPECT_TRUE(dialog->allChosen());
    EXPECT_EQ(confirmLabel(dialog), QStringLiteral("替换 (3)"));

    // A click and the space bar each toggle a cell; from a partial choice
    // the choose-all button chooses all, then clears all.
    ASSERT_NE(dialog->cell(0), nullptr);
    clickCentre(dialog->cell(0));
    dialog->cell(1)->setFocus();
    QTest::keyClick(dialog->cell(1), Qt::Key_Space);
    // All three start chosen: the click drops x, the space bar drops y, and z remains, which gives
    // the count of 1 in the label.
    EXPECT_EQ(dialog->chosen(), QSet<QString> {QStringLiteral("z")});
    EXPECT_EQ(confirmLabel(dialog), QStringLiteral("替换 (1)"));
    clickCentre(dialog->chooseAllButton());
    EXPECT_TRUE(dialog->allChosen());
    clickCentre(dialog->chooseAllButton());
    EXPECT_TRUE(dialog->chosen().isEmpty());
    EXPECT_EQ(confirmLabel(dialog), QStringLiteral("跳过"));

    clickCentre(dialog->actions()->confirmButton());
    const std::optional<QSet<QString>> skipped = awaitTask(std::move(shown));
    ASSERT_TRUE(skipped.has_value()) << "skipping is an answer, not a cancel";
    EXPECT_TRUE(skipped->isEmpty());
    // The first dialog has to be gone before the second opens, so that the next lookup cannot find
    // the old one.
    window.waitUntilClear();

    // Escape cancels.
    QCoro::Task<std::optional<QSet<QString>>> again = ThemeShareTypeConflictDialog::show(conflicts, matches);
    ASSERT_NE(window.settledView<ThemeShareTypeConflictDialog>(), nullptr);
    window.pressEscape();
    EXPECT_FALSE(awaitTask(std::move(again)).has_value());
}

TEST_F(ThemeShareDialogsTest, RowStatesFollowTheStepCode)
{
    using State = ThemeShareApplyDialog::RowState;
    // Each case pairs a row's own step with the progress code. A step equal to the code is running
    // and a later one is idle; code 0 is idle even with done set. Once the code has passed the
    // step, success needs both on and done: step 1 at code 2 with done false fails, and so does
    // step 2 at code 4 with on false.
    const struct
    {
        int step, code;
        bool on, done;
        State expected;
    } cases[] = {
        {1, 1, true, false, State::running},  {2, 1, true, false, State::idle},   {1, 0, true, true, State::idle},
        {1, 2, true, true, State::succeeded}, {1, 2, true, false, State::failed}, {2, 4, false, true, State::failed},
        {3, 4, true, true, State::succeeded},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThemeShareApplyDialog::stateOf(c.step, c.code, c.on, c.done), c.expected)
            << c.step << " at " << c.code;
}

TEST_F(ThemeShareDialogsTest, TheApplyDialogShowsOnlyWhatTheThemeCarries)
{
    DialogTestWindow window;
    ThemeShareBean layoutOnly;
    layoutOnly.layout = QList<HomeCardBean> {};
    ThemeShareApplyDialog single(layoutOnly);
    EXPECT_EQ(single.optionRows().size(), 1);
    EXPECT_EQ(single.bookRow(), nullptr) << "one book: no target row";
    EXPECT_EQ(single.controller().bookId.get(), 1);

    BillBookBean second = DictionaryBuilders::makeBook(std::nullopt);
    second.name = QStringLiteral("Trip");
    // The second book must be stored and reloaded before the next dialog is built, as the target
    // row appears only when there is a choice of books.
    books.updateBillBook(second);
    books.reload();
    ThemeShareBean full;
    full.billTypes
        = QList<ThemeShareBillType> {{QStringLiteral("餐饮"), true, std::nullopt, QStringLiteral("a"), {}, 2}};
    full.settings = Json {{"app.floatAdd", false}, {"bill.calc", false}};
    ThemeShareApplyDialog both(full);
    EXPECT_EQ(both.optionRows().size(), 3);
    EXPECT_NE(both.bookRow(), nullptr);
    EXPECT_EQ(both.leftText(), QStringLiteral("取消"));
    EXPECT_EQ(both.rightText(), QStringLiteral("应用"));

    // Every option off: nothing is applied.
    both.controller().applyLayoutOn.set(false);
    both.controller().applySettingsOn.set(false);
    awaitTask(both.start());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请选择要应用的配置")});
    EXPECT_EQ(both.controller().progress.get(), ThemeShareApplyController::kIdle);

    // Space on a row switches its option.
    both.QWidget::show();
    both.optionRows().at(0)->setFocus();
    QTest::keyClick(both.optionRows().at(0), Qt::Key_Space);
    EXPECT_TRUE(both.controller().applyLayoutOn.get());
}

TEST_F(ThemeShareDialogsTest, ARunEndsWithCloseAndBackHomeAndAnUnchosenPartCrossed)
{
    // Time moves only when the test advances it, which holds the run at its pause between steps.
    // The source is declared before the dialog so that it outlives it.
    ManualTimerSource timers;
    TimerSource::setCurrent(&timers);
    ThemeShareBean theme;
    theme.billTypes
        = QList<ThemeShareBillType> {{QStringLiteral("餐饮"), true, std::nullopt, QStringLiteral("a"), {}, 2}};
    ThemeShareBean saved;
    saved.createdAt = QDateTime::currentDateTime();
    // One stored theme is enough for start() to skip the save question. The write is awaited so
    // that the run finds it.
    ASSERT_TRUE(awaitTask(
        KVManager::instance().write(QString::fromLatin1(kMyThemesKey), ThemeShareBean::themesToZipString({saved}))));
    int opened = 0;
    themeShareHooks().openMyThemes = [&](QWidget *) -> QCoro::Task<> {
        ++opened;
        co_return;
    };
    ThemeShareApplyDialog dialog(theme);
    QCoro::Task<> run = dialog.start();
    // Waits until the layout step is done and the run is in its pause. Advancing the clock earlier
    // could miss a timer that had not yet been started.
    ASSERT_TRUE(processEventsUntil([&] { return dialog.controller().layoutDone.get(); }));
    EXPECT_FALSE(dialog.canClose());
    EXPECT_FALSE(dialog.leftButton()->isEnabled());
    timers.advance(ThemeShareApplyController::kStepPauseMs);
    awaitTask(std::move(run));
    EXPECT_EQ(opened, 0) << "a saved theme exists: no question";
    EXPECT_EQ(dialog.controller().progress.get(), ThemeShareApplyController::kDone);
    EXPECT_EQ(dialog.leftText(), QStringLiteral("关闭"));
    EXPECT_EQ(dialog.rightText(), QStringLiteral("返回首页"));
    EXPECT_TRUE(dialog.canClose());
    // The types option was never switched on, so its row shows as failed although the run as a
    // whole reached kDone.
    EXPECT_EQ(ThemeShareApplyDialog::stateOf(ThemeShareApplyController::kTypes, dialog.controller().progress.get(),
                                             dialog.controller().applyTypesOn.get(),
                                             dialog.controller().typesDone.get()),
              ThemeShareApplyDialog::RowState::failed);
    // Once finished the options are locked.
    dialog.QWidget::show();
    // Before a run this click would switch the layout option off; here it must stay on.
    clickCentre(dialog.optionRows().at(0));
    EXPECT_TRUE(dialog.controller().applyLayoutOn.get());
    TimerSource::setCurrent(nullptr);
}

TEST_F(ThemeShareDialogsTest, TheSaveQuestionComesFirstWhileNothingIsSaved)
{
    ThemeShareBean theme;
    theme.layout = QList<HomeCardBean> {};
    int opened = 0;
    themeShareHooks().openMyThemes = [&](QWidget *) -> QCoro::Task<> {
        ++opened;
        co_return;
    };
    struct Case
    {
        const char *name;
        // True means go and save, false means carry on without saving, and an empty value means
        // the question was dismissed.
        std::optional<bool> answer;
        int opened;
        QStringList toasts;
        bool applied;
    };
    const Case cases[] = {
        {"go and save: the my-themes page, nothing applied", true, 1, {}, false},
        {"dismissed: cancelled", std::nullopt, 0, {QStringLiteral("操作已取消")}, false},
        {"no thanks: the run goes on", false, 0, {QStringLiteral("主题应用完成")}, true},
    };
    ManualTimerSource timers;
    TimerSource::setCurrent(&timers);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter and the recorded toasts are shared by all cases, so each case starts them
        // afresh.
        opened = 0;
        toasts.messages.clear();
        ThemeShareApplyDialog dialog(theme);
        QStringList asked;
        // Stands in for the alert: it records the wording as one string joined with bars, missing
        // texts becoming empty, and returns the case's answer at once.
        dialog.askToSave
            = [&](QString title, QString message, AlertDialogOptions options) -> QCoro::Task<std::optional<bool>> {
            asked.append(title + u'|' + message + u'|' + options.tipText.value_or(QString()) + u'|'
                         + options.okText.value_or(QString()) + u'|' + options.cancelText.value_or(QString()));
            co_return c.answer;
        };
        QCoro::Task<> run = dialog.start();
        // The first two cases end without applying a layout, so layoutDone never turns true for
        // them; the isReady check is what ends the wait.
        processEventsUntil([&] { return dialog.controller().layoutDone.get() || run.isReady(); });
        timers.advance(ThemeShareApplyController::kStepPauseMs);
        awaitTask(std::move(run));
        // Comparing the whole list also proves that the question was asked exactly once.
        EXPECT_EQ(asked,
                  QStringList {QStringLiteral("提示|是否要保存当前正在使用的主题、分类和APP设置？|"
                                              "如果不保存，应用新主题后将无法恢复到之前的状态|前往保存|不用了")});
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(toasts.messages, c.toasts);
        EXPECT_EQ(dialog.controller().progress.get() == ThemeShareApplyController::kDone, c.applied);
    }
    TimerSource::setCurrent(nullptr);

    // Without the my-themes page there is nothing to save to: no question.
    themeShareHooks().openMyThemes = {};
    ThemeShareApplyDialog plain(theme);
    bool asked = false;
    plain.askToSave = [&](QString, QString, AlertDialogOptions) -> QCoro::Task<std::optional<bool>> {
        asked = true;
        co_return false;
    };
    // With the layout off as well, the run ends without a step pause, so no manual clock is needed
    // here.
    plain.controller().applyLayoutOn.set(false);
    awaitTask(plain.start());
    EXPECT_FALSE(asked);
}

TEST_F(ThemeShareDialogsTest, EscapeClosesTheApplyDialogOnlyBeforeAndAfterARun)
{
    DialogTestWindow window;
    ThemeShareBean theme;
    theme.layout = QList<HomeCardBean> {};
    QCoro::Task<> shown = ThemeShareApplyDialog::show(theme, window.get());
    auto *dialog = window.settledView<ThemeShareApplyDialog>();
    ASSERT_NE(dialog, nullptr);
    // Setting the progress by hand puts the dialog in its running state without a real run, so the
    // test decides when that state ends.
    dialog->controller().progress.set(ThemeShareApplyController::kLayout);
    window.pressEscape();
    // Pending events are processed first, so a close triggered by Escape would have shown by now.
    drainEvents();
    EXPECT_NE(window.top(), nullptr) << "a running apply keeps its dialog";
    EXPECT_FALSE(dialog->leftButton()->isEnabled());
    dialog->controller().progress.set(ThemeShareApplyController::kDone);
    window.pressEscape();
    // The task from show() completes only once the dialog closes, so this await depends on the
    // second Escape being accepted.
    awaitTask(std::move(shown));
    window.waitUntilClear();
    EXPECT_EQ(window.top(), nullptr);
}

} // namespace
