// The account editor on a seeded database: what it stores, what it asks,
// and the mended prompts and switches.
#include "features/home/cash/cash_edit_page.h"

#include "app/data_center.h"
#include "common/action_sheet_dialog.h"
#include "common/app_folders.h"
#include "common/confirm_dialog.h"
#include "common/own_image_files.h"
#include "common/tip_dialog.h"
#include "core/controllers/cash_screens.h"
#include "core/db/app_database.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_screens_install.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "features/home/cash_overview/overview_cash_page.h"
#include "support/bill_fixture.h"
#include "support/cash_fixture.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/text_field_dialog_use.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/cash_icon_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_field.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Reads the rows through the DAO, past the account manager's own copy. A missing id records a
// failure and returns a default bean instead of stopping the test, so the checks that follow then
// run on default values.
CashBean writtenCashRow(qint64 cid)
{
    for (const CashBean &cash : dbInstance().dao<CashDao>().findAllCash()) {
        if (cash.cid == cid)
            return cash;
    }
    ADD_FAILURE() << "no account " << cid;
    return {};
}

// Puts recorders in place of toasts, confirmations and the image store, so a test can script the
// answers and read back what the page asked, showed and uploaded. The page itself, the manager and
// the database stay real.
class CashEditPageTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        // The question is kept as title and message joined by a bar; the two button texts are
        // ignored.
        setConfirmDialogPresenter([this](const QString &title, const QString &message, const QString &,
                                         const QString &) -> QCoro::Task<std::optional<bool>> {
            questions.append(title + u'|' + message);
            // Answers are used up in order, one per question. With none queued the result is
            // nullopt, neither yes nor no, so a question the test did not foresee cannot hang it
            // but does show up in `questions`.
            std::optional<bool> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
            co_return answer;
        });
        CashImageStore store;
        // Bytes and tag are logged together: a file holding "png" uploaded under the tag "cash"
        // becomes "png@cash". The call is logged whatever `uploadAnswer` holds, so a failed upload
        // counts as an attempt too.
        store.uploadImage = [this](QByteArray bytes, QString tag) -> QCoro::Task<QString> {
            uploads.append(QString::fromUtf8(bytes) + u'@' + tag);
            QString answer = uploadAnswer;
            co_return answer;
        };
        store.deleteImage = [](QString) -> QCoro::Task<> { co_return; };
        setCashImageStore(store);
    }
    void TearDown() override
    {
        // The window is waited for while the presenters are still installed; the hooks go only
        // after that.
        window.waitUntilClear();
        // The picker is static and outlives the test. The one set by the day picker test refers to
        // that test's locals, so it must not stay behind.
        CashEditPage::setDayPicker({});
        setCashImageStore({});
        setConfirmDialogPresenter({});
        // The presenter is a raw pointer to a member of this fixture and would dangle once the
        // fixture is destroyed.
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }
    // A page on the test window, so that its dialogs open over it.
    CashEditPage *page(std::optional<CashBean> cash)
    {
        // The page is handed the test window and never deleted here, so the tests that build one
        // per case leave the earlier pages in place.
        auto *made = new CashEditPage(std::move(cash), 0, window.get());
        made->resize(420, 760);
        // The qualified call picks QWidget's own show, whatever the page class declares under that
        // name.
        made->QWidget::show();
        return made;
    }
    // As written, without waiting for the account manager to read it.
    static CashBean storedCash(qint64 cid) { return writtenCashRow(cid); }
    // Changes a copy and puts the whole bean back, as a picked icon would be held before saving.
    // Tests also use it to keep the save from asking about a missing icon, which would add a
    // question and use up a queued answer.
    static void withIcon(CashEditPage *page, const QString &icon)
    {
        CashBean cash = page->cash().get();
        cash.customIcon = icon;
        page->cash().replace(cash);
    }
    QString ownPicture(const QString &name)
    {
        QDir().mkpath(appTemporaryPath());
        const QString path = QDir(appTemporaryPath()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();
        OwnImageFiles::remember(path);
        return path;
    }

    RecordingToasts toasts;
    DialogTestWindow window;
    QStringList questions;
    QList<std::optional<bool>> answers;
    QStringList uploads;
    QString uploadAnswer = QStringLiteral("https://img/uploaded.png");
};

TEST_F(CashEditPageTest, ANewCreditAccountStoresTheLimitLessTheDebt)
{
    startManager();
    CashEditPage *editor = page(std::nullopt);
    EXPECT_TRUE(editor->isNew());
    EXPECT_EQ(editor->title(), QStringLiteral("创建账户"));
    EXPECT_EQ(editor->cash().get().ctid, 1);
    EXPECT_TRUE(editor->cash().get().reckon);
    EXPECT_FALSE(editor->cash().get().isCredit);
    EXPECT_FALSE(editor->moreExpanded().get());
    EXPECT_EQ(editor->balanceValue().get(), 0);

    // Two blanks are typed on purpose: the name is neither trimmed nor refused, as the stored row
    // shows further down.
    editor->nameField()->setText(QStringLiteral("  "));
    withIcon(editor, QStringLiteral("https://h/card.png"));
    editor->setCredit(true);
    // A credit account with a limit of 0 is refused with a toast. The same editor is then
    // corrected and saved, so a refusal must leave the entered debt of 300 intact.
    editor->creditLimitValue().set(0);
    editor->balanceValue().set(300);
    EXPECT_FALSE(awaitTask(editor->onSaveBtn()));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请正确填写总额度")});

    editor->creditLimitValue().set(1000);
    ASSERT_TRUE(awaitTask(editor->onSaveBtn()));
    // The editor's own bean has no id until the save succeeds, and the id found there leads to the
    // new row. Its amount is the limit less the debt: 1000 - 300 = 700.
    const std::optional<qint64> cid = editor->cash().get().cid;
    ASSERT_TRUE(cid);
    const CashBean stored = storedCash(*cid);
    EXPECT_EQ(stored.name, QStringLiteral("  ")) << "blanks are a name";
    EXPECT_EQ(stored.amount, 700);
    EXPECT_EQ(stored.creditLimit, 1000);
    EXPECT_TRUE(stored.isCredit);
    EXPECT_TRUE(questions.isEmpty()) << "a creation asks nothing";
}

// An opening value of 100 and a bill of 30 show as 70. Entering 90 and answering yes keeps the 100
// and adds a bill for the 20. The next case then starts from 90; entering 110 and answering no
// moves the opening value to 120, since the bills now sum to -10 and 120 - 10 = 110.
TEST_F(CashEditPageTest, AChangedBalanceIsABillOrANewOpeningValue)
{
    addAccount(account(1, 100));
    saveBill(bill(1, 2, 1, 30));
    startManager();
    const struct
    {
        const char *name;
        bool withBill;
        double amount;
    } cases[] = {
        {"with the difference bill", true, 100},
        {"without it", false, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CashBean before = storedCash(1);
        // With an icon already stored, the one queued answer goes to the question about the
        // balance, not to one about the icon.
        before.customIcon = QStringLiteral("https://h/a.png");
        manager().updateCash(before);
        // The pass runs before the page is built because the second case must start from a balance
        // that already counts the bill made by the first.
        ASSERT_TRUE(runPass());
        CashEditPage *editor = page(storedCash(1));
        const double shown = editor->balanceValue().get();
        editor->balanceValue().set(shown + 20);
        answers = {c.withBill};
        ASSERT_TRUE(awaitTask(editor->onSaveBtn()));
        ASSERT_TRUE(runPass());
        const CashBean stored = storedCash(1);
        EXPECT_EQ(stored.amount, c.amount);
        // Whichever way the difference was stored, opening value plus bills must give the balance
        // typed in. The tolerance allows for floating-point sums.
        EXPECT_NEAR(stored.amount + manager().billAmount(1), shown + 20, 1e-9) << "the balance entered";
        ASSERT_TRUE(runPass());
    }
    // One row over both cases: the yes made a bill, the no made none.
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE cid = 1 AND tid = 510")),
              QList<qint64> {1});
}

TEST_F(CashEditPageTest, TheBalanceIsReadBeforeThePageShows)
{
    addAccount(account(1, 100));
    saveBill(bill(1, 2, 1, 30));
    startManager();
    CashEditPage *editor = page(storedCash(1));
    // 100 less the bill of 30, read straight after the page is made, with no pass or wait in
    // between.
    EXPECT_EQ(editor->balanceValue().get(), 70);
    // Saved untouched: nothing to ask, nothing changes.
    withIcon(editor, QStringLiteral("https://h/a.png"));
    ASSERT_TRUE(awaitTask(editor->onSaveBtn()));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(storedCash(1).amount, 100);
}

// The out day carries a mark of 100 on top of the day: 115 opens the picker on 15, picking 3 gives
// 103, and turning the same-day setting off leaves 3. For the repay day the first picked item
// supplies the hundred, so {1, 5} becomes 105.
TEST_F(CashEditPageTest, DayPickersWriteOnConfirmOnly)
{
    startManager();
    CashBean card = account(1, 0);
    card.isCredit = true;
    card.outDay = 115;
    CashEditPage *editor = page(card);
    // Empty at first, which the picker hands back as a dismissal. The picker refers to this
    // variable, so a later assignment changes what the next tap receives.
    std::optional<QList<qint64>> answer;
    QList<QList<qint64>> starts;
    CashEditPage::setDayPicker(
        [&](QWidget *, QString, bool, QList<qint64> start) -> QCoro::Task<std::optional<QList<qint64>>> {
            starts.append(start);
            std::optional<QList<qint64>> given = answer;
            co_return given;
        });
    awaitTask(editor->onOutDayTap());
    awaitTask(editor->onRepayTap());
    EXPECT_EQ(editor->cash().get().outDay, 115) << "dismissed: kept";
    EXPECT_FALSE(editor->cash().get().repayDay.has_value()) << "dismissed: still none";
    // Positions are listed in tap order. A day not yet set opens on {0, 1}, yet dismissing must
    // not write that default into the bean.
    EXPECT_EQ(starts, (QList<QList<qint64>> {{0, 15}, {0, 1}}));

    answer = QList<qint64> {0, 3};
    awaitTask(editor->onOutDayTap());
    EXPECT_EQ(editor->cash().get().outDay, 103);
    editor->setSameDay(false);
    EXPECT_EQ(editor->cash().get().outDay, 3);
    answer = QList<qint64> {1, 5};
    awaitTask(editor->onRepayTap());
    EXPECT_EQ(editor->cash().get().repayDay, 105);
}

TEST_F(CashEditPageTest, TheTotalAssetsSwitchStoresItselfAlone)
{
    addAccount(account(1, 100));
    startManager();
    CashEditPage *editor = page(storedCash(1));
    ASSERT_FALSE(editor->isNew());
    // Two unsaved edits are left pending, the name in its text field and the icon in the editor's
    // bean. Writing the whole bean on the switch would leak the icon into the row.
    editor->nameField()->setText(QStringLiteral("unsaved"));
    withIcon(editor, QStringLiteral("file:/tmp/picked.png"));
    editor->setReckon(false);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已设置为不计入总资产")});
    const CashBean stored = storedCash(1);
    EXPECT_FALSE(stored.reckon);
    EXPECT_EQ(stored.name, QStringLiteral("a1"));
    EXPECT_FALSE(stored.customIcon.has_value()) << "the picked icon waits for the save";
}

TEST_F(CashEditPageTest, TheCardNumberPromptOpensOnTheNumberAndKeepsItOnCancel)
{
    startManager();
    CashBean cash = account(1, 0);
    cash.cardNo = QStringLiteral("62220001");
    CashEditPage *editor = page(cash);
    // The task is started but not awaited, since it cannot finish until the prompt is closed.
    // Awaiting it here would wait for a click that comes only below.
    QCoro::Task<> prompting = editor->onCardNoTap();
    auto *prompt = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), QStringLiteral("62220001"));
    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    awaitTask(std::move(prompting));
    EXPECT_EQ(editor->cash().get().cardNo, QStringLiteral("62220001"));
    // Runs the shared dialog checks through the visible row: how to open the prompt, the text it
    // must start with, and how to read the value back. A missing number reads as an empty string.
    checkTextFieldDialogUse(
        window,
        {"card number", [editor] { clickInside(editor->findChild<QWidget *>(QStringLiteral("CashEditCardNo"))); },
         QStringLiteral("62220001"), [editor] { return editor->cash().get().cardNo.value_or(QString()); }});
}

TEST_F(CashEditPageTest, SavingWithoutIconGoesOnQuietlyWhenTheChooserIsClosed)
{
    startManager();
    CashEditPage *editor = page(std::nullopt);
    editor->nameField()->setText(QStringLiteral("钱包"));
    // The yes agrees to choose an icon, which opens the chooser; clicking the barrier then closes
    // it without a choice. The save must still succeed, without a cancellation toast or a second
    // question.
    answers = {true};
    QCoro::Task<bool> saving = editor->onSaveBtn();
    ASSERT_NE(window.settledView<CashIconChooseSheet>(), nullptr);
    window.clickBarrier();
    EXPECT_TRUE(awaitTask(std::move(saving)));
    EXPECT_FALSE(toasts.messages.contains(QStringLiteral("操作已取消")));
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(CashEditPageTest, OnlyAPictureOfThisEditIsUploaded)
{
    startManager();
    const struct
    {
        const char *name;
        bool own;
        QString answer;
        QString toast;
        bool saved;
    } cases[] = {
        {"our picture, uploaded", true, QStringLiteral("https://img/u.png"), QString(), true},
        {"our picture, upload failed", true, QString(), QStringLiteral("图片上传失败"), false},
        {"a file we did not make", false, QStringLiteral("https://img/u.png"), QStringLiteral("图片处理失败"), false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.messages.clear();
        uploads.clear();
        uploadAnswer = c.answer;
        // The index goes into both file and account name, so the count by name sees only the row
        // of its own case.
        const QString file = QStringLiteral("edit%1.png").arg(++index);
        QString path;
        if (c.own) {
            path = ownPicture(file);
        } else {
            // Same folder and content as an own picture, only not registered, so location alone
            // must not be enough for an upload.
            path = QDir(appTemporaryPath()).filePath(file);
            QFile plain(path);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            plain.write("png");
        }
        CashEditPage *editor = page(std::nullopt);
        editor->nameField()->setText(QStringLiteral("图%1").arg(index));
        withIcon(editor, QStringLiteral("file:") + path);
        EXPECT_EQ(awaitTask(editor->onSaveBtn()), c.saved);
        // The failed upload was still attempted; the unregistered file never reaches the uploader.
        EXPECT_EQ(uploads, c.own ? QStringList {"png@cash"} : QStringList {});
        EXPECT_EQ(toasts.messages.contains(c.toast), !c.toast.isEmpty());
        EXPECT_EQ(
            integers(QStringLiteral("SELECT COUNT(*) FROM cash WHERE name = ?"), {QStringLiteral("图%1").arg(index)}),
            QList<qint64> {c.saved ? 1 : 0});
        // The local file goes only once the account is saved. After a refusal it must remain, as
        // the editor still points to it.
        EXPECT_EQ(QFile::exists(path), !c.saved);
        if (c.saved) {
            EXPECT_EQ(editor->cash().get().customIcon, c.answer);
        }
    }
}

// From the accounts tab to a stored credit account with the keyboard alone:
// every prompt on the way is the real one.
class CashEditByKeyboardTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        CashPassTest::SetUp();
        setToastPresenter(&toasts);
        DataCenter::instance().currentBookId().set(1);
        installCashScreens();
        installStandardDialogPresenters();
    }
    void TearDown() override
    {
        // These hooks are process-wide and would otherwise carry over into later tests in the same
        // run.
        setTipDialogPresenter({});
        setConfirmDialogPresenter({});
        setActionSheetPresenter({});
        setCashImageStore({});
        setCashScreens({});
        setToastPresenter(nullptr);
        CashPassTest::TearDown();
    }
    // Tabs on until the widget with the keyboard is `wanted`.
    static bool tabTo(const std::function<bool(QWidget *)> &wanted, QStringList *visited = nullptr)
    {
        // The check comes before the key, so a widget that already has the focus matches without a
        // Tab. The bound ends the walk when the target is not in the tab order, which would
        // otherwise circle forever.
        for (int step = 0; step < 120; ++step) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && wanted(focus))
                return true;
            // Names of the widgets passed over, "-" where nothing had the focus, for the failure
            // message.
            if (visited)
                visited->append(focus ? focus->objectName() : QStringLiteral("-"));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return false;
    }
    static bool tabToName(const QString &name, QStringList *visited = nullptr)
    {
        return tabTo([&](QWidget *focus) { return focus->objectName() == name; }, visited);
    }
    // Types `digits` into the number prompt that has the keyboard, and Enter.
    static void enterNumber(const QString &digits)
    {
        // The focus may sit on a child of the prompt, so the parents are searched too.
        const auto prompt = [] {
            for (QWidget *up = QApplication::focusWidget(); up; up = up->parentWidget()) {
                if (qobject_cast<NumberDialogWidget *>(up))
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(processEventsUntil(prompt));
        QTest::keyClicks(QApplication::focusWidget(), digits);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Closed, with the keyboard given back, before the next key: a prompt
        // still closing would take the focus back from the next Tab walk.
        ASSERT_TRUE(processEventsUntil([] {
            // Only visible prompts count, so one that is hidden but not yet deleted does not hold
            // up the wait.
            for (QWidget *widget : QApplication::allWidgets()) {
                if (qobject_cast<NumberDialogWidget *>(widget) && widget->isVisible())
                    return false;
            }
            return true;
        }));
    }

    RecordingToasts toasts;
};

TEST_F(CashEditByKeyboardTest, ACreditAccountIsCreatedFromTheAccountsTab)
{
    addAccount(account(1, 50));
    startManager();
    OverviewCashPage tab;
    tab.resize(1200, 800);
    tab.show();
    // Qt reports a focus widget only within the active window, and the Tab walk depends on it.
    QApplication::setActiveWindow(&tab);
    ASSERT_TRUE(processEventsUntil([&] { return tab.overview() != nullptr; }));
    tab.overview()->rebuild();
    // Gives the walk a fixed starting point on the overview.
    tab.overview()->netAssetCard()->titleControl()->setFocus(Qt::TabFocusReason);

    QStringList visited;
    ASSERT_TRUE(tabToName(QStringLiteral("CashAddButton"), &visited)) << visited.join(u' ').toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return tab.findChild<CashEditPage *>() != nullptr; }));
    CashEditPage *editor = tab.findChild<CashEditPage *>();
    ASSERT_TRUE(processEventsUntil([&] { return editor->isVisible(); }));

    // Tab only moves forward, so the walk restarts from the back button. The same is done again
    // before later rows, which need not come after the last one used.
    editor->findChild<QWidget *>(QStringLiteral("CashEditBack"))->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabToName(QStringLiteral("CashEditName")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Visa"));
    ASSERT_TRUE(tabToName(QStringLiteral("CashEditCreditSwitch")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The limit row is waited for along with the flag, since the next walk needs it to exist.
    ASSERT_TRUE(processEventsUntil([&] { return editor->cash().get().isCredit && editor->row("信用额度"); }));

    // The row is looked up again at each step instead of being kept, so a rebuilt row is still
    // matched.
    ASSERT_TRUE(tabTo([&](QWidget *focus) { return focus == editor->row("信用额度"); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    enterNumber(QStringLiteral("1000"));
    ASSERT_TRUE(processEventsUntil([&] { return editor->creditLimitValue().get() == 1000; }));
    editor->findChild<QWidget *>(QStringLiteral("CashEditBack"))->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo([&](QWidget *focus) { return focus == editor->row("当前欠款"); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    enterNumber(QStringLiteral("300"));
    ASSERT_TRUE(processEventsUntil([&] { return editor->balanceValue().get() == 300; }));

    // The save asks about the icon first; "取消" declines and it goes on.
    editor->findChild<QWidget *>(QStringLiteral("CashEditBack"))->setFocus(Qt::TabFocusReason);
    // Cleared so that a failure lists only the widgets of this walk.
    visited.clear();
    ASSERT_TRUE(tabTo([&](QWidget *focus) { return editor->saveButton()->isAncestorOf(focus); }, &visited))
        << visited.join(u' ').toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const auto inDialog = [](QWidget *focus) {
        for (QWidget *up = focus; up; up = up->parentWidget()) {
            if (qobject_cast<ZyDialogRoute *>(up))
                return true;
        }
        return false;
    };
    // The dialog opens some time after the key press. Tabbing before it has the focus would walk
    // the page behind it.
    ASSERT_TRUE(processEventsUntil([&] { return inDialog(QApplication::focusWidget()); }));
    // The button is recognised by the text of its label, and must lie inside the dialog so that a
    // control on the page with the same text cannot match.
    ASSERT_TRUE(tabTo([&](QWidget *focus) {
        const QLabel *label = focus->findChild<QLabel *>();
        return inDialog(focus) && label && label->text() == QStringLiteral("取消");
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The save goes on after the dialog closes, so the row is polled for; on a timeout the toasts
    // show why it may have been refused.
    ASSERT_TRUE(processEventsUntil(
        [] { return !integers(QStringLiteral("SELECT cid FROM cash WHERE name = 'Visa'")).isEmpty(); }))
        << toasts.messages.join(u'|').toStdString();
    EXPECT_EQ(integers(QStringLiteral("SELECT isCredit FROM cash WHERE name = 'Visa'")), QList<qint64> {1});
    EXPECT_EQ(integers(QStringLiteral("SELECT CAST(creditLimit AS INTEGER) FROM cash WHERE name = 'Visa'")),
              QList<qint64> {1000});
    EXPECT_EQ(integers(QStringLiteral("SELECT CAST(amount AS INTEGER) FROM cash WHERE name = 'Visa'")),
              QList<qint64> {700}) << "the limit less the debt";
    EXPECT_TRUE(processEventsUntil([&] { return tab.findChild<CashEditPage *>() == nullptr; })) << "closed";
}

} // namespace
