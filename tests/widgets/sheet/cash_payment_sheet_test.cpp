// The payment entry sheet: what a save makes of the typed texts, the rate
// row, and the rate asked of the server with its failures.
#include "widgets/sheet/cash_payment_sheet.h"

#include "support/dialog_test_window.h"

#include "app/data_center.h"
#include "core/http/http_controller.h"
#include "core/managers/cash_manager.h"
#include "support/dictionary_builders.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>

namespace {

using Json = nlohmann::ordered_json;
using Refusal = CashPaymentSheet::Refusal;

const QString kPath = QStringLiteral("/common/exchangerate");
const QString kGet = QStringLiteral("GET");

// The cid is the one of the account set up by the fixture. By default the entry is paid in USD on
// a CNY bill, and passing the same code twice gives an entry that needs no rate.
PaymentCash foreignEntry(const char *payCode = "USD", const char *billCode = "CNY")
{
    PaymentCash payment;
    payment.cid = 7;
    payment.payCode = QString::fromLatin1(payCode);
    payment.currencyCode = QString::fromLatin1(billCode);
    return payment;
}

// Changes a copy of the profile and sets it back whole, so other settings stay as they are. The
// profile is shared, which is why the fixture switches this off again.
void setMultiCurrency(bool on)
{
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.currency = QStringLiteral("CNY");
    profile.ext_setting.currencyEnable = on;
    DataCenter::instance().profile().set(profile);
}

TEST(CashPaymentSheetSave, TypedTextsBecomeTheEntrysAmountsInBothCurrencies)
{
    // An absent rate text means the sheet has no rate row. It differs from an empty text, which
    // means a row left blank.
    const std::optional<QString> noRateRow;
    const struct
    {
        const char *name;
        std::optional<double> entryRate;
        const char *amount;
        const char *discount;
        std::optional<QString> rate;
        Refusal refusal;
        double payAmount;
        std::optional<double> payDiscount;
        std::optional<double> rateAfter;
        double amountAfter;
        std::optional<double> discountAfter;
    } cases[] = {
        {"120 less 20 at 0.5", {}, "120", "20", QStringLiteral("0.5"), Refusal::none, 120, 20, 0.5, 60, 10},
        {"USD at six decimals", {}, "100", "5", QStringLiteral("7.123456"), Refusal::none, 100, 5, 7.123456, 712.3456,
         35.61728},
        {"JPY without discount", {}, "10000", "", QStringLiteral("0.048215"), Refusal::none, 10000, {}, 0.048215, 482.15,
         {}},
        {"a blank rate keeps the entry's", 1.085, "50", "", QStringLiteral(""), Refusal::none, 50, {}, 1.085, 54.25, {}},
        {"an unreadable rate counts as none", 2.0, "50", "", QStringLiteral("."), Refusal::none, 50, {}, {}, 50, {}},
        {"no rate row takes 1:1", 7.1, "88.5", "8.5", noRateRow, Refusal::none, 88.5, 8.5, {}, 88.5, 8.5},
        {"a discount equal to the amount", {}, "30", "30", QStringLiteral("2"), Refusal::none, 30, 30, 2, 60, 60},
        {"a rate of 0 gives 0", {}, "30", "", QStringLiteral("0"), Refusal::none, 30, {}, 0, 0, {}},
        {"an unreadable discount is none", {}, "30", "..", QStringLiteral("1"), Refusal::none, 30, {}, 1, 30, {}},
        {"blank amount", {}, "", "", QStringLiteral("1"), Refusal::amount, 0, {}, {}, 0, {}},
        {"zero amount", {}, "0.00", "", QStringLiteral("1"), Refusal::amount, 0, {}, {}, 0, {}},
        {"an amount that is no number", {}, "1..2", "", QStringLiteral("1"), Refusal::amount, 0, {}, {}, 0, {}},
        {"a discount a cent above", {}, "30", "30.01", QStringLiteral("1"), Refusal::discount, 0, {}, {}, 0, {}},
    };
    for (const auto &c : cases) {
        PaymentCash start = foreignEntry();
        // Set for every case, as whether the entry already has a rate decides what a blank rate
        // field means.
        start.rate = c.entryRate;
        const CashPaymentSheet::Outcome outcome
            = CashPaymentSheet::evaluate(start, QString::fromUtf8(c.amount), QString::fromUtf8(c.discount), c.rate);
        EXPECT_EQ(outcome.refusal, c.refusal) << c.name;
        if (c.refusal != Refusal::none) {
            // A refused save hands back the entry as it came in, with no typed value half applied.
            EXPECT_EQ(outcome.payment, start) << c.name;
            continue;
        }
        const PaymentCash &saved = outcome.payment;
        EXPECT_DOUBLE_EQ(*saved.payAmount, c.payAmount) << c.name;
        EXPECT_EQ(saved.payDiscount, c.payDiscount) << c.name;
        EXPECT_EQ(saved.rate, c.rateAfter) << c.name;
        // Converted amounts are products of two doubles, so a small tolerance is allowed. The
        // typed amounts and the rate involve no multiplication and are compared more strictly.
        EXPECT_NEAR(saved.amount, c.amountAfter, 1e-9) << c.name;
        // This stops the test if one side has a discount and the other has none, so both may be
        // dereferenced below.
        ASSERT_EQ(saved.discount.has_value(), c.discountAfter.has_value()) << c.name;
        if (saved.discount) {
            EXPECT_NEAR(*saved.discount, *c.discountAfter, 1e-9) << c.name;
        }
    }
}

TEST(CashPaymentSheetSave, FieldsStartBlankForZeroAndWithoutTrailingZeros)
{
    EXPECT_EQ(CashPaymentSheet::fieldText(std::nullopt), QString());
    EXPECT_EQ(CashPaymentSheet::fieldText(0.0), QString());
    EXPECT_EQ(CashPaymentSheet::fieldText(12.5), QStringLiteral("12.5"));
    // Amounts are rounded to two decimals and then lose trailing zeros: 12.345 becomes 12.35, but
    // 12.5 does not become 12.50.
    EXPECT_EQ(CashPaymentSheet::fieldText(12.345), QStringLiteral("12.35"));
}

class CashPaymentSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller is shared, so it is pointed at this test's own server before a sheet can
        // ask for a rate.
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        CashBean account = DictionaryBuilders::makeCash(7, std::nullopt);
        account.name = QStringLiteral("美元卡");
        account.currency = QStringLiteral("USD");
        // The account has the cid and currency of the default entry, so the sheet finds a USD
        // account for it.
        CashManager::instance().setCashes({account});
        setMultiCurrency(true);
    }
    void TearDown() override
    {
        // The dialog goes first, as it depends on the presenter, the profile and the accounts
        // reset below.
        window.waitUntilClear();
        setToastPresenter(nullptr);
        setMultiCurrency(false);
        CashManager::instance().setCashes({});
        HttpController::instance().setTimeout(HttpController::kDefaultTimeout);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
    }

    // Not a coroutine itself despite its return type: it runs to its end before returning, so
    // sheet is already set when the caller gets the pending task. If no such dialog came up, sheet
    // is null, and callers check it before using the helpers below.
    QCoro::Task<std::optional<PaymentCash>> open(PaymentCash payment)
    {
        QCoro::Task<std::optional<PaymentCash>> shown = CashPaymentSheet::show(window.get(), payment);
        ZyDialogRoute *route = window.settledTop();
        sheet = route ? qobject_cast<CashPaymentSheet *>(route->content()) : nullptr;
        return shown;
    }
    // Returns once no rate request is running, whether it succeeded or failed. The rate field and
    // the toasts tell which.
    void waitForRate() const
    {
        processEventsUntil([this] { return !sheet->isFetching(); });
    }
    void done() const
    {
        auto *button = sheet->findChild<ZyConfirmButton *>(QStringLiteral("PaymentDone"));
        // A fatal check leaves only this helper, not the calling test.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button->button(), Qt::LeftButton);
    }
    int rateRequests() const { return int(server.requestsTo(kPath).size()); }

    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
    CashPaymentSheet *sheet = nullptr;
};

TEST_F(CashPaymentSheetTest, ANewForeignEntryFetchesItsRateAndSavesConverted)
{
    // The answer must be in place before the sheet opens, because a new foreign entry asks for its
    // rate without a click.
    server.replyEnvelope(kGet, kPath, QStringLiteral("ok"), Json {{"r", 7.123456}});
    QCoro::Task<std::optional<PaymentCash>> shown = open(foreignEntry());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->amountField()->hasFocus());
    ASSERT_NE(sheet->refreshButton(), nullptr);
    waitForRate();
    ASSERT_EQ(rateRequests(), 1);
    const FakeRequest request = server.requestsTo(kPath).first();
    // The rate runs from the paying currency to the bill's, so the typed amount is multiplied by
    // it and not divided.
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("f")), QStringLiteral("USD"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("t")), QStringLiteral("CNY"));
    EXPECT_EQ(sheet->rateField()->text(), QStringLiteral("7.123456"));

    QTest::keyClicks(sheet->amountField(), QStringLiteral("100"));
    EXPECT_TRUE(sheet->amountTitle()->text().contains(QStringLiteral("(≈ ")));
    // The title shows 100 times 7.123456 rounded to 712.35, while the saved amount below keeps
    // 712.3456.
    EXPECT_TRUE(sheet->amountTitle()->text().contains(QStringLiteral("712.35")));
    QTest::keyClicks(sheet->discountField(), QStringLiteral("5"));
    // Only digits and the point get through.
    QTest::keyClicks(sheet->discountField(), QStringLiteral("-x"));
    EXPECT_EQ(sheet->discountField()->text(), QStringLiteral("5"));
    // Return in the amount field saves just as the done button does.
    QTest::keyClick(sheet->amountField(), Qt::Key_Return);
    const std::optional<PaymentCash> saved = awaitTask(std::move(shown));
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->amount, 712.3456, 1e-9);
    EXPECT_NEAR(*saved->discount, 35.61728, 1e-9);
    EXPECT_EQ(saved->rate, std::optional<double>(7.123456));
}

// Each case opens an entry that already has a rate, lets the refresh fail in its own way, and then
// saves to see that the old rate still applies.
TEST_F(CashPaymentSheetTest, AFailedRateIsToldAndNoRateIsMadeUp)
{
    const struct
    {
        const char *name;
        std::function<void(FakeServer &)> arrange;
        QString toast;
    } cases[] = {
        {"refused", [](FakeServer &s) { s.replyEnvelope(kGet, kPath, QStringLiteral("fail"), nullptr, QStringLiteral("服务繁忙")); },
         QStringLiteral("服务繁忙")},
        {"no rate in the answer", [](FakeServer &s) { s.replyEnvelope(kGet, kPath, QStringLiteral("ok"), Json::object()); },
         QStringLiteral("汇率获取失败")},
        {"server error", [](FakeServer &s) { s.reply(kGet, kPath, FakeResponse {.status = 500, .body = "oops"}); }, {}},
    };
    for (const auto &c : cases) {
        // Messages pile up over the cases, so they are cleared for the count of one to belong to
        // this case alone.
        toasts.messages.clear();
        c.arrange(server);
        PaymentCash start = foreignEntry();
        start.rate = 6.5;
        start.payAmount = 10;
        QCoro::Task<std::optional<PaymentCash>> shown = open(start);
        ASSERT_NE(sheet, nullptr) << c.name;
        EXPECT_EQ(sheet->rateField()->text(), QStringLiteral("6.5")) << c.name;
        EXPECT_EQ(sheet->amountField()->text(), QStringLiteral("10")) << c.name;
        QTest::mouseClick(sheet->refreshButton(), Qt::LeftButton);
        waitForRate();
        ASSERT_EQ(toasts.messages.size(), 1) << c.name;
        if (!c.toast.isEmpty()) {
            EXPECT_EQ(toasts.messages.first(), c.toast) << c.name;
        }
        // A failed refresh leaves the field as it was, and does not blank it or put in 1.
        EXPECT_EQ(sheet->rateField()->text(), QStringLiteral("6.5")) << c.name;
        done();
        const std::optional<PaymentCash> saved = awaitTask(std::move(shown));
        ASSERT_TRUE(saved) << c.name;
        // 10 at the kept rate of 6.5 gives 65. A rate lost on the way would have given 10.
        EXPECT_DOUBLE_EQ(saved->amount, 65) << c.name;
        // The next case opens on the same window, so this dialog has to be gone before settledTop
        // looks for the new one.
        window.waitUntilClear();
    }
}

TEST_F(CashPaymentSheetTest, RefusedSavesStayOpenWithTheFieldToMend)
{
    // One task stays pending through both refused saves, and only Escape at the end completes it.
    QCoro::Task<std::optional<PaymentCash>> shown = open(foreignEntry("CNY", "CNY"));
    ASSERT_NE(sheet, nullptr);
    // The bill's own currency: no rate row, nothing asked.
    EXPECT_TRUE(sheet->rateField()->isHidden());
    EXPECT_EQ(sheet->refreshButton(), nullptr);
    EXPECT_EQ(rateRequests(), 0);
    done();
    // With the amount left blank, the amount is what gets refused, and the focus returns to that
    // field.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("账单金额不正确")});
    EXPECT_TRUE(processEventsUntil([this] { return sheet->amountField()->hasFocus(); }));
    QTest::keyClicks(sheet->amountField(), QStringLiteral("30"));
    // One cent above the amount of 30 is enough for a refusal. An equal discount would be
    // accepted.
    QTest::keyClicks(sheet->discountField(), QStringLiteral("30.01"));
    done();
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("优惠金额不能大于账单金额"));
    EXPECT_TRUE(sheet->discountField()->hasFocus());
    // The single route left is the sheet itself: the refusals neither closed it nor opened a
    // second dialog.
    ASSERT_EQ(window.routes().size(), 1);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
}

TEST_F(CashPaymentSheetTest, WithMultiCurrencyOffThereIsNoRateRow)
{
    // SetUp has switched this on, so it is switched off before the sheet opens.
    setMultiCurrency(false);
    QCoro::Task<std::optional<PaymentCash>> shown = open(foreignEntry());
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->showExchangerate());
    EXPECT_TRUE(sheet->rateField()->isHidden());
    // The currencies still differ here, so it is the setting alone that keeps the sheet from
    // asking for a rate.
    EXPECT_EQ(rateRequests(), 0);
    QTest::keyClicks(sheet->amountField(), QStringLiteral("40"));
    done();
    const std::optional<PaymentCash> saved = awaitTask(std::move(shown));
    ASSERT_TRUE(saved);
    EXPECT_DOUBLE_EQ(saved->amount, 40);
    // Without a rate row the 40 is taken 1:1, and the entry is saved with no rate instead of a
    // rate of 1.
    EXPECT_FALSE(saved->rate);
}

} // namespace
