// Prepared bills from the recognised lines of a payment picture, on a seeded
// database, and how a request ends.
#include "core/controllers/accessibility_controller.h"

#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/manager_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Fields = AccessibilityController::Fields;

// The clock of all tests here. It supplies the bill time when no date was read, the day for a bare
// time ("09:41" becomes 10 June 2026 09:41) and the noon hour that turns a restaurant into lunch.
const QDateTime kRecognisedAt(QDate(2026, 6, 10), QTime(12, 10));

// An account without a bid belongs to no particular book; one with an sBid belongs to a shared
// book.
CashBean makeCash(qint64 cid, const QString &name, std::optional<qint64> bid = std::nullopt,
                  std::optional<QString> cardNo = std::nullopt, std::optional<QString> sBid = std::nullopt)
{
    CashBean cash;
    cash.cid = cid;
    cash.name = name;
    cash.bid = bid;
    cash.cardNo = cardNo;
    cash.sBid = sBid;
    cash.currency = QStringLiteral("CNY");
    return cash;
}

// An income of 2 makes an expense type and 1 an income type, the same numbers the bills use.
BillTypeBean makeBillType(qint64 tid, const QString &name, qint64 income, std::optional<QString> sTid = std::nullopt,
                          std::optional<QString> sBid = std::nullopt)
{
    BillTypeBean type;
    type.tid = tid;
    type.name = name;
    type.income = income;
    type.sTid = sTid;
    type.sBid = sBid;
    return type;
}

// What the request showed.
struct RecordedPresenter
{
    QStringList toasts;
    QStringList questions;
    // Read when the question is asked, not when presenter() is called, so a test may set it any
    // time before the request runs.
    bool confirmAnswer = true;
    QList<std::tuple<BillBean, bool, std::optional<QString>>> opened;

    // The callbacks hold a pointer to this recorder, so it has to stay in place until the request
    // has ended. The tests keep it as a local variable and await the request in the same scope.
    AccessibilityPresenter presenter()
    {
        return {
            [this](const QString &text) { toasts.append(text); },
            [this](QString, QString text, QString) -> QCoro::Task<bool> {
                // Of the three strings just the second is kept; the expectations count the
                // questions.
                questions.append(text);
                co_return confirmAnswer;
            },
            [this](BillBean bill, bool pinCash, std::optional<QString> category) -> QCoro::Task<> {
                // The tuple order is what the tests read by index: 0 is the bill, 1 the pinned
                // account flag, 2 the category text.
                opened.append({std::move(bill), pinCash, std::move(category)});
                co_return;
            },
        };
    }
};

// Seeds three books, their types and accounts. Books 1 and 2 are local, while book 3 is shared
// under "sb3" and owns type 30 and account 8. Type 31 is in no book's type list, yet the category
// test expects it to be found by its name and through the learned index.
class AccessibilityControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        // An update, not an insert: book 1 has to exist already. If it did not, the statement
        // would change no row and raise no error, and the type searches would run on other data.
        sql().execute(QStringLiteral("UPDATE bill_book SET types = '10,11,20' WHERE bid = 1"));
        sql().execute(QStringLiteral("INSERT INTO bill_book (bid, name, types) VALUES (2, 'trip', '10')"));
        sql().execute(
            QStringLiteral("INSERT INTO bill_book (bid, name, types, sBid) VALUES (3, 'family', '30', 'sb3')"));
        // The rows above were written by plain SQL, past the manager, so it has to read the books
        // again before a test uses them.
        BookManager::instance().reload();
        BillTypeManager::instance().setTypesForTest({
            makeBillType(10, QStringLiteral("餐饮"), 2),
            makeBillType(11, QStringLiteral("午餐"), 2),
            makeBillType(20, QStringLiteral("工资"), 1),
            makeBillType(30, QStringLiteral("家用"), 2, QStringLiteral("st30"), QStringLiteral("sb3")),
            makeBillType(31, QStringLiteral("超市"), 2),
        });
        // Account 6 is the one with a card number, ending in 5678. Account 9 is bound to book 2
        // and account 8 to the shared book 3; accounts 5, 6 and 7 are bound to none.
        CashManager::instance().setCashes({
            makeCash(5, QStringLiteral("招商银行")),
            makeCash(6, QStringLiteral("储蓄卡"), std::nullopt, QStringLiteral("6225880012345678")),
            makeCash(9, QStringLiteral("旅行卡"), 2),
            makeCash(7, QStringLiteral("微信")),
            makeCash(8, QStringLiteral("家庭卡"), 3, std::nullopt, QStringLiteral("sb3")),
        });
        // The controller is one instance for the whole process, so rules or a clock of an earlier
        // test could still be in it. It is reset here and again in TearDown.
        AccessibilityController::instance().resetForTest();
        AccessibilityController::instance().setClockForTest([] { return kRecognisedAt; });
    }
    void TearDown() override
    {
        AccessibilityController::instance().resetForTest();
        // Rules and categories are kept in a store outside the controller, so resetting the
        // controller is not enough; left there, they could change the outcome of the next test.
        KeyValueStore::instance().remove(QString::fromLatin1(AccessibilityController::kRuleValue));
        KeyValueStore::instance().remove(QString::fromLatin1(AccessibilityController::kCategoryValue));
        ManagerDatabaseTest::TearDown();
    }

    // ASSERT_TRUE needs a function returning void and leaves just this helper when it fails. The
    // calling test is marked as failed but runs on.
    static void setting(const char *key, const QString &value)
    {
        ASSERT_TRUE(awaitTask(KVManager::instance().write(QString::fromLatin1(key), value)));
    }
    // Feeds fields straight into the second step, without any recognised lines. The defaults take
    // the place of what a rule would add, such as {"income": 1}.
    static AccessibilityParsedResult parse(const Fields &fields, const Json &defaults = Json::object())
    {
        return AccessibilityController::instance().parseBill(fields, defaults);
    }
};

TEST_F(AccessibilityControllerTest, WithoutRulesTheBuiltInPatternsFindAmountDateAndAccount)
{
    AccessibilityController &controller = AccessibilityController::instance();
    controller.init();
    // Fields stay text at this step: the second row keeps the currency sign in "￥8.00", and
    // turning it into a number is left to parseBill. In the third row a time without a day is
    // completed from the fixed clock.
    const struct
    {
        QStringList lines;
        Fields fields;
    } cases[] = {
        {{"商品", "实付款", "¥12.50", "支付方式", "零钱"}, {{"amount", "12.50"}, {"account", "零钱"}}},
        {{"支付成功", "￥8.00", "支付时间", "2024-05-06 12:30:15"},
         {{"amount", "￥8.00"}, {"date", "2024-05-06 12:30:15"}}},
        {{"合计 25.80", "时间 09:41"}, {{"amount", "25.80"}, {"date", "2026年06月10日 09:41"}}},
        {{"订单 3"}, {{"amount", "3"}}},
    };
    // One picture gives exactly one set of fields here, and without rules there are no default
    // fields.
    for (const auto &[lines, fields] : cases) {
        const AccessibilityController::ParsedFields parsed = controller.parseFields(lines);
        EXPECT_EQ(parsed.results, QList<Fields> {fields}) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(parsed.defaultFields, Json::object());
    }
    // Lines without an amount give an empty list, which a request later turns into its "nothing
    // recognised" toast.
    EXPECT_TRUE(controller.parseFields({QStringLiteral("支付成功")}).results.isEmpty());

    // The receipt: 12.50, an expense, now, in book 1, paid from the wallet the alias names.
    const AccessibilityParsedResult result = parse(cases[0].fields);
    // An ASSERT, because the bill is dereferenced below. The codes used in these tests are 0 for a
    // bill, 1 for a likely duplicate and -1 when there is no amount.
    ASSERT_EQ(result.code, 0);
    EXPECT_EQ(result.bill->amount, 12.5);
    EXPECT_EQ(result.bill->income, 2);
    EXPECT_EQ(result.bill->billTime, kRecognisedAt);
    EXPECT_EQ(result.bill->bid, 1);
    EXPECT_EQ(result.bill->cid, 7);
    EXPECT_EQ(result.bill->isAuto, 1);
}

TEST_F(AccessibilityControllerTest, KindsBooksDiscountsAndDuplicates)
{
    const Json income = Json {{"income", 1}};
    // A sign in the amount beats the default kind: "+25" is income although the default says 2,
    // and "-25" is an expense although it says 1. Without a sign the default decides.
    EXPECT_EQ(parse({{"amount", "+25"}}, Json {{"income", 2}}).bill->income, 1);
    EXPECT_EQ(parse({{"amount", "-25"}}, income).bill->income, 2);
    EXPECT_EQ(parse({{"amount", "25"}}, income).bill->income, 1);
    EXPECT_EQ(parse({{"remark", "x"}}).code, -1);

    // The discount is stored beside the amount and not subtracted from it: 10 with a discount of 2
    // stays 10.
    const AccessibilityParsedResult discounted = parse({{"amount", "10"}, {"discount", "2"}});
    EXPECT_EQ(discounted.bill->amount, 10.0);
    EXPECT_EQ(discounted.bill->discount, 2.0);

    setting(AccessibilityController::kDefaultBook, QStringLiteral("2"));
    EXPECT_EQ(parse({{"amount", "1"}}).bill->bid, 2);
    // A default book that is gone: book 1, and the setting is removed.
    setting(AccessibilityController::kDefaultBook, QStringLiteral("99"));
    EXPECT_EQ(parse({{"amount", "1"}}).bill->bid, 1);
    // The setting is removed some time after parse returns, so events are processed until the key
    // is gone. Checking at once could still find it.
    ASSERT_TRUE(processEventsUntil([] { return !KVManager::instance().contain(QStringLiteral("kv_auto_def_bid")); }));

    setting(AccessibilityController::kIgnoreRemark, QStringLiteral("1"));
    EXPECT_EQ(parse({{"amount", "1"}, {"remark", "咖啡"}}).bill->remark, std::nullopt);

    // The stored bill is at 12:30:50. A reading of 12:30:15 is 35 seconds away and counts as a
    // duplicate; 12:40:15 is more than nine minutes away and does not.
    BillBean existing;
    existing.amount = 25.8;
    existing.billTime = QDateTime(QDate(2024, 5, 6), QTime(12, 30, 50));
    saveBill(existing);
    const AccessibilityParsedResult near = parse({{"amount", "25.80"}, {"date", "2024年05月06日 12:30:15"}});
    EXPECT_EQ(near.code, 1);
    // A likely duplicate still carries its bill, with the time that was read, so that the editor
    // can open once the user has agreed.
    EXPECT_EQ(near.bill->billTime, QDateTime(QDate(2024, 5, 6), QTime(12, 30, 15)));
    EXPECT_EQ(parse({{"amount", "25.80"}, {"date", "2024年05月06日 12:40:15"}}).code, 0);
    // Without a date read there is no duplicate check.
    EXPECT_EQ(parse({{"amount", "25.80"}}).code, 0);
}

TEST_F(AccessibilityControllerTest, AccountsByCardDigitsNamesAliasesAndBooks)
{
    // Card digits win over a name contained in the text; an account of book
    // 2 moves the bill there.
    EXPECT_EQ(parse({{"amount", "1"}, {"account", "招商银行(5678)"}}).bill->cid, 6);
    const AccessibilityParsedResult trip = parse({{"amount", "1"}, {"account", "旅行卡"}});
    EXPECT_EQ(trip.bill->cid, 9);
    EXPECT_EQ(trip.bill->bid, 2);
    EXPECT_EQ(parse({{"amount", "1"}, {"account", "招商银行"}}).bill->cid, 5);
    EXPECT_EQ(parse({{"amount", "1"}, {"account", "零钱通"}}).bill->cid, 7);
    // An account text that matches nothing leaves the account empty; the bill itself is still
    // made.
    EXPECT_EQ(parse({{"amount", "1"}, {"account", "无此账户"}}).bill->cid, std::nullopt);

    // A target account makes the bill a transfer, kind 3, running from account 5 to account 7.
    const AccessibilityParsedResult transfer
        = parse({{"amount", "1"}, {"account", "招商银行"}, {"to_account", "微信"}});
    EXPECT_EQ(transfer.bill->toCid, 7);
    EXPECT_EQ(transfer.bill->income, 3);
    // A target of another book on a shared book's bill is left out.
    setting(AccessibilityController::kDefaultBook, QStringLiteral("3"));
    // Account 7 does not belong to the shared book 3. With its target dropped the bill is no
    // transfer any more and stays an expense, kind 2.
    const AccessibilityParsedResult shared = parse({{"amount", "1"}, {"to_account", "微信"}});
    EXPECT_EQ(shared.bill->bid, 3);
    EXPECT_EQ(shared.bill->toCid, std::nullopt);
    EXPECT_EQ(shared.bill->income, 2);
}

TEST_F(AccessibilityControllerTest, CategoriesFindTypesThroughTheIndexNamesAndRules)
{
    // Merchants matching 餐厅 get the category 三餐, which the hour then narrows: at 12:10 it becomes
    // 午餐. Rules and index are both written before init(), so that it can pick them up.
    KeyValueStore::instance().write(QString::fromLatin1(AccessibilityController::kCategoryValue),
                                    Json(Json::array({{{"reg", "餐厅"}, {"name", "三餐"}}}).dump()));
    // A key of the learned index is the kind, an underscore and the category text, so "2_旧" is the
    // expense category 旧. Its type 404 does not exist, and type 30 belongs to the shared book.
    setting(AccessibilityController::kCategoryIndex,
            QStringLiteral(R"({"2_某某便利店": 31, "2_旧": 404, "2_家用": 30})"));
    AccessibilityController::instance().init();

    const struct
    {
        Fields fields;
        std::optional<qint64> tid;
        std::optional<QString> category;
    } cases[] = {
        // The rule at 12:10 says lunch.
        {{{"amount", "1"}, {"shop", "某某餐厅"}}, 11, QStringLiteral("午餐")},
        // The learned type wins over every name search.
        {{{"amount", "1"}, {"shop", "某某便利店"}}, 31, QStringLiteral("某某便利店")},
        // A learned type that is gone falls back to the names.
        {{{"amount", "1"}, {"category", "旧"}}, std::nullopt, QStringLiteral("旧")},
        {{{"amount", "1"}, {"category", "餐饮"}}, 10, QStringLiteral("餐饮")},
        // No rule for the merchant: the merchant is the category text.
        {{{"amount", "1"}, {"shop", "超市"}}, 31, QStringLiteral("超市")},
        {{{"amount", "+1"}, {"category", "工资"}}, 20, QStringLiteral("工资")},
    };
    // The +1 row is an income and has to reach type 20, the one type of kind 1. The other rows
    // have no sign and are searched as expenses.
    for (const auto &[fields, tid, category] : cases) {
        const AccessibilityParsedResult result = parse(fields);
        EXPECT_EQ(result.bill->tid, tid) << fields.first().toStdString();
        EXPECT_EQ(result.categoryText, category) << fields.first().toStdString();
    }

    // A shared book's type (learned) on a bill paid from an account of
    // another book is dropped; with no account the bill moves to the type's book.
    EXPECT_EQ(parse({{"amount", "1"}, {"category", "家用"}, {"account", "5678"}}).bill->tid, std::nullopt);
    setting(AccessibilityController::kDefaultBook, QStringLiteral("3"));
    const AccessibilityParsedResult home = parse({{"amount", "1"}, {"category", "家用"}});
    EXPECT_EQ(home.bill->tid, 30);
    EXPECT_EQ(home.bill->bid, 3);
    // The default book 2 is local, and no account ties the bill to it. The learned type 30
    // therefore takes the bill to book 3, together with that book's server id.
    setting(AccessibilityController::kDefaultBook, QStringLiteral("2"));
    const AccessibilityParsedResult moved = parse({{"amount", "1"}, {"category", "家用"}});
    EXPECT_EQ(moved.bill->tid, 30);
    EXPECT_EQ(moved.bill->bid, 3);
    EXPECT_EQ(moved.bill->sBid, QStringLiteral("sb3"));
}

TEST_F(AccessibilityControllerTest, ARequestEndsInTheEditorAToastOrNothing)
{
    // The pattern's first group is the shop and its second the amount: "超市 12.50" gives shop 超市
    // and amount 12.50. Each line matches by itself, so two lines make two bills. There is no
    // init() in this test; the request has to load the rules itself.
    KeyValueStore::instance().write(
        QString::fromLatin1(AccessibilityController::kRuleValue),
        Json(Json::array({{{"name", "receipt"},
                           {"type", 1},
                           {"conditions", Json::array({"(\\S+) (\\d+\\.\\d{2})"})},
                           {"fields", {{"shop", Json::array({1})}, {"amount", Json::array({2})}}}}})
                 .dump()));
    AccessibilityController &controller = AccessibilityController::instance();

    QTemporaryDir folder;
    const QString picture = QDir(folder.path()).filePath(QStringLiteral("pay.png"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain text is enough, since the expectations look just at paths and at whether the file
    // exists.
    file.write("picture");
    file.close();
    setting(AccessibilityController::kImageUpload, QStringLiteral("1"));

    // Two bills of one picture: the editor opens for each in turn, each with
    // its own copy of the picture.
    RecordedPresenter two;
    AccessibilityPresenter presenter = two.presenter();
    presenter.useAiParse = true; // logged, and the rules still read the picture
    awaitTask(controller.onTextOrImageRecognized({QStringLiteral("超市 12.50"), QStringLiteral("餐饮 3.00")}, picture,
                                                 presenter));
    ASSERT_EQ(two.opened.size(), 2);
    EXPECT_EQ(std::get<0>(two.opened[0]).amount, 12.5);
    EXPECT_EQ(std::get<0>(two.opened[1]).amount, 3.0);
    EXPECT_EQ(std::get<2>(two.opened[0]), QStringLiteral("超市"));
    // photos is optional. An absent one becomes an empty string here and then fails the next
    // expectation instead of being dereferenced.
    const QString photo = std::get<0>(two.opened[0]).photos.value_or(QString());
    EXPECT_FALSE(photo.isEmpty());
    EXPECT_NE(photo, picture);
    EXPECT_NE(photo, std::get<0>(two.opened[1]).photos.value_or(QString()));
    // The request works on copies, so the caller's picture must still be there afterwards.
    EXPECT_TRUE(QFile::exists(picture));
    EXPECT_TRUE(loggedText().contains(QStringLiteral("匹配时间")));

    RecordedPresenter none;
    awaitTask(controller.onTextOrImageRecognized({QStringLiteral("支付成功")}, QString(), none.presenter()));
    EXPECT_EQ(none.toasts, QStringList {QStringLiteral("未识别到账单")});
    EXPECT_TRUE(none.opened.isEmpty());

    // A likely duplicate asks first; declining opens nothing.
    BillBean existing;
    existing.amount = 9.9;
    existing.billTime = kRecognisedAt;
    saveBill(existing);
    RecordedPresenter declined;
    declined.confirmAnswer = false;
    // The amount and today's 12:10 on the fixed clock match the stored bill. The second line is
    // needed, because without a date read no duplicate check takes place.
    awaitTask(controller.onTextOrImageRecognized({QStringLiteral("收款 9.90"), QStringLiteral("今天 12:10")}, QString(),
                                                 declined.presenter()));
    EXPECT_EQ(declined.questions.size(), 1);
    EXPECT_TRUE(declined.opened.isEmpty());
}

TEST_F(AccessibilityControllerTest, StoredRulesThatDoNotReadEndTheFirstRequestQuietly)
{
    // The rule lacks its "type". That ends the first request with neither an editor nor a toast,
    // although the built-in patterns would find 5.00 in the line.
    KeyValueStore::instance().write(QString::fromLatin1(AccessibilityController::kRuleValue),
                                    Json(R"([{"name": "no type"}])"));
    AccessibilityController &controller = AccessibilityController::instance();
    RecordedPresenter first;
    awaitTask(controller.onTextOrImageRecognized({QStringLiteral("¥5.00")}, QString(), first.presenter()));
    EXPECT_TRUE(first.opened.isEmpty());
    EXPECT_TRUE(first.toasts.isEmpty());
    // Later requests run without rules, on the built-in patterns.
    RecordedPresenter second;
    awaitTask(controller.onTextOrImageRecognized({QStringLiteral("¥5.00")}, QString(), second.presenter()));
    ASSERT_EQ(second.opened.size(), 1);
    EXPECT_EQ(std::get<0>(second.opened[0]).amount, 5.0);

    // A pattern that backtracks without end is an invalid rule, not a hang.
    controller.resetForTest();
    // The reset above makes the next request load rules afresh; the request before it had already
    // settled on running without any.
    KeyValueStore::instance().write(QString::fromLatin1(AccessibilityController::kRuleValue),
                                    Json(Json::array({{{"type", 1}, {"conditions", Json::array({"(a+)+$"})}}})).dump());
    RecordedPresenter runaway;
    // Sixty letters followed by "!" can never match "(a+)+$", but the nested repetition can split
    // them in exponentially many ways. The matching has to be cut off for this call to return at
    // all.
    awaitTask(controller.onTextOrImageRecognized({QString(60, QLatin1Char('a')) + QLatin1Char('!')}, QString(),
                                                 runaway.presenter()));
    EXPECT_TRUE(runaway.opened.isEmpty());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("invalid pattern")));
}

} // namespace
