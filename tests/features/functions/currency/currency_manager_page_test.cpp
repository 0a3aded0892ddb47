// The currency manager: its lists, the used-list changes and their stored
// order, the user's rates, and the deletion of a currency with its bills
// converted first; the checks of the custom currency dialog.
#include "features/functions/currency/currency_manager_page.h"

#include "support/dialog_test_window.h"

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

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QTest>

namespace {

TEST(CurrencyManagerOrderTest, TheDropIndexCountsBeforeTheRemoval)
{
    const struct
    {
        int from;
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
        QStringList list {"A", "B", "C"};
        CurrencyManagerPage::moveTo(list, test.from, test.drop);
        EXPECT_EQ(list, test.order) << test.from << " to " << test.drop;
    }
}

TEST(CustomCurrencyEditDialogTest, TheChecksInTheirOrder)
{
    using Field = CustomCurrencyFieldError::Field;
    const QStringList taken {QStringLiteral("usd"), QStringLiteral("CNY")};
    const struct
    {
        CustomCurrencyFields fields;
        QString message;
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
        ASSERT_TRUE(error) << test.fields.code.toStdString();
        EXPECT_EQ(error->message, test.message) << test.fields.code.toStdString();
        EXPECT_EQ(error->focus, test.focus) << test.fields.code.toStdString();
    }
    EXPECT_FALSE(CustomCurrencyEditDialog::check({"usd_2", "n", "u", "7,25"}, taken));
    EXPECT_EQ(CustomCurrencyEditDialog::readRate(QStringLiteral(" 7,25 ")), 7.25);
}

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
    CustomCurrencyEditDialog dialog({QStringLiteral("USD")}, stored);
    EXPECT_TRUE(dialog.isModify());
    EXPECT_FALSE(dialog.codeField()->isEnabled());
    EXPECT_TRUE(dialog.working().icon.isEmpty());
    EXPECT_FALSE(dialog.logo()->options().image.has_value());
    EXPECT_EQ(dialog.rateField()->text(), QStringLiteral("7"));
    dialog.rateField()->setText(QStringLiteral("7,25"));
    awaitTask(dialog.onSave());
    ASSERT_TRUE(dialog.result());
    EXPECT_TRUE(dialog.result()->currency.icon.isEmpty());
    EXPECT_EQ(dialog.result()->currency.code, QStringLiteral("XYZ"));
    EXPECT_EQ(dialog.result()->currency.letter, QStringLiteral("X"));
    EXPECT_EQ(dialog.result()->rate, 7.25);
    EXPECT_TRUE(toasts.messages.isEmpty()) << toasts.messages.join(u',').toStdString();
}

TEST_F(CustomCurrencyEditDialogLogoTest, ANewCurrencyWithoutANameShowsTheCoinLetter)
{
    CustomCurrencyEditDialog dialog({}, std::nullopt);
    EXPECT_EQ(dialog.logo()->options().text, QStringLiteral("币"));
    EXPECT_EQ(dialog.rateField()->text(), QStringLiteral("1"));
    dialog.nameField()->setText(QStringLiteral("金币"));
    EXPECT_EQ(dialog.logo()->options().text, QStringLiteral("金币"));
    dialog.codeField()->setText(QStringLiteral("A-B"));
    awaitTask(dialog.onSave());
    EXPECT_FALSE(dialog.result());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("币种代码仅支持2-12位字母、数字或下划线")});
}

class CurrencyManagerPageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        KeyValueStore &store = KeyValueStore::instance();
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
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.ext_setting.currency = QStringLiteral("CNY");
        profile.ext_setting.currencyEnable = true;
        DataCenter::instance().profile().set(profile);
    }
    void TearDown() override
    {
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
        CustomCurrencyManager::instance().setCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("XYZ"), 7.0);
        qint64 last = 0;
        for (int bill = 0; bill < bills; ++bill)
            last = sql().rawInsert(
                QStringLiteral("INSERT INTO bill_record (income, amount, baseCode) VALUES (0, 70, 'XYZ')"));
        return last;
    }

    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(CurrencyManagerPageTest, ListsReorderingAndTheStoredUsedCodes)
{
    CurrencyManagerPage page;
    awaitTask(page.reload());
    EXPECT_EQ(codesOf(page.usedList()), (QStringList {"CNY", "USD", "EUR"}));
    EXPECT_EQ(codesOf(page.allList()), QStringList {"JPY"});
    page.reorderUsed(0, 2);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "CNY", "EUR"}));
    page.reorderUsed(2, 0);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"EUR", "USD", "CNY"}));
    page.addToUsed(page.allList().first(), true);
    EXPECT_TRUE(page.allList().isEmpty());
    for (int left = 4; left > 0; --left)
        page.removeFromUsed(0);
    EXPECT_TRUE(UsedCurrencyChooseSheet::usedCodes().isEmpty());
    ASSERT_NE(page.usedEmpty(), nullptr);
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
    page.QWidget::show();
    awaitTask(page.reload());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(page.usedRows().size(), 3);
    page.activateWindow();
    page.usedRows().at(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "CNY", "EUR"}));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->property("rowIndex").toInt(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "EUR", "CNY"}));
    // At the end it stays where it is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "EUR", "CNY"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "CNY", "EUR"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"USD", "EUR"}));
    EXPECT_TRUE(codesOf(page.allList()).contains(QStringLiteral("CNY")));
}

TEST_F(CurrencyManagerPageTest, AUserRateMovesACurrencyToTheCustomSectionUntilReset)
{
    CustomCurrencyManager::instance().setCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("JPY"), 21.0);
    CurrencyManagerPage page;
    awaitTask(page.reload());
    EXPECT_EQ(codesOf(page.customList()), QStringList {"JPY"});
    EXPECT_TRUE(page.allList().isEmpty());
    awaitTask(CustomCurrencyManager::instance().removeCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("JPY")));
    awaitTask(page.reload());
    EXPECT_TRUE(page.customList().isEmpty());
    ASSERT_EQ(codesOf(page.allList()), QStringList {"JPY"});
    EXPECT_EQ(page.allList().first().rate, 20.5);
}

// Deletion asks first, saying how many bills use the currency when any do;
// their amounts are converted into the base before the currency goes.
TEST_F(CurrencyManagerPageTest, DeletingAUserCurrencyConvertsItsBillsFirst)
{
    struct Case {
        int bills;
        bool countSaid;
    };
    for (const Case &row : {Case {0, false}, Case {3, true}}) {
        SCOPED_TRACE(row.bills);
        sql().execute(QStringLiteral("DELETE FROM bill_record"));
        addOwnCurrencyWithBills(row.bills);
        CurrencyManagerPage page;
        awaitTask(page.reload());
        ASSERT_EQ(codesOf(page.customList()), QStringList {"XYZ"});
        QCoro::Task<> deleting = page._deleteCustomCurrency(page.customList().first());
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        QString shown;
        for (QLabel *label : route->content()->findChildren<QLabel *>())
            shown += label->text();
        EXPECT_EQ(shown.contains(QStringLiteral("笔账单使用该币种")), row.countSaid) << shown.toStdString();
        if (row.countSaid)
            EXPECT_TRUE(shown.contains(QStringLiteral("当前有 3 笔账单使用该币种。"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("删除后不会删除已有账单"))) << shown.toStdString();
        closeZyDialog(route->content(), QVariant(true));
        awaitTask(std::move(deleting));
        window.waitUntilClear();
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("已删除"));
        EXPECT_EQ(integers(QStringLiteral("SELECT CAST(ROUND(amount * 100) AS INTEGER) FROM bill_record")),
                  QList<qint64>(row.bills, 1000));
        EXPECT_EQ(integers(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE baseCode <> 'CNY'")),
                  QList<qint64> {0});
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
    const qint64 last = addOwnCurrencyWithBills(3);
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
    sql().execute(QStringLiteral("DROP TRIGGER fail_update"));

    EXPECT_EQ(toasts.messages.last(), QStringLiteral("账单币种转换失败，已取消删除"));
    EXPECT_EQ(integers(QStringLiteral("SELECT CAST(ROUND(amount * 100) AS INTEGER) FROM bill_record")),
              (QList<qint64> {7000, 7000, 7000}));
    EXPECT_EQ(text(QStringLiteral("SELECT DISTINCT baseCode FROM bill_record")), QStringLiteral("XYZ"));
    EXPECT_TRUE(CustomCurrencyManager::instance().isCustomCurrency(QStringLiteral("XYZ")));
    EXPECT_TRUE(CustomCurrencyManager::instance().hasCustomExchangerate(QStringLiteral("CNY"), QStringLiteral("XYZ")));
    EXPECT_EQ(codesOf(page.customList()), QStringList {"XYZ"});
}

} // namespace
