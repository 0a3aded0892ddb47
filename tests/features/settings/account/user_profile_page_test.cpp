/*
 * Plays a user on the account page against a fake server inside the process and checks rows,
 * toasts, requests and uploaded images. The fixture puts its own file picker and toast recorder
 * into process-wide registries, so whatever SetUp installs has to be taken out again in TearDown.
 * A test opens the page through openPage, which waits for the bindings request, then clicks rows
 * or calls a page method directly. Replies arrive through the event loop, so the results are
 * polled with processEventsUntil, and a directly started task is kept in a local variable
 * meanwhile.
 */
#include "features/settings/account/user_profile_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "core/controllers/user_controller.h"
#include "features/auth/login/login_parts.h"
#include "features/settings/account/account_code_countdown.h"
#include "features/settings/account/bind_mobile_mail_dialog.h"
#include "features/settings/account/init_password_dialog.h"
#include "platform/apple_sign_in.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "support/dialog_test_window.h"
#include "support/fake_account_service.h"
#include "support/fake_image_store.h"
#include "support/manual_timer_source.h"
#include "support/profile_server.h"
#include "support/recording_toasts.h"
#include "support/scoped_static_site.h"
#include "widgets/dialogs/important_reminder_dialog.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Hands out what the test asks for and remembers the extensions offered.
class ProfileFilePicker : public FilePicker
{
public:
    // Completes without suspending. The offered extensions are kept before the answer goes out, so
    // a test can check them even when the chosen path turns out to be useless. Until a test sets
    // answer it is nullopt.
    QCoro::Task<std::optional<QStringList>> pickFiles(FilePickerOptions options) override
    {
        offered = options.allowedExtensions;
        co_return answer;
    }
    std::optional<QStringList> answer;
    QStringList offered;
};

// Sign in with Apple as a facility that answers, fails or is cancelled.
class ProfileAppleSignIn : public AppleSignIn
{
public:
    // The cancel flag is looked at first and wins over a token. Because this is a coroutine, the
    // exception is stored in the task and surfaces where the page awaits it, not at the call.
    QCoro::Task<AppleIdCredential> requestCredential(QList<AppleIdScope>) override
    {
        if (cancel)
            throw AppleAuthorizationError(AppleAuthorizationError::Code::canceled, QStringLiteral("user cancelled"));
        AppleIdCredential credential;
        credential.identityToken = token;
        co_return credential;
    }
    bool cancel = false;
    // Left unset, this gives a credential without an identity token, which is the failed
    // authorization case of the Apple test.
    std::optional<QString> token;
};

class UserProfilePageTest : public ::testing::Test
{
protected:
    // The profile uploads (the page also asks for the profile by GET).
    int profileUploads() const
    {
        // The opened page reads the same path by GET, so a plain count of requests would be too
        // high; the method tells the uploads apart.
        const QList<FakeRequest> requests = profile.server.requestsTo(QStringLiteral("/users/profile"));
        return int(std::count_if(requests.begin(), requests.end(),
                                 [](const FakeRequest &request) { return request.method == QLatin1String("POST"); }));
    }

    void SetUp() override
    {
        setToastPresenter(&toasts);
        PlatformRegistry::instance().registerPlugin(picker);
        // UserController is a singleton, so bindings left by an earlier test would decide which
        // rows this page shows.
        UserController::instance().setBindInfo(std::nullopt);
    }
    void TearDown() override
    {
        // The window goes first, taking its page with it while the fakes are still registered. The
        // toast presenter points at a member of this fixture and must be cleared before the
        // fixture dies.
        window.window.reset();
        PlatformRegistry::instance().registerPlugin(std::make_shared<QtFilePicker>());
        PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableAppleSignIn>());
        UserController::instance().setBindInfo(std::nullopt);
        setToastPresenter(nullptr);
    }

    // The window owns the returned page, so tests do not delete it. Seeing the bindings request on
    // the server only means that it was sent; draining the events afterwards lets the reply reach
    // the page.
    UserProfilePage *openPage()
    {
        auto *page = new UserProfilePage(UserProfilePage::Mode::pane, window.get());
        page->resize(420, 900);
        page->show();
        processEventsUntil([&] { return !profile.server.requestsTo(QStringLiteral("/users/bind")).isEmpty(); });
        drainEvents();
        return page;
    }

    ScopedManualTimers timers;
    ProfileServer profile;
    // Built on the server inside profile, so profile has to stay declared above it.
    FakeAccountService accounts {profile.server};
    RecordingToasts toasts;
    std::shared_ptr<ProfileFilePicker> picker = std::make_shared<ProfileFilePicker>();
    DialogTestWindow window;
};

TEST_F(UserProfilePageTest, PasswordRowsFollowTheBindingsAfterEachReload)
{
    // With nothing bound the page has neither password row; row() answers nullptr for a row that
    // is not there.
    UserProfilePage *page = openPage();
    EXPECT_EQ(page->row(QStringLiteral("resetPwdRow")), nullptr);
    EXPECT_EQ(page->row(QStringLiteral("initPwdRow")), nullptr);
    // The WeChat and QQ rows only show their own flag.
    accounts.account.qqBind = true;
    QCoro::Task<> reload = page->load();
    // Polls the page's own binding value, not the request, so the rows are examined after the
    // reply has been applied.
    ASSERT_TRUE(processEventsUntil([&] { return page->bindings().get().qqBind; }));
    for (const char *name : {"wechatRow", "qqRow"}) {
        MyListTile *row = page->row(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->options().onTap);
        // Just the qq flag was set on the server, so the loop expects one bound row in the
        // stronger colour and one unbound row in the weaker.
        const bool bound = QLatin1String(name) == QLatin1String("qqRow");
        auto *status = row->findChild<QLabel *>(QStringLiteral("BindingStatus"));
        EXPECT_EQ(status->text(), bound ? QStringLiteral("已绑定") : QStringLiteral("未绑定"));
        EXPECT_EQ(status->palette().color(QPalette::WindowText),
                  bound ? ZyContextExtensions::color87(page) : ZyContextExtensions::color54(page));
    }

    clickCentre(page->row(QStringLiteral("mobileRow")));
    auto *bind = window.settledView<BindMobileMailDialog>();
    ASSERT_NE(bind, nullptr);
    qobject_cast<QLineEdit *>(bind->accountField()->editor())->setFocus();
    QTest::keyClicks(bind->accountField()->editor(), QStringLiteral("13800138000"));
    clickCentre(bind->codeButton());
    // The click starts an asynchronous send, so the code is typed after the countdown shows that
    // the send has got through.
    ASSERT_TRUE(processEventsUntil([&] { return bind->countdown().isRunning(); }));
    QTest::keyClicks(bind->codeField()->editor(), QString::fromLatin1(FakeAccountService::kCode));
    clickCentre(bind->confirmButton());
    // A bound number without a password brings up the row for a first password. The test does not
    // call load() here; the page has to refresh after the dialog by itself.
    ASSERT_TRUE(processEventsUntil([&] { return page->row(QStringLiteral("initPwdRow")) != nullptr; }));
    EXPECT_EQ(UserController::instance().bindInfo()->mobile, QStringLiteral("13800138000"));

    clickCentre(page->row(QStringLiteral("initPwdRow")));
    auto *init = window.settledView<InitPasswordDialog>();
    ASSERT_NE(init, nullptr);
    QTest::keyClicks(init->passwordField()->editor(), QStringLiteral("first"));
    clickCentre(init->confirmButton());
    // Setting the password swaps the rows: the reset row comes and the first-password row goes.
    ASSERT_TRUE(processEventsUntil([&] { return page->row(QStringLiteral("resetPwdRow")) != nullptr; }));
    EXPECT_EQ(page->row(QStringLiteral("initPwdRow")), nullptr);
}

TEST_F(UserProfilePageTest, ABlankNicknameSendsNothingAndTheIdIsCopied)
{
    UserProfilePage *page = openPage();
    clickCentre(page->row(QStringLiteral("nickRow")));
    auto *dialog = window.settledView<TextFieldDialogContent>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field()->editor(), QStringLiteral("   "));
    clickCentre(dialog->okButton());
    window.waitUntilClear();
    // That nothing was sent cannot be waited for, so the event loop is drained to give a late
    // upload the chance to show up before the count.
    drainEvents();
    EXPECT_EQ(profileUploads(), 0);

    clickCentre(page->row(QStringLiteral("idRow")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("MT7"));
    // QList::value returns an empty string for an index out of range, so a missing toast fails the
    // comparison and does not crash the test.
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("已复制到剪贴板"));
}

TEST_F(UserProfilePageTest, AppleBindingAnswersByWhatTheFacilityReports)
{
    PlatformRegistry::instance().registerPlugin(std::make_shared<UnavailableAppleSignIn>());
    UserProfilePage *page = openPage();
    clickCentre(page->row(QStringLiteral("appleRow")));
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.messages.isEmpty(); }));
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("设备不支持Apple登录"));

    auto apple = std::make_shared<ProfileAppleSignIn>();
    // The page is already open when this facility replaces the unavailable one, so it has to look
    // the facility up at the tap and not when it is built.
    PlatformRegistry::instance().registerPlugin(apple);
    apple->cancel = true;
    QCoro::Task<> cancelled = page->onAppleTap();
    // The toast carries the name of the error code, not the message "user cancelled" given to the
    // exception.
    ASSERT_TRUE(processEventsUntil([&] { return toasts.messages.value(toasts.messages.size() - 1) == QLatin1String("canceled"); }));
    apple->cancel = false;
    // The request now succeeds but token is still unset, and a credential without a token counts
    // as a failed authorization.
    QCoro::Task<> empty = page->onAppleTap();
    ASSERT_TRUE(processEventsUntil([&] { return toasts.messages.value(toasts.messages.size() - 1) == QStringLiteral("Apple授权失败！"); }));
    apple->token = accounts.appleToken;
    QCoro::Task<> bound = page->onAppleTap();
    ASSERT_TRUE(processEventsUntil([&] { return toasts.messages.value(toasts.messages.size() - 1) == QStringLiteral("绑定成功"); }));
    EXPECT_TRUE(page->bindings().get().appleBind);
    EXPECT_TRUE(accounts.account.appleBind);
}

TEST_F(UserProfilePageTest, DeletingTheAccountNeedsThePhrase)
{
    UserProfilePage *page = openPage();
    clickCentre(page->findChild<QWidget *>(QStringLiteral("ProfileLogoff")));
    auto *reminder = window.settledView<ImportantReminderDialog>();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->confirmation(), QStringLiteral("我确认注销账号"));
    clickCentre(reminder->cancelButton());
    // Cancelling without typing the phrase must end in a toast, with no request sent and the
    // server's account untouched.
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.messages.isEmpty(); }));
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("操作已取消"));
    EXPECT_TRUE(profile.server.requestsTo(QStringLiteral("/users/account_logoff")).isEmpty());
    EXPECT_FALSE(accounts.account.loggedOff);
}

TEST_F(UserProfilePageTest, ANewAvatarIsCompressedUploadedAndReplacesTheOldOne)
{
    ScopedAppSetting imageHost {"image_storage_site", QStringLiteral("https://img.example.com")};
    FakeImageStore store(profile.server, 7);
    DataCenter &center = DataCenter::instance();
    const QString old = QStringLiteral("https://img.example.com/7/head/old.png");
    // The profile is copied, changed and put back as a whole. The old avatar lies under the image
    // site configured above, in the folder of user 7.
    ProfileBean held = center.profile().get();
    held.avatar = old;
    center.profile().replace(held);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("me.png"));
    QImage picture(1200, 900, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    ASSERT_TRUE(picture.save(path));
    UserProfilePage *page = openPage();

    // This name was never written to the folder, so the page must notice that the picked file is
    // missing before any upload.
    picker->answer = QStringList {QDir(folder.path()).filePath(QStringLiteral("missing.png"))};
    QCoro::Task<> missing = page->onImageTap();
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.messages.isEmpty(); }));
    EXPECT_EQ(toasts.messages.value(toasts.messages.size() - 1), QStringLiteral("文件不存在"));
    EXPECT_TRUE(picker->offered.contains(QStringLiteral("heic")));

    picker->answer = QStringList {path};
    QCoro::Task<> changing = page->onImageTap();
    ASSERT_TRUE(processEventsUntil([&] { return center.profile().get().avatar != old; }));
    ASSERT_EQ(store.objects().size(), 1);
    const QImage stored = QImage::fromData(store.objects().first().bytes);
    // 1200 x 900 is reduced by three to 400 x 300, so the proportions stay as they were.
    EXPECT_EQ(stored.size(), QSize(400, 300));
    EXPECT_TRUE(store.objects().firstKey().contains(QStringLiteral("/7/head/")));
    // The old picture's deletion is a request of its own and may arrive after the profile has
    // changed, so it is waited for separately.
    ASSERT_TRUE(processEventsUntil([&] { return !profile.server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).isEmpty(); }));
    EXPECT_NE(profile.server.requestsTo(QStringLiteral("/users/qcloud_image_delete")).first().body.indexOf(old.toUtf8()), -1);
    // One upload over both attempts also shows that the missing file sent none.
    ASSERT_TRUE(processEventsUntil([&] { return profileUploads() == 1; }));
}

} // namespace
