/*
 * Exercises the bill helpers and the exchange-rate call by building BillBean values by hand and
 * checking what comes back or what the bill holds afterwards. Plain tests stay in memory, while
 * the ExchangeRateTest fixture points the shared HttpController at a local FakeServer and runs
 * asynchronous calls to their end with awaitTask. Global state is swapped and put back by the
 * fixture and by CurrencyEnvironment. The loan test with a rate needs both, because setLoanAmount
 * depends on the currency settings and on the server's answer.
 */
#include "core/db/beans/bill_operations.h"

#include "common/errors.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "support/test_environment.h"
#include "support/await_task.h"
#include "support/fake_server.h"

#include <gtest/gtest.h>

#include <QTcpServer>


using Json = nlohmann::ordered_json;

namespace {

// Writes the same figure to amount and currencyAmount, so a test must change one of them
// afterwards to show which field a helper reads.
BillBean bill(int income, double amount, std::optional<QString> currency = std::nullopt)
{
    BillBean b;
    b.income = income;
    b.amount = amount;
    b.currencyAmount = amount;
    b.currencyCode = currency;
    return b;
}

// Multi-currency bookkeeping on, base CNY, for the span of one test.
class CurrencyEnvironment
{
public:
    CurrencyEnvironment()
        : saved_(BillAmountEnvironment::current())
    {
        BillAmountEnvironment &environment = BillAmountEnvironment::current();
        environment.currencyEnable = true;
        environment.baseCurrency = QStringLiteral("CNY");
        environment.rateOf = [](const QString &code) {
            return code == QLatin1String("USD") ? std::optional<double>(0.14) : std::optional<double>(1.0);
        };
    }
    // Puts the whole environment back even when a fatal assertion leaves the test early.
    // LoanAmountWithoutMultiCurrencyRoundsToCents creates no CurrencyEnvironment and relies on
    // this.
    ~CurrencyEnvironment() { BillAmountEnvironment::current() = saved_; }

private:
    BillAmountEnvironment saved_;
};

TEST(BillOperationsTest, ShareFormDropsAbsentValues)
{
    BillBean b = bill(BillKind::expense, 12.5);
    b.tid = 3;
    // ordered_json compares objects in key order, so this also fixes the order of the keys.
    // currencyAmount was filled by bill() and must not show up.
    EXPECT_EQ(BillOperations::toShareJson(b), (Json {{"tid", 3}, {"income", 2}, {"amount", 12.5}}));
    b.billTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    b.remark = QStringLiteral("午饭");
    b.payer = QStringLiteral("4");
    const Json json = BillOperations::toShareJson(b);
    EXPECT_EQ(json.at("date"), 1700000000000);
    EXPECT_EQ(json.at("remark"), "午饭");
    EXPECT_EQ(json.at("payer"), "4");
    EXPECT_FALSE(json.contains("tags"));
}

TEST(BillOperationsTest, RelatedAndSplitTotals)
{
    BillBean expense = bill(BillKind::expense, 30);
    expense.relatedBills = QList<BillBean> {bill(BillKind::income, 50)};
    EXPECT_FALSE(BillOperations::relatedBillsHasMultipleCurrencies(expense));
    // Income counts as plus and expense as minus, the bill itself included: 50 - 30 = 20. An
    // expense of 7 with no related bills gives -7.
    EXPECT_DOUBLE_EQ(BillOperations::relatedBillsTotalAmountWithSelfMultiCurrency(expense), 20.0);
    EXPECT_EQ(BillOperations::relatedBillsCount(expense), 1);
    EXPECT_EQ(BillOperations::relatedBillsCount(bill(BillKind::expense, 1)), 0);
    EXPECT_DOUBLE_EQ(BillOperations::relatedBillsTotalAmountWithSelfMultiCurrency(bill(BillKind::expense, 7)), -7.0);

    // One of them in dollars: both count in the base currency.
    BillBean dollars = bill(BillKind::income, 50, QStringLiteral("USD"));
    // currencyAmount stays at 50 while amount now holds the base value. The mixed total uses
    // amount: 350 - 30 = 320.
    dollars.amount = 350;
    expense.relatedBills = QList<BillBean> {dollars};
    EXPECT_TRUE(BillOperations::relatedBillsHasMultipleCurrencies(expense));
    EXPECT_DOUBLE_EQ(BillOperations::relatedBillsTotalAmountWithSelfMultiCurrency(expense), 320.0);
    EXPECT_EQ(BillOperations::relatedBillsTotalAmountCurrencyCode(expense), expense.baseCodeNotNull());

    BillBean parent = bill(BillKind::expense, 60);
    parent.splitted = true;
    parent.splitBills = QList<BillBean> {bill(BillKind::expense, 20), bill(BillKind::expense, 10)};
    EXPECT_DOUBLE_EQ(BillOperations::splitTotalAmount(parent), 90.0);
    BillBean part = bill(BillKind::expense, 20);
    part.splitted = true;
    part.splitFrom = 1;
    // A part takes its total from the parent, so without splitParent the result is 0, not its own
    // 20. With the parent attached it is 60.
    EXPECT_DOUBLE_EQ(BillOperations::splitTotalAmount(part), 0.0);
    part.splitParent = std::make_shared<BillBean>(bill(BillKind::expense, 60));
    EXPECT_DOUBLE_EQ(BillOperations::splitTotalAmount(part), 60.0);
}

TEST(BillOperationsTest, AccessorsAndPaymentCurrency)
{
    BillBean b = bill(BillKind::transfer, 0);
    // amount stays 0, so the expected figures must come from currencyAmount. The discount of 2 is
    // ignored for a transfer and added back for an expense: 100 + 2 = 102.
    b.currencyAmount = 100;
    b.discount = 2;
    EXPECT_DOUBLE_EQ(BillOperations::sourceAmount(b), 100.0);
    b.income = BillKind::expense;
    EXPECT_DOUBLE_EQ(BillOperations::sourceAmount(b), 102.0);
    b.extend3 = QStringLiteral("42");
    EXPECT_EQ(BillOperations::lid(b), 42);
    b.extend3 = QStringLiteral("x");
    EXPECT_FALSE(BillOperations::lid(b));

    b.currencyCode = QStringLiteral("EUR");
    b.payCode = QStringLiteral("CNY");
    // The bill currency follows the pay currency only if the two were equal before the call. EUR
    // differs from the old CNY and stays; further down, USD matches USD and moves to HKD.
    BillOperations::setPayCodeWithDefaultCurrencyCode(b, QStringLiteral("USD"));
    EXPECT_EQ(b.currencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(b.payCode, QStringLiteral("USD"));
    b.currencyCode = QStringLiteral("USD");
    BillOperations::setPayCodeWithDefaultCurrencyCode(b, QStringLiteral("HKD"));
    EXPECT_EQ(b.currencyCode, QStringLiteral("HKD"));
}

TEST(BillOperationsTest, RefundLinksAndOrder)
{
    BillBean b = bill(BillKind::expense, 10);
    // Linking rewrites the list: the empty and the non-numeric entry are dropped, 12 is kept and
    // rid 15 is appended. A repeated link reports success but does not add 15 again.
    b.extend2 = QStringLiteral("12,,abc");
    BillBean refund = bill(BillKind::income, 5);
    refund.tid = 506;
    refund.rid = 15;
    EXPECT_TRUE(BillOperations::linkRefund(b, refund));
    EXPECT_EQ(b.extend2, QStringLiteral("12,15"));
    EXPECT_TRUE(BillOperations::linkRefund(b, refund));
    EXPECT_EQ(b.extend2, QStringLiteral("12,15"));
    refund.tid = 3;
    EXPECT_FALSE(BillOperations::linkRefund(b, refund));
    refund.tid = 507;
    refund.rid.reset();
    EXPECT_FALSE(BillOperations::linkRefund(b, refund));

    QList<BillBean> bills;
    for (const auto &[rid, ms] : {std::pair {1, 100}, {2, 0}, {3, 200}, {4, 100}}) {
        BillBean item = bill(BillKind::expense, 1);
        item.rid = rid;
        if (ms)
            item.billTime = QDateTime::fromMSecsSinceEpoch(ms);
        bills << item;
    }
    BillOperations::sort(bills);
    QList<qint64> order;
    for (const BillBean &item : bills)
        order << *item.rid;
    // Newest first, the higher rid first among equal times, and the bill without a time last.
    EXPECT_EQ(order, (QList<qint64> {3, 4, 1, 2}));
}

TEST(BillOperationsTest, MemberSplitEdits)
{
    BillMembers split = BillMembers::fromMembers({1, 2}, 80);
    split.calcType = 3;
    // Under calcType 3 the value is read as a percentage of the total: 25 gives portion 0.25, and
    // 0.25 * 80 = 20.
    BillOperations::setMember(split, 1, false, 25);
    EXPECT_DOUBLE_EQ(split.members[0].amount, 20.0);
    EXPECT_DOUBLE_EQ(split.members[0].portion, 0.25);
    EXPECT_TRUE(split.members[0].fixed);
    const BillMembers before = split;
    BillOperations::setMember(split, 9, true, 50);
    EXPECT_EQ(split.members.size(), before.members.size());
    EXPECT_DOUBLE_EQ(split.members[0].amount, before.members[0].amount);

    split.calcType = 2;
    // Under calcType 2 the value is an amount and the total follows the members: 20 from the
    // earlier edit + 30 = 50.
    BillOperations::setMember(split, 2, false, 30);
    EXPECT_DOUBLE_EQ(split.total, 50.0);

    BillOperations::addMember(split, 3);
    BillOperations::addMember(split, 3);
    EXPECT_EQ(split.members.size(), 3);
    BillOperations::removeMember(split, 3);
    EXPECT_EQ(split.members.size(), 2);

    MemberSettle row;
    row.mid = 4;
    row.sMid = QStringLiteral("s4");
    row.cost = 10;
    row.balance = 7;
    const MemberSettle copied = BillOperations::copy(row);
    EXPECT_EQ(copied.mid, 4);
    EXPECT_EQ(copied.cost, 10);
    EXPECT_FALSE(copied.sMid);
    EXPECT_EQ(copied.balance, 0);
}

class ExchangeRateTest : public ::testing::Test
{
protected:
    void SetUp() override { HttpController::instance().setBaseUrl(server.baseUrl()); }
    void TearDown() override
    {
        HttpController::instance().setTimeout(HttpController::kDefaultTimeout);
        // Runs while the server member still exists, as gtest destroys the fixture after TearDown.
        // The base URL can stay changed because the next SetUp sets it again.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
    }

    FakeServer server;
};

TEST_F(ExchangeRateTest, RateFromServerAndEqualCodesWithoutRequest)
{
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/exchangerate"), QStringLiteral("ok"),
                         Json {{"r", 7.1}});
    const Apis::ExchangeRateAnswer answer = awaitTask(Apis::exchangerate(QStringLiteral("USD"), QStringLiteral("CNY")));
    EXPECT_EQ(answer.rate, 7.1);
    const FakeRequest request = server.requestsTo(QStringLiteral("/common/exchangerate")).first();
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("f")), QStringLiteral("USD"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("t")), QStringLiteral("CNY"));
    EXPECT_FALSE(request.headers.contains("authorization"));

    // Equal codes are answered with 1.0 without asking the server, so the request count stays at
    // 1.
    EXPECT_EQ(awaitTask(Apis::exchangerate(QStringLiteral("CNY"), QStringLiteral("CNY"))).rate, 1.0);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/common/exchangerate")).size(), 1);
}

TEST_F(ExchangeRateTest, FailuresAreReportedNeverRateOne)
{
    const QString path = QStringLiteral("/common/exchangerate");
    const QString get = QStringLiteral("GET");
    const auto ask = [] { return awaitTask(Apis::exchangerate(QStringLiteral("USD"), QStringLiteral("CNY"))); };

    server.replyEnvelope(get, path, QStringLiteral("fail"), nullptr, QStringLiteral("不支持的币种"));
    Apis::ExchangeRateAnswer answer = ask();
    EXPECT_FALSE(answer.isOk());
    EXPECT_EQ(answer.message, QStringLiteral("不支持的币种"));

    // The status is 200 but the body is no envelope, so it is reported like a lost connection. An
    // ok envelope without r, tested next, has a message of its own.
    server.reply(get, path, FakeResponse {200, "<html>busy</html>", "text/html"});
    answer = ask();
    EXPECT_FALSE(answer.isOk());
    EXPECT_EQ(answer.message, QStringLiteral("网络异常或服务器无响应"));

    server.replyEnvelope(get, path, QStringLiteral("ok"), Json::object());
    answer = ask();
    EXPECT_FALSE(answer.isOk());
    EXPECT_EQ(answer.message, QStringLiteral("汇率获取失败"));

    // No server at the address at all: the connection is refused at once.
    QTcpServer gone;
    // Port 0 lets the system choose a free port; closing the listener leaves a number with nothing
    // behind it.
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = gone.serverPort();
    gone.close();
    HttpController::instance().setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    answer = ask();
    EXPECT_FALSE(answer.isOk());
    EXPECT_EQ(answer.message, QStringLiteral("网络异常或服务器无响应"));
}

TEST_F(ExchangeRateTest, LoanAmountUsesTheRateOrLeavesTheBillAlone)
{
    const CurrencyEnvironment currencies;
    const QString path = QStringLiteral("/common/exchangerate");
    BillBean loan = bill(BillKind::loan, 0, QStringLiteral("CNY"));
    loan.payCode = QStringLiteral("CNY");
    loan.currencyCode = QStringLiteral("USD");
    server.replyEnvelope(QStringLiteral("GET"), path, QStringLiteral("ok"), Json {{"r", 7.0}});
    awaitTask(BillOperations::setLoanAmount(loan, QStringLiteral("CNY"), 100));
    EXPECT_EQ(loan.exchangerate, 7.0);
    EXPECT_EQ(loan.payCode, QStringLiteral("CNY"));
    EXPECT_DOUBLE_EQ(loan.currencyAmount.value_or(0), 100.0);
    // The 100 is in the bill's own currency and is converted with the fetched rate: 100 * 7.0 =
    // 700.
    EXPECT_DOUBLE_EQ(loan.payAmount.value_or(0), 700.0);

    server.replyEnvelope(QStringLiteral("GET"), path, QStringLiteral("fail"), nullptr, QStringLiteral("服务维护中"));
    const BillBean before = loan;
    try {
        awaitTask(BillOperations::setLoanAmount(loan, QStringLiteral("HKD"), 300));
        ADD_FAILURE() << "a failed rate must be reported";
    } catch (const AppException &error) {
        EXPECT_EQ(errorText(error), QStringLiteral("服务维护中"));
    }
    // A failed rate must not leave the bill half changed: neither the HKD code nor the amount of
    // 300 may have reached it.
    EXPECT_EQ(loan.payCode, before.payCode);
    EXPECT_EQ(loan.exchangerate, before.exchangerate);
    EXPECT_EQ(loan.currencyAmount, before.currencyAmount);

    // Same currency on both sides: no request, no rate.
    const qsizetype asked = server.requestsTo(path).size();
    BillBean local = bill(BillKind::loan, 0, QStringLiteral("CNY"));
    local.payCode = QStringLiteral("CNY");
    // An old rate that must be cleared, since equal currencies need none.
    local.exchangerate = 3.0;
    awaitTask(BillOperations::setLoanAmount(local, QStringLiteral("CNY"), 50));
    EXPECT_FALSE(local.exchangerate);
    EXPECT_EQ(server.requestsTo(path).size(), asked);
}

TEST(BillOperationsTest, LoanAmountWithoutMultiCurrencyRoundsToCents)
{
    BillBean b = bill(BillKind::loan, 0, QStringLiteral("USD"));
    b.exchangerate = 7.0;
    // With multi-currency off the rounded sum goes into amount, the half cent going up, and the
    // currency code and rate set above are cleared.
    awaitTask(BillOperations::setLoanAmount(b, QStringLiteral("USD"), 10.005));
    EXPECT_DOUBLE_EQ(b.amount.value_or(0), 10.01);
    EXPECT_FALSE(b.currencyCode);
    EXPECT_FALSE(b.exchangerate);
}

} // namespace
