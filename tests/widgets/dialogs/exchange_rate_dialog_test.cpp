/*
 * Opens ExchangeRateDialog in a test window against a fake HTTP server and checks the rate, the
 * converted amount and the value its task gives back. open() starts the dialog for USD to CNY and
 * leaves its content in `dialog`; a test then clicks, queues keypad answers or waits for the
 * fetch, and awaits the task once the dialog has been told to close. HttpController is a singleton
 * that outlives each test, so SetUp points it at this test's server, and TearDown puts the
 * time-out back and checks that no reply is left over.
 */
#include "widgets/dialogs/exchange_rate_dialog.h"

#include "support/dialog_test_window.h"

#include "core/http/http_controller.h"
#include "support/click_sound_recorder.h"
#include "support/currency_builders.h"
#include "support/fake_server.h"
#include "support/queued_number_dialog.h"
#include "support/recording_toasts.h"
#include "support/widget_actions.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QLabel>

namespace {

using Json = nlohmann::ordered_json;

const QString kPath = QStringLiteral("/common/exchangerate");
const QString kGet = QStringLiteral("GET");

// A request that is never answered gives up soon. Only such requests get
// the short time-out: on a busy machine an answered one may take longer.
void hangUpAfterShortWait()
{
    // The value stays on the shared controller for later requests too, so whoever calls this
    // relies on the default being set again, by the loop over the failures and by TearDown.
    HttpController::instance().setTimeout(std::chrono::milliseconds(400));
}

class ExchangeRateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to happen before a dialog opens: one opened without a rate sends its request
        // straight away.
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // The routes are waited out while the presenter is still set; a toast shown after the next
        // line would no longer reach `toasts`.
        window.waitUntilClear();
        setToastPresenter(nullptr);
        HttpController::instance().setTimeout(HttpController::kDefaultTimeout);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network())) << "a reply outlived its test";
    }

    // Hands the task back unfinished, so that a test can work the dialog first and await the
    // answer last. `dialog` stays null if no route came up or its content is of another type,
    // hence the assertion after each call. With the default amount of 100 a rate of 7.1 converts
    // to 710.
    QCoro::Task<std::optional<double>> open(std::optional<double> rate, double amount = 100)
    {
        QCoro::Task<std::optional<double>> shown = ExchangeRateDialog::show(
            makeCurrency(QStringLiteral("USD"), 1, QStringLiteral("美元"), QStringLiteral("$")),
            makeCurrency(QStringLiteral("CNY"), 1, QStringLiteral("人民币")), rate, QStringLiteral("本位币金额"),
            amount);
        ZyDialogRoute *route = window.settledTop();
        dialog = route ? qobject_cast<ExchangeRateDialog *>(route->content()) : nullptr;
        return shown;
    }

    bool confirmEnabled() const { return dialog->confirmButton()->button()->isEnabled(); }
    // Counts from the start of the test, so the request made on opening and those of later
    // refreshes add up.
    int rateRequests() const { return int(server.requestsTo(kPath).size()); }
    void waitForAnswer() const
    {
        // A wait that runs out is not reported here; it shows in the expectations that follow the
        // call.
        processEventsUntil([this] { return !dialog->isFetching(); });
    }

    ClickSoundRecorder sounds;
    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
    QueuedNumberDialog keypad;
    // Both references point into `keypad`, which therefore has to be declared above them.
    QList<NumberDialogRequest> &requests = keypad.requests;
    QList<double> &answers = keypad.answers;
    // Set again by each open() and good only while that dialog is up.
    ExchangeRateDialog *dialog = nullptr;
};

TEST_F(ExchangeRateDialogTest, AGivenRateNeedsNoRequestAndConvertsAtOnce)
{
    QCoro::Task<std::optional<double>> shown = open(7.1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rateText(), QStringLiteral("7.1"));
    EXPECT_EQ(dialog->convertedText(), QStringLiteral("710"));
    // The labels are found by object name, so a label renamed in the dialog has to be renamed here
    // as well.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("RateValue"))->text(), QStringLiteral("7.1"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("ConvertedValue"))->text(), QStringLiteral("710"));
    // The title is the label handed over by open() with the code of the target currency behind it.
    EXPECT_EQ(dialog->convertedRow()->options().title, QStringLiteral("本位币金额(CNY)"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("AmountText"))->text(), QStringLiteral("$100.00"));
    EXPECT_EQ(rateRequests(), 0);
    // The card keeps to 400 with its 25 at each side.
    EXPECT_EQ(window.top()->frame()->width(), 450);
    QTest::keyClick(window.top(), Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<double>(7.1));
}

TEST_F(ExchangeRateDialogTest, WithoutARateItAsksTheServerAndShowsZeroUntilTheAnswer)
{
    // The reply is arranged before open(), because the request may reach the server while open()
    // is still waiting for the route to settle.
    server.replyEnvelope(kGet, kPath, QStringLiteral("ok"), Json {{"r", 7.25}});
    QCoro::Task<std::optional<double>> shown = open(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    // For the same reason the answer may already be in by now, so the state during the fetch is
    // checked only if the fetch is still running.
    if (dialog->isFetching()) {
        EXPECT_EQ(dialog->rateText(), QStringLiteral("0"));
        EXPECT_FALSE(confirmEnabled());
    }
    waitForAnswer();
    EXPECT_EQ(dialog->rateText(), QStringLiteral("7.25"));
    EXPECT_EQ(dialog->convertedText(), QStringLiteral("725"));
    ASSERT_EQ(rateRequests(), 1);
    // `f` carries the currency converted from and `t` the one converted to, in the order given to
    // show().
    const FakeRequest request = server.requestsTo(kPath).first();
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("f")), QStringLiteral("USD"));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("t")), QStringLiteral("CNY"));

    // Refresh asks again; a refresh that fails keeps the rate it had.
    server.replyEnvelope(kGet, kPath, QStringLiteral("ok"), Json {{"r", 7.3}});
    clickCentre(dialog->refreshButton());
    waitForAnswer();
    EXPECT_EQ(dialog->rateText(), QStringLiteral("7.3"));
    EXPECT_EQ(dialog->convertedText(), QStringLiteral("730"));
    server.replyEnvelope(kGet, kPath, QStringLiteral("fail"), nullptr, QStringLiteral("服务繁忙"));
    clickCentre(dialog->refreshButton());
    waitForAnswer();
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("服务繁忙")});
    EXPECT_EQ(dialog->rateText(), QStringLiteral("7.3"));
    // One request on opening and one for each of the two refreshes, the failed one included.
    EXPECT_EQ(rateRequests(), 3);
    clickCentre(dialog->confirmButton()->button());
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<double>(7.3));
}

TEST_F(ExchangeRateDialogTest, AFailedRequestIsToldLeavesTheRateEmptyAndCannotBeConfirmed)
{
    FakeResponse hang;
    hang.hang = true;
    // Each case arranges one kind of failure and names the toast it must give: the server's own
    // message if the envelope says fail, one fixed text for an ok envelope without a usable rate,
    // another if the answer is no envelope or never comes.
    const struct
    {
        const char *what;
        std::function<void(FakeServer &)> arrange;
        const char *message;
    } cases[] = {
        {"refused",
         [](FakeServer &fake) {
             fake.replyEnvelope(kGet, kPath, QStringLiteral("fail"), nullptr, QStringLiteral("不支持的币种"));
         },
         "不支持的币种"},
        {"no rate in the answer",
         [](FakeServer &fake) { fake.replyEnvelope(kGet, kPath, QStringLiteral("ok"), Json::object()); },
         "汇率获取失败"},
        {"a rate of 0",
         [](FakeServer &fake) {
             fake.replyEnvelope(kGet, kPath, QStringLiteral("ok"), Json {{"r", 0.0}});
         },
         "汇率获取失败"},
        {"not the envelope",
         [](FakeServer &fake) {
             fake.reply(kGet, kPath, FakeResponse {200, "<html>busy</html>", "text/html"});
         },
         "网络异常或服务器无响应"},
        {"server error",
         [](FakeServer &fake) {
             fake.reply(kGet, kPath, FakeResponse {500, "oops", "text/plain"});
         },
         "网络异常或服务器无响应"},
        {"no answer",
         [hang](FakeServer &fake) {
             // Runs after the loop has set the default time-out, so the short one holds for this
             // case alone.
             hangUpAfterShortWait();
             fake.reply(kGet, kPath, hang);
         },
         "网络异常或服务器无响应"},
    };
    for (const auto &testCase : cases) {
        // The cases share one recorder; without clearing it the exact comparison below would also
        // see the toasts of earlier cases.
        toasts.messages.clear();
        HttpController::instance().setTimeout(HttpController::kDefaultTimeout);
        testCase.arrange(server);
        QCoro::Task<std::optional<double>> shown = open(std::nullopt);
        ASSERT_NE(dialog, nullptr) << testCase.what;
        waitForAnswer();
        EXPECT_EQ(toasts.messages, QStringList {QString::fromUtf8(testCase.message)}) << testCase.what;
        // After a failure the text is empty, unlike the "0" shown while the fetch is running.
        EXPECT_EQ(dialog->rateText(), QString()) << testCase.what;
        EXPECT_EQ(dialog->convertedText(), QString()) << testCase.what;
        EXPECT_FALSE(dialog->hasRate()) << testCase.what;
        EXPECT_FALSE(confirmEnabled()) << testCase.what;
        // Neither the button nor Enter closes it with a made-up rate.
        clickCentre(dialog->confirmButton()->button());
        QTest::keyClick(window.top(), Qt::Key_Return);
        // Gives a close that was wrongly started the chance to show before the routes are counted.
        QApplication::processEvents();
        ASSERT_EQ(window.routes().size(), 1) << testCase.what;
        clickCentre(dialog->closeButton());
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt) << testCase.what;
        // open() takes the top route, so the old dialog must be gone before the next case opens
        // its own.
        window.waitUntilClear();
    }
}

TEST_F(ExchangeRateDialogTest, ARateTypedAfterAFailureCanBeConfirmed)
{
    server.replyEnvelope(kGet, kPath, QStringLiteral("fail"), nullptr, QStringLiteral("不支持的币种"));
    QCoro::Task<std::optional<double>> shown = open(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    waitForAnswer();
    // Queued before the click, since the keypad takes its answer when the row opens it.
    answers = {6.9};
    clickCentre(dialog->rateRow());
    ASSERT_EQ(requests.size(), 1);
    // The rate field was empty, so the keypad starts empty.
    EXPECT_EQ(requests.first().def, std::nullopt);
    EXPECT_EQ(dialog->rateText(), QStringLiteral("6.9"));
    EXPECT_EQ(dialog->convertedText(), QStringLiteral("690"));
    EXPECT_TRUE(confirmEnabled());
    QTest::keyClick(window.top(), Qt::Key_Return);
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<double>(6.9));
}

TEST_F(ExchangeRateDialogTest, TypingTheRateOrTheConvertedAmountMovesTheOther)
{
    QCoro::Task<std::optional<double>> shown = open(7.0);
    ASSERT_NE(dialog, nullptr);
    answers = {7.123456};
    clickCentre(dialog->rateRow());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).title, QStringLiteral("自定义汇率"));
    EXPECT_EQ(requests.at(0).placeholder, QStringLiteral("(USD -> CNY)"));
    EXPECT_EQ(requests.at(0).def, std::optional<double>(7.0));
    EXPECT_EQ(requests.at(0).digit, 6);
    EXPECT_EQ(dialog->rateText(), QStringLiteral("7.123456"));
    // 100 * 7.123456 is 712.3456, shown rounded to two decimals; the rate itself keeps all six.
    EXPECT_EQ(dialog->convertedText(), QStringLiteral("712.35"));

    answers = {150};
    clickCentre(dialog->convertedRow());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(1).title, QStringLiteral("本位币金额(CNY)"));
    EXPECT_EQ(requests.at(1).placeholder, QStringLiteral("请输入金额..."));
    ASSERT_TRUE(requests.at(1).def.has_value());
    // The keypad starts from the unrounded product, not from the 712.35 on the screen.
    EXPECT_DOUBLE_EQ(*requests.at(1).def, 712.3456);
    EXPECT_EQ(requests.at(1).digit, 2);
    // A typed converted amount sets the rate backwards: 150 / 100 = 1.5.
    EXPECT_DOUBLE_EQ(dialog->rate().get(), 1.5);
    EXPECT_EQ(dialog->convertedText(), QStringLiteral("150"));

    // A dismissed keypad changes nothing; a rate that is not above 0 is
    // refused and said so.
    clickCentre(dialog->rateRow());
    // Nothing was queued for the click above, which makes it the dismissed one. A converted amount
    // of -150 would mean a rate of -1.5, so it is refused with the same words as the 0.
    answers = {0};
    clickCentre(dialog->rateRow());
    answers = {-150};
    clickCentre(dialog->convertedRow());
    EXPECT_DOUBLE_EQ(dialog->rate().get(), 1.5);
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("汇率需大于0"), QStringLiteral("汇率需大于0")}));
    // One click sound for each of the five row clicks, whether its input was taken, dismissed or
    // refused.
    EXPECT_EQ(sounds.sounds(), 5);
    clickCentre(dialog->confirmButton()->button());
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<double>(1.5));
}

TEST_F(ExchangeRateDialogTest, WithoutAnAmountTheConvertedAmountTakesNoInput)
{
    // With an amount of 0 no rate can be worked out from a converted amount, as that would divide
    // by 0, so the row must not even ask the keypad.
    QCoro::Task<std::optional<double>> shown = open(7.0, 0);
    ASSERT_NE(dialog, nullptr);
    answers = {150};
    clickCentre(dialog->convertedRow());
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(dialog->convertedText(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(dialog->rate().get(), 7.0);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
}

TEST_F(ExchangeRateDialogTest, ATypedRateIsNotOverwrittenByAnAnswerStillOnItsWay)
{
    FakeResponse hang;
    hang.hang = true;
    server.reply(kGet, kPath, hang);
    QCoro::Task<std::optional<double>> shown = open(std::nullopt);
    ASSERT_NE(dialog, nullptr);
    // Makes sure the request is really under way before the rate is typed; otherwise there would
    // be nothing left to arrive late.
    ASSERT_TRUE(processEventsUntil([this] { return rateRequests() == 1; }));
    answers = {6.5};
    clickCentre(dialog->rateRow());
    EXPECT_EQ(dialog->rateText(), QStringLiteral("6.5"));
    // The request fails after the rate was typed: its failure is old news.
    QNetworkAccessManager &network = HttpController::instance().network();
    // Replies are children of their network manager, which is how they are found. Aborting one
    // ends it with an error at once, without waiting for a time-out.
    for (QNetworkReply *reply : network.findChildren<QNetworkReply *>())
        reply->abort();
    // Only when the reply has gone does an empty toast list mean that its failure was passed over.
    ASSERT_TRUE(releaseNetworkAfterTest(network));
    EXPECT_TRUE(toasts.messages.isEmpty());
    EXPECT_EQ(dialog->rateText(), QStringLiteral("6.5"));
    clickCentre(dialog->confirmButton()->button());
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<double>(6.5));
}

TEST_F(ExchangeRateDialogTest, EscapeTheBarrierAndTheCloseButtonGiveNothing)
{
    // 0 is Escape, 1 the barrier and 2 the close button. The dialog has a valid rate each time, so
    // an empty answer can only come from the way it was closed.
    for (int way = 0; way < 3; ++way) {
        QCoro::Task<std::optional<double>> shown = open(7.0);
        ASSERT_NE(dialog, nullptr);
        if (way == 0)
            window.pressEscape();
        else if (way == 1)
            window.clickBarrier();
        else
            clickCentre(dialog->closeButton());
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt) << way;
        window.waitUntilClear();
    }
}

} // namespace
