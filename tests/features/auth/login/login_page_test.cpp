/*
 * Drives the login page through real clicks and key presses in a shown window, with a fake sign-in
 * server behind it and timers that move when a test advances them. The fixture gives the page a
 * navigator with a home and a login route, and the tests read the result from the route stack, the
 * button state, the toasts, the requests the server saw, the stored last login method and the
 * count of login events. A test opens the page first, either as the only route or above home,
 * since that decides how it may be left. Answers and dialogs arrive through the event loop, so
 * such results are waited for with processEventsUntil, while button delays are stepped to the
 * millisecond. The last test needs no page: it paints a bundled picture and counts its pixels.
 */
#include "app/app_navigator.h"
#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/beans/profile/pc_setting.h"
#include "core/beans/profile/profile_bean.h"
#include "core/controllers/user_controller.h"
#include "features/auth/login/login_page.h"
#include "features/auth/login/login_parts.h"
#include "features/auth/login/name_init_page.h"
#include "features/auth/login/wechat_pc_login_panel.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/window_manager.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/sign_in_server.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/asset_picture.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/window_buttons.h"
#include "widgets/zy_text_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ButtonState = LoginPage::ButtonState;

// Types key by key into the line edit inside the field, so the text takes the path of real input
// instead of being set. The field's editor must be a QLineEdit, as the cast is not checked.
void typeOnPage(ZyTextField *field, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(field->editor());
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// A window with the three routes the login page meets: "/welcome" below it
// stands for any other route, "/home" for the main window.
class LoginPageTest : public ::testing::Test
{
protected:
    // Builds the window anew for each test. The toast presenter is set first, so that messages
    // from the page's construction on are recorded.
    void SetUp() override
    {
        setToastPresenter(&toasts);
        // The store is a singleton and several tests sign in, which writes this key; a value left
        // from one of them would show the marker or break the checks that nothing is stored.
        KeyValueStore::instance().remove(QString::fromLatin1(LoginPage::kLastLoginMethodKey));
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The navigator is a child of the window and is deleted with it; the member pointer is not
        // to be used after the window is reset.
        navigator = new AppNavigator({{QStringLiteral("/home"),
                                       [this] {
                                           ++homesBuilt;
                                           auto *home = new QWidget;
                                           home->setObjectName(QStringLiteral("Home"));
                                           return home;
                                       },
                                       {}},
                                      {QStringLiteral("/login"), [] { return new LoginPage; }, {}}},
                                     window.get());
        column->addWidget(navigator);
        // The page under test is built without a navigator argument, so the global one has to be
        // set before a test opens a route.
        AppNavigator::setGlobal(navigator);
        window->resize(900, 720);
        window->show();
        // Widgets hold keyboard focus in the active window alone; without this
        // QApplication::focusWidget() could be null and the key presses would have no target.
        QApplication::setActiveWindow(window.get());
        // Counted rather than flagged, so that a test can tell one event from two.
        AppEventBus::instance().listen<EventLogin>(window.get(), [this](const EventLogin &) { ++loginEvents; });
    }
    void TearDown() override
    {
        // Cleared before the window goes, as the navigator it points to is destroyed with the
        // window.
        AppNavigator::setGlobal(nullptr);
        window.reset();
        // The signed-in user lives in a singleton; uid 0 leaves nobody signed in for the next
        // test.
        signInForTest(0);
        setToastPresenter(nullptr);
        // Runs after the window and its pages are gone, so that none of them can start another
        // request.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    // Null when another route is on top, for example after a sign-in has led to "/home".
    LoginPage *page() const { return qobject_cast<LoginPage *>(navigator->currentWidget()); }
    // The page as on a first start: nothing lies below it, so isPushed() is false. Opening again
    // replaces the page, so pointers taken from an earlier call are stale.
    LoginPage *openAsOnlyRoute()
    {
        navigator->offAllNamed(QStringLiteral("/login"));
        return page();
    }
    // The page as opened from a running main window. The home builder runs once more with each
    // call, which matters to a test that reads homesBuilt.
    LoginPage *openAboveHome()
    {
        navigator->offAllNamed(QStringLiteral("/home"));
        navigator->pushNamed(QStringLiteral("/login"));
        return page();
    }
    // Null while the window has no dialog host yet, so callers check it before use.
    ZyDialogHost *host() const { return ZyDialogHost::of(window.get(), false); }
    // Waits until the top dialog has settled, so that clicks hit its final position. The result of
    // the wait is not passed on: callers test the pointer for null.
    ZyDialogRoute *settledDialog() const
    {
        processEventsUntil([this] { return host() && host()->top() && host()->top()->isSettled(); });
        return host() ? host()->top() : nullptr;
    }
    // Counts the dialog routes still present as children, not just the top one, so a dialog that
    // is on its way out has to be gone as well before this turns true.
    bool noDialog() const
    {
        return processEventsUntil([this] { return !host() || host()->findChildren<ZyDialogRoute *>().isEmpty(); });
    }
    // Works with the account panel, the one a fresh page shows. A failed ASSERT leaves this helper
    // but not the test that called it.
    void fillAccount(LoginPage *login)
    {
        auto *panel = qobject_cast<AccountPannel *>(login->currentPanel());
        ASSERT_NE(panel, nullptr);
        typeOnPage(panel->accountField(), QStringLiteral("me"));
        typeOnPage(panel->passwordField(), QStringLiteral("pw"));
    }
    // Waits for the policy dialog and clicks its agree button; what follows runs through the event
    // loop, so callers wait for the outcome.
    void agreeInDialog()
    {
        ZyDialogRoute *dialog = settledDialog();
        ASSERT_NE(dialog, nullptr);
        auto *content = dialog->findChild<PolicyDialogContent *>();
        ASSERT_NE(content, nullptr);
        clickCentre(content->agreeButton());
    }

    // Declared before the other members, so it is in place before any of them is built and is
    // destroyed after them.
    ScopedManualTimers timers;
    SignInServer signIn;
    RecordingToasts toasts;
    std::unique_ptr<QWidget> window;
    AppNavigator *navigator = nullptr;
    // Runs of the home builder, which show whether a sign-in came back to the existing main window
    // or made a second one.
    int homesBuilt = 0;
    int loginEvents = 0;
};

// A first start: unticked, the arrow asks for agreement, and agreeing goes
// on with the sign-in without a second tap.
TEST_F(LoginPageTest, AgreeingInTheDialogSignsInWithOneTap)
{
    LoginPage *login = openAsOnlyRoute();
    // Panel 0 is the account, 1 the mobile number and 2 the e-mail address.
    EXPECT_EQ(login->panelIndex().get(), 0);
    EXPECT_FALSE(login->agreed().get());
    EXPECT_FALSE(login->isPushed());
    fillAccount(login);
    clickCentre(login->loginButton());
    agreeInDialog();
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentRoute() == QLatin1String("/home"); }));
    // The whole stack is compared, not just the top: the login page must be gone and not lie under
    // home.
    EXPECT_EQ(navigator->routeStack(), QStringList {QStringLiteral("/home")});
    // One body proves that the tap and the agreement together sent a single request.
    EXPECT_EQ(signIn.bodiesTo(SignInServer::kAccountLogin).size(), 1);
    EXPECT_EQ(UserController::instance().uid(), 41);
    EXPECT_EQ(KeyValueStore::instance().readString(QString::fromLatin1(LoginPage::kLastLoginMethodKey)),
              QStringLiteral("account"));
    // Waited for separately, as the change of route does not imply that the event has been
    // delivered.
    ASSERT_TRUE(processEventsUntil([&] { return loginEvents == 1; }));
}

// Dismissing the question is a refusal: no request is sent, and the page is ready for another try.
TEST_F(LoginPageTest, ClosingTheAgreementDialogLeavesTheButtonIdleAndTheLineUnticked)
{
    LoginPage *login = openAsOnlyRoute();
    fillAccount(login);
    clickCentre(login->loginButton());
    ZyDialogRoute *dialog = settledDialog();
    ASSERT_NE(dialog, nullptr);
    // The key goes to the focused widget as a real press would, and to the dialog itself if
    // nothing holds the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
    ASSERT_TRUE(noDialog());
    EXPECT_EQ(login->buttonState().get(), ButtonState::idle);
    EXPECT_FALSE(login->agreed().get());
    EXPECT_TRUE(signIn.server.requestsTo(QString::fromLatin1(SignInServer::kAccountLogin)).isEmpty());
}

// The tick line toggles by a tap and by Space; a ticked line asks nothing.
TEST_F(LoginPageTest, TheAgreementLineTogglesAndSkipsTheDialog)
{
    LoginPage *login = openAsOnlyRoute();
    QWidget *line = login->agreementLine();
    // Clicked 10 pixels from the left edge instead of in the centre, since the line also carries
    // links that react to clicks themselves.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(10, line->height() / 2));
    EXPECT_TRUE(login->agreed().get());
    line->setFocus(Qt::TabFocusReason);
    // The tap has ticked the line, so the first Space clears it and the second ticks it again; the
    // sign-in below needs it ticked.
    QTest::keyClick(line, Qt::Key_Space);
    EXPECT_FALSE(login->agreed().get());
    QTest::keyClick(line, Qt::Key_Space);
    ASSERT_TRUE(login->agreed().get());
    fillAccount(login);
    // Enter in a field signs in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentRoute() == QLatin1String("/home"); }));
    // Looks for any dialog route left in the host, so one that opened briefly and is still closing
    // would be noticed too.
    EXPECT_EQ(host() ? host()->findChildren<ZyDialogRoute *>().size() : 0, 0);
}

// Both the fields are empty and the agreement is unticked here; the missing account is reported
// and no dialog opens, so the fields are checked before the agreement.
TEST_F(LoginPageTest, AFailedCheckShowsFailForTwoSecondsWithoutAsking)
{
    LoginPage *login = openAsOnlyRoute();
    clickCentre(login->loginButton());
    EXPECT_EQ(login->buttonState().get(), ButtonState::fail);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请输入帐号或选择其他登录方式")});
    EXPECT_TRUE(noDialog());
    // Stops one millisecond short: at 1999 the button must still show the failure, and the next
    // step reaches 2000.
    timers.advance(1999);
    EXPECT_EQ(login->buttonState().get(), ButtonState::fail);
    timers.advance(1);
    EXPECT_EQ(login->buttonState().get(), ButtonState::idle);
}

// An empty message: fail for three seconds and no toast; a message shows as
// the server wrote it. Nothing is stored and no event goes out.
TEST_F(LoginPageTest, ARefusalShowsFailForThreeSeconds)
{
    const struct
    {
        const char *message;
        QStringList toasts;
    } cases[] = {{"", {}}, {"密码错误", {QStringLiteral("密码错误")}}};
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.message);
        // The list is compared whole below, so messages from the case before must not stay in it.
        toasts.messages.clear();
        signIn.refuse(SignInServer::kAccountLogin, QString::fromUtf8(testCase.message));
        // A new page for each case, so the second one starts with an idle button and empty fields.
        LoginPage *login = openAsOnlyRoute();
        // Set directly, which keeps the agreement dialog out of a test about the server's answer.
        login->agreed().set(true);
        fillAccount(login);
        clickCentre(login->loginButton());
        ASSERT_TRUE(processEventsUntil([&] { return login->buttonState().get() == ButtonState::fail; }));
        EXPECT_EQ(toasts.messages, testCase.toasts);
        // The refusal by the server lasts longer than a failed field check: 2999 still shows it,
        // 3000 ends it, against 2000 there.
        timers.advance(2999);
        EXPECT_EQ(login->buttonState().get(), ButtonState::fail);
        timers.advance(1);
        EXPECT_EQ(login->buttonState().get(), ButtonState::idle);
        EXPECT_EQ(navigator->currentRoute(), QStringLiteral("/login"));
        EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(LoginPage::kLastLoginMethodKey)));
        // Lets queued events be delivered first; otherwise a login event on its way would be
        // missed by the count below.
        drainEvents();
        EXPECT_EQ(loginEvents, 0);
    }
}

// A second tap while a sign-in runs starts nothing.
TEST_F(LoginPageTest, ATapDuringASignInIsIgnored)
{
    // The server keeps the request unanswered until releaseHeld, which holds the page in its
    // loading state for as long as the test needs.
    signIn.server.holdAnswers(QStringLiteral("POST"), QString::fromLatin1(SignInServer::kAccountLogin),
                              [](const FakeRequest &) {
                                  return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"),
                                                                                 SignInServer::signInData(false))};
                              });
    LoginPage *login = openAsOnlyRoute();
    login->agreed().set(true);
    fillAccount(login);
    clickCentre(login->loginButton());
    // The request has to have reached the server before the second tap, or a count of 1 later on
    // would prove nothing.
    ASSERT_TRUE(processEventsUntil([&] { return signIn.server.heldCount() == 1; }));
    EXPECT_EQ(login->buttonState().get(), ButtonState::loading);
    EXPECT_FALSE(login->currentPanel()->isEnabled());
    clickCentre(login->loginButton());
    // The click may already be stopped by the button; calling the handler directly shows that it
    // refuses a second run by itself.
    QCoro::Task<> again = login->onLoginBtn();
    Q_UNUSED(again);
    drainEvents();
    EXPECT_EQ(signIn.server.heldCount(), 1);
    signIn.server.releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentRoute() == QLatin1String("/home"); }));
    // Counted again at the end, so a second request sent after the release would show up as well.
    EXPECT_EQ(signIn.server.requestsTo(QString::fromLatin1(SignInServer::kAccountLogin)).size(), 1);
}

// The method whose panel is open has no button of its own, so a marker for that method has nothing
// to point at and is left out.
TEST_F(LoginPageTest, TheLastLoginMarkerShowsOnAnotherMethodsButtonOnly)
{
    LoginPage *login = openAsOnlyRoute();
    EXPECT_EQ(login->methodButton(QStringLiteral("account")), nullptr);
    EXPECT_NE(login->methodButton(QStringLiteral("mobile")), nullptr);
    EXPECT_EQ(login->lastLoginTooltip(), nullptr); // nothing stored

    KeyValueStore::instance().write(QString::fromLatin1(LoginPage::kLastLoginMethodKey), "account");
    // The page is opened again after the write, so that it starts with the stored method in place.
    login = openAsOnlyRoute();
    EXPECT_EQ(login->lastLoginTooltip(), nullptr);
    clickCentre(login->methodButton(QStringLiteral("mobile")));
    EXPECT_EQ(login->panelIndex().get(), 1);
    EXPECT_EQ(login->methodButton(QStringLiteral("mobile")), nullptr);
    QWidget *marked = login->methodButton(QStringLiteral("account"));
    ASSERT_NE(marked, nullptr);
    QWidget *tooltip = login->lastLoginTooltip();
    ASSERT_NE(tooltip, nullptr);
    // Lets the pending layout and move events run, so that the geometry read below is final.
    drainEvents();
    // Above the button, outside its bounds.
    const QPoint buttonTop = marked->mapTo(login, QPoint(marked->width() / 2, 0));
    // The tooltip's widget is larger than what it shows by kFloatRoom: its bottom may pass the
    // button's top edge, but by less than that room.
    EXPECT_LT(tooltip->geometry().bottom() - LastLoginTooltip::kFloatRoom, buttonTop.y());
    // Two pixels of play for the rounding when centres of odd and even widths are halved.
    EXPECT_NEAR(tooltip->geometry().center().x(), buttonTop.x(), 2);
}

// The panel left goes with its text and its wait; the one coming back is empty.
TEST_F(LoginPageTest, SwitchingPanelsDropsTheCountdown)
{
    LoginPage *login = openAsOnlyRoute();
    clickCentre(login->methodButton(QStringLiteral("mobile")));
    auto *mobile = qobject_cast<MobilePannel *>(login->currentPanel());
    ASSERT_NE(mobile, nullptr);
    typeOnPage(mobile->addressField(), QStringLiteral("13800138000"));
    clickCentre(mobile->codeButton());
    // The countdown starts at 120 after the code has been requested, so the wait also proves that
    // it was running before the switch.
    ASSERT_TRUE(processEventsUntil([&] { return mobile->countdown().get() == 120; }));
    clickCentre(login->methodButton(QStringLiteral("email")));
    // A timer left pending here would belong to a panel that is no longer shown.
    EXPECT_EQ(timers.source.pendingCount(), 0);
    clickCentre(login->methodButton(QStringLiteral("mobile")));
    // Fetched again, because the panel left was destroyed and the first pointer is stale.
    mobile = qobject_cast<MobilePannel *>(login->currentPanel());
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->countdown().get(), 0);
    EXPECT_TRUE(qobject_cast<QLineEdit *>(mobile->addressField()->editor())->text().isEmpty());
}

// The link sits on the account panel and opens panel 2, since registering goes by a code sent to
// an address; the notice tells the user that the method has changed.
TEST_F(LoginPageTest, TheRegisterLinkSwitchesToTheEmailPanelWithANotice)
{
    LoginPage *login = openAsOnlyRoute();
    clickCentre(login->currentPanel()->findChild<QWidget *>(QStringLiteral("RegisterLink")));
    EXPECT_EQ(login->panelIndex().get(), 2);
    EXPECT_NE(qobject_cast<EmailPanel *>(login->currentPanel()), nullptr);
    auto *notice = login->findChild<QLabel *>(QStringLiteral("LoginTopToast"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("当前为邮箱注册，可点击下方切换为其他注册方式"));
}

// A sign-in that created the account asks for the nickname first, and
// Escape does not get the user past it.
TEST_F(LoginPageTest, ARegistrationOpensHomeOnlyAfterTheNickname)
{
    // True makes the server's answer that of a newly made account, which is what brings up the
    // nickname dialog.
    signIn.answerSignIns(SignInServer::signInData(true));
    LoginPage *login = openAsOnlyRoute();
    login->agreed().set(true);
    clickCentre(login->methodButton(QStringLiteral("email")));
    auto *email = qobject_cast<EmailPanel *>(login->currentPanel());
    ASSERT_NE(email, nullptr);
    typeOnPage(email->addressField(), QStringLiteral("new@example.com"));
    typeOnPage(email->codeField(), QStringLiteral("1234"));
    clickCentre(login->loginButton());
    ZyDialogRoute *dialog = settledDialog();
    ASSERT_NE(dialog, nullptr);
    auto *names = dialog->findChild<NameInitPage *>();
    ASSERT_NE(names, nullptr);
    // The sign-in itself has succeeded at this point, yet the route stays until the nickname is
    // given.
    EXPECT_EQ(login->buttonState().get(), ButtonState::success);
    EXPECT_EQ(navigator->currentRoute(), QStringLiteral("/login"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : names, Qt::Key_Escape);
    // True says that the request was dealt with, not that the dialog closed: the same dialog must
    // still be on top afterwards.
    EXPECT_TRUE(requestZyDialogDismiss(names));
    drainEvents();
    ASSERT_EQ(host()->top(), dialog);
    // The first confirmation is made with an empty field and must be refused with a message; the
    // second one, with a name, goes on to home.
    clickCentre(names->confirmButton());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入昵称"));
    typeOnPage(names->nicknameField(), QStringLiteral("Xiao Li"));
    clickCentre(names->confirmButton());
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentRoute() == QLatin1String("/home"); }));
    EXPECT_EQ(DataCenter::instance().profile().get().nickname.value_or(QString()), QStringLiteral("Xiao Li"));
    // The event count is exactly one for the whole registration, the nickname step included.
    ASSERT_TRUE(processEventsUntil([&] { return loginEvents == 1; }));
    EXPECT_EQ(KeyValueStore::instance().readString(QString::fromLatin1(LoginPage::kLastLoginMethodKey)),
              QStringLiteral("email"));
}

// Pushed above the main window the page closes over it: no second one.
TEST_F(LoginPageTest, APushedPageClosesOverTheExistingMainWindow)
{
    LoginPage *login = openAboveHome();
    ASSERT_TRUE(login->isPushed());
    // A pushed page offers the close cross and no try-out button; the page as the only route has
    // it the other way round.
    EXPECT_EQ(login->findChild<QWidget *>(QStringLiteral("TryOutButton")), nullptr);
    EXPECT_NE(login->findChild<QWidget *>(QStringLiteral("LoginCloseButton")), nullptr);
    login->agreed().set(true);
    fillAccount(login);
    clickCentre(login->loginButton());
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentRoute() == QLatin1String("/home"); }));
    EXPECT_EQ(navigator->routeStack(), QStringList {QStringLiteral("/home")});
    // The one build is from openAboveHome. A sign-in that opened home anew would leave the same
    // route stack but a count of 2.
    EXPECT_EQ(homesBuilt, 1);
}

// Leaving is possible while a route lies below; without one Escape must not empty the window.
TEST_F(LoginPageTest, TheCloseCrossAndEscapeLeaveAPushedPage)
{
    LoginPage *login = openAboveHome();
    clickCentre(login->findChild<QWidget *>(QStringLiteral("LoginCloseButton")));
    EXPECT_EQ(navigator->routeStack(), QStringList {QStringLiteral("/home")});
    login = openAboveHome();
    // Key presses go to the page itself, not into a text field that might treat Escape in its own
    // way.
    login->setFocus();
    QTest::keyClick(login, Qt::Key_Escape);
    EXPECT_EQ(navigator->routeStack(), QStringList {QStringLiteral("/home")});
    // As the only route Escape keeps it.
    login = openAsOnlyRoute();
    login->setFocus();
    QTest::keyClick(login, Qt::Key_Escape);
    EXPECT_EQ(navigator->routeStack(), QStringList {QStringLiteral("/login")});
}

// The WeChat button asks for agreement, then its panel replaces the
// credentials; its code signs in with the method "wechat".
TEST_F(LoginPageTest, TheWechatPanelSignsInWithItsCode)
{
    LoginPage *login = openAsOnlyRoute();
    clickCentre(login->methodButton(QStringLiteral("wechat")));
    agreeInDialog();
    ASSERT_TRUE(processEventsUntil([&] { return login->wechatPanel() != nullptr; }));
    EXPECT_TRUE(login->agreed().get());
    // The page shows either a credentials panel or the WeChat panel, and the accessor of the other
    // one is null.
    EXPECT_EQ(login->currentPanel(), nullptr);
    EXPECT_FALSE(login->agreementLine()->isVisible());
    EXPECT_FALSE(login->loginButton()->isVisible());
    // With no credentials panel open, no method is left out of the row, so all four buttons are
    // there.
    for (const char *method : {"account", "mobile", "email", "wechat"})
        EXPECT_NE(login->methodButton(QString::fromLatin1(method)), nullptr) << method;
    // "返回" and Escape give the credentials back.
    clickCentre(login->wechatPanel()->backButton());
    EXPECT_EQ(login->wechatPanel(), nullptr);
    EXPECT_NE(login->currentPanel(), nullptr);
    // The agreement was ticked by the first pass and stays so; the panel now opens at once,
    // without dialog or wait.
    clickCentre(login->methodButton(QStringLiteral("wechat")));
    ASSERT_NE(login->wechatPanel(), nullptr);
    login->setFocus();
    QTest::keyClick(login, Qt::Key_Escape);
    EXPECT_EQ(login->wechatPanel(), nullptr);

    clickCentre(login->methodButton(QStringLiteral("wechat")));
    // Taken from the panel opened last, because the two before it were closed and their pointers
    // are no longer valid.
    WechatPcLoginPanel *panel = login->wechatPanel();
    ASSERT_NE(panel, nullptr);
    const QString redirect = WechatPcLoginPanel::redirectAddress().toString();
    // Plays the redirect that follows a scan: the address carries the code and the panel's own
    // state, both read from the query.
    ASSERT_TRUE(panel->tryCompleteWithCode(redirect + QStringLiteral("?code=WX1&state=") + panel->state()));
    ASSERT_TRUE(processEventsUntil([&] { return navigator->currentRoute() == QLatin1String("/home"); }));
    const auto bodies = signIn.bodiesTo(SignInServer::kWechatLogin);
    ASSERT_EQ(bodies.size(), 1);
    // The server must get the bare code "WX1", cut out of the address without the state that
    // follows it.
    EXPECT_EQ(bodies.first().value("code", ""), "WX1");
    EXPECT_EQ(KeyValueStore::instance().readString(QString::fromLatin1(LoginPage::kLastLoginMethodKey)),
              QStringLiteral("wechat"));
}

// The window's close is intercepted; the login page lets it close without a
// question once the current frame is over.
TEST_F(LoginPageTest, ClosingTheWindowAsksNothing)
{
    auto manager = std::make_shared<QtWindowManager>(window.get());
    PlatformRegistry::instance().registerPlugin(manager);
    // The close event is now held back by the manager and the page has to decide; without this the
    // window would close at once and the test would show nothing.
    manager->setPreventClose(true);
    openAsOnlyRoute();
    window->close();
    // Still visible right after close(), which proves the interception; running the timers then
    // carries the close through.
    EXPECT_TRUE(window->isVisible());
    timers.flush();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(noDialog());
}

// Trying out leads to home without an account: the user stays signed out and no login method is
// remembered.
TEST_F(LoginPageTest, TryItOutOnlyAsTheOnlyRouteAndWithNobodySignedIn)
{
    LoginPage *login = openAsOnlyRoute();
    EXPECT_EQ(login->findChild<QWidget *>(QStringLiteral("LoginCloseButton")), nullptr);
    auto *buttons = login->findChild<WindowButtons *>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->size(), QSize(138, 56));
    clickCentre(login->findChild<QWidget *>(QStringLiteral("TryOutButton")));
    EXPECT_EQ(navigator->routeStack(), QStringList {QStringLiteral("/home")});
    EXPECT_FALSE(UserController::instance().logined());
    EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(LoginPage::kLastLoginMethodKey)));
}

// The name of the page's control that holds the keyboard: the focused
// widget or the nearest of its holders with a name.
QString focusedName(const QWidget *page)
{
    for (const QWidget *widget = QApplication::focusWidget(); widget && widget != page;
         widget = widget->parentWidget()) {
        // Names beginning with "qt_" belong to inner widgets made by Qt, so the walk goes on to
        // the control around them. The page's own name is not used, and with no focus the result
        // is empty.
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
            return widget->objectName();
    }
    return QString();
}

// Tab walks the page in reading order: the top bar, the fields with the eye
// and the links under them, the agreement with its links, the login button
// and the other ways to sign in; then it comes round again.
TEST_F(LoginPageTest, TabWalksThePageInReadingOrder)
{
    LoginPage *login = openAsOnlyRoute();
    auto *panel = qobject_cast<AccountPannel *>(login->currentPanel());
    ASSERT_NE(panel, nullptr);
    // Sets the starting point; the walk ends when Tab brings the focus back to this field.
    panel->accountField()->editor()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QStringList walk {focusedName(login)};
    // The limit ends the loop if the focus gets stuck or never returns to the first field.
    for (int step = 0; step < 40; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        const QString name = focusedName(login);
        if (name == walk.first())
            break;
        walk.append(name);
    }
    const QStringList order {QStringLiteral("AccountField"),       QStringLiteral("PasswordField"),
                             QStringLiteral("PasswordEye"),        QStringLiteral("ForgetPasswordLink"),
                             QStringLiteral("RegisterLink"),       QStringLiteral("AgreementLine"),
                             QStringLiteral("PolicyLink"),         QStringLiteral("ProtocolLink"),
                             QStringLiteral("LoginButton"),        QStringLiteral("MethodButton_mobile"),
                             QStringLiteral("MethodButton_email"), QStringLiteral("MethodButton_wechat")};
    // Checks relative order, so other controls may stand between the named ones. A missing name
    // has index -1, which is not greater than any value last can have, and so fails.
    qsizetype last = -1;
    for (const QString &name : order) {
        const qsizetype at = walk.indexOf(name);
        EXPECT_GT(at, last) << name.toStdString() << " in " << walk.join(QLatin1Char(',')).toStdString();
        // Keeps the highest index seen: after 3, a missing name fails with -1 and last stays 3, so
        // the names after it are still held to the right order.
        last = std::max(last, at);
    }
    // The way round leads through the top bar back to the first field.
    EXPECT_TRUE(walk.contains(QStringLiteral("TryOutButton"))) << walk.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(walk.first(), QStringLiteral("AccountField"));
}

// The agreement line reads at the user's text scale.
TEST_F(LoginPageTest, TheAgreementFollowsTheTextScale)
{
    // Opens a new page for each measurement and lists the pixel sizes of the line's labels, with
    // the height of the policy link as the last entry.
    const auto agreementPixels = [this] {
        LoginPage *login = openAsOnlyRoute();
        QList<int> sizes;
        for (const QLabel *label : login->findChild<AgreementLine *>()->findChildren<QLabel *>())
            sizes.append(label->font().pixelSize());
        sizes.append(login->findChild<QWidget *>(QStringLiteral("PolicyLink"))->sizeHint().height());
        return sizes;
    };
    const QList<int> plain = agreementPixels();
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(plain.first(), 13);
    ProfileBean profile = DataCenter::instance().profile().get();
    // The profile is shared by all tests. It is put back before the checks, so a failing ASSERT
    // cannot leave the larger scale behind.
    const ProfileBean before = profile;
    PcSetting desktop;
    desktop.fontScale = 1.5;
    profile.ext_setting.pcSetting = desktop;
    DataCenter::instance().profile().set(profile);
    const QList<int> scaled = agreementPixels();
    DataCenter::instance().profile().set(before);
    ASSERT_EQ(scaled.size(), plain.size());
    // 13 pixels at scale 1.5 are 19.5, rounded up to 20.
    EXPECT_EQ(scaled.first(), 20);
    // The link's height depends on the font in use, so it is only required to grow.
    EXPECT_GT(scaled.last(), plain.last());
}

// The WeChat button's mark is the bundled brand glyph, not the stand-in.
TEST(LoginAssetsTest, TheWechatMarkIsBundled)
{
    // A transparent canvas with the picture drawn in its middle 22 by 22 pixels, so any opaque
    // pixel comes from the picture.
    QImage canvas(44, 44, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    EXPECT_TRUE(AssetPicture::paintTinted(painter, QRectF(11, 11, 22, 22), QStringLiteral("assets/images/wechat.png"),
                                          QColor(0x07, 0xC1, 0x60)));
    // Painting has to be finished before the pixels of the image are read.
    painter.end();
    int marked = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        // Counts pixels more than half opaque, which leaves out the faint edges made by smoothing.
        for (int x = 0; x < canvas.width(); ++x)
            marked += qAlpha(canvas.pixel(x, y)) > 128 ? 1 : 0;
    }
    // The area painted holds 484 pixels; more than 60 solid ones show that a shape was drawn and
    // not just a successful result returned.
    EXPECT_GT(marked, 60);
}

} // namespace
