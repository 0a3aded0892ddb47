/*
 * Checks the Apis, ApisThemeShare and ApisUtil calls through the shared HttpController against
 * fake servers. One test walks a table twice, signed out and then signed in, and compares the
 * recorded requests with its rows; another feeds failed or malformed envelopes and checks what the
 * caller gets back. The utility tests extend the base fixture with a second server behind the
 * util_host setting, so requests to the two hosts are recorded apart. Base URL, toast presenter
 * and signed-in user outlive a single test, so the fixture sets the first two before a test and
 * resets presenter and user after it.
 */
#include "common/digests.h"
#include "common/toast.h"
#include "core/beans/e_invoice_ocr_result.h"
#include "core/beans/user_bind_info.h"
#include "core/beans/version.h"
#include "core/http/apis.h"
#include "core/http/apis_theme_share.h"
#include "core/http/apis_util.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "support/signed_in_user.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// Expected password values are made with this digest, so a row such as login with "pw" fails if
// the plain text is sent.
QString md5(const char *text)
{
    return generateMD5(QString::fromUtf8(text));
}

// Signs nobody in by itself: a test picks its own user, since several of them check the signed-out
// behaviour too.
class ApisEndpointsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // The presenter was given the address of a fixture member, so it has to be unset before
        // that member is destroyed.
        setToastPresenter(nullptr);
        signInForTest(0);
        // The server is still alive at this point; the members are destroyed after TearDown
        // returns.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    FakeServer server;
    // Collects the messages shown to the user, so a test can compare the whole list and also
    // notice a toast that should not have appeared.
    RecordingToasts toasts;
};

// Every wrapper's method, path, parameters and sign-in need, as the server sees them.
TEST_F(ApisEndpointsTest, EachWrapperSendsItsPathAndParameters)
{
    // Query values are expected as text and JSON body values with their own types: announceDetail
    // expects uid "9" in its GET query, sendSmsCode with "bind" expects uid 9 in its POST body. A
    // new row must follow the same split.
    const struct
    {
        const char *name;
        // The wrappers return different types, so each lambda awaits its call and drops the
        // result, which lets all rows share one signature. Being functions, they can also be run
        // once per sign-in state, and nothing is sent while the table is built.
        std::function<QCoro::Task<>()> call;
        const char *method;
        const char *path;
        // The complete set of parameters, so an extra key fails as surely as a missing one.
        // Defaults added by a wrapper belong here too, such as page_size "20", or "200" for
        // billTypeIcons.
        Json params;
        // True means that nothing is sent while signed out and that the signed-in request carries
        // an authorization header. False means that the request goes out without that header even
        // when a user is signed in.
        bool auth;
    } cases[] = {
        {"login",
         []() -> QCoro::Task<> { co_await Apis::login(QStringLiteral("u"), QStringLiteral("pw")); },
         "POST",
         "/users/account_login",
         {{"username", "u"}, {"password", md5("pw").toStdString()}},
         false},
        {"loginBySms",
         []() -> QCoro::Task<> { co_await Apis::loginBySms(QStringLiteral("138"), QStringLiteral("1234")); },
         "POST",
         "/users/sms_login",
         {{"mobile", "138"}, {"code", "1234"}},
         false},
        {"loginByEmail",
         []() -> QCoro::Task<> { co_await Apis::loginByEmail(QStringLiteral("a@b"), QStringLiteral("12")); },
         "POST",
         "/users/email_login",
         {{"mail", "a@b"}, {"code", "12"}},
         false},
        {"loginByWechatPc",
         []() -> QCoro::Task<> { co_await Apis::loginByWechatPc(QStringLiteral("wx")); },
         "POST",
         "/users/wx_pc_login",
         {{"code", "wx"}},
         false},
        {"sendSmsCode bind",
         []() -> QCoro::Task<> { co_await Apis::sendSmsCode(QStringLiteral("138"), QStringLiteral("bind")); },
         "POST",
         "/users/sms_send",
         {{"mobile", "138"}, {"type", "bind"}, {"uid", 9}},
         false},
        {"sendSmsCode login",
         []() -> QCoro::Task<> { co_await Apis::sendSmsCode(QStringLiteral("138"), QStringLiteral("login")); },
         "POST",
         "/users/sms_send",
         {{"mobile", "138"}, {"type", "login"}},
         false},
        {"sendEmailCode",
         []() -> QCoro::Task<> { co_await Apis::sendEmailCode(QStringLiteral("a@b"), QStringLiteral("forget_pwd")); },
         "POST",
         "/users/email_send",
         {{"email", "a@b"}, {"type", "forget_pwd"}},
         false},
        {"getProfile", []() -> QCoro::Task<> { co_await Apis::getProfile(); }, "GET", "/users/profile", Json::object(),
         true},
        {"setProfile",
         []() -> QCoro::Task<> {
             // The given object is the whole body; the wrapper adds neither a user id nor any
             // other key.
             co_await Apis::setProfile(Json {{"nickname", "x"}});
         },
         "POST",
         "/users/profile",
         {{"nickname", "x"}},
         true},
        {"resetPassword with an empty old one",
         []() -> QCoro::Task<> { co_await Apis::resetPassword(QString(), QStringLiteral("new")); },
         "POST",
         "/users/account_reset_password",
         {{"old_password", md5("").toStdString()}, {"new_password", md5("new").toStdString()}},
         true},
        {"forgetPassword",
         []() -> QCoro::Task<> {
             // Of the four arguments only the password is digested; account, type and code go out
             // as given.
             co_await Apis::forgetPassword(QStringLiteral("acc"), QStringLiteral("mail"), QStringLiteral("123"),
                                           QStringLiteral("pw"));
         },
         "POST",
         "/users/account_forget_password",
         {{"account", "acc"}, {"type", "mail"}, {"code", "123"}, {"password", md5("pw").toStdString()}},
         false},
        {"accountExist",
         []() -> QCoro::Task<> { co_await Apis::accountExist(QStringLiteral("name")); },
         "POST",
         "/users/account_exist",
         {{"account", "name"}, {"type", "username"}},
         false},
        {"accountBind apple only",
         []() -> QCoro::Task<> { co_await Apis::accountBind({.appleToken = QStringLiteral("t")}); },
         "POST",
         "/users/bind",
         {{"apple_token", "t"}},
         true},
        {"accountBind user name",
         []() -> QCoro::Task<> {
             // Fields left unset are left out of the body: this call sends no apple_token, just as
             // the row before it sends no username or password.
             co_await Apis::accountBind({.username = QStringLiteral("u"), .password = QStringLiteral("p")});
         },
         "POST",
         "/users/bind",
         {{"username", "u"}, {"password", md5("p").toStdString()}},
         true},
        {"accountBindInfo", []() -> QCoro::Task<> { co_await Apis::accountBindInfo(); }, "GET", "/users/bind",
         Json::object(), true},
        {"accountUnbind",
         []() -> QCoro::Task<> { co_await Apis::accountUnbind(QStringLiteral("mail")); },
         "DELETE",
         "/users/bind",
         {{"type", "mail"}},
         true},
        {"accountLogoff", []() -> QCoro::Task<> { co_await Apis::accountLogoff(); }, "DELETE", "/users/account_logoff",
         Json::object(), true},
        {"shareHistory", []() -> QCoro::Task<> { co_await Apis::shareHistory(); }, "POST", "/users/share_history",
         Json::object(), true},
        {"goldHistory", []() -> QCoro::Task<> { co_await Apis::goldHistory(); }, "GET", "/common/gold_history",
         Json::object(), false},
        {"subscriptionIcons",
         []() -> QCoro::Task<> { co_await Apis::subscriptionIcons(QStringLiteral("CN"), QStringLiteral("影音")); },
         "GET",
         "/common/subscription_icons",
         {{"keyword", "影音"}, {"country", "CN"}},
         true},
        {"subscriptionIcons without keyword",
         []() -> QCoro::Task<> { co_await Apis::subscriptionIcons(QStringLiteral("CN")); },
         "GET",
         "/common/subscription_icons",
         {{"country", "CN"}},
         true},
        {"appVersions",
         []() -> QCoro::Task<> { co_await Apis::appVersions(2); },
         "GET",
         "/common/app_versions",
         {{"page", "2"}, {"page_size", "20"}, {"platform", "macos"}},
         false},
        {"announceDetail",
         []() -> QCoro::Task<> { co_await Apis::announceDetail(5); },
         "GET",
         "/common/announce_detail",
         {{"id", "5"}, {"uid", "9"}},
         false},
        {"queryThemes",
         []() -> QCoro::Task<> { co_await ApisThemeShare::queryThemes(3, 1, QStringLiteral("hot")); },
         "GET",
         "/theme_share/themes/",
         {{"category_id", "3"}, {"page", "1"}, {"page_size", "20"}, {"sort_by", "hot"}, {"uid", "9"}},
         false},
        {"queryBillTypes",
         []() -> QCoro::Task<> { co_await ApisThemeShare::queryBillTypes(QStringLiteral("new"), 2); },
         "GET",
         "/theme_share/bill_types/",
         {{"page", "2"}, {"page_size", "20"}, {"sort_by", "new"}, {"uid", "9"}},
         false},
        {"myShareThemes",
         []() -> QCoro::Task<> { co_await ApisThemeShare::myShareThemes(1); },
         "GET",
         "/theme_share/themes/user/",
         {{"page", "1"}, {"page_size", "20"}},
         true},
        {"myLikeThemes",
         []() -> QCoro::Task<> { co_await ApisThemeShare::myLikeThemes(1); },
         "GET",
         "/theme_share/themes/user/likes/",
         {{"page", "1"}, {"page_size", "20"}},
         true},
        {"queryAdminApprovalThemes",
         []() -> QCoro::Task<> { co_await ApisThemeShare::queryAdminApprovalThemes(4); },
         "GET",
         "/theme_share/admin/approvals",
         {{"page", "4"}, {"page_size", "20"}},
         true},
        {"themeDetail",
         []() -> QCoro::Task<> { co_await ApisThemeShare::themeDetail(42); },
         "GET",
         "/theme_share/themes/42/",
         {{"uid", "9"}},
         false},
        {"likeOrUnlikeTheme", []() -> QCoro::Task<> { co_await ApisThemeShare::likeOrUnlikeTheme(42); }, "POST",
         "/theme_share/themes/42/like/", Json::object(), true},
        {"deleteTheme", []() -> QCoro::Task<> { co_await ApisThemeShare::deleteTheme(42); }, "DELETE",
         "/theme_share/themes/42/delete/", Json::object(), true},
        {"queryCategories",
         []() -> QCoro::Task<> { co_await ApisThemeShare::queryCategories(); },
         "GET",
         "/theme_share/categories",
         {{"uid", "9"}},
         false},
        {"billTypeIcons",
         []() -> QCoro::Task<> { co_await ApisThemeShare::billTypeIcons(nullptr, QStringLiteral("餐"), 1); },
         "GET",
         "/theme_share/bill_type_icons/",
         {{"keyword", "餐"}, {"page", "1"}, {"page_size", "200"}},
         false},
        {"createThemeShare",
         []() -> QCoro::Task<> {
             // The absent first argument leaves no key in the body. The three images are joined
             // into the one string "a,b,c", while layout and settings stay JSON objects, and
             // settings is sent even when empty.
             co_await ApisThemeShare::createThemeShare(std::nullopt,
                                                       {QStringLiteral("春"),
                                                        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                                        Json {{"k", 1}},
                                                        Json::object()});
         },
         "POST",
         "/theme_share/create_theme/",
         {{"title", "春"}, {"preview_images", "a,b,c"}, {"layout", {{"k", 1}}}, {"settings", Json::object()}},
         true},
        {"adminReject with an empty reason",
         []() -> QCoro::Task<> { co_await ApisThemeShare::adminReject(42, QString()); },
         "POST",
         "/theme_share/admin/42/approve/",
         {{"operate", "reject"}, {"reason", ""}},
         true},
        {"adminChangeCategories",
         []() -> QCoro::Task<> {
             // The reject, change_categories, agree and set_main_image calls all post to the same
             // approve path, and operate alone tells them apart. A rejection therefore also goes
             // to a path ending in approve.
             co_await ApisThemeShare::adminChangeCategories(42, {1, 2});
         },
         "POST",
         "/theme_share/admin/42/approve/",
         {{"operate", "change_categories"}, {"categories", {1, 2}}},
         true},
        {"adminAgree",
         []() -> QCoro::Task<> { co_await ApisThemeShare::adminAgree(42, {3}); },
         "POST",
         "/theme_share/admin/42/approve/",
         {{"operate", "agree"}, {"categories", {3}}},
         true},
        {"adminSetMainImage",
         []() -> QCoro::Task<> { co_await ApisThemeShare::adminSetMainImage(42, QStringLiteral("u")); },
         "POST",
         "/theme_share/admin/42/approve/",
         {{"operate", "set_main_image"}, {"url", "u"}},
         true},
    };
    // All replies are in place before the first call. Rows sharing a method and path, such as the
    // two sms_send ones, get the same reply, so it does not matter which of them set it last.
    for (const auto &testCase : cases)
        server.replyEnvelope(QString::fromLatin1(testCase.method), QString::fromLatin1(testCase.path),
                             QStringLiteral("ok"), Json::object());
    for (const bool signedIn : {false, true}) {
        // The 9 has to match the uid written in the rows; 0 means signed out.
        signInForTest(signedIn ? 9 : 0);
        for (const auto &testCase : cases) {
            SCOPED_TRACE(std::string(testCase.name) + (signedIn ? " signed in" : " signed out"));
            // The server keeps its requests across both passes, so a call is judged by how far it
            // moves this count.
            const int before = int(server.requests().size());
            awaitTask(testCase.call());
            // The await above must also finish for a refused call; a wrapper that waited for a
            // sign-in would hang here instead of returning.
            if (!signedIn && testCase.auth) {
                EXPECT_EQ(int(server.requests().size()), before) << "need_auth: nothing sent";
                continue;
            }
            // Signed out, the user id reads 0.
            if (!signedIn && (testCase.params.contains("uid")))
                continue;
            // Exactly one more request, which catches both a call that sends nothing and one that
            // sends twice. It is an ASSERT because last() would otherwise read the request of an
            // earlier row.
            ASSERT_EQ(int(server.requests().size()), before + 1);
            const FakeRequest &request = server.requests().last();
            EXPECT_EQ(request.method, QString::fromLatin1(testCase.method));
            // Numbers passed as ids are part of the path, so themeDetail(42) must arrive at
            // /theme_share/themes/42/.
            EXPECT_EQ(request.path, QString::fromLatin1(testCase.path));
            // Key order is no part of the wire form.
            EXPECT_EQ(nlohmann::json::parse(requestParams(request).dump()),
                      nlohmann::json::parse(testCase.params.dump()));
            // Checked in both directions: login and the other public calls must not pass on the
            // token of a user who happens to be signed in.
            EXPECT_EQ(request.headers.contains("authorization"), testCase.auth);
        }
    }
}

// The steps build on one another. A later reply for the same method and path takes the place of
// the earlier one, and both the toast list and the request count run through the whole test.
TEST_F(ApisEndpointsTest, WrappersTurnFailuresIntoTheirNeutralResults)
{
    signInForTest(9);
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/account_exist"), QStringLiteral("ok"));
    EXPECT_TRUE(awaitTask(Apis::accountExist(QStringLiteral("taken")))) << "ok means taken";
    // The same endpoint now fails, which accountExist reads as "name is free"; its bool therefore
    // cannot tell a free name from another failed answer.
    server.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/users/account_exist"), QStringLiteral("fail"));
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/users/bind"), QStringLiteral("ok"),
                         Json {{"mobile", "138"}, {"password", true}});
    EXPECT_FALSE(awaitTask(Apis::accountExist(QStringLiteral("free"))));
    const UserBindInfo bound = awaitTask(Apis::accountBindInfo());
    EXPECT_EQ(bound.mobile, QStringLiteral("138"));
    EXPECT_TRUE(bound.hasPassword);
    // The password flag is a string here and not a bool. It must read as false without throwing,
    // and the absent mobile as empty.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/users/bind"), QStringLiteral("ok"),
                         Json {{"password", "yes"}});
    const UserBindInfo unreadable = awaitTask(Apis::accountBindInfo());
    EXPECT_FALSE(unreadable.hasPassword);
    EXPECT_TRUE(unreadable.mobile.isEmpty());

    // An ok envelope whose results are null has to give an empty list, not an error.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_versions"), QStringLiteral("ok"),
                         Json {{"results", nullptr}});
    EXPECT_TRUE(awaitTask(Apis::appVersions(1)).isEmpty());
    // The array holds one object and the number 7. The number is skipped and the object kept, so
    // one bad entry does not cost the page.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/common/app_versions"), QStringLiteral("ok"),
                         Json {{"results", {{{"version_name", "1.2.0"}}, 7}}});
    const QList<Version> versions = awaitTask(Apis::appVersions(1));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions.first().versionName, QStringLiteral("1.2.0"));

    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/theme_share/categories"), QStringLiteral("ok"),
                         Json::array({{{"id", 1}, {"name", "简约"}}}));
    const auto categories = awaitTask(ApisThemeShare::queryCategories());
    // Categories come as an optional, so it must be known to hold a list before first() is read
    // from it.
    ASSERT_TRUE(categories.has_value());
    EXPECT_EQ(categories->first().name, QStringLiteral("简约"));
    // Unlike the optional categories, a failed icon query gives a plain result with count 0 and no
    // entries, which a caller can use without a check.
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/theme_share/bill_type_icons/"),
                         QStringLiteral("fail"));
    const ThemeBillTypeIconResult icons = awaitTask(ApisThemeShare::billTypeIcons(nullptr, QStringLiteral("x"), 1));
    EXPECT_EQ(icons.count, 0);
    EXPECT_TRUE(icons.results.isEmpty());

    // The failure has a text of its own, which must reach the user as a toast while the caller
    // just gets false.
    server.replyEnvelope(QStringLiteral("DELETE"), QStringLiteral("/theme_share/themes/3/delete/"),
                         QStringLiteral("fail"), nullptr, QStringLiteral("不能删除"));
    EXPECT_FALSE(awaitTask(ApisThemeShare::deleteTheme(3)));
    // The whole list is compared, so this also shows that the failures set up above without a
    // message left no toast.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("不能删除")});

    // From here to the end nothing may reach the server; the count is compared once, after the
    // last call.
    const int sent = int(server.requests().size());
    const Apis::ExchangeRateAnswer same = awaitTask(Apis::exchangerate(QStringLiteral("CNY"), QStringLiteral("CNY")));
    // Equal currencies are answered locally with exactly 1, so a plain comparison of doubles is
    // enough.
    EXPECT_EQ(same.rate, 1.0);
    // The usage report stays on this desktop: it answers "ok" and sends nothing.
    EXPECT_EQ(awaitTask(Apis::usageStats()).state, QStringLiteral("ok"));
    // Signing out in the middle lets the next calls show both refusals: accountBindInfo returns an
    // empty value, while subscriptionIcons, which returns the envelope, reports need_auth.
    signInForTest(0);
    EXPECT_EQ(awaitTask(Apis::usageStats()).state, QStringLiteral("ok")) << "signed out too";
    EXPECT_FALSE(awaitTask(Apis::accountBindInfo()).hasPassword);
    EXPECT_EQ(awaitTask(Apis::subscriptionIcons(QStringLiteral("CN"))).state, QStringLiteral("need_auth"));
    EXPECT_EQ(int(server.requests().size()), sent) << "no request for any of these";
}

// The utility service on a host of its own.
class ApisUtilTest : public ApisEndpointsTest
{
protected:
    void SetUp() override
    {
        // The base step comes first because it sets the main server's address and the toast
        // presenter, which these tests rely on as well.
        ApisEndpointsTest::SetUp();
        // The utility requests are expected to carry an authorization header, so a user has to be
        // signed in.
        signInForTest(9);
    }

    // Creates a file in the temporary folder and returns its full path. The QFile is closed when
    // it goes out of scope, which flushes the bytes before the caller hands the path to an upload.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Separate from the inherited server, so a utility request sent to the main host by mistake
    // would not show up in this one's list.
    FakeServer util;
    // Must stay below util: members are built in the order they are declared, and this initializer
    // reads util's address.
    ScopedAppSetting utilHost {"util_host", util.baseUrl() + QLatin1Char('/')};
    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir folder;
};

// Covers the two ways to ask, a form upload of the file or a JSON body with texts already
// recognised, and then the inputs and answers that must give no result.
TEST_F(ApisUtilTest, InvoiceRecognitionSendsTheFileOnlyWithoutTexts)
{
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"),
                       Json {{"seller_name", "某公司"}, {"amount_total", "1,200.50"}});
    // The upper-case suffix is deliberate: ocr_type is expected to be "pdf" whatever the case of
    // the file name.
    const QString pdf = writeFile(QStringLiteral("INVOICE.PDF"), "%PDF");
    // The two blanks in front of the path have to be trimmed, or the file would not be found.
    const auto result = awaitTask(ApisUtil::ocrInvoiceInfo(nullptr, QStringLiteral("  ") + pdf, {}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->sellerName, QStringLiteral("某公司"));
    const FakeRequest &withFile = util.requests().last();
    EXPECT_EQ(withFile.headers.value("authorization").left(7), "Bearer ") << "the utility host is ours";
    const auto parts = formParts(withFile);
    ASSERT_TRUE(parts.has_value());
    // Gathers the parts by name so that their order in the form does not matter. A repeated name
    // would keep just its last body.
    QMap<QString, QByteArray> fields;
    for (const FakeFormPart &part : *parts)
        fields.insert(part.name, part.body);
    EXPECT_EQ(fields.value(QStringLiteral("ocr_type")), "pdf");
    EXPECT_EQ(fields.value(QStringLiteral("file_path")), "INVOICE.PDF") << "no folder names leave the machine";
    EXPECT_EQ(fields.value(QStringLiteral("file")), "%PDF");
    EXPECT_FALSE(fields.contains(QStringLiteral("ocr_texts")));

    // With texts given, the same path sends neither the file nor its name; it still decides
    // ocr_type, which stays "pdf".
    awaitTask(ApisUtil::ocrInvoiceInfo(nullptr, pdf, {QStringLiteral("发票"), QStringLiteral("金额")}));
    const Json body = Json::parse(util.requests().last().body.toStdString());
    EXPECT_EQ(body["ocr_type"], "pdf");
    EXPECT_EQ(body["ocr_texts"], Json::array({"发票", "金额"}));
    EXPECT_FALSE(body.contains("file_path"));

    const int sent = int(util.requests().size());
    // A path of blanks counts as no path, and with no texts either there is nothing to send.
    EXPECT_FALSE(awaitTask(ApisUtil::ocrInvoiceInfo(nullptr, QStringLiteral(" "), {})).has_value());
    EXPECT_EQ(int(util.requests().size()), sent) << "nothing to read: no request";

    // An ok envelope is not enough: when the one field it fills is blank, the caller gets no
    // result, as if nothing had been recognised.
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("ok"),
                       Json {{"seller_name", " "}});
    // The path is empty but a text is given, so this call does send a request, unlike the blank
    // one above.
    EXPECT_FALSE(awaitTask(ApisUtil::ocrInvoiceInfo(nullptr, QString(), {QStringLiteral("x")})).has_value());
    util.replyEnvelope(QStringLiteral("POST"), QStringLiteral("/ai/ocr_invoice/"), QStringLiteral("fail"), nullptr,
                       QStringLiteral("识别失败"));
    EXPECT_FALSE(awaitTask(ApisUtil::ocrInvoiceInfo(nullptr, QString(), {QStringLiteral("x")})).has_value());
    // One toast for the whole test: neither the missing input nor the blank recognition shows a
    // message, just the failed envelope.
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("识别失败")});
    // Without a path there is no suffix to go by, and ocr_type falls back to "image".
    EXPECT_EQ(Json::parse(util.requests().last().body.toStdString())["ocr_type"], "image");
}

// Follows one upload from the file on disk to the written result, then changes the server's answer
// to see which state and message the caller gets.
TEST_F(ApisUtilTest, CutOutAnswersAPictureFileOrTheServicesWords)
{
    const QString heic = writeFile(QStringLiteral("IMG_1.HEIC"), "heic-bytes");
    // These three variables are captured by reference and read anew for each request, so the loop
    // further down changes the answer without registering another handler. They must outlive the
    // last call to the server.
    QByteArray answerType = "image/png";
    QByteArray answerBody = "cut-out-bytes";
    int answerStatus = 200;
    util.on(QStringLiteral("POST"), QStringLiteral("/image/process_cutout/"), [&](const FakeRequest &) {
        return FakeResponse {answerStatus, answerBody, answerType};
    });
    const ResponseBean done = awaitTask(ApisUtil::imageCutout(heic));
    EXPECT_EQ(done.state, QStringLiteral("ok"));
    EXPECT_EQ(done.msg, QStringLiteral("图片处理成功"));
    // On success data holds the path of a local file as a string, not the picture itself.
    const QString path = QString::fromStdString(done.data.get<std::string>());
    // The result is named .webp although the server labelled it image/png; the check below shows
    // that the bytes are stored exactly as received.
    EXPECT_TRUE(path.endsWith(QLatin1String(".webp")));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), answerBody);
    const FakeRequest &sent = util.requests().last();
    EXPECT_FALSE(sent.headers.value("authorization").isEmpty());
    const auto parts = formParts(sent);
    ASSERT_TRUE(parts.has_value());
    // The form has this one part, with nothing added beside the picture.
    ASSERT_EQ(parts->size(), 1);
    EXPECT_EQ(parts->first().name, QStringLiteral("image"));
    EXPECT_EQ(parts->first().fileName, QStringLiteral("IMG_1.HEIC"));
    // A HEIC file keeps its name and bytes but is labelled image/jpeg.
    EXPECT_EQ(parts->first().contentType, "image/jpeg");
    EXPECT_EQ(parts->first().body, "heic-bytes");

    // The rows cover three kinds of bad answer. A JSON envelope with status 200 passes on its own
    // state and message; other text with status 200 becomes "error" with the body quoted behind a
    // prefix; with status 500 the envelope's "fail" is ignored, and the message names the status
    // code.
    const struct
    {
        int status;
        QByteArray type;
        QByteArray body;
        const char *state;
        const char *msg;
    } cases[] = {
        {200, "application/json", R"({"state":"fail","msg":"图片太大"})", "fail", "图片太大"},
        {200, "text/plain", "网关错误", "error", "服务器返回错误: 网关错误"},
        {500, "application/json", R"({"state":"fail"})", "error", "图片处理失败，状态码: 500"},
    };
    // The same file is sent again for every row, so the differences in the results come from the
    // answers alone.
    for (const auto &testCase : cases) {
        answerStatus = testCase.status;
        answerType = testCase.type;
        answerBody = testCase.body;
        const ResponseBean answer = awaitTask(ApisUtil::imageCutout(heic));
        EXPECT_EQ(answer.state, QString::fromUtf8(testCase.state));
        EXPECT_EQ(answer.msg, QString::fromUtf8(testCase.msg));
    }
    // The suffix is matched without regard to case, and a name without a suffix falls back to
    // image/jpeg.
    EXPECT_EQ(ApisUtil::cutoutContentType(QStringLiteral("a.JPEG")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(ApisUtil::cutoutContentType(QStringLiteral("a.webp")), QStringLiteral("image/webp"));
    EXPECT_EQ(ApisUtil::cutoutContentType(QStringLiteral("noext")), QStringLiteral("image/jpeg"));
    // A file that cannot be found comes back as an "error" envelope like the others, so the caller
    // needs no separate check before the call.
    EXPECT_EQ(awaitTask(ApisUtil::imageCutout(folder.filePath(QStringLiteral("missing.png")))).state,
              QStringLiteral("error"));
}

} // namespace
