// The daily receipt dialog: stepping by drag and keys, the receipt's lines
// for its settings, its capture form, and the settings menu.
#include "features/functions/daily_bill/daily_bill_dialog.h"

#include "common/app_locale.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/daily_bill/daily_bill_controller.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/process_state_reset.h"
#include "support/scripted_save_dialog.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/pull_down_menu.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace DailyBillDialogTests {

// Gives each test its own dialog over a fresh database, with the date fixed at 13 March 2024.
// Tests change settings through the controller or send input to the dialog, then look up the
// receipt's parts by object name to see the effect.
class DailyBillDialogTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that the managers below load against the fresh database.
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/receipt_dialog_store"));
        // The store path is the same for each test here, so a value written by one test could
        // still be there in the next. The keys are removed before the dialog is built, which lets
        // the border check count on a switch that starts on.
        for (const char *key : {DailyBillController::kReceiptBgKey, DailyBillController::kReceiptTextColorKey,
                                DailyBillController::kReceiptBgBorderKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
        BillTypeManager::instance().reload();
        BookManager::instance().reload();
        dialog = std::make_unique<DailyBillDialog>(1);
        dialog->resize(380, 700);
        dialog->show();
        // The tests expect exact dates and receipt numbers, so today's date must not leak in.
        controller().selectedDate.set(QDateTime(QDate(2024, 3, 13), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The order matters: the dialog goes first so that it starts no more writes, the pending
        // ones are then awaited, and the base class tears down last.
        dialog.reset();
        awaitTask(KVManager::instance().waitForPendingWrites());
        FreshDatabaseTest::TearDown();
    }
    // Goes through the current dialog on each call, so a test that replaces the dialog gets the
    // new one's controller.
    DailyBillController &controller() const { return dialog->controller(); }
    // Searches the receipt the dialog has at this moment and returns null when there is no receipt
    // or no child of that name and type. Call it again after a setting changes instead of keeping
    // the pointer, since parts come and go with the settings.
    template<class T = QWidget> T *part(const char *name) const
    {
        return dialog->receipt() ? dialog->receipt()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }

    std::unique_ptr<DailyBillDialog> dialog;
};

// Dragging left goes to the next day and dragging right to the day before. The moves are deltas:
// the left drag adds up to 150 pixels and still steps one day, 40 pixels sideways is too short,
// and 60 across with 120 down counts as vertical.
TEST_F(DailyBillDialogTest, ADragStepsOnceWhenItMovesMostlySideways)
{
    struct Case
    {
        const char *what;
        QList<QPointF> moves;
        int dayShift;
    };
    const Case cases[] = {
        {"short sideways", {{20, 0}, {20, 0}}, 0},
        {"long to the left", {{-30, 2}, {-30, 1}, {-40, 0}, {-50, 0}}, 1},
        {"long to the right", {{30, 0}, {30, 0}, {60, 0}}, -1},
        {"mostly vertical", {{10, 30}, {20, 40}, {20, 40}, {10, 10}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The date carries over from case to case (13, 13, 14, 13, 13 March), so each case
        // measures its shift from a fresh reading.
        const QDate before = controller().selectedDate.get().date();
        dialog->dragStart();
        for (const QPointF &move : c.moves)
            dialog->dragUpdate(move);
        dialog->dragEnd();
        EXPECT_EQ(before.daysTo(controller().selectedDate.get().date()), c.dayShift);
    }
    // A real drag with the pointer, across the receipt's labels.
    const QDate before = controller().selectedDate.get().date();
    QWidget *receipt = dialog->receipt();
    const QPoint start(receipt->width() / 2, receipt->height() / 2);
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, start);
    // Six moves of 15 pixels end 90 pixels left of the start, where the button is released. That
    // is far enough for one step forward.
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(dialog.get(), start - QPoint(step * 15, 0));
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, start - QPoint(90, 0));
    EXPECT_EQ(before.daysTo(controller().selectedDate.get().date()), 1);
}

// From 13 March, Right lands on 1 April, not 13 April, because a month step goes to the first of
// the month. Two presses of Left then pass 1 March and reach 1 February, and the receipt number
// follows as 202402.
TEST_F(DailyBillDialogTest, ArrowKeysStepThePeriod)
{
    controller().viewMode.set(ReceiptUnit::month);
    dialog->setFocus();
    QTest::keyClick(dialog.get(), Qt::Key_Right);
    EXPECT_EQ(controller().selectedDate.get().date(), QDate(2024, 4, 1));
    QTest::keyClick(dialog.get(), Qt::Key_Left);
    QTest::keyClick(dialog.get(), Qt::Key_Left);
    EXPECT_EQ(controller().selectedDate.get().date(), QDate(2024, 2, 1));
    EXPECT_EQ(part<QLabel>("dailyBillReceiptNo")->text(), QStringLiteral("202402"));
}

// The receipt shows either balance, expense and income or a single total, never a mix of the two.
TEST_F(DailyBillDialogTest, HidingIncomeLeavesOneTotalLine)
{
    ASSERT_TRUE(part("dailyBillBalance"));
    EXPECT_TRUE(part("dailyBillExpense"));
    EXPECT_TRUE(part("dailyBillIncome"));
    EXPECT_FALSE(part("dailyBillTotal"));
    // No events are processed between this change and the lookups, so the receipt must be up to
    // date as soon as set returns.
    controller().hideIncome.set(true);
    EXPECT_FALSE(part("dailyBillBalance"));
    EXPECT_FALSE(part("dailyBillExpense"));
    EXPECT_FALSE(part("dailyBillIncome"));
    ASSERT_TRUE(part<QLabel>("dailyBillTotal"));
}

// No bills are saved here, so the receipt is empty in each unit and the text depends on the unit
// alone.
TEST_F(DailyBillDialogTest, EmptyPeriodsSayWhichPeriodHasNoSpending)
{
    const struct
    {
        int unit;
        const char *text;
    } cases[] = {{ReceiptUnit::day, "今日暂无消费记录"},
                 {ReceiptUnit::week, "本周暂无消费记录"},
                 {ReceiptUnit::month, "本月暂无消费记录"},
                 {ReceiptUnit::year, "本年暂无消费记录"}};
    for (const auto &c : cases) {
        controller().viewMode.set(c.unit);
        ASSERT_TRUE(part<QLabel>("dailyBillEmpty"));
        EXPECT_EQ(part<QLabel>("dailyBillEmpty")->text(), QString::fromUtf8(c.text));
    }
}

// On screen the table sits in a scroll area, which would cut a long receipt off in a picture.
// While capturing, the table must stand without it and hold one row per category, and the controls
// for choosing a date must be gone.
TEST_F(DailyBillDialogTest, TheCaptureFormHasNoArrowNoTapAndTheWholeTable)
{
    BillBean bill;
    bill.bid = 1;
    bill.income = BillKind::expense;
    bill.amount = 4;
    for (int i = 0; i < 40; ++i) {
        // The bills take the types in turn, which gives many categories. The type list must not be
        // empty, or the modulo would divide by zero; the reload in SetUp fills it.
        bill.tid = BillTypeManager::instance().types().at(i % BillTypeManager::instance().types().size()).tid;
        // The kind follows the type, with 2 (expense) where the type has none, so this replaces
        // the kind set before the loop.
        bill.income = int(BillTypeManager::instance().typeOfTid(*bill.tid).income.value_or(2));
        bill.billTime = QDateTime(QDate(2024, 3, 13), QTime(8, i));
        // One bean is saved forty times. Clearing the id keeps one round's id out of the next, so
        // that each save makes a new bill.
        bill.rid.reset();
        saveBill(bill);
    }
    // The bills were saved behind the controller's back, so it has to load the summary again.
    controller().loadDailySummary();
    EXPECT_TRUE(part("dailyBillDateArrow"));
    EXPECT_TRUE(part("dailyBillDateButton"));
    ASSERT_TRUE(part<QScrollArea>("dailyBillTableScroll"));
    controller().isCapturing.set(true);
    EXPECT_FALSE(part("dailyBillDateArrow"));
    EXPECT_FALSE(part("dailyBillDateButton"));
    EXPECT_FALSE(part("dailyBillTableScroll"));
    QWidget *table = part("dailyBillTable");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->findChildren<QWidget *>(QStringLiteral("dailyBillCategoryRow")).size(),
              controller().summary.get().categories.size());
    // Leaving the capture form must bring the controls back, or the receipt could no longer be
    // used after sharing.
    controller().isCapturing.set(false);
    EXPECT_TRUE(part("dailyBillDateArrow"));
}

// Each row feeds one number to three independent lookups. 3 is a unit but neither a level nor a
// sort, and 9 is none of them; the fallbacks are by day, full name and total amount.
TEST_F(DailyBillDialogTest, MenuTextsFallBackForUnknownValues)
{
    const struct
    {
        int value;
        const char *unit;
        const char *level;
        const char *sort;
    } cases[] = {{0, "按日", "二级分类", "分类"},
                 {1, "按周", "一级分类", "总金额"},
                 {2, "按月", "全名", "数量"},
                 {3, "按年", "全名", "总金额"},
                 {9, "按日", "全名", "总金额"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DailyBillDialog::unitText(c.value), QString::fromUtf8(c.unit));
        EXPECT_EQ(DailyBillDialog::categoryText(c.value), QString::fromUtf8(c.level));
        EXPECT_EQ(DailyBillDialog::sortText(c.value), QString::fromUtf8(c.sort));
    }
}

// Clicks real switches in the open menu and checks both the controller's value and, for the
// entrance, the stored text.
TEST_F(DailyBillDialogTest, TheMenusEntranceSwitchWritesTheHomeSetting)
{
    dialog->openSettingMenu();
    // The menu is not there at once after the call, so the test runs events until it is.
    ASSERT_TRUE(processEventsUntil([&] { return dialog->settingsMenu() != nullptr; }));
    PullDownMenu *menu = dialog->settingsMenu();
    EXPECT_EQ(menu->entries().size(), 9);
    auto *entrance = menu->findChild<ZyCupertinoSwitch *>(QStringLiteral("dailyBillEntranceSwitch"));
    ASSERT_TRUE(entrance);
    QTest::mouseClick(entrance, Qt::LeftButton);
    EXPECT_TRUE(controller().showEntrance.get());
    // The setting is written in the background; reading before the write has finished could return
    // the old value.
    awaitTask(KVManager::instance().waitForPendingWrites());
    EXPECT_EQ(KVManager::instance().read<QString>(QString::fromLatin1(DailyBillController::kEntranceKey)),
              QStringLiteral("1"));
    QTest::mouseClick(entrance, Qt::LeftButton);
    awaitTask(KVManager::instance().waitForPendingWrites());
    EXPECT_EQ(KVManager::instance().read<QString>(QString::fromLatin1(DailyBillController::kEntranceKey)),
              QStringLiteral("0"));
    auto *border = menu->findChild<ZyCupertinoSwitch *>(QStringLiteral("dailyBillBorderSwitch"));
    ASSERT_TRUE(border);
    QTest::mouseClick(border, Qt::LeftButton);
    // One click turns the border off, so it must have started on.
    EXPECT_FALSE(controller().receiptBgBorder.get());
    menu->close();
}

// Walks through three languages and builds the dialog anew in each. Chinese is the source
// language, so there a translated text equals its source, while in the other two it must differ.
TEST_F(DailyBillDialogTest, PrintedTextsFollowTheLanguage)
{
    const struct
    {
        const char *language;
        const char *tagline;
        const char *count;
    } cases[] = {{"zh_CN", "不止记账，更是生活的留声机", "总笔数"},
                 {"en_US", "More than bookkeeping: a phonograph of life", nullptr},
                 {"ko_KR", "가계부 그 이상, 삶을 담는 축음기", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        const AppLocale locale = AppLocale::fromLanguage(QString::fromLatin1(c.language));
        TranslationService::instance().installTranslations(locale);
        applyLocale(locale);
        // The old dialog is destroyed before the next is built, so that the two never exist
        // together. The new one is created after the translations are installed, so its labels are
        // made in that language.
        dialog.reset();
        dialog = std::make_unique<DailyBillDialog>(1);
        ASSERT_TRUE(part<QLabel>("dailyBillTagline"));
        EXPECT_EQ(part<QLabel>("dailyBillTagline")->text(), QString::fromUtf8(c.tagline));
        // Every saying has its translation.
        const QString saying = part<QLabel>("dailyBillSlogan")->text();
        const bool chinese = QString::fromLatin1(c.language) == QStringLiteral("zh_CN");
        // The label shows the translated saying while the controller keeps the Chinese source, so
        // the two match in Chinese alone.
        EXPECT_EQ(saying == controller().slogan(), chinese);
        for (const QString &source : receiptSlogans()) {
            EXPECT_EQ(translate(source) == source, chinese) << source.toStdString();
        }
        // A null count skips this check; just the Chinese case has a value.
        if (c.count)
            EXPECT_EQ(translate(QStringLiteral("总笔数")), QString::fromUtf8(c.count));
        // The receipt number is the date's digits in every language.
        EXPECT_EQ(part<QLabel>("dailyBillReceiptNo")->text(), controller().summary.get().receiptNo);
    }
    // Locale and translations belong to the whole process, and other tests here compare Chinese
    // texts, so both are put back.
    applyLocale(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
    TranslationService::instance().uninstall();
}

// Runs the modal path twice, once closing by key and once by a click on the barrier. Each round
// checks that the controller can be found while the dialog is open and is gone from the registry
// afterwards, so nothing is left for the next round.
TEST(DailyBillDialogShowTest, OpensOverTheWindowAndClosesOnEscapeOrAClickOutside)
{
    openFreshDatabase();
    awaitTask(KVManager::instance().init());
    BookManager::instance().reload();
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape);
        DialogTestWindow window;
        bool closed = false;
        // The flag is set after show returns, which proves that the awaiting caller resumes. The
        // coroutine uses the lambda's captures, so the lambda must outlive the task.
        auto showing = [&]() -> QCoro::Task<> {
            co_await DailyBillDialog::show(window.get(), 1);
            closed = true;
        };
        QCoro::Task<> task = showing();
        auto *dialog = window.settledView<DailyBillDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_LE(dialog->width(), DailyBillDialog::kMaxWidth);
        EXPECT_EQ(PageControllerRegistry::instance().find<DailyBillController>(), &dialog->controller());
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            window.clickBarrier();
        window.waitUntilClear();
        EXPECT_TRUE(processEventsUntil([&] { return closed; }));
        EXPECT_FALSE(PageControllerRegistry::instance().isRegistered<DailyBillController>());
    }
    // Leftover events run while the database is still open.
    drainEvents();
    DB::instance().close();
}

// Goes through the dialog by keyboard: step a day, open the settings menu, share, close. The day
// stepped to at the start shows up again in the suggested file name at the end.
TEST(DailyBillDialogShowTest, TheKeyboardAloneStepsOpensTheMenuAndShares)
{
    openFreshDatabase();
    awaitTask(KVManager::instance().init());
    BookManager::instance().reload();
    auto saveDialog = std::make_shared<ScriptedSaveDialog>();
    // The scripted dialog takes the place of the platform's save dialog and records each request.
    // The shared pointer lets the test read those records later.
    PlatformRegistry::instance().registerPlugin(saveDialog);
    {
        DialogTestWindow window;
        QCoro::Task<> task = DailyBillDialog::show(window.get(), 1);
        auto *dialog = window.settledView<DailyBillDialog>();
        ASSERT_TRUE(dialog);
        DailyBillController &c = dialog->controller();
        c.viewMode.set(ReceiptUnit::day);
        c.selectedDate.set(QDateTime(QDate(2024, 3, 13), QTime(10, 0)));
        // Asks again on each call, because nearly every key press below can move the focus.
        const auto focused = [] { return QApplication::focusWidget(); };
        ASSERT_TRUE(processEventsUntil([&] { return focused() == dialog; }));

        QTest::keyClick(focused(), Qt::Key_Left);
        EXPECT_EQ(c.selectedDate.get().date(), QDate(2024, 3, 12));

        // Tab to the settings and open their menu.
        auto *settings = dialog->findChild<QWidget *>(QStringLiteral("dailyBillSettings"));
        ASSERT_TRUE(settings);
        // At most six Tabs are sent, so a button that cannot be reached fails the assertion below
        // instead of looping forever.
        for (int i = 0; i < 6 && focused() != settings; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focused(), settings);
        QTest::keyClick(settings, Qt::Key_Space);
        ASSERT_TRUE(processEventsUntil([&] { return dialog->settingsMenu() != nullptr; }));
        // The menu opens from the keyboard; its arrow walk is the menu's own.
        dialog->settingsMenu()->close();
        ASSERT_TRUE(processEventsUntil([&] { return dialog->settingsMenu() == nullptr; }));
        dialog->setFocus(Qt::OtherFocusReason);

        // Back on the receipt: tab to the share button and press it.
        auto *share = dialog->findChild<QWidget *>(QStringLiteral("dailyBillShare"));
        ASSERT_TRUE(share);
        // Focus may return to the dialog or to one of its children; either is a valid place to
        // start tabbing from.
        ASSERT_TRUE(processEventsUntil([&] { return focused() == dialog || dialog->isAncestorOf(focused()); }));
        for (int i = 0; i < 6 && focused() != share; ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focused(), share);
        QTest::keyClick(share, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return saveDialog->opened.size() == 1; }));
        EXPECT_EQ(saveDialog->opened.first().suggestedName, QStringLiteral("pimo_daily_bill_20240312.png"));
        // After the save request nothing may have the focus, and a null widget cannot take a key,
        // so the dialog is the fallback.
        QTest::keyClick(focused() ? focused() : dialog, Qt::Key_Escape);
        window.waitUntilClear();
    }
    // Registers the usual test platform again once the window is gone, so that later tests do not
    // meet the scripted dialog.
    registerTestPlatform();
    drainEvents();
    DB::instance().close();
}

} // namespace DailyBillDialogTests
