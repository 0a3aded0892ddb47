/*
 * Exercises the HTTP client from request options to the ResponseBean, with a FakeServer recording
 * what was sent and a toast double recording what the user would see. The client, the event bus
 * and the signed-in user are shared by the whole process, so the fixture sets them up and resets
 * them around its tests. Plain calls are awaited through call(). Tests that move the clock or hold
 * an answer back use start() and run the event loop until a condition is met. JsonWebToken and
 * ResponseBean are also tested directly, without a server.
 */
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/app_settings.h"
#include "common/errors.h"
#include "common/toast.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis.h"
#include "core/http/http_controller.h"
#include "core/http/json_web_token.h"
#include "support/await_task.h"
#include "support/deep_json.h"
#include "support/fake_server.h"
#include "support/manual_timer_source.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// The notices and the loading indicator as the client raised them.
class CountingToasts : public ToastPresenter
{
public:
    // Only the text is kept, in order of arrival, so a test can check both the wording and how
    // often a notice appeared.
    void showInfoBar(const QString &message, int, bool, InfoBarSeverity) override { messages.append(message); }
    void showLoading(const QString &) override
    {
        // The counter shows a repeated call that the flag alone would hide; the flag is what
        // isLoadingShown reports back.
        ++loadingShown;
        loading = true;
    }
    void hideLoading() override
    {
        ++loadingHidden;
        loading = false;
    }
    bool isLoadingShown() const override { return loading; }

    QStringList messages;
    int loadingShown = 0;
    int loadingHidden = 0;
    bool loading = false;
};

// A request left running while the test moves the clock.
struct Started
{
    // Shared with the running coroutine, so the place it writes to stays valid when Started is
    // returned or moved. An empty optional means that no answer has come yet.
    std::shared_ptr<std::optional<ResponseBean>> result = std::make_shared<std::optional<ResponseBean>>();
    QCoro::Task<> runner;
};

Started start(QCoro::Task<ResponseBean> task)
{
    Started started;
    // The lambda captures nothing on purpose. Captures would live in the lambda object, which is
    // gone after this statement while the coroutine is still suspended; parameters are kept in the
    // coroutine's own frame.
    started.runner
        = [](QCoro::Task<ResponseBean> running, std::shared_ptr<std::optional<ResponseBean>> into) -> QCoro::Task<> {
        ResponseBean answer = co_await running;
        // Reached only when the request returns an answer; if the task threw, the result would
        // stay empty.
        into->emplace(std::move(answer));
    }(std::move(task), started.result);
    return started;
}

// Throws if the body is not JSON, so it does not suit multipart or GET requests.
Json bodyOf(const FakeRequest &request)
{
    return Json::parse(request.body.toStdString());
}

class HttpControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The address ends in a slash because the tests pass relative paths without a leading one.
        http.setBaseUrl(server.baseUrl() + QLatin1Char('/'));
        setToastPresenter(&toasts);
        AppEventBus::instance().listen<EventNeedLogin>(&context, [this](const EventNeedLogin &) { ++needLogins; });
    }
    void TearDown() override
    {
        // The presenter is a member of the fixture, so it is taken out before the fixture is
        // destroyed; otherwise a pointer to a dead object would stay installed.
        setToastPresenter(nullptr);
        // The client outlives the fixture, so a changed time-out would carry over into later
        // tests.
        http.setTimeout(HttpController::kDefaultTimeout);
        // User id 0 means signed out.
        signInForTest(0);
        EXPECT_TRUE(releaseNetworkAfterTest(http.network())) << "a reply outlived its test";
    }

    // Waits until the answer is there, so it cannot be used where the test itself has to advance a
    // timer or release a held answer.
    ResponseBean call(const QString &path, RequestOptions options = {})
    {
        return awaitTask(http.request(path, std::move(options)));
    }

    FakeServer server;
    // A reference to the process-wide client, not a fresh one for each test.
    HttpController &http = HttpController::instance();
    CountingToasts toasts;
    QObject context;
    int needLogins = 0;
};

// The edge cases of one call each: what the caller gets and what reached
// the server.
TEST_F(HttpControllerTest, RequestAnswersAsItsOptionsAndTheServerSay)
{
    FakeServer foreign;
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/echo"), QStringLiteral("ok"), {{"r", 1}});
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/common/echo"), QStringLiteral("ok"));
    foreign.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/elsewhere"), QStringLiteral("ok"));
    // The body is a valid ok envelope, yet the case below expects a failure: the HTTP status is
    // judged before the body.
    server.reply(QStringLiteral("POST"), QStringLiteral("/unauthorised"),
                 FakeResponse {401, FakeServer::envelope(QStringLiteral("ok"), nullptr, QStringLiteral("密"))});
    server.reply(QStringLiteral("POST"), QStringLiteral("/broken"), FakeResponse {500, "Internal error", "text/plain"});
    // The reverse of the 401: the HTTP status is fine and the rejection stands in the envelope's
    // state.
    server.reply(QStringLiteral("POST"), QStringLiteral("/rejected"),
                 FakeResponse {200, R"({"state":"token_not_valid","msg":"令牌无效","data":{"token":"abc"}})"});
    server.reply(QStringLiteral("POST"), QStringLiteral("/empty"), FakeResponse {200, "{}"});
    server.reply(QStringLiteral("POST"), QStringLiteral("/bare"), FakeResponse {200, R"({"state":"ok"})"});
    server.reply(QStringLiteral("POST"), QStringLiteral("/html"), FakeResponse {200, "<html>oops</html>", "text/html"});
    server.reply(QStringLiteral("POST"), QStringLiteral("/number-msg"),
                 FakeResponse {200, R"({"state":"ok","msg":5})"});
    // The text is valid JSON with an ok state, so nothing but the nesting of its data can make it
    // fail.
    server.reply(QStringLiteral("POST"), QStringLiteral("/deep"),
                 FakeResponse {200, QByteArray::fromStdString(R"({"state":"ok","data":)" + deepArrayText() + "}")});
    server.reply(QStringLiteral("POST"), QStringLiteral("/created"),
                 FakeResponse {201, R"({"state":"ok","msg":"建"})"});
    server.reply(QStringLiteral("POST"), QStringLiteral("/moved"), FakeResponse {302, {}, "text/plain"});
    // A readable envelope, one byte over the bound.
    QByteArray huge = R"({"state":"ok","data":")" + QByteArray(HttpController::kMaxAnswerBytes, 'x') + R"("})";
    // The text around the filler takes 24 bytes, 22 in front and 2 behind. Cutting all but one of
    // them leaves kMaxAnswerBytes + 1 bytes.
    huge.chop(qsizetype(huge.size() - HttpController::kMaxAnswerBytes - 1));
    // The cut took the closing quote and brace, so they overwrite the last two filler bytes. The
    // length stays the same and the text is valid JSON again, which leaves its size as the only
    // reason to refuse it.
    huge.replace(huge.size() - 2, 2, R"("})");
    server.reply(QStringLiteral("POST"), QStringLiteral("/huge"), FakeResponse {200, huge});
    auto cancelled = std::make_shared<HttpCancelToken>();
    // Cancelled before the request starts, so the case expects that nothing is sent at all.
    cancelled->cancel();

    // A signed-out call with checkAuth on ends as need_auth before it is sent, so the cases about
    // other matters switch the check off.
    const auto noAuth = [](RequestOptions options) {
        options.checkAuth = false;
        return options;
    };
    const struct
    {
        const char *name;
        // Runs after the common reset at the top of the loop, so it can change the address or the
        // user for its own case.
        std::function<void()> before;
        QString path;
        RequestOptions options;
        const char *state;
        // Tells apart failures that share the state except: no attempt allowed, no server address,
        // and everything that went wrong on the way. A missing msg gets a default text even when
        // the state is ok, as "state only" shows.
        const char *msg;
        // Counts requests to the fixture's server only, so the full address of the other server
        // gives 0 here.
        int sent;
        // An unreadable token of a signed-in user raises the event once. Being signed out gives
        // the same need_auth state without an event.
        int needLogin;
    } cases[] = {
        {"relative path", {}, QStringLiteral("common/echo"), noAuth({}), "ok", "", 1, 0},
        {"full address used unchanged",
         {},
         foreign.baseUrl() + QStringLiteral("/elsewhere"),
         noAuth({}),
         "ok",
         "",
         0,
         0},
        {"need_auth while signed out", {}, QStringLiteral("common/echo"), {}, "need_auth", "", 0, 0},
        {"need_auth posts only while signed in",
         [] { signInForTest(7, QStringLiteral("garbage")); },
         QStringLiteral("common/echo"),
         {},
         "need_auth",
         "",
         0,
         1},
        {"no attempt", {}, QStringLiteral("common/echo"), noAuth({.retryCount = 0}), "except", "未知错误", 0, 0},
        {"401", {}, QStringLiteral("unauthorised"), noAuth({}), "except", "网络异常或服务器无响应", 1, 0},
        {"500", {}, QStringLiteral("broken"), noAuth({}), "except", "网络异常或服务器无响应", 1, 0},
        {"redirect not followed", {}, QStringLiteral("moved"), noAuth({}), "except", "网络异常或服务器无响应", 1, 0},
        {"token rejected", {}, QStringLiteral("rejected"), noAuth({}), "token_not_valid", "令牌无效", 1, 1},
        {"empty object", {}, QStringLiteral("empty"), noAuth({}), "fail", "发生错误", 1, 0},
        {"state only", {}, QStringLiteral("bare"), noAuth({}), "ok", "发生错误", 1, 0},
        {"not JSON", {}, QStringLiteral("html"), noAuth({}), "except", "网络异常或服务器无响应", 1, 0},
        {"msg not a text", {}, QStringLiteral("number-msg"), noAuth({}), "except", "网络异常或服务器无响应", 1, 0},
        {"nested too deep", {}, QStringLiteral("deep"), noAuth({}), "except", "网络异常或服务器无响应", 1, 0},
        {"other 2xx read as it comes", {}, QStringLiteral("created"), noAuth({}), "ok", "建", 1, 0},
        {"larger than the bound", {}, QStringLiteral("huge"), noAuth({}), "except", "网络异常或服务器无响应", 1, 0},
        {"cancelled",
         {},
         QStringLiteral("common/echo"),
         noAuth({.cancelToken = cancelled}),
         "except",
         "网络异常或服务器无响应",
         0,
         0},
        {"patch",
         {},
         QStringLiteral("common/echo"),
         noAuth({.method = QStringLiteral("patch")}),
         "except",
         "网络异常或服务器无响应",
         0,
         0},
        {"no server address", [this] { http.setBaseUrl(QString()); }, QStringLiteral("common/echo"), noAuth({}),
         "except", "服务器地址未设置", 0, 0},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every case starts from the same address and signed out, whatever the one before it
        // changed.
        http.setBaseUrl(server.baseUrl() + QLatin1Char('/'));
        signInForTest(0);
        if (testCase.before)
            testCase.before();
        // The server keeps its requests for the whole test, so only the difference belongs to this
        // case.
        const int sentBefore = int(server.requests().size());
        needLogins = 0;
        const ResponseBean answer = call(testCase.path, testCase.options);
        // Lets queued work run before anything is counted, so a late event or request is not
        // missed.
        drainEvents();
        EXPECT_EQ(answer.state, QString::fromUtf8(testCase.state));
        EXPECT_EQ(answer.msg, QString::fromUtf8(testCase.msg));
        EXPECT_EQ(int(server.requests().size()) - sentBefore, testCase.sent);
        EXPECT_EQ(needLogins, testCase.needLogin);
    }
    // The full address must have reached the other server, which the counts inside the loop cannot
    // show.
    EXPECT_EQ(foreign.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, QStringLiteral("/common/echo")) << "joined without another /";
    // The garbage token asked for a login too, but without a notice; the single message comes from
    // the token the server rejected.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("token过期，请重新登录")}) << "once, for the one answer";
    EXPECT_EQ(call(QStringLiteral("bare"), noAuth({})).data, Json(nullptr)) << "a success without data";
}

TEST_F(HttpControllerTest, ParametersLoseTheirNullsAndCarryTheDeviceBlock)
{
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/common/echo"), QStringLiteral("ok"));
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/echo"), QStringLiteral("ok"));
    signInForTest(12);
    // One entry to be dropped, one to be replaced and one to pass through unchanged.
    const Json params {{"a", nullptr}, {"device", {{"id", "mine"}}}, {"b", 2}};
    call(QStringLiteral("common/echo"), {.params = params});
    const Json sent = bodyOf(server.requests().last());
    EXPECT_FALSE(sent.contains("a"));
    EXPECT_EQ(sent["b"], 2);
    ASSERT_TRUE(sent["device"].is_object());
    // Exactly sign, ver and uid: the block replaces the caller's entry and is not merged with it.
    EXPECT_EQ(sent["device"].size(), 3u) << sent.dump();
    EXPECT_EQ(sent["device"]["uid"], 12);
    EXPECT_TRUE(sent["device"]["sign"].is_string());
    EXPECT_TRUE(sent["device"]["ver"].is_string());
    EXPECT_FALSE(sent["device"].contains("id")) << "the caller's device entry is replaced";

    call(QStringLiteral("common/echo"), {.params = params, .removeNull = false});
    // With removeNull off the entry is sent as an explicit null, which differs from leaving it
    // out.
    EXPECT_TRUE(bodyOf(server.requests().last())["a"].is_null());

    // A query names nested entries with brackets.
    call(QStringLiteral("common/echo"),
         {.method = QStringLiteral("get"), .params = Json {{"o", {{"k", "v w"}}}, {"n", 3}}});
    // The map sorts the names, so the comparison does not depend on the order in which the query
    // was built.
    QMap<QString, QString> query;
    for (const auto &[name, value] : server.requests().last().query.queryItems(QUrl::FullyDecoded))
        query.insert(name, value);
    // The nested entry o with the key k becomes o[k], and the device block is flattened the same
    // way. The null-free top-level number n keeps its plain name.
    EXPECT_EQ(query.keys(),
              (QStringList {QStringLiteral("device[sign]"), QStringLiteral("device[uid]"),
                            QStringLiteral("device[ver]"), QStringLiteral("n"), QStringLiteral("o[k]")}));
    EXPECT_EQ(query.value(QStringLiteral("o[k]")), QStringLiteral("v w"));
    EXPECT_EQ(query.value(QStringLiteral("n")), QStringLiteral("3"));
    EXPECT_EQ(query.value(QStringLiteral("device[uid]")), QStringLiteral("12"));
}

TEST_F(HttpControllerTest, AFileMakesTheBodyAMultipartForm)
{
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/upload"), QStringLiteral("ok"));
    QTemporaryDir folder;
    // The space and the Chinese characters test that the file name survives the form's part
    // header.
    const QString path = folder.filePath(QStringLiteral("发票 1.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 bytes");
    // Closing flushes the bytes, so the upload reads the whole file.
    file.close();
    signInForTest(5);
    call(QStringLiteral("upload"), {.params = Json {{"kind", "pdf"}}, .file = path});
    const std::optional<QList<FakeFormPart>> parts = formParts(server.requests().last());
    ASSERT_TRUE(parts.has_value());
    QStringList names;
    for (const FakeFormPart &part : *parts)
        names.append(part.name);
    // Parameters come first in the order given, then the device block, and the file is last. The
    // checks below rely on this order.
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("kind"), QStringLiteral("device[sign]"), QStringLiteral("device[ver]"),
                            QStringLiteral("device[uid]"), QStringLiteral("file")}));
    EXPECT_EQ(parts->last().fileName, QStringLiteral("发票 1.pdf"));
    EXPECT_EQ(parts->last().body, QByteArray("%PDF-1.4 bytes"));
    // Index 3 is device[uid]; a form carries the number as text.
    EXPECT_EQ(parts->at(3).body, QByteArray("5"));
}

TEST_F(HttpControllerTest, OnlyTimeOutsAreTriedAgainAfterDoublingPauses)
{
    // Installed before the request starts, so that the request's timers run on the test's clock.
    ScopedManualTimers timers;
    server.reply(QStringLiteral("GET"), QStringLiteral("/slow"), FakeResponse {200, {}, "application/json", true});
    // retryCount is the number of attempts in all, not of repeats: 3 gives the first request and
    // two more.
    Started running = start(http.request(QStringLiteral("slow"),
                                         {.method = QStringLiteral("GET"),
                                          .checkAuth = false,
                                          .retryCount = 3,
                                          .receiveTimeout = 10000,
                                          .showloading = true}));
    const auto sent = [&] { return int(server.requestsTo(QStringLiteral("/slow")).size()); };
    ASSERT_TRUE(processEventsUntil([&] { return sent() == 1; }));
    // 10 s of this call's own limit, not the client's 30 s.
    timers.advance(9999);
    // At 9999 ms the limit is still one millisecond away, so even after all queued events no
    // answer may be there.
    drainEvents();
    EXPECT_FALSE(running.result->has_value());
    // Each pass ends one attempt and starts the next. With the 9999 ms already passed, 1 ms brings
    // the time-out, the pause of 300 ms follows, and the new request uses up 9999 ms of its own
    // limit. The second pass does the same with 600 ms. The whole run takes 10000 + 300 + 10000 +
    // 600 + 10000 = 30900 ms on the manual clock.
    for (const qint64 pause : {300, 600}) {
        timers.advance(1);
        // The time-out lands once the aborted reply came back.
        ASSERT_TRUE(processEventsUntil([&] { return timers.source.pendingCount() == 1; }));
        // Stops 1 ms before the pause is over, at 299 or 599 ms, to show that the next request
        // does not go out early.
        timers.advance(pause - 1);
        drainEvents();
        EXPECT_EQ(sent(), pause == 300 ? 1 : 2) << "the pause is " << pause << " ms";
        timers.advance(1);
        ASSERT_TRUE(processEventsUntil([&] { return sent() == (pause == 300 ? 2 : 3); }));
        timers.advance(9999);
    }
    // Ends the third attempt. No pause follows it, so the result arrives without moving the clock
    // again.
    timers.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return running.result->has_value(); }));
    EXPECT_EQ(running.result->value().state, QStringLiteral("except"));
    EXPECT_EQ(running.result->value().msg, QStringLiteral("网络异常或服务器无响应"));
    EXPECT_EQ(sent(), 3);
    // One indicator spans all three attempts and their pauses instead of flickering with each.
    EXPECT_EQ(toasts.loadingShown, 1);
    EXPECT_EQ(toasts.loadingHidden, 1);
}

// The access token's lifetime decides whether a refresh runs first.
TEST_F(HttpControllerTest, TokensCloseToExpiryAreRefreshedFirst)
{
    // Sends the authorization header back as the data, so the answer itself shows which token the
    // request carried.
    server.on(QStringLiteral("POST"), QStringLiteral("/users/profile"), [](const FakeRequest &request) {
        return FakeResponse {
            200,
            FakeServer::envelope(QStringLiteral("ok"),
                                 QString::fromLatin1(request.headers.value("authorization")).toStdString())};
    });
    const struct
    {
        const char *name;
        // The limit for an early refresh lies between the 100 and 200 hours used here. A negative
        // value is a token that has already expired.
        qint64 hoursLeft;
        // A refused refresh matters only if the old token is no longer valid. With 100 hours left
        // the call goes on with it, but after expiry it ends as need_auth.
        bool refreshAnswers;
        const char *state;
        bool newBearer;
        int refreshes;
    } cases[] = {
        {"200 h left", 200, true, "ok", false, 0},
        {"100 h left", 100, true, "ok", true, 1},
        {"100 h left, refresh refused", 100, false, "ok", false, 1},
        {"expired, refresh refused", -1, false, "need_auth", false, 1},
        {"expired, refreshed", -1, true, "ok", true, 1},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // With -1 hour this is -3600 s, a token that ran out an hour ago.
        const QString old = testAccessToken(testCase.hoursLeft * 3600, QStringLiteral("old"));
        // 30 days are 720 hours, far more than the 200 that need no refresh.
        const QString fresh = testAccessToken(30LL * 24 * 3600, QStringLiteral("fresh"));
        signInForTest(7, old);
        // The signed-in user's refresh token is refresh-7, as the check of the request body
        // confirms. A server that expects any other text turns it down.
        server.serveTokenRefresh(testCase.refreshAnswers ? QStringLiteral("refresh-7") : QStringLiteral("other"),
                                 [fresh] { return fresh; });
        const int refreshesBefore = int(server.requestsTo(QStringLiteral("/users/refresh_token")).size());
        const ResponseBean answer = call(QStringLiteral("users/profile"));
        const QList<FakeRequest> refreshes = server.requestsTo(QStringLiteral("/users/refresh_token"));
        EXPECT_EQ(int(refreshes.size()) - refreshesBefore, testCase.refreshes);
        EXPECT_EQ(answer.state, QString::fromUtf8(testCase.state));
        // A need_auth answer never reached the profile route, so there is no echoed header to
        // compare.
        if (answer.success())
            EXPECT_EQ(answer.data, Json(("Bearer " + (testCase.newBearer ? fresh : old)).toStdString()));
        if (testCase.refreshes > 0) {
            // The refresh proves itself by the token in its body and goes out without a bearer.
            EXPECT_EQ(bodyOf(refreshes.last())["refresh"], "refresh-7");
            EXPECT_FALSE(refreshes.last().headers.contains("authorization"));
        }
        if (testCase.newBearer) {
            // Both new tokens have to be stored. The server hands out a new refresh token as well,
            // and keeping the old one would make the next refresh fail.
            EXPECT_EQ(UserController::instance().token(), fresh);
            EXPECT_EQ(UserController::instance().user().get()->refreshToken, server.currentRefreshToken());
        }
    }
}

TEST_F(HttpControllerTest, TwoRequestsNearExpiryMakeOneRefresh)
{
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/profile"), QStringLiteral("ok"));
    const QString fresh = testAccessToken(30LL * 24 * 3600, QStringLiteral("fresh"));
    // The last argument makes the server hold the refresh answer back, which keeps the refresh
    // open while the second request starts.
    server.serveTokenRefresh(
        QStringLiteral("refresh-7"), [fresh] { return fresh; }, true);
    // One hour left, so both requests need a refresh before they can be sent.
    signInForTest(7, testAccessToken(3600));
    Started first = start(http.request(QStringLiteral("users/profile")));
    Started second = start(http.request(QStringLiteral("users/profile")));
    ASSERT_TRUE(processEventsUntil([&] { return server.heldCount() == 1; }));
    // Gives the second request every chance to send a refresh of its own before the held answers
    // are counted.
    drainEvents();
    EXPECT_EQ(server.heldCount(), 1) << "the second waits for the first refresh";
    server.releaseHeld();
    // Both are waited for together, as either may finish first once the shared refresh is through.
    ASSERT_TRUE(processEventsUntil([&] { return first.result->has_value() && second.result->has_value(); }));
    EXPECT_TRUE(first.result->value().success());
    EXPECT_TRUE(second.result->value().success()) << second.result->value().msg.toStdString();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/users/refresh_token")).size(), 1);
    // Neither request may go out with the token it found when it started.
    const QList<FakeRequest> calls = server.requestsTo(QStringLiteral("/users/profile"));
    ASSERT_EQ(calls.size(), 2);
    for (const FakeRequest &request : calls)
        EXPECT_EQ(request.headers.value("authorization"), "Bearer " + fresh.toLatin1());
}

TEST_F(HttpControllerTest, TheBearerGoesOnlyToOwnHostsAndNeverAfterSignOut)
{
    // Its address differs from the client's base address, which makes it a foreign host.
    FakeServer foreign;
    for (FakeServer *each : {&server, &foreign})
        each->replyEnvelope(QStringLiteral("POST"), QStringLiteral("/p"), QStringLiteral("ok"));
    const QString token = testAccessToken();
    signInForTest(3, token);
    // Reads the latest request, so it has to be called right after the call it checks.
    const auto bearerOf = [](const FakeServer &at) { return at.requests().last().headers.value("authorization"); };

    call(QStringLiteral("p"));
    EXPECT_EQ(bearerOf(server), "Bearer " + token.toLatin1());
    call(QStringLiteral("p"), {.checkAuth = false});
    EXPECT_TRUE(bearerOf(server).isEmpty()) << "only with checkAuth";
    // The foreign call keeps checkAuth on and still succeeds; only the bearer is held back.
    EXPECT_TRUE(call(foreign.baseUrl() + QStringLiteral("/p")).success());
    EXPECT_TRUE(bearerOf(foreign).isEmpty()) << "not to another host";

    signInForTest(0);
    // With checkAuth off the request does go out while signed out, so there is a header to look
    // at.
    call(QStringLiteral("p"), {.checkAuth = false});
    EXPECT_TRUE(bearerOf(server).isEmpty()) << "not after sign-out";
    const int sent = int(server.requests().size());
    EXPECT_EQ(call(QStringLiteral("p")).state, QStringLiteral("need_auth"));
    // The refusal happens in the client, so the server's count must not move.
    EXPECT_EQ(int(server.requests().size()), sent);
}

TEST_F(HttpControllerTest, ConfiguredUtilityHostNeedsHttpsAndTrust)
{
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("app_settings.json"));
    const auto writeSettings = [&](const QString &trusted) {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(
            Json {{"util_host", "https://util.default.example"}, {"trusted_util_hosts", trusted.toStdString()}}
                .dump()));
        file.close();
        qputenv("PIMO_APP_SETTINGS", settings.toLocal8Bit());
        AppSettings::instance().reload();
    };
    std::optional<QString> configured;
    // The callback reads the local variable at the time of each query, so the loop only has to
    // assign a new value. It also means that the callback must be removed before the variable goes
    // out of scope.
    http.setConfiguredUtilHost([&] { return configured; });
    // Trusted hosts are listed in one text, separated by commas, with spaces allowed. The default
    // host is not in the list and is used all the same.
    writeSettings(QStringLiteral("util.example.com, other.example"));
    // An address is taken only if it is https and its host is in the list; anything else falls
    // back to the default, with a slash added. The last entry merely begins with a trusted name,
    // so the host has to match as a whole.
    const struct
    {
        std::optional<QString> configured;
        const char *expected;
    } cases[] = {
        {std::nullopt, "https://util.default.example/"},
        {QStringLiteral("https://util.example.com/"), "https://util.example.com/"},
        {QStringLiteral("http://util.example.com/"), "https://util.default.example/"},
        {QStringLiteral("https://evil.example/"), "https://util.default.example/"},
        {QStringLiteral("https://util.example.com.evil.example/"), "https://util.default.example/"},
    };
    for (const auto &testCase : cases) {
        configured = testCase.configured;
        EXPECT_EQ(http.utilHost(), QString::fromUtf8(testCase.expected))
            << testCase.configured.value_or(QStringLiteral("none")).toStdString();
    }
    configured = QStringLiteral("https://util.example.com/");
    EXPECT_TRUE(http.isOwnAddress(QUrl(QStringLiteral("https://util.example.com/ai/ocr_invoice/"))));
    // The port belongs to the comparison: 8443 is not the default https port, so the same host is
    // no longer an own address.
    EXPECT_FALSE(http.isOwnAddress(QUrl(QStringLiteral("https://util.example.com:8443/ai/"))));
    // Done before the locals are destroyed, because the client outlives this test and the callback
    // refers to them.
    http.setConfiguredUtilHost({});
    qunsetenv("PIMO_APP_SETTINGS");
    AppSettings::instance().reload();
}

TEST(JsonWebTokenTest, OnlyTheExpiryOfAWellFormedTokenIsRead)
{
    // Only the payload varies; header and signature are fixed text. The payload is base64url
    // without padding, the form a token uses.
    const auto token = [](const QByteArray &payload) {
        return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
            + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".sig");
    };
    EXPECT_EQ(JsonWebToken::expiry(token(R"({"exp":1700000000})")), 1700000000);
    // A fraction is cut off, not rounded: .7 does not lead to the next second.
    EXPECT_EQ(JsonWebToken::expiry(token(R"({"exp":1700000000.7})")), 1700000000);
    // These fail at different stages: the number of parts, the base64, the JSON type, and the kind
    // or range of exp. The padded payload is valid JSON, as leading spaces are allowed, so only
    // its length is wrong; 1e300 is a number but fits no integer.
    for (const QString &malformed :
         {QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("a.b"), QStringLiteral("a..c"),
          QStringLiteral("a.!!!.c"), token(R"([1])"), token(R"({"exp":"soon"})"), token(R"({"sub":1})"),
          token(QByteArray(JsonWebToken::kMaxPayloadBytes + 1, ' ') + R"({"exp":1})"), token(R"({"exp":1e300})")})
        EXPECT_THROW(JsonWebToken::expiry(malformed), FormatError) << malformed.toStdString();
}

TEST(ResponseBeanTest, ReadsTheEnvelopeAndWritesItForTheLog)
{
    // A null counts as missing for state and msg, so both get their defaults, and a missing state
    // means failure.
    const ResponseBean bean = ResponseBean::fromJson(Json {{"state", nullptr}, {"msg", nullptr}, {"data", {1, 2}}});
    EXPECT_EQ(bean.state, QStringLiteral("fail"));
    EXPECT_EQ(bean.msg, QStringLiteral("发生错误"));
    EXPECT_FALSE(bean.success());
    EXPECT_EQ(bean.toJson(), (Json {{"data", {1, 2}}, {"state", "fail"}, {"msg", "发生错误"}}));
    EXPECT_TRUE(ResponseBean::fromJson(Json {{"state", "ok"}}).success());
    // A value of the wrong type is an error and is not replaced by a default, unlike a null.
    EXPECT_THROW(ResponseBean::fromJson(Json {{"state", 1}}), FormatError);
    EXPECT_THROW(ResponseBean::fromJson(Json::array()), FormatError);
    EXPECT_THROW(ResponseBean::fromJson(Json::parse(R"({"state":"ok","data":)" + deepArrayText() + "}")), FormatError);
}

// What a failure tells the user: the server's own message, or, for a call
// refused before it was sent because nobody is signed in, to sign in.
TEST(ResponseBeanTest, TheShownMessageSaysToSignInOnlyWhereTheRefusalHasNoneOfItsOwn)
{
    // The third row shows that an empty message stays empty for other failures; the text about
    // signing in belongs to need_auth alone.
    const struct
    {
        const char *state;
        const char *msg;
        const char *shown;
    } cases[] = {
        {"need_auth", "", "请先登录"},
        {"need_auth", "登录已过期", "登录已过期"},
        {"fail", "", ""},
        {"except", "网络异常或服务器无响应", "网络异常或服务器无响应"},
        {"ok", "", ""},
    };
    for (const auto &c : cases) {
        const ResponseBean bean {QString::fromUtf8(c.state), QString::fromUtf8(c.msg), nullptr};
        EXPECT_EQ(bean.shownMessage(), QString::fromUtf8(c.shown)) << c.state << " " << c.msg;
    }
}

TEST_F(HttpControllerTest, BatchDeleteSendsOnlyTheUsersOwnAddresses)
{
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/qcloud_batch_delete"), QStringLiteral("ok"));
    // For user 42 only the first entry qualifies. The 420 in the third shows that the id is
    // compared as a whole path segment and not as a prefix.
    const QStringList references {
        QStringLiteral("https://bucket.example.com/42/bill/a.jpg"),
        QStringLiteral("https://bucket.example.com/77/bill/other-user.jpg"),
        QStringLiteral("https://bucket.example.com/420/bill/prefix-lookalike.jpg"),
        QStringLiteral("webdav://images/b.jpg"),
        QStringLiteral("webdav://pimo/images/c.jpg"),
        QStringLiteral("webdav://images/../../etc/passwd"),
        QStringLiteral("webdav://..\\secrets"),
        QStringLiteral("/home/user/local.jpg"),
    };

    awaitTask(Apis::batchDeleteImage(references));
    // Without a user no address can be somebody's own, so the call returns without a request.
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/users/qcloud_batch_delete")).isEmpty()) << "nobody signed in";
    // This choice needs no user. The scheme is stripped and only the path below images is left;
    // entries with .. or another top folder are passed over.
    EXPECT_EQ(Apis::webDavPathsToDelete(references), QStringList {QStringLiteral("images/b.jpg")});

    signInForTest(42);
    awaitTask(Apis::batchDeleteImage(references));
    const QList<FakeRequest> posted = server.requestsTo(QStringLiteral("/users/qcloud_batch_delete"));
    ASSERT_EQ(posted.size(), 1);
    // The list is filtered entry by entry, so the foreign ones do not stop the user's own from
    // being deleted.
    EXPECT_EQ(bodyOf(posted.first())["urls"], Json::parse(R"(["https://bucket.example.com/42/bill/a.jpg"])"));

    awaitTask(Apis::batchDeleteImage({QStringLiteral("https://bucket.example.com/77/x.jpg")}));
    // The filter leaves nothing here, and an empty list is not sent; the count stays at the one
    // earlier request.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/users/qcloud_batch_delete")).size(), 1) << "nothing of the user's";
}

} // namespace
