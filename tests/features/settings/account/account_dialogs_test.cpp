/*
 * Drives the account dialogs as a user would, by typing, clicking and pressing keys, and checks
 * what comes out: toasts, request bodies at a fake server, and the account state kept behind it. A
 * test opens a page in the fixture's window, waits for the view to settle, acts on its fields,
 * then runs the event loop until a toast, a result or a state change shows that the reply has
 * arrived. Request lists are read only after such a wait, because the pages talk to the server
 * asynchronously. Time in the code countdown is moved by hand through the fixture's manual timers.
 */
#include "features/settings/account/account_code_countdown.h"
#include "features/settings/account/bind_mobile_mail_dialog.h"
#include "features/settings/account/forget_password_page.h"
#include "features/settings/account/init_password_dialog.h"
#include "features/settings/account/reset_password_page.h"
#include "features/settings/account/set_username_page.h"

#include "app/data_center.h"
#include "features/auth/login/login_page.h"
#include "features/auth/login/login_parts.h"
#include "features/auth/login/name_init_page.h"
#include "features/settings/account/account_pages_install.h"
#include "features/settings/account/user_page_openers.h"
#include "features/settings/account/user_profile_page.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_account_service.h"
#include "support/fake_image_store.h"
#include "support/manual_timer_source.h"
#include "support/profile_server.h"
#include "support/recording_toasts.h"
#include "widgets/zy_text_field.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Replaces the field's text through real key events, so length limits and edit handling apply as
// they do for a user. The field's editor must be a QLineEdit. Taking the focus also makes the
// previously focused field lose it, which on some pages starts a check. An empty text sends no
// keys and so leaves the old content in place.
void typeIntoAccountField(ZyTextField *field, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(field->editor());
    edit->setFocus();
    // The first key typed replaces the selection; without it the new text would be added to what
    // an earlier step left.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Gives the parameters of the requests to one path, in the order the server lists them, so first()
// and last() tell a refused attempt from a later one. The list is empty when nothing was sent, so
// callers wait for the request before they take an element. Comparing two ordered_json objects
// also compares the order of their keys, so the expected bodies must list them as the page sends
// them.
QList<nlohmann::ordered_json> accountBodiesTo(const FakeServer &server, const QString &path)
{
    QList<nlohmann::ordered_json> bodies;
    for (const FakeRequest &request : server.requestsTo(path)) {
        nlohmann::ordered_json body = requestParams(request);
        // The device entry is left out so that a test can compare a whole body without describing
        // the device. Erasing by key throws on a JSON value that is not an object, hence the
        // check.
        if (body.is_object())
            body.erase("device");
        // Bodies that are not objects are kept too, so positions here match those in the server's
        // request list.
        bodies.append(body);
    }
    return bodies;
}

// The fake service's digest as a std::string, which can stand directly in a JSON initializer where
// a QString could not.
std::string digest(const char *text)
{
    return FakeAccountService::digestOf(QString::fromUtf8(text)).toStdString();
}

// Members are built in the order they are declared and destroyed in reverse: the service needs the
// server inside the profile member, and the window goes first, while the toasts, the server and
// the timers its pages may use still exist.
class AccountDialogsTest : public ::testing::Test
{
protected:
    // The presenter is a global that points into this fixture, so TearDown must clear it before
    // the member is destroyed.
    void SetUp() override { setToastPresenter(&toasts); }
    void TearDown() override { setToastPresenter(nullptr); }

    template<class Page> Page *open(QCoro::Task<> shown)
    {
        Q_UNUSED(shown);
        return window.settledView<Page>();
    }

    ScopedManualTimers timers;
    ProfileServer profile;
    FakeAccountService accounts {profile.server};
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(AccountDialogsTest, BindingAMobileNumberWaitsForTheCodeAndCompletesTrueOnlyAfterOk)
{
    // Empty until the dialog answers. It is shared because the coroutine writes it later, from its
    // own copy of the pointer.
    auto result = std::make_shared<std::optional<bool>>();
    // The context and the pointer are passed as parameters because a coroutine copies those into
    // its frame; captures would die with this temporary lambda at the end of the statement. The
    // returned task is dropped and the coroutine runs on without it.
    [](QWidget *context, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        *out = co_await BindMobileMailDialog::show(context, 1);
    }(window.get(), result);
    auto *dialog = window.settledView<BindMobileMailDialog>();
    ASSERT_NE(dialog, nullptr);
    // Twelve digits are typed and the field keeps eleven: the final 1 of 138001380001 is cut off,
    // leaving 13800138000.
    typeIntoAccountField(dialog->accountField(), QStringLiteral("138001380001"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(dialog->accountField()->editor())->text(), QStringLiteral("13800138000"));
    ASSERT_TRUE(dialog->countdown().sendEnabled().get());

    clickCentre(dialog->confirmButton());
    // value() with an index out of range gives an empty string, so with no toast recorded this
    // fails as a comparison instead of reading outside the list.
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("请输入验证码"));
    EXPECT_TRUE(dialog->codeField()->editor()->hasFocus());
    // The missing code is caught in the dialog itself, before any bind request goes out.
    EXPECT_TRUE(profile.server.requestsTo(QStringLiteral("/users/bind")).isEmpty());

    clickCentre(dialog->codeButton());
    // The click only starts the sending; the button's face and the request body can be checked
    // once the countdown runs.
    ASSERT_TRUE(processEventsUntil([&] { return dialog->countdown().isRunning(); }));
    EXPECT_EQ(dialog->codeButton()->faceText(), QStringLiteral("120s"));
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/sms_send")).first(),
              (nlohmann::ordered_json {{"mobile", "13800138000"}, {"type", "bind"}, {"uid", 7}}));
    // An edit during the wait does not send again.
    typeIntoAccountField(dialog->accountField(), QStringLiteral("13900139000"));
    // 13900139000 would enable sending on its own, as the first number did; the running countdown
    // is what holds it back.
    EXPECT_FALSE(dialog->countdown().sendEnabled().get());
    // The step is in milliseconds: 33 seconds off the 120 leave the 87s on the button.
    timers.advance(33 * 1000);
    EXPECT_EQ(dialog->codeButton()->faceText(), QStringLiteral("87s"));

    // The code went to the first number: the second is refused, the dialog stays.
    typeIntoAccountField(dialog->codeField(), QString::fromLatin1(FakeAccountService::kCode));
    clickCentre(dialog->confirmButton());
    ASSERT_TRUE(processEventsUntil(
        [&] { return toasts.messages.value(toasts.messages.size() - 1) == QStringLiteral("验证码错误"); }));
    EXPECT_EQ(window.top()->content(), dialog);
    // This tests the optional, not the answer inside it: the dialog has not completed yet. The
    // answer itself is read with two stars, as below.
    EXPECT_FALSE(*result);

    // Going back to the number the code was sent to is enough; the code already typed is still in
    // its field and no second one is requested.
    typeIntoAccountField(dialog->accountField(), QStringLiteral("13800138000"));
    clickCentre(dialog->confirmButton());
    ASSERT_TRUE(processEventsUntil([&] { return result->has_value(); }));
    EXPECT_TRUE(**result);
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("绑定成功"));
    EXPECT_EQ(accounts.account.mobile, QStringLiteral("13800138000"));
}

TEST_F(AccountDialogsTest, AnEmailBindingChecksTheAddressAndClosingAnswersFalse)
{
    auto result = std::make_shared<std::optional<bool>>();
    [](QWidget *context, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        *out = co_await BindMobileMailDialog::show(context, 7);
    }(window.get(), result);
    auto *dialog = window.settledView<BindMobileMailDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isMobile());
    // Two dots in a row make the address invalid, so no code can be requested for it. The next
    // text shows that an IP address in brackets is accepted as the domain.
    typeIntoAccountField(dialog->accountField(), QStringLiteral("a..b@c.cn"));
    EXPECT_FALSE(dialog->countdown().sendEnabled().get());
    typeIntoAccountField(dialog->accountField(), QStringLiteral("someone@[1.2.3.4]"));
    EXPECT_TRUE(dialog->countdown().sendEnabled().get());
    clickCentre(dialog->codeButton());
    ASSERT_TRUE(processEventsUntil([&] { return dialog->countdown().isRunning(); }));
    // The mail request carries no uid, unlike the body sent for a mobile number.
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/email_send")).first(),
              (nlohmann::ordered_json {{"email", "someone@[1.2.3.4]"}, {"type", "bind"}}));
    // Closing without confirming still completes the awaited call, with false, so the caller is
    // not left waiting.
    window.pressEscape();
    ASSERT_TRUE(processEventsUntil([&] { return result->has_value(); }));
    EXPECT_FALSE(**result);
    // Wait for the dialog's removal as well as its answer, because the pending timers are counted
    // next.
    window.waitUntilClear();
    // The wait's timer went with the dialog.
    EXPECT_EQ(timers.source.pendingCount(), 0);
}

TEST_F(AccountDialogsTest, ChangingThePasswordChecksLengthTrimmedAndConfirmationAsTyped)
{
    // Gives the fake account an old password, so the server has something to compare the submitted
    // digest with.
    accounts.account.passwordDigest = FakeAccountService::digestOf(QStringLiteral("old-secret"));
    auto *page = new ResetPasswordPage(true);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), page, {});
    ASSERT_EQ(window.settledView<ResetPasswordPage>(), page);
    // Each row breaks one rule while the other fields are acceptable. "12345 " has six characters
    // as typed but five once trimmed, so it is too short; "123456" and "123456 " are equal when
    // trimmed but differ as typed; an old password of two blanks counts as missing.
    const struct
    {
        const char *password;
        const char *confirmation;
        const char *old;
        const char *toast;
    } refused[] = {
        {"12345", "12345", "old-secret", "密码不能少于6位"},
        {"12345 ", "12345 ", "old-secret", "密码不能少于6位"},
        {"123456", "123456 ", "old-secret", "两次输入的密码不一致"},
        {"123456", "123456", "  ", "请输入旧密码"},
    };
    for (const auto &testCase : refused) {
        SCOPED_TRACE(testCase.password);
        typeIntoAccountField(page->oldPasswordField(), QString::fromUtf8(testCase.old));
        typeIntoAccountField(page->passwordField(), QString::fromUtf8(testCase.password));
        typeIntoAccountField(page->confirmField(), QString::fromUtf8(testCase.confirmation));
        clickCentre(page->confirmButton());
        EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QString::fromUtf8(testCase.toast));
    }
    // All four refusals happen in the page, so the server has seen no request so far.
    EXPECT_TRUE(profile.server.requestsTo(QStringLiteral("/users/account_reset_password")).isEmpty());
    EXPECT_EQ(qobject_cast<QLineEdit *>(page->passwordField()->editor())->echoMode(), QLineEdit::Password);

    // Blanks around the texts are dropped before hashing: " old-secret " is sent as the digest of
    // old-secret and " 123456" as that of 123456. Both new entries carry the same leading blank,
    // because they are compared untrimmed.
    typeIntoAccountField(page->oldPasswordField(), QStringLiteral(" old-secret "));
    typeIntoAccountField(page->passwordField(), QStringLiteral(" 123456"));
    typeIntoAccountField(page->confirmField(), QStringLiteral(" 123456"));
    clickCentre(page->confirmButton());
    ASSERT_TRUE(processEventsUntil(
        [&] { return toasts.messages.value(toasts.messages.size() - 1) == QStringLiteral("密码修改成功"); }));
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/account_reset_password")).first(),
              (nlohmann::ordered_json {{"old_password", digest("old-secret")}, {"new_password", digest("123456")}}));
    EXPECT_EQ(accounts.account.passwordDigest, FakeAccountService::digestOf(QStringLiteral("123456")));
    window.waitUntilClear();
}

TEST_F(AccountDialogsTest, TheForgetLinkStacksTheRetrievalAboveTheChange)
{
    auto *page = new ResetPasswordPage(false);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), page, {});
    ASSERT_EQ(window.settledView<ResetPasswordPage>(), page);
    // Built with false, the page has no field for the old password, and its accessor returns null;
    // built with true it has one.
    EXPECT_EQ(page->oldPasswordField(), nullptr);
    clickCentre(page->forgetLink());
    auto *forget = window.settledView<ForgetPasswordPage>();
    ASSERT_NE(forget, nullptr);
    // The change page stays open beneath the retrieval page, so two routes are counted.
    EXPECT_EQ(window.routes().size(), 2);
}

TEST_F(AccountDialogsTest, PasswordRetrievalRemembersHowTheCodeWentAndSendsTheDigest)
{
    auto *page = new ForgetPasswordPage;
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), page, {});
    ASSERT_EQ(window.settledView<ForgetPasswordPage>(), page);
    // Eight digits do not pass as an account, and filling in a password does not help: sending
    // depends on the account field, which the mail address then satisfies.
    typeIntoAccountField(page->accountField(), QStringLiteral("12345678"));
    EXPECT_FALSE(page->countdown().sendEnabled().get());
    typeIntoAccountField(page->passwordField(), QStringLiteral("secret"));
    EXPECT_FALSE(page->countdown().sendEnabled().get());
    typeIntoAccountField(page->accountField(), QStringLiteral("someone@example.com"));
    EXPECT_TRUE(page->countdown().sendEnabled().get());
    // The code is the one the fake service accepts, so the refusal below comes from the missing
    // request for it and not from a wrong code.
    typeIntoAccountField(page->codeField(), QString::fromLatin1(FakeAccountService::kCode));
    typeIntoAccountField(page->passwordField(), QStringLiteral("new secret"));

    // No code asked for on this page: the type goes empty and the server refuses.
    clickCentre(page->confirmButton());
    ASSERT_TRUE(processEventsUntil(
        [&] { return toasts.messages.value(toasts.messages.size() - 1) == QStringLiteral("验证码错误"); }));
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/account_forget_password")).first()["type"], "");

    clickCentre(page->codeButton());
    ASSERT_TRUE(processEventsUntil([&] { return page->countdown().isRunning(); }));
    // Two different values are called type: the page remembers "mail" as the way the code was sent
    // and passes it on with the new password, while the request for the code states its purpose,
    // "forget_pwd".
    EXPECT_EQ(page->accountType(), QStringLiteral("mail"));
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/email_send")).first()["type"], "forget_pwd");
    // Nothing is typed again: the refusal left the account, code and password in their fields.
    clickCentre(page->confirmButton());
    window.waitUntilClear();
    // last() is needed here, since the first request to this path is the refused one with the
    // empty type.
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/account_forget_password")).last(),
              (nlohmann::ordered_json {{"account", "someone@example.com"},
                                       {"type", "mail"},
                                       {"code", FakeAccountService::kCode},
                                       {"password", digest("new secret")}}));
    EXPECT_EQ(accounts.account.passwordDigest, FakeAccountService::digestOf(QStringLiteral("new secret")));
}

TEST_F(AccountDialogsTest, TheInitialPasswordTakesOneCharacterWithTheEmptyOldOne)
{
    QCoro::Task<> shown = InitPasswordDialog::show();
    auto *dialog = window.settledView<InitPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    clickCentre(dialog->confirmButton());
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("请输入密码"));
    // One character is enough on this dialog; the minimum of six that the change page applies does
    // not hold here.
    typeIntoAccountField(dialog->passwordField(), QStringLiteral("x"));
    // Return in the password field confirms just as the button does.
    QTest::keyClick(dialog->passwordField()->editor(), Qt::Key_Return);
    window.waitUntilClear();
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("设置成功"));
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/account_reset_password")).first(),
              (nlohmann::ordered_json {{"old_password", digest("")}, {"new_password", digest("x")}}));
}

TEST_F(AccountDialogsTest, UserNameChecksOnlyNewTextsAndReturnsTheBindings)
{
    accounts.takenNames = {QStringLiteral("taken")};
    // The outer optional tells whether show() has completed, the inner one is what it returned;
    // one level alone could not tell a pending page from one that returned nothing.
    auto result = std::make_shared<std::optional<std::optional<UserBindInfo>>>();
    [](QWidget *context, std::shared_ptr<std::optional<std::optional<UserBindInfo>>> out) -> QCoro::Task<> {
        *out = co_await SetUsernamePage::show(context, QString(), false);
    }(window.get(), result);
    auto *page = window.settledView<SetUsernamePage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("设置用户名"));
    typeIntoAccountField(page->nameField(), QStringLiteral("taken"));
    // Moving the focus away from the name field is what starts the check for an existing name.
    page->passwordField()->editor()->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return page->checkStatus().get() == SetUsernamePage::taken; }));
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("用户名 taken 已存在"));
    // Enter and leave the field again with its text unchanged: the request count must stay at one,
    // because this name has been checked already.
    page->nameField()->editor()->setFocus();
    page->passwordField()->editor()->setFocus();
    // No change is expected that could be waited for, so the pending events are simply run before
    // the count is taken.
    drainEvents();
    EXPECT_EQ(profile.server.requestsTo(QStringLiteral("/users/account_exist")).size(), 1);

    typeIntoAccountField(page->passwordField(), QStringLiteral("12345"));
    typeIntoAccountField(page->confirmField(), QStringLiteral("12345"));
    clickCentre(page->confirmButton());
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("密码不能少于6位"));
    typeIntoAccountField(page->passwordField(), QStringLiteral("123456"));
    typeIntoAccountField(page->confirmField(), QStringLiteral("123456"));
    // A taken name is sent all the same: the server decides.
    clickCentre(page->confirmButton());
    ASSERT_TRUE(processEventsUntil(
        [&] { return toasts.messages.value(toasts.messages.size() - 1) == QStringLiteral("用户名已存在"); }));

    typeIntoAccountField(page->nameField(), QStringLiteral("free"));
    // Return starts the check too, without the focus having to leave the field first.
    QTest::keyClick(page->nameField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->checkStatus().get() == SetUsernamePage::free; }));
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("有效"));
    clickCentre(page->confirmButton());
    ASSERT_TRUE(processEventsUntil([&] { return result->has_value(); }));
    // Looks at the inner optional, and stops the test before the lines below reach through it.
    ASSERT_TRUE(**result);
    EXPECT_TRUE((**result)->usernameBind);
    EXPECT_EQ((**result)->username, QStringLiteral("free"));
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("用户名设置成功"));
    // The password typed before the name was refused is still in the fields and is stored together
    // with the new name.
    EXPECT_EQ(accounts.account.passwordDigest, FakeAccountService::digestOf(QStringLiteral("123456")));
}

TEST_F(AccountDialogsTest, WithAPasswordTheUserNamePageAsksForItOnce)
{
    accounts.account.passwordDigest = FakeAccountService::digestOf(QStringLiteral("abc"));
    // With true for an existing password the page changes its title, drops the confirmation field
    // and asks for the current password. The name it is given is shown read-only and submitted as
    // it stands.
    auto *page = new SetUsernamePage(QStringLiteral("kept"), true);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), page, {});
    ASSERT_EQ(window.settledView<SetUsernamePage>(), page);
    EXPECT_EQ(page->title(), QStringLiteral("修改用户名"));
    EXPECT_EQ(page->confirmField(), nullptr);
    EXPECT_TRUE(qobject_cast<QLineEdit *>(page->nameField()->editor())->isReadOnly());
    clickCentre(page->confirmButton());
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("请输入帐号密码"));
    // Three characters pass here, because this is the account's present password and not a new one
    // to be held to the minimum length.
    typeIntoAccountField(page->passwordField(), QStringLiteral("abc"));
    clickCentre(page->confirmButton());
    window.waitUntilClear();
    EXPECT_EQ(accounts.account.username, QStringLiteral("kept"));
}

TEST_F(AccountDialogsTest, TheLoginLinkOpensTheRetrievalDialog)
{
    // As the application's start installs it (the test program does too).
    installAccountPages();
    auto *account = new AccountPannel({}, window.get());
    // A child widget added to a window that is already visible stays hidden until it is shown, and
    // the click below needs a visible link.
    account->show();
    clickCentre(account->findChild<QWidget *>(QStringLiteral("ForgetPasswordLink")));
    auto *page = window.settledView<ForgetPasswordPage>();
    ASSERT_NE(page, nullptr);
    window.pressEscape();
    window.waitUntilClear();
}

TEST_F(AccountDialogsTest, TheUserPagesOpenerShowsTheAccountPage)
{
    // The theme previews' user head reaches the account page through this.
    installAccountPages();
    // The opener is filled in by the install call; stop here if it is not, before calling it.
    ASSERT_TRUE(userPageOpeners().profile);
    QCoro::Task<> opening = userPageOpeners().profile(window.get());
    auto *page = window.settledView<UserProfilePage>();
    ASSERT_NE(page, nullptr);
    window.pressEscape();
    window.waitUntilClear();
    // The opener's task must finish once the page is closed, not merely have shown it.
    awaitTask(std::move(opening));
}

// The new account's page: the nickname is always stored, an outside avatar
// is fetched, shrunk and stored again, and the password goes with the empty
// old one; the application goes on in every case.
TEST_F(AccountDialogsTest, TheNewAccountPageStoresNicknameAvatarAndPassword)
{
    // The 7 is the same number as the uid in the bind request and the one in the /7/head/ path
    // checked at the end.
    FakeImageStore store(profile.server, 7);
    // Larger than 200 on both sides, so the limits checked below hold only if the page scales the
    // picture down.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(200, 80, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    FakeResponse avatar;
    avatar.contentType = "image/png";
    avatar.body = png;
    profile.server.reply(QStringLiteral("GET"), QStringLiteral("/outside/avatar.png"), avatar);
    DataCenter &center = DataCenter::instance();
    ProfileBean held = center.profile().get();
    // The address is on the fake server but outside the image store's paths, so the page has to
    // fetch the picture and upload its own copy.
    held.avatar = profile.server.baseUrl() + QStringLiteral("/outside/avatar.png");
    held.nickname = QString();
    center.profile().replace(held);

    int completed = 0;
    QCoro::Task<> shown = NameInitPage::show(window.get(), [&completed] { ++completed; });
    auto *page = window.settledView<NameInitPage>();
    ASSERT_NE(page, nullptr);
    // The hint stays empty because the profile already has an avatar; without one it invites the
    // user to set it.
    EXPECT_TRUE(page->avatarHint()->text().isEmpty());
    // Escape must not dismiss this page: after the events have run, the same page is still the
    // settled view.
    window.pressEscape();
    drainEvents();
    ASSERT_EQ(window.settledView<NameInitPage>(), page);
    typeIntoAccountField(page->nicknameField(), QStringLiteral(" Xiao Li"));
    typeIntoAccountField(page->passwordField(), QStringLiteral("p"));
    clickCentre(page->confirmButton());
    // The checks below read the fetched picture, the stored object, the profile and the password
    // request without waiting again, so they rely on completion being reported after all of these.
    ASSERT_TRUE(processEventsUntil([&] { return completed == 1; }));
    const FakeRequest fetched = profile.server.requestsTo(QStringLiteral("/outside/avatar.png")).first();
    // The avatar's address can lead to another host, so the fetch must not carry the account's
    // authorization header.
    EXPECT_FALSE(fetched.headers.contains("authorization"));
    ASSERT_EQ(store.objects().size(), 1);
    const QByteArray stored = store.objects().first().bytes;
    EXPECT_LE(stored.size(), 50000);
    const QImage shrunk = QImage::fromData(stored);
    EXPECT_LE(shrunk.width(), 200);
    EXPECT_LE(shrunk.height(), 200);
    // The profile now names the stored copy and no longer the outside address it started with.
    EXPECT_TRUE(center.profile().get().avatar->contains(QStringLiteral("/7/head/")));
    // Unlike the passwords on the change page, the nickname keeps its leading blank.
    EXPECT_EQ(center.profile().get().nickname, QStringLiteral(" Xiao Li"));
    EXPECT_EQ(accountBodiesTo(profile.server, QStringLiteral("/users/account_reset_password")).first(),
              (nlohmann::ordered_json {{"old_password", digest("")}, {"new_password", digest("p")}}));
}

TEST_F(AccountDialogsTest, ANicknameAloneCompletesWithoutAnUpload)
{
    DataCenter &center = DataCenter::instance();
    ProfileBean held = center.profile().get();
    // Without an avatar there is nothing to fetch or store, so no upload token is requested
    // either.
    held.avatar = std::nullopt;
    center.profile().replace(held);
    int completed = 0;
    QCoro::Task<> shown = NameInitPage::show(window.get(), [&completed] { ++completed; });
    auto *page = window.settledView<NameInitPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->avatarHint()->text(), QStringLiteral("点击设置头像"));
    typeIntoAccountField(page->nicknameField(), QStringLiteral("Ann"));
    // Return in the empty password field submits the page; an empty password is passed over, so no
    // password request follows.
    QTest::keyClick(page->passwordField()->editor(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return completed == 1; }));
    EXPECT_TRUE(profile.server.requestsTo(QStringLiteral("/users/qcloud_token_v1")).isEmpty());
    EXPECT_TRUE(profile.server.requestsTo(QStringLiteral("/users/account_reset_password")).isEmpty());
    // The single profile request is the one that stores the nickname.
    EXPECT_EQ(profile.requests().size(), 1);
}

} // namespace
