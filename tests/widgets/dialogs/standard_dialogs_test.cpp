/*
 * Opens each standard dialog in a test window, works it as a user would and checks the answer its
 * task delivers. A case starts the show function, fetches the settled view by its type, clicks,
 * presses a key or hits the barrier, and then awaits the task. Dialogs that must ignore the
 * barrier or Escape are checked by counting the open routes before the real answer is given. The
 * last case reaches the dialogs through process-wide presenters and clears them when it is done.
 */
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/standard_dialogs.h"

#include "support/dialog_test_window.h"

#include "app/app_theme.h"
#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/pin_code_prompt.h"
#include "common/tip_dialog.h"
#include "platform/key_value_store.h"
#include "support/click_sound_recorder.h"
#include "support/manual_timer_source.h"
#include "support/widget_pixels.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Each test gets a new fixture and with it a fresh window and clock. Hooks installed process-wide
// do not end with the fixture, so the cases that set them clear them at their end.
class StandardDialogs : public ::testing::Test
{
protected:
    // Count-downs step only when a case moves this clock; it outlives the
    // window, so buttons still open at the end never reach a gone source.
    ScopedManualTimers timers;
    ClickSoundRecorder sounds;
    DialogTestWindow window;
};

TEST_F(StandardDialogs, AlertAnswersTrueForOkAndFalseForCancelAndIgnoresBarrierAndEscape)
{
    for (const bool confirm : {true, false}) {
        QCoro::Task<std::optional<bool>> asked = showAlertDialog(QStringLiteral("删除"), QStringLiteral("确定删除？"));
        auto *view = window.settledView<AlertDialogView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(window.top()->frame()->width(), 400);
        EXPECT_EQ(view->cancelButton()->width(), view->okButton()->width());
        // Both ways of leaving are tried before the real answer. Had either closed the dialog, the
        // route count below would fail and the task would already hold an answer nobody chose.
        window.clickBarrier();
        window.pressEscape();
        QApplication::processEvents();
        ASSERT_EQ(window.routes().size(), 1);
        EXPECT_TRUE(labelTexts(view).contains(QStringLiteral("确定删除？")));
        // The cast gives both branches of the conditional one type. The two buttons are of
        // different classes, and the expression needs a common pointer type to compile.
        clickCentre(confirm ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
        EXPECT_EQ(awaitTask(std::move(asked)), std::optional<bool>(confirm));
    }
}

TEST_F(StandardDialogs, AlertWithoutCancelTextOrTextsShowsOnlyWhatItIsGiven)
{
    AlertDialogOptions options;
    // An empty cancel text removes the button altogether; it does not leave a blank one. An empty
    // title and message likewise create no label, while the tip is shown on its own.
    options.cancelText = QString();
    options.tipText = QStringLiteral("不可恢复");
    QCoro::Task<std::optional<bool>> asked = showAlertDialog(QString(), QString(), options);
    auto *view = window.settledView<AlertDialogView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cancelButton(), nullptr);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("DialogTitle")), nullptr);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("DialogMessage")), nullptr);
    ASSERT_NE(view->findChild<QLabel *>(QStringLiteral("DialogTip")), nullptr);
    EXPECT_EQ(view->countdownRow(), nullptr);
    // The lone button takes the row; Enter presses it.
    EXPECT_GT(view->okButton()->width(), 300);
    // The key goes to the dialog route, not to the button, so this checks that the dialog itself
    // passes Enter on to OK.
    QTest::keyClick(window.top(), Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<bool>(true));
}

TEST_F(StandardDialogs, AlertCountdownFollowsTheStoredSwitchAndStoresEachFlip)
{
    const QString key = QStringLiteral("dialog_backup_confirm_key");
    // The switch is stored as off before the dialog opens. That is why OK can be pressed at once
    // and carries no number although confirmSeconds is 5.
    KeyValueStore::instance().write(key, false);
    AlertDialogOptions options;
    options.confirmSeconds = 5;
    options.dialogKey = key;
    options.okText = QStringLiteral("继续");
    QCoro::Task<std::optional<bool>> asked = showAlertDialog(QStringLiteral("备份"), QString(), options);
    auto *view = window.settledView<AlertDialogView>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->countdownRow(), nullptr);
    EXPECT_TRUE(view->okButton()->isEnabled());
    EXPECT_EQ(view->okButton()->label(), QStringLiteral("继续"));
    EXPECT_EQ(view->countdownText(), QStringLiteral("恢复倒计时提醒"));

    // The row names what a click on it will do, so its text is the opposite of the current state.
    // Turning it on stores true and starts at the full 5 seconds at once, without the clock being
    // moved.
    clickCentre(view->countdownRow());
    EXPECT_EQ(KeyValueStore::instance().read(key), KeyValueStore::Json(true));
    EXPECT_FALSE(view->okButton()->isEnabled());
    EXPECT_EQ(view->okButton()->label(), QStringLiteral("继续 (5)"));
    EXPECT_EQ(view->countdownText(), QStringLiteral("关闭倒计时提醒"));
    // OK is disabled while it counts, so this click must do nothing and the dialog must stay open.
    clickCentre(view->okButton());
    QApplication::processEvents();
    EXPECT_EQ(window.routes().size(), 1);

    // Turning the switch off frees OK straight away. The test clock never moves in this case, so
    // it is the switch and not elapsed time that ends the wait.
    clickCentre(view->countdownRow());
    EXPECT_EQ(KeyValueStore::instance().read(key), KeyValueStore::Json(false));
    clickCentre(view->okButton());
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<bool>(true));
}

TEST_F(StandardDialogs, AlertCountdownWithoutKeyAlwaysRunsAndCountsDown)
{
    AlertDialogOptions options;
    options.confirmSeconds = 2;
    QCoro::Task<std::optional<bool>> asked = showAlertDialog(QStringLiteral("删除"), QString(), options);
    auto *view = window.settledView<AlertDialogView>();
    ASSERT_NE(view, nullptr);
    // Without a dialogKey there is nowhere to store a choice, so no row is offered and the
    // count-down cannot be turned off.
    EXPECT_EQ(view->countdownRow(), nullptr);
    EXPECT_EQ(view->okButton()->label(), QStringLiteral("确定 (2)"));
    // One tick takes the label from 2 to 1 and OK stays disabled. The second brings it to zero,
    // which enables the button and drops the number from its label.
    timers.advance(CountDownButton::kTick.count());
    EXPECT_EQ(view->okButton()->label(), QStringLiteral("确定 (1)"));
    EXPECT_FALSE(view->okButton()->isEnabled());
    timers.advance(CountDownButton::kTick.count());
    EXPECT_TRUE(view->okButton()->isEnabled());
    EXPECT_EQ(view->okButton()->label(), QStringLiteral("确定"));
    clickCentre(view->cancelButton());
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<bool>(false));
}

TEST_F(StandardDialogs, TipHasItsLimitsScrollsALongMessageAndClosesByItsButtonOrEscape)
{
    QCoro::Task<> shown = showTipDialog(QStringLiteral("提示"), QStringLiteral("已保存"), TipDialogOptions {});
    auto *view = window.settledView<TipDialogView>();
    ASSERT_NE(view, nullptr);
    // The four numbers are least width, greatest width, least height and greatest height. The
    // parentheses keep the macro from splitting them at their commas.
    EXPECT_EQ(zyDialogLimits(view), (SizeLimits {0, 350, 0, 260}));
    // A short notice is only as high as its texts and buttons.
    EXPECT_EQ(window.top()->frame()->width(), 350);
    EXPECT_LT(window.top()->frame()->height(), 220);
    EXPECT_EQ(view->okButton()->findChild<QLabel *>()->text(), QStringLiteral("知道了"));
    EXPECT_EQ(view->serviceButton(), nullptr);
    window.clickBarrier();
    QApplication::processEvents();
    ASSERT_EQ(window.routes().size(), 1);
    clickCentre(view->okButton());
    awaitTask(std::move(shown));

    TipDialogOptions large;
    large.maxDialogHeight = 500;
    large.maxDialogWidth = 500;
    // Sixty lines are far more than 500 pixels can hold, so the frame grows to its limit in both
    // directions and the rest has to scroll. A scroll bar maximum above zero shows that text lies
    // beyond the visible part.
    const QString longText = QStringList(60, QStringLiteral("这是一条很长的说明文字。")).join(QLatin1Char('\n'));
    QCoro::Task<> scrolled = showTipDialog(QStringLiteral("说明"), longText, large);
    view = window.settledView<TipDialogView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(zyDialogLimits(view), (SizeLimits {0, 500, 0, 500}));
    EXPECT_EQ(window.top()->frame()->size(), QSize(500, 500));
    auto *area = view->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    window.pressEscape();
    awaitTask(std::move(scrolled));
}

TEST_F(StandardDialogs, TipServiceButtonOpensTheContactPageAndTheNoticeStays)
{
    int opened = 0;
    // The opener is process-wide and captures a local by reference, so it must be cleared before
    // this test returns. A later call would otherwise write to a counter that no longer exists.
    setContactUsOpener([&](QWidget *) { ++opened; });
    TipDialogOptions options;
    options.showService = true;
    options.isMdText = true;
    QCoro::Task<> shown = showTipDialog(QStringLiteral("失败"), QStringLiteral("**请重试**"), options);
    auto *view = window.settledView<TipDialogView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->messageLabel()->textFormat(), Qt::MarkdownText);
    // Markdown is drawn, but the label takes no part in mouse or keyboard input: its text cannot
    // be selected and links in it cannot be followed.
    EXPECT_EQ(view->messageLabel()->textInteractionFlags(), Qt::NoTextInteraction);
    clickCentre(view->serviceButton());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window.routes().size(), 1);
    clickCentre(view->okButton());
    awaitTask(std::move(shown));
    setContactUsOpener({});
}

TEST_F(StandardDialogs, AlertCheckAnswersConfirmationAndTick)
{
    struct Case
    {
        bool tick;
        bool confirm;
    };
    for (const Case &answer : {Case {true, false}, Case {false, true}, Case {true, true}}) {
        QCoro::Task<QList<bool>> asked = showAlertCheckDialog(QStringLiteral("删除账本"), QStringLiteral("确定？"),
                                                              QStringLiteral("同时删除账单"));
        auto *view = window.settledView<AlertCheckView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(window.top()->frame()->width(), 368);
        window.clickBarrier();
        window.pressEscape();
        if (answer.tick)
            clickCentre(view->tickRow());
        EXPECT_EQ(view->isTicked(), answer.tick);
        ASSERT_EQ(window.routes().size(), 1);
        clickCentre(answer.confirm ? static_cast<QWidget *>(view->okButton()) : view->cancelButton());
        // The answer is always the pair of confirmation and tick, in that order. Cancel does not
        // reset the tick: ticked and cancelled gives {false, true}, so a caller has to look at the
        // first value before acting on the second.
        EXPECT_EQ(awaitTask(std::move(asked)), (QList<bool> {answer.confirm, answer.tick}));
    }
}

TEST_F(StandardDialogs, ActionSheetAnswersPositionsValuesOrNone)
{
    const QVariantMap withValue {{QStringLiteral("title"), QStringLiteral("编辑")},
                                 {QStringLiteral("value"), QStringLiteral("edit")},
                                 {QStringLiteral("tip"), QStringLiteral("修改名称")}};
    const QVariantMap withoutValue {{QStringLiteral("title"), QStringLiteral("说明")}};
    // Plain strings and maps may be mixed in one list. The first text is repeated at position 2 on
    // purpose, to pin down which position a duplicate answers.
    const QVariantList items {QStringLiteral("复制"), QStringLiteral("移动"), QStringLiteral("复制"), withValue,
                              withoutValue};
    struct Case
    {
        int press; // -1: cancel, -2: barrier, -3: Escape
        std::optional<QVariant> answer;
    };
    // A plain string answers the position of the first equal text, so pressing item 2 gives 0. A
    // map answers its "value", and a map without one answers nothing, which the caller cannot tell
    // from Cancel, the barrier or Escape.
    const Case cases[] = {
        {2, QVariant(0)},   {1, QVariant(1)},   {3, QVariant(QStringLiteral("edit"))},
        {4, std::nullopt},  {-1, std::nullopt}, {-2, std::nullopt},
        {-3, std::nullopt},
    };
    for (const Case &choice : cases) {
        SCOPED_TRACE(choice.press);
        QCoro::Task<std::optional<QVariant>> asked = showActionSheetDialog(window.get(), QStringLiteral("操作"), items);
        auto *view = window.settledView<ActionSheetView>();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->itemButtons().size(), 5);
        EXPECT_TRUE(labelTexts(view).contains(QStringLiteral("修改名称")));
        EXPECT_EQ(window.top()->frame()->width(), 400);
        if (choice.press >= 0)
            clickCentre(view->itemButtons().at(choice.press));
        else if (choice.press == -1)
            clickCentre(view->cancelButton());
        else if (choice.press == -2)
            window.clickBarrier();
        else
            window.pressEscape();
        EXPECT_EQ(awaitTask(std::move(asked)), choice.answer);
    }
}

TEST_F(StandardDialogs, CommonDialogShowsTheViewAtTheBottomOfAPanelThatClosesOnAClick)
{
    auto *sheet = new FixedContent({100, 100});
    QCoro::Task<std::optional<QVariant>> shown = showCommonDialog(sheet, window.get());
    auto *panel = window.settledView<CommonDialogPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(window.top()->frame()->size(), QSize(400, 700));
    // The view asks for 100 by 100 but is stretched to the panel's width and a height of 480. It
    // sits at the bottom of the 700 high panel, so its top is at 220.
    EXPECT_EQ(sheet->geometry(), QRect(0, 700 - 480, 400, 480));
    window.clickBarrier();
    QApplication::processEvents();
    ASSERT_EQ(window.routes().size(), 1);
    // The view's own clicks stay its own.
    clickCentre(sheet);
    QApplication::processEvents();
    ASSERT_EQ(window.routes().size(), 1);
    // The point lies 20 below the panel's top, well above the view, which begins at 220. A click
    // on this empty part closes the dialog without an answer.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);

    // The view is clipped to corners of 8.
    auto *red = new FixedContent({100, 100});
    red->setAutoFillBackground(true);
    QPalette palette = red->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    red->setPalette(palette);
    QCoro::Task<std::optional<QVariant>> clipped = showCommonDialog(red, window.get());
    ZyDialogRoute *route = window.settledTop();
    // The picture is painted at twice the size, so each position below is multiplied by 2. The
    // corner pixels must have lost the red to the rounding, while the red centre proves that the
    // view was painted at all.
    const QImage picture = paintedAlone(*route, 2);
    const QRect sheetArea(red->mapTo(route, QPoint()), red->size());
    EXPECT_NE(picture.pixelColor(sheetArea.topLeft() * 2), QColor(255, 0, 0));
    EXPECT_NE(picture.pixelColor(sheetArea.bottomRight() * 2), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(sheetArea.center() * 2), QColor(255, 0, 0));
    closeZyDialog(red);
    awaitTask(std::move(clipped));

    auto *answering = new FixedContent({100, 100});
    QCoro::Task<std::optional<QVariant>> answered = showCommonDialog(answering, window.get());
    // Called for its waiting alone: the dialog has to be settled before it is closed from code.
    // The value given to closeZyDialog() becomes the answer.
    window.settledTop();
    closeZyDialog(answering, 7);
    EXPECT_EQ(awaitTask(std::move(answered)), std::optional<QVariant>(7));
}

TEST_F(StandardDialogs, BoolDialogAnswersTheChosenFlagOnlyThroughOk)
{
    struct Case
    {
        std::optional<bool> initial;
        bool flip;
        bool confirm;
        std::optional<bool> answer;
    };
    // No initial value shows the switch as off, so one flip gives true. The first row flips it as
    // well and then clicks the barrier: the change is discarded and the answer is empty, not
    // false.
    const Case cases[] = {
        {std::nullopt, true, false, std::nullopt},
        {std::nullopt, true, true, true},
        {true, false, true, true},
        {true, true, true, false},
    };
    for (const Case &choice : cases) {
        QCoro::Task<std::optional<bool>> asked = showBoolDialog(QStringLiteral("显示余额"), choice.initial);
        auto *view = window.settledView<BoolDialogView>();
        ASSERT_NE(view, nullptr);
        // The width limit is fixed, while the height limit is 0.85 of the window's 800, which is
        // 680.
        EXPECT_EQ(zyDialogLimits(view), (SizeLimits {0, 400, 0, 0.85 * 800}));
        EXPECT_EQ(view->valueSwitch()->value(), choice.initial.value_or(false));
        if (choice.flip)
            clickCentre(view->valueSwitch());
        if (choice.confirm)
            clickCentre(view->okButton());
        else
            window.clickBarrier();
        EXPECT_EQ(awaitTask(std::move(asked)), choice.answer);
    }
}

TEST_F(StandardDialogs, DesktopPresetFollowsTheWindowSize)
{
    EXPECT_EQ(DesktopDialogWidget::instance().alertCons().maxWidth, 350);
    EXPECT_EQ(DesktopDialogWidget::instance().desktop(), (SizeLimits {0, 0.618 * 800, 0.618 * 800, 0.618 * 800}));
    // The window is square until here, so width and height could be mixed up unnoticed. At 1000 by
    // 600 the limits become 618 and 370.8, and they change without a new instance, so the preset
    // reads the size at each call.
    window.get()->resize(1000, 600);
    EXPECT_EQ(DesktopDialogWidget::instance().desktop(), (SizeLimits {0, 618, 0.618 * 600, 0.618 * 600}));
}

TEST_F(StandardDialogs, InstalledPresentersShowTheQuestionsOfTheLowerLayers)
{
    // The common functions called below know nothing of these views; they hand the question to
    // whichever presenter is installed. This has to come before the first of them is asked.
    installStandardDialogPresenters();

    QCoro::Task<> tip = showTipDialog(QStringLiteral("提示"), QStringLiteral("初始化数据库失败，请重新打开App"));
    auto *notice = window.settledView<TipDialogView>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(labelTexts(notice).contains(QStringLiteral("初始化数据库失败，请重新打开App")));
    clickCentre(notice->okButton());
    awaitTask(std::move(tip));

    QCoro::Task<std::optional<bool>> confirm = showConfirmDialog(QStringLiteral("温馨提示"), QStringLiteral("创建？"),
                                                                 QStringLiteral("创建"), QStringLiteral("跳过"));
    auto *alert = window.settledView<AlertDialogView>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->okButton()->label(), QStringLiteral("创建"));
    clickCentre(alert->cancelButton());
    EXPECT_EQ(awaitTask(std::move(confirm)), std::optional<bool>(false));

    QCoro::Task<std::optional<int>> choice = showActionSheetDialog(
        QStringLiteral("删除"),
        QList<ActionSheetItem> {{QStringLiteral("仅删除"), 3, false}, {QStringLiteral("全部删除"), 9, true}});
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    auto *destructive = sheet->itemButtons().at(1)->findChild<QLabel *>();
    EXPECT_EQ(destructive->palette().color(QPalette::WindowText), AppTheme::googleRed());
    clickCentre(sheet->itemButtons().at(1));
    // Through this entry point the answer is the item's own number, 9, and not its position in the
    // list, 1.
    EXPECT_EQ(awaitTask(std::move(choice)), std::optional<int>(9));

    // Presenters outlive the fixture, so all four are taken out again. Tests that run later in the
    // same process then start without them.
    setTipDialogPresenter({});
    setConfirmDialogPresenter({});
    setActionSheetPresenter({});
    setPinCodeConfirmPresenter({});
}

} // namespace
