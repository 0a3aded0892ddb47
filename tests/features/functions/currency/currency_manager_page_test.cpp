// The currency manager: its lists, the used-list changes and their stored
// order, the user's rates, and the deletion of a currency with its bills
// converted first; the checks of the custom currency dialog.
#include "features/functions/currency/currency_manager_page.h"

#include "support/dialog_test_window.h"

#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/own_image_files.h"
#include "features/functions/currency/base_currency_change.h"
#include "support/fake_image_store.h"
#include "support/queued_number_dialog.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"
#include "widgets/dialogs/multi_exchangerate_dialog.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/search_bar_widget.h"
#include "widgets/sheet/currency_choose_sheet.h"
#include "widgets/zy_cupertino_button.h"

#include "app/data_center.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/custom_currency_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/currency/custom_currency_edit_dialog.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/fake_server.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_image.h"
#include "widgets/sheet/used_currency_choose_sheet.h"

#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/focus_node.h"
#include "widgets/zy_cupertino_switch.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QApplication>
#include <QTest>

namespace {

// Checks the currency manager from the inside out: the functions that move a list entry and check
// the form fields, then the custom currency dialog with its logo upload, then the page with its
// dialogs, stores and a fake server. Page tests that change a rate outside the page call reload
// before they read its lists. Longer flows start a coroutine of the page, answer the dialog it
// opens in the test window and only then await the task, which would otherwise wait for an answer
// nobody gives. Outcomes are read from the database, the managers and the stored codes as well as
// from the page.
TEST(CurrencyManagerOrderTest, TheDropIndexCountsBeforeTheRemoval)
{
    // The drop index names a gap in the list as it was before the entry is taken out. Moving A
    // from 0 to gap 2 shifts that gap to 1 after the removal, which gives B, A, C.
    const struct
    {
        int from;
        // Gap 3 in a list of three is the end and valid. Gap 9 lies outside, and the list then
        // stays as it is.
        int drop;
        QStringList order;
    } cases[] = {
        {0, 2, {"B", "A", "C"}},
        {2, 0, {"C", "A", "B"}},
        {0, 3, {"B", "C", "A"}},
        {1, 1, {"A", "B", "C"}},
        {1, 9, {"A", "B", "C"}},
    };
    for (const auto &test : cases) {
        // moveTo changes the list in place, so each case starts from a fresh one.
        QStringList list {"A", "B", "C"};
        CurrencyManagerPage::moveTo(list, test.from, test.drop);
        EXPECT_EQ(list, test.order) << test.from << " to " << test.drop;
    }
}

TEST(CustomCurrencyEditDialogTest, TheChecksInTheirOrder)
{
    using Field = CustomCurrencyFieldError::Field;
    // One code is in lower case here and typed as "Usd" below, which shows that taken codes are
    // compared without regard to case.
    const QStringList taken {QStringLiteral("usd"), QStringLiteral("CNY")};
    // Only the first row has more than one blank field; it shows that the code is checked before
    // the rest. The lengths sit just outside 2 to 12: one letter and thirteen. "inf" is a number
    // to Qt's own parser, yet it must not pass as a rate.
    const struct
    {
        CustomCurrencyFields fields;
        QString message;
        // A blank field or a bad rate names the field to focus. A code that is malformed or
        // already taken gives none, so the caller must be ready for that value.
        Field focus;
    } cases[] = {
        {{"  ", "", "", ""}, "请输入币种代码", Field::code},
        {{"A", "n", "u", "1"}, "币种代码仅支持2-12位字母、数字或下划线", Field::none},
        {{"A-B", "n", "u", "1"}, "币种代码仅支持2-12位字母、数字或下划线", Field::none},
        {{"ABCDEFGHIJKLM", "n", "u", "1"}, "币种代码仅支持2-12位字母、数字或下划线", Field::none},
        {{"Usd", "n", "u", "1"}, "币种代码已存在", Field::none},
        {{"abc", " ", "u", "1"}, "请输入币种名称", Field::name},
        {{"abc", "n", " ", "1"}, "请输入币种符号", Field::unit},
        {{"abc", "n", "u", "0"}, "请输入有效汇率", Field::rate},
        {{"abc", "n", "u", "x"}, "请输入有效汇率", Field::rate},
        {{"abc", "n", "u", " "}, "请输入有效汇率", Field::rate},
        {{"abc", "n", "u", "inf"}, "请输入有效汇率", Field::rate},
    };
    for (const auto &test : cases) {
        const std::optional<CustomCurrencyFieldError> error = CustomCurrencyEditDialog::check(test.fields, taken);
        // Stops here when no error came back, since the next lines read through the optional.
        ASSERT_TRUE(error) << test.fields.code.toStdString();
        EXPECT_EQ(error->message, test.message) << test.fields.code.toStdString();
        EXPECT_EQ(error->focus, test.focus) << test.fields.code.toStdString();
    }
    // "usd_2" contains a taken code but is not equal to it, and underscore and digits are allowed.
    // The rate is written with a decimal comma.
    EXPECT_FALSE(CustomCurrencyEditDialog::check({"usd_2", "n", "u", "7,25"}, taken));
    // Spaces around the number are dropped and the comma is read as the decimal point. 7.25 has an
    // exact binary form, so plain equality will do.
    EXPECT_EQ(CustomCurrencyEditDialog::readRate(QStringLiteral(" 7,25 ")), 7.25);
}

// Gives the dialog tests a database, the key-value store and a toast recorder, without a server of
// its own. The upload fixture builds on it and adds one.
class CustomCurrencyEditDialogLogoTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }
    RecordingToasts toasts;
};

TEST_F(CustomCurrencyEditDialogLogoTest, AStoredFileLogoIsNeitherReadNorUploaded)
{
    CurrencyBean stored = makeCurrency(QStringLiteral("XYZ"), 7.0, QStringLiteral("自家币"), QStringLiteral("X"),
                                       QStringLiteral("file:/etc/hosts"));
    // Passing a stored currency puts the dialog into modify mode. The code identifies the
    // currency, so its field is locked there.
    CustomCurrencyEditDialog dialog({QStringLiteral("USD")}, stored);
    EXPECT_TRUE(dialog.isModify());
    EXPECT_FALSE(dialog.codeField()->isEnabled());
    // The file address is already dropped from the working copy when the dialog is built, so
    // neither the logo preview nor a later save can get at it.
    EXPECT_TRUE(dialog.working().icon.isEmpty());
    EXPECT_FALSE(dialog.logo()->options().image.has_value());
    // A whole rate is shown without decimals: 7.0 becomes "7".
    EXPECT_EQ(dialog.rateField()->text(), QStringLiteral("7"));
    dialog.rateField()->setText(QStringLiteral("7,25"));
    awaitTask(dialog.onSave());
    ASSERT_TRUE(dialog.result());
    // Saving succeeds without a logo. The stored file address is replaced by an empty icon and is
    // not carried over into the result.
    EXPECT_TRUE(dialog.result()->currency.icon.isEmpty());
    EXPECT_EQ(dialog.result()->currency.code, QStringLiteral("XYZ"));
    EXPECT_EQ(dialog.result()->currency.letter, QStringLiteral("X"));
    EXPECT_EQ(dialog.result()->rate, 7.25);
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(u',').toStdString();
}

TEST_F(CustomCurrencyEditDialogLogoTest, ANewCurrencyWithoutANameShowsTheCoinLetter)
{
    CustomCurrencyEditDialog dialog({}, std::nullopt);
    // With no name to draw from, the logo falls back to a fixed character; once the name field has
    // text, the logo follows it without a save.
    EXPECT_EQ(dialog.logo()->options().text, QStringLiteral("币"));
    EXPECT_EQ(dialog.rateField()->text(), QStringLiteral("1"));
    dialog.nameField()->setText(QStringLiteral("金币"));
    EXPECT_EQ(dialog.logo()->options().text, QStringLiteral("金币"));
    dialog.codeField()->setText(QStringLiteral("A-B"));
    // The symbol is still blank as well, but the code is checked earlier and the checks stop at
    // the first error, so exactly one message appears.
    awaitTask(dialog.onSave());
    EXPECT_FALSE(dialog.result());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("币种代码仅支持2-12位字母、数字或下划线")});
}

// A picked logo: only the icon the dialog made goes to the picture store,
// under the tag "currency"; the earlier logo on our own host is deleted once
// the new one is stored, and a refused upload keeps the form open.
class CustomCurrencyEditDialogUploadTest : public CustomCurrencyEditDialogLogoTest
{
protected:
    void SetUp() override
    {
        CustomCurrencyEditDialogLogoTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        // The deletion of an earlier logo is a request of its own and needs an answer prepared for
        // it.
        server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_image_delete"), QStringLiteral("ok"));
        // The same id 42 is given to the image store and is the first part of the expected object
        // path, so the three have to agree.
        signInForTest(42);
    }
    void TearDown() override
    {
        // Puts the user id back to 0, so that the tests which follow do not run as user 42.
        signInForTest(0);
        CustomCurrencyEditDialogLogoTest::TearDown();
    }

    // The icon the dialog makes of a picked photo.
    static QString madeIcon()
    {
        // The temporary folder may not exist yet, and saving an image does not create it.
        QDir().mkpath(appTemporaryPath());
        // A random name keeps the pictures of several runs apart.
        const QString photo = QDir(appTemporaryPath()).filePath(FileUtil::randomFileId() + QStringLiteral(".jpg"));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 40));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(image.save(photo, "JPG"));
        const std::optional<QString> icon = FileUtil::compressIcon(photo);
        EXPECT_TRUE(icon);
        // An empty path stands for a failed conversion; the expectation above has already marked
        // the test as failed by then.
        return icon.value_or(QString());
    }

    FakeServer server;
    // Built from server, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    FakeImageStore store {server, 42};
    // Makes the host of the earlier logo count as our own, which is the condition for deleting
    // that picture.
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://img.example.com")};
};

TEST_F(CustomCurrencyEditDialogUploadTest, AMadeIconIsUploadedAndTheEarlierLogoDeleted)
{
    // The address follows the layout of our own pictures: the image host, the user's id and the
    // "currency" folder.
    const QString earlier = QStringLiteral("https://img.example.com/42/currency/old.png");
    CurrencyBean stored = makeCurrency(QStringLiteral("XYZ"), 7.0, QStringLiteral("自家币"), QStringLiteral("X"), earlier);
    CustomCurrencyEditDialog dialog({QStringLiteral("USD")}, stored);
    const QString icon = madeIcon();
    // Hands over a finished icon directly, in place of picking a photo.
    dialog.useMadeIcon(icon);

    store.putStatus = [](int) { return 500; };
    awaitTask(dialog.onSave());
    EXPECT_FALSE(dialog.result());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("图片上传失败"));
    // After a refused upload the currency still refers to the earlier logo, so deleting it at this
    // point would leave an address without a picture.
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty());

    // The second save uses the same dialog without setting the icon again: the form has to keep it
    // after a failure.
    store.putStatus = [](int) { return 200; };
    awaitTask(dialog.onSave());
    ASSERT_TRUE(dialog.result());
    // Exactly one object: the refused attempt left nothing in the store.
    ASSERT_EQ(store.objects().size(), 1);
    const QString path = store.objects().firstKey();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/42/currency/"))) << path.toStdString();
    EXPECT_EQ(dialog.result()->currency.icon, store.objectUrl(path));
    // What was stored is the PNG icon, read back by Qt's own reader.
    QImage uploaded;
    EXPECT_TRUE(uploaded.loadFromData(store.objects().first().bytes, "PNG"));
    EXPECT_FALSE(uploaded.isNull());
    // Once it is uploaded, the local icon must no longer be registered as one of the app's own
    // image files.
    EXPECT_FALSE(OwnImageFiles::isOwn(icon));
    // The deletion may reach the server after onSave has finished, so the test waits for the
    // request before it counts.
    ASSERT_TRUE(processEventsUntil(
        [this] { return !server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty(); }));
    const QList<FakeRequest> deletions = server.requestsTo(QStringLiteral("/users/qcloud_image_delete"));
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_TRUE(deletions.first().body.contains(earlier.toUtf8())) << deletions.first().body.toStdString();
}

class CurrencyManagerPageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        KeyValueStore &store = KeyValueStore::instance();
        // With the used list removed, the page starts from its default choice and not from what an
        // earlier test stored.
        store.remove(QString::fromLatin1(UsedCurrencyChooseSheet::kStoreKey));
        store.remove(QStringLiteral("kStorageCurrencyCNY"));
        store.remove(QStringLiteral("kStorageCurrencyUpdateTimeCNY"));
        HttpController::instance().setBaseUrl(server.baseUrl());
        server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &) {
            CurrencyBean base = makeCurrency(QStringLiteral("CNY"), 1.0, QStringLiteral("人民币"));
            base.rates = {makeCurrency(QStringLiteral("USD"), 0.14, QStringLiteral("美元")),
                          makeCurrency(QStringLiteral("EUR"), 0.13, QStringLiteral("欧元")),
                          makeCurrency(QStringLiteral("JPY"), 20.5, QStringLiteral("日元"))};
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), base.toJson())};
        });
        setToastPresenter(&toasts);
        // The profile is changed as a copy and set as a whole: CNY is the base the served rates
        // refer to, and the currency feature is on.
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.ext_setting.currency = QStringLiteral("CNY");
        profile.ext_setting.currencyEnable = true;
        DataCenter::instance().profile().set(profile);
    }
    void TearDown() override
    {
        // Waits until no dialog is left while the toast presenter is still in place, and only then
        // takes the presenter away.
        window.waitUntilClear();
        setToastPresenter(nullptr);
        ManagerDatabaseTest::TearDown();
    }

    // The user-defined "XYZ" at 7 per CNY with `bills` bills of 70 XYZ;
    // answers the last bill's rid.
    qint64 addOwnCurrencyWithBills(int bills)
    {
        CurrencyBean own = makeCurrency(QStringLiteral("XYZ"), 7.0, QStringLiteral("自家币"), QStringLiteral("X"));
        awaitTask(CustomCurrencyManager::instance().upsertCustomCurrency(own));
        // The rate against a base is kept apart from the currency itself, so both have to be
        // entered. At 7 XYZ for one CNY, a bill of 70 converts to 10.00.
        CustomCurrencyManager::instance().setCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("XYZ"), 7.0);
        qint64 last = 0;
        for (int bill = 0; bill < bills; ++bill)
            last = sql().rawInsert(
                QStringLiteral("INSERT INTO bill_record (income, amount, baseCode) VALUES (0, 70, 'XYZ')"));
        // Without bills this is 0, which is not the rid of a row; the callers that pass 0 ignore
        // it.
        return last;
    }

    // The page inside the test window, so that its dialogs open there.
    CurrencyManagerPage *shownPage()
    {
        // Adding the page to the layout makes it a child of the window, which then owns and
        // deletes it. The tests must not delete it themselves.
        auto *page = new CurrencyManagerPage;
        window.window->layout()->addWidget(page);
        window.window->resize(480, 900);
        // The lists are filled by the coroutine, so the page is handed out only after the first
        // load has ended.
        awaitTask(page->reload());
        return page;
    }
    // The top dialog once it shows a `View` and has settled.
    template<class View> View *waitForView() const
    {
        // Set anew on each poll, so a dialog of another type, or one still moving, counts as not
        // found. If the wait runs out the result is null, and callers check for that.
        View *view = nullptr;
        processEventsUntil([&] {
            ZyDialogRoute *top = window.top();
            view = top && top->isSettled() ? qobject_cast<View *>(top->content()) : nullptr;
            return view != nullptr;
        });
        return view;
    }
    // Looks through all toasts so far, not just the last, so it suits messages that have not
    // appeared earlier in the same test.
    bool waitForToast(const QString &message) const
    {
        return processEventsUntil([&] { return toasts.messages.contains(message); });
    }
    // The search goes through all levels below the widget, so texts inside nested rows are found
    // too.
    static QStringList labelsOf(QWidget *widget)
    {
        QStringList texts;
        for (QLabel *label : widget->findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    }

    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(CurrencyManagerPageTest, ListsReorderingAndTheStoredUsedCodes)
{
    CurrencyManagerPage page;
    awaitTask(page.reload());
    // Without a stored list, CNY, USD and EUR count as used, and JPY is what remains for the other
    // section.
    EXPECT_EQ(codesOf(page.usedList()), (QStringList {"CNY", "USD", "EUR"}));
    EXPECT_EQ(codesOf(page.allList()), QStringList {"JPY"});
    // Gap 2 lies between USD and EUR, so CNY lands in the middle and not at the end.
    page.reorderUsed(0, 2);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "CNY", "EUR"}));
    page.reorderUsed(2, 0);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"EUR", "USD", "CNY"}));
    // JPY is now the fourth used currency, which is why the loop below runs four times.
    page.addToUsed(page.allList().first(), true);
    EXPECT_TRUE(page.allList().isEmpty());
    // Index 0 is removed each time, because the remaining entries move up after every removal.
    for (int left = 4; left > 0; --left)
        page.removeFromUsed(0);
    // An emptied list has to be stored as empty. If it were treated like a list that was never
    // stored, the default currencies would come back.
    EXPECT_TRUE(UsedCurrencyChooseSheet::usedCodes().isEmpty());
    ASSERT_NE(page.usedEmpty(), nullptr);
    // The currencies return in the order in which they were removed: EUR, USD and CNY from the two
    // moves above, then JPY.
    EXPECT_EQ(codesOf(page.allList()), (QStringList {"EUR", "USD", "CNY", "JPY"}));
    // The bill forms then offer nothing.
    UsedCurrencyChooseSheet chooser(QStringLiteral("CNY"));
    awaitTask(chooser.loadCurrency());
    EXPECT_TRUE(chooser.rows().isEmpty());
}

// By keyboard alone: Ctrl+Down and Ctrl+Up move the focused used currency and
// keep the focus on it; Delete takes it out of the used list.
TEST_F(CurrencyManagerPageTest, TheUsedListIsReorderedAndTrimmedByKeyboard)
{
    CurrencyManagerPage page;
    page.resize(480, 900);
    // The qualified call picks QWidget's own show, whatever the page class declares under that
    // name.
    page.QWidget::show();
    awaitTask(page.reload());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.usedRows().size(), 3);
    // Qt reports a focus widget only for the active window, and the key presses below are sent to
    // exactly that widget.
    page.activateWindow();
    page.usedRows().at(0)->setFocus(Qt::TabFocusReason);
    // Keys go to the current focus widget and not to a remembered row, so the test still holds if
    // a move builds new row widgets.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "CNY", "EUR"}));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The focus has followed CNY from row 0 to row 1. Had it stayed on row 0, the next key would
    // move USD instead.
    EXPECT_EQ(QApplication::focusWidget()->property("rowIndex").toInt(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "EUR", "CNY"}));
    // At the end it stays where it is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "EUR", "CNY"}));
    // CNY goes from index 2 to 1, which also shows that the refused move at the end did not lose
    // the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "CNY", "EUR"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "EUR"}));
    // The removed currency is not lost: it is offered again among the currencies that are not
    // used.
    EXPECT_TRUE(codesOf(page.allList()).contains(QStringLiteral("CNY")));
}

TEST_F(CurrencyManagerPageTest, AUserRateMovesACurrencyToTheCustomSectionUntilReset)
{
    CustomCurrencyManager::instance().setCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("JPY"), 21.0);
    CurrencyManagerPage page;
    awaitTask(page.reload());
    // JPY has a listed rate too, yet it appears in one section only: the user's rate takes it out
    // of the general list.
    EXPECT_EQ(codesOf(page.customList()), QStringList {"JPY"});
    EXPECT_TRUE(page.allList().isEmpty());
    awaitTask(CustomCurrencyManager::instance().removeCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("JPY")));
    // The rate was removed through the manager, so the page has to reload before its lists show
    // it.
    awaitTask(page.reload());
    EXPECT_TRUE(page.customList().isEmpty());
    ASSERT_EQ(codesOf(page.allList()), QStringList {"JPY"});
    // The listed rate was not overwritten by the user's 21.0 and is back as soon as that is gone.
    EXPECT_EQ(page.allList().first().rate, 20.5);
}

// Deletion asks first, saying how many bills use the currency when any do;
// their amounts are converted into the base before the currency goes.
TEST_F(CurrencyManagerPageTest, DeletingAUserCurrencyConvertsItsBillsFirst)
{
    struct Case {
        // Doubles as the length of the expected list of amounts: with 0 bills, the list after the
        // deletion has to be empty.
        int bills;
        bool countSaid;
    };
    for (const Case &row : {Case {0, false}, Case {3, true}}) {
        SCOPED_TRACE(row.bills);
        // Each pass counts its own bills, so rows of the pass before must not remain.
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        addOwnCurrencyWithBills(row.bills);
        CurrencyManagerPage page;
        awaitTask(page.reload());
        ASSERT_EQ(codesOf(page.customList()), QStringList {"XYZ"});
        // The coroutine runs until it waits for the answer to the question, so it is kept and
        // awaited only after the dialog has been closed.
        QCoro::Task<> deleting = page._deleteCustomCurrency(page.customList().first());
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        // The texts of all labels are joined, so the check does not depend on which label carries
        // which sentence.
        QString shown;
        for (QLabel *label : route->content()->findChildren<QLabel *>())
            shown += label->text();
        EXPECT_EQ(shown.contains(QStringLiteral("笔账单使用该币种")), row.countSaid) << shown.toStdString();
        if (row.countSaid)
            EXPECT_TRUE(shown.contains(QStringLiteral("当前有 3 笔账单使用该币种。"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("删除后不会删除已有账单"))) << shown.toStdString();
        // Closes the question with the value true, the confirming answer, without going through
        // the button.
        closeZyDialog(route->content(), QVariant(true));
        awaitTask(std::move(deleting));
        // The next pass asks for the top dialog, so this one has to be completely gone before it.
        window.waitUntilClear();
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("已删除"));
        // 70 XYZ divided by 7 is 10.00 CNY, so each bill reads 1000 cents.
        EXPECT_EQ(integers(QStringLiteral("SELECT CAST(ROUND(amount * 100) AS INTEGER) FROM bill_record")),
                  QList<qint64>(row.bills, 1000));
        EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE baseCode <> 'CNY'")),
                  QList<qint64> {0});
        // The currency and its rate are stored apart, so both are checked: a rate left behind
        // would refer to a code that no longer exists.
        EXPECT_FALSE(CustomCurrencyManager::instance().isCustomCurrency(QStringLiteral("XYZ")));
        EXPECT_FALSE(
            CustomCurrencyManager::instance().hasCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("XYZ")));
        EXPECT_TRUE(codesOf(page.customList()).isEmpty());
    }
}

// When the database refuses one of the conversions, nothing is deleted: the
// currency, its rate and every bill stay as they were.
TEST_F(CurrencyManagerPageTest, AFailedConversionKeepsTheCurrencyItsRateAndItsBills)
{
    // The rid of the last of three bills is what the trigger below refuses.
    const qint64 last = addOwnCurrencyWithBills(3);
    // Only the update of that one row is aborted. Changes already made to the other two bills
    // therefore have to be undone, which a trigger on every row would not show.
    sql().execute(QStringLiteral("CREATE TEMP TRIGGER fail_update BEFORE UPDATE ON bill_record WHEN OLD.rid = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                      .arg(last));
    CurrencyManagerPage page;
    awaitTask(page.reload());
    ASSERT_EQ(codesOf(page.customList()), QStringList {"XYZ"});
    QCoro::Task<> deleting = page._deleteCustomCurrency(page.customList().first());
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    closeZyDialog(route->content(), QVariant(true));
    awaitTask(std::move(deleting));
    // Dropped before the checks, so that it cannot affect any later update on this connection.
    sql().execute(QStringLiteral("DROP TRIGGER fail_update"));

    EXPECT_EQ(toasts.messages.last(), QStringLiteral("账单币种转换失败，已取消删除"));
    EXPECT_EQ(integers(QStringLiteral("SELECT CAST(ROUND(amount * 100) AS INTEGER) FROM bill_record")),
              (QList<qint64> {7000, 7000, 7000}));
    // DISTINCT folds the bills into one row, so a single converted bill would bring a second code
    // into the result.
    EXPECT_EQ(text(QStringLiteral("SELECT DISTINCT baseCode FROM bill_record")), QStringLiteral("XYZ"));
    EXPECT_TRUE(CustomCurrencyManager::instance().isCustomCurrency(QStringLiteral("XYZ")));
    EXPECT_TRUE(CustomCurrencyManager::instance().hasCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("XYZ")));
    EXPECT_EQ(codesOf(page.customList()), QStringList {"XYZ"});
}

// The base row, by keyboard first: the chooser, then the question, whose
// cancel changes nothing; continuing shows the rates against the new base,
// rewrites the bills in it and only then shows it as the base.
TEST_F(CurrencyManagerPageTest, TheBaseRowAsksThenRewritesTheBillsIntoTheChosenBase)
{
    // This test serves lists for both bases, so the stored entries of both codes have to go, not
    // just those of CNY as in SetUp.
    for (const QString &code : {QStringLiteral("USD"), QStringLiteral("CNY")}) {
        KeyValueStore::instance().remove(QStringLiteral("kStorageCurrency") + code);
        KeyValueStore::instance().remove(QStringLiteral("kStorageCurrencyUpdateTime") + code);
    }
    // Replaces the fixture's handler, which answers with the CNY list whatever is asked. Here the
    // reply depends on the requested base, with 7 CNY for a USD and 0.14 USD for a CNY.
    server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &request) {
        const bool usd = request.query.queryItemValue(QStringLiteral("code")) == QLatin1String("USD");
        CurrencyBean base = usd ? makeCurrency(QStringLiteral("USD"), 1.0, QStringLiteral("美元"))
                                : makeCurrency(QStringLiteral("CNY"), 1.0, QStringLiteral("人民币"));
        base.rates = {makeCurrency(usd ? QStringLiteral("CNY") : QStringLiteral("USD"), usd ? 7.0 : 0.14,
                                   usd ? QStringLiteral("人民币") : QStringLiteral("美元")),
                      makeCurrency(QStringLiteral("EUR"), usd ? 0.92 : 0.13, QStringLiteral("欧元"))};
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), base.toJson())};
    });
    sql().rawInsert(QStringLiteral("INSERT INTO bill_record (income, amount, baseCode) VALUES (0, 70, 'CNY')"));
    // This bill has no base code; it shows further down what the rewrite does with such rows.
    sql().rawInsert(QStringLiteral("INSERT INTO bill_record (income, amount) VALUES (0, 5)"));
    // A function and not a value, since the amounts are read again after each of the two runs.
    const auto bills = [] {
        return integers(QStringLiteral("SELECT CAST(ROUND(amount * 100) AS INTEGER) FROM bill_record ORDER BY rid"));
    };
    const auto base = [] { return DataCenter::instance().profile().get().ext_setting.currency; };
    CurrencyManagerPage *page = shownPage();
    auto *baseText = page->baseRow()->findChild<QLabel *>(QStringLiteral("CurrencyBaseText"));
    ASSERT_NE(baseText, nullptr);
    EXPECT_EQ(baseText->text(), QStringLiteral("人民币(CNY)"));
    // Types the search, steps down from the field to the first result and picks it with Enter. A
    // failed assertion in here leaves only the lambda, so the checks on the next dialog catch that
    // case in the test itself.
    const auto pickUsd = [this] {
        auto *sheet = waitForView<CurrencyChooseSheet>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(processEventsUntil([sheet] { return !sheet->currencies().isEmpty(); }));
        QLineEdit *field = sheet->searchBar()->editor();
        QTest::keyClicks(field, QStringLiteral("usd"));
        QTest::keyClick(field, Qt::Key_Down);
        // Down has moved the focus out of the search field, so Enter goes to whatever holds it
        // now.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };

    page->baseRow()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->baseRow(), Qt::Key_Return);
    pickUsd();
    auto *question = waitForView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    const QStringList asked = labelsOf(question);
    EXPECT_TRUE(asked.contains(QStringLiteral("更换本位币"))) << asked.join(u'|').toStdString();
    clickCentre(question->cancelButton());
    // The toast marks the end of the cancelled flow. Base and bills are compared only after it,
    // when nothing is pending any more.
    ASSERT_TRUE(waitForToast(QStringLiteral("操作已取消")));
    EXPECT_EQ(base(), QStringLiteral("CNY"));
    EXPECT_EQ(bills(), (QList<qint64> {7000, 500}));

    // The second run starts with a click on the same row, so both ways of opening the chooser are
    // covered.
    clickCentre(page->baseRow());
    pickUsd();
    question = waitForView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    clickCentre(static_cast<QWidget *>(question->okButton()));
    auto *rates = waitForView<MultiExchangerateDialog>();
    ASSERT_NE(rates, nullptr);
    ASSERT_EQ(rates->result().size(), 1);
    EXPECT_NEAR(rates->result().first().second, 1.0 / 7, 1e-12);
    EXPECT_EQ(base(), QStringLiteral("CNY")) << "the base waits for the bills";
    clickCentre(rates->confirmButton()->button());
    ASSERT_TRUE(waitForToast(QStringLiteral("切换成功")));
    EXPECT_EQ(base(), QStringLiteral("USD"));
    // 70 CNY × 1/7 gives 10.00, while the bill without a base keeps its 5.00.
    EXPECT_EQ(bills(), (QList<qint64> {1000, 500}));
    // Both bills now carry USD. The one without a base gets the new code although its amount is
    // untouched, because here a rewrite did take place.
    EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE baseCode = 'USD'")),
              QList<qint64> {2});
    // The same label is read as at the start, so the row has to update its text in place.
    EXPECT_EQ(baseText->text(), QStringLiteral("美元(USD)"));
}

// A rate of the user's is asked as one base unit in the other currency,
// starting from the rate in use; the base's own rate stays 1; a reset asks
// first and returns to the listed rate.
TEST_F(CurrencyManagerPageTest, ACustomRateIsAskedAgainstTheBaseAndResetOnRequest)
{
    // Answers the number dialogs of this test from a queue and records what each one was asked.
    QueuedNumberDialog numbers;
    CurrencyManagerPage *page = shownPage();
    ASSERT_EQ(codesOf(page->usedList()), (QStringList {"CNY", "USD", "EUR"}));
    // The first used currency is CNY, the base itself. It is turned away with a toast before any
    // number is asked.
    awaitTask(page->_editCustomRate(page->usedList().first()));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("本位币汇率固定为1"));
    EXPECT_TRUE(numbers.requests.isEmpty());

    numbers.answers = {0.15};
    awaitTask(page->_editCustomRate(page->usedList().at(1)));
    ASSERT_EQ(numbers.requests.size(), 1);
    EXPECT_EQ(numbers.requests.first().title, QStringLiteral("自定义汇率"));
    EXPECT_EQ(numbers.requests.first().placeholder, QStringLiteral("1 CNY = ? USD"));
    // The starting value is the listed 0.14, as no rate of the user's exists yet for USD.
    EXPECT_EQ(numbers.requests.first().def, 0.14);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("汇率已保存"));
    EXPECT_EQ(CustomCurrencyManager::instance().customExchangerate(QStringLiteral("CNY"), QStringLiteral("USD")), 0.15);
    // The page shows the new rate without a reload by the test, so the edit has to refresh the
    // lists itself.
    EXPECT_EQ(page->usedList().at(1).rate, 0.15);

    QCoro::Task<> resetting = page->_resetCustomRate(page->usedList().at(1));
    auto *question = waitForView<AlertDialogView>();
    ASSERT_NE(question, nullptr);
    const QStringList asked = labelsOf(question);
    EXPECT_TRUE(asked.contains(QStringLiteral("重置自定义汇率"))) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("重置后将重新使用服务器汇率。"))) << asked.join(u'|').toStdString();
    clickCentre(static_cast<QWidget *>(question->okButton()));
    awaitTask(std::move(resetting));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("已重置"));
    EXPECT_FALSE(CustomCurrencyManager::instance().hasCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("USD")));
    // The listed 0.14 is back on the page, again without a reload by the test.
    EXPECT_EQ(page->usedList().at(1).rate, 0.14);
}

TEST_F(CurrencyManagerPageTest, TheEnableSwitchAndItsRowToggleTheSettingOncePerClick)
{
    CurrencyManagerPage *page = shownPage();
    // The clicks below are aimed at positions inside the widgets, so the window has to be visible
    // and laid out.
    window.window->show();
    auto *toggle = page->findChild<ZyCupertinoSwitch *>(QStringLiteral("CurrencyEnableSwitch"));
    ASSERT_NE(toggle, nullptr);
    // The switch sits directly in its row. A click on it could therefore reach the row as well,
    // and that is what this test looks out for.
    auto *row = qobject_cast<MyListTile *>(toggle->parentWidget());
    ASSERT_NE(row, nullptr);
    // Reads the stored profile on each call, so the switch is compared with the setting and not
    // with itself.
    const auto stored = [] { return DataCenter::instance().profile().get().ext_setting.currencyEnable; };
    ASSERT_TRUE(stored());
    ASSERT_TRUE(toggle->value());
    // The knob, then the row beside it, then the knob again: each click one
    // change, and the switch shows what was stored.
    const std::function<void()> clicks[] = {
        [&] { QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center()); },
        [&] { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2)); },
        [&] { QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() - 6, toggle->height() / 2)); },
    };
    // A click handled by both the switch and the row would toggle twice and end at the old value,
    // so it would miss the expected flip on the first round.
    bool expected = true;
    for (const auto &click : clicks) {
        click();
        expected = !expected;
        // Lets queued work run before the comparison, so a second toggle that arrives late is
        // noticed too.
        drainEvents();
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(toggle->value(), expected);
    }
}

TEST_F(CurrencyManagerPageTest, ATypedCustomRateReplacesTheRateTheDialogOpensWith)
{
    CurrencyManagerPage *page = shownPage();
    window.window->show();
    QCoro::Task<> editing = page->_editCustomRate(page->usedList().at(1));
    // No queue of answers is installed here, so the real number dialog opens and has to be
    // operated by key presses.
    auto *keypad = waitForView<NumberDialogWidget>();
    ASSERT_NE(keypad, nullptr);
    // A settled dialog may not have the keyboard focus yet, and keys sent too early would go
    // elsewhere.
    ASSERT_TRUE(processEventsUntil([&] { return keypad->focusNode()->hasFocus(); }));
    EXPECT_EQ(keypad->entry().get(), QStringLiteral("0.14"));
    // The first key has to replace the preset 0.14. If the keys were appended, the entry would
    // begin with 0.140 and not end up as 0.15.
    for (const char key : {'0', '.', '1', '5'})
        QTest::keyClick(QApplication::focusWidget(), key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    awaitTask(std::move(editing));
    EXPECT_EQ(CustomCurrencyManager::instance().customExchangerate(QStringLiteral("CNY"), QStringLiteral("USD")), 0.15);
}

// Adding by keyboard alone: Enter walks name, code, symbol and rate and saves
// from the rate; a code of the user's own currencies counts as taken, so
// nothing is replaced; a saved currency joins the used list. Escape leaves
// without adding.
TEST_F(CurrencyManagerPageTest, AnAddedCurrencyJoinsTheUsedListAndAnOwnCodeIsTaken)
{
    // Brings in XYZ without any bill, so that its code is taken when the form is filled in.
    addOwnCurrencyWithBills(0);
    CurrencyManagerPage *page = shownPage();
    QCoro::Task<> adding = page->_addCustomCurrency();
    auto *dialog = waitForView<CustomCurrencyEditDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->nameField()->hasFocus());
    dialog->nameField()->setText(QStringLiteral("新币"));
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    ASSERT_TRUE(dialog->codeField()->hasFocus());
    // Lower case against the stored XYZ: the clash has to be found regardless of case.
    QTest::keyClicks(dialog->codeField(), QStringLiteral("xyz"));
    QTest::keyClick(dialog->codeField(), Qt::Key_Return);
    ASSERT_TRUE(dialog->unitField()->hasFocus());
    QTest::keyClicks(dialog->unitField(), QStringLiteral("N"));
    QTest::keyClick(dialog->unitField(), Qt::Key_Return);
    ASSERT_TRUE(dialog->rateField()->hasFocus());
    // A new form starts with the rate "1". Selecting it lets the typed 3 replace it instead of
    // joining it.
    dialog->rateField()->selectAll();
    QTest::keyClicks(dialog->rateField(), QStringLiteral("3"));
    QTest::keyClick(dialog->rateField(), Qt::Key_Return);
    ASSERT_TRUE(waitForToast(QStringLiteral("币种代码已存在")));
    EXPECT_EQ(waitForView<CustomCurrencyEditDialog>(), dialog) << "the form stays open";
    // The refused save has not renamed the existing XYZ to 新币.
    EXPECT_EQ(CustomCurrencyManager::instance().customCurrencyOf(QStringLiteral("XYZ"))->name, QStringLiteral("自家币"));

    dialog->codeField()->setText(QStringLiteral("nw1"));
    // Enter saves from the rate field only, so the focus goes there after the code was corrected.
    dialog->rateField()->setFocus();
    QTest::keyClick(dialog->rateField(), Qt::Key_Return);
    awaitTask(std::move(adding));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("添加成功"));
    // Typed as "nw1" and found as "NW1": the code is put into upper case on the way to the store.
    const std::optional<CurrencyBean> added = CustomCurrencyManager::instance().customCurrencyOf(QStringLiteral("NW1"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("新币"));
    // N agrees with the code and the symbol. It is not the pinyin initial of 新币, which would be X.
    EXPECT_EQ(added->letter, QStringLiteral("N"));
    // The 3 typed before the refused save is still in the form and is stored as 3 NW1 for one CNY.
    EXPECT_EQ(CustomCurrencyManager::instance().customExchangerate(QStringLiteral("CNY"), QStringLiteral("NW1")), 3.0);
    // A new currency is added at the end, so the order of those already in use stays as it was.
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes().last(), QStringLiteral("NW1"));
    EXPECT_TRUE(codesOf(page->customList()).contains(QStringLiteral("NW1")));
    // The saved form has to be gone first, or the next wait could find it instead of the new one.
    window.waitUntilClear();

    QCoro::Task<> leaving = page->_addCustomCurrency();
    ASSERT_NE(waitForView<CustomCurrencyEditDialog>(), nullptr);
    window.pressEscape();
    awaitTask(std::move(leaving));
    // XYZ and NW1: the form left with Escape has added nothing.
    EXPECT_EQ(CustomCurrencyManager::instance().customCurrencies().size(), 2);
}

} // namespace
