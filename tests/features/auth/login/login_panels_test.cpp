/*
 * Drives the sign-in panels by typing and clicking, against a fake sign-in server, a clock moved
 * by hand and a recorder that collects toasts. A test puts a new panel into the fixture's window
 * with show(), fills it through typeInto(), and then looks at validate(), the code button, the
 * countdown, the recorded messages or the bodies the server received. The toast presenter is set
 * through a global function, so the fixture installs the recorder before a test and takes it out
 * afterwards. The address rule needs no widgets and is checked on its own from a table.
 */
#include "features/auth/login/email_rule.h"
#include "features/auth/login/login_page.h"
#include "features/auth/login/login_parts.h"
#include "platform/key_value_store.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/sign_in_server.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/zy_text_field.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives null when the field's editor is not a QLineEdit. The callers use the result unchecked, so
// a field of another kind would crash the test instead of failing it.
QLineEdit *panelEditOf(ZyTextField *field)
{
    return qobject_cast<QLineEdit *>(field->editor());
}

void typeInto(ZyTextField *field, const QString &text)
{
    panelEditOf(field)->setFocus();
    QTest::keyClicks(panelEditOf(field), text);
}

TEST(EmailRule, AcceptsTheAddressesOfTheRuleAndNothingElse)
{
    const struct
    {
        const char *address;
        bool valid;
    } cases[] = {
        {"someone@example.com", true},
        {"first.last@mail.example.cn", true},
        {"a-b_c+d@sub-domain.example.org", true},
        {"someone@[192.168.1.20]", true},
        {"\"two words\"@example.com", true},
        {"someone@example.c", false},        // last label of one letter
        {"someone@example.c0m", false},      // digits in the last label
        {"someone@localhost", false},        // no dot-ended label
        {"some..one@example.com", false},    // empty run between dots
        {".someone@example.com", false},
        {"some one@example.com", false},     // white space outside quotes
        {"someone@@example.com", false},
        {"someone@[1234.1.1.1]", false},     // a group of four digits
        {"someone@exa_mple.com", false},     // underscore in a label
        {"\"\"@example.com", false},         // empty quoted text
        {"someone@example.com ", false},     // nothing around the address
        {"someone@例子.com", false},           // ASCII labels only
        {"", false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.address);
        // The table is read as UTF-8 because one of its addresses has a label outside ASCII.
        EXPECT_EQ(isValidEmail(QString::fromUtf8(testCase.address)), testCase.valid);
    }
}

class LoginPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setToastPresenter(&toasts);
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        window->show();
        // hasFocus() is true only for the focus widget of the active window, so without this the
        // focus checks of the tests would depend on the desktop.
        QApplication::setActiveWindow(window.get());
    }
    // The order matters: the window goes first and takes its remaining panels with it, then the
    // presenter is cleared while the recorder it points to still exists, and the network is
    // released once no panel is left to use it.
    void TearDown() override
    {
        window.reset();
        setToastPresenter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
    }

    // The window becomes the owner of the panel, so a test may leave it there or delete it early.
    // setParent() hides a widget, which is why show() has to come after it.
    template<class Panel> Panel *show(Panel *panel)
    {
        panel->setParent(window.get());
        panel->resize(320, 160);
        panel->show();
        return panel;
    }

    // Declared ahead of the window, so the manual clock is in place before a panel exists and
    // outlives the window.
    ScopedManualTimers timers;
    SignInServer signIn;
    RecordingToasts toasts;
    std::unique_ptr<QWidget> window;
};

// The number is checked as typed, the code button on the trimmed text.
TEST_F(LoginPanelsTest, MobileNumberRules)
{
    const struct
    {
        const char *typed;
        bool enablesCode;
        bool validates;
    } cases[] = {
        {"13800138000", true, true},
        {" 1380013800", false, true},  // a space and ten digits: 11 untrimmed, 10 trimmed
        {"1380013800", false, false},
        {"138001380001", true, true},  // the field stops at 11 characters
        {"abcdefghijk", true, true},   // any characters
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.typed);
        toasts.messages.clear();
        auto *panel = show(new MobilePannel);
        typeInto(panel->addressField(), QString::fromUtf8(testCase.typed));
        // The code is typed last, so the focus is away from the number when validate() runs. Of
        // the five digits the field keeps four.
        typeInto(panel->codeField(), QStringLiteral("12345"));
        EXPECT_EQ(panelEditOf(panel->codeField())->text(), QStringLiteral("1234"));
        EXPECT_EQ(panel->codeEnabled().get(), testCase.enablesCode);
        EXPECT_EQ(panel->validate(), testCase.validates);
        if (!testCase.validates) {
            // Comparing the whole list proves that one failed validate() gives exactly one
            // message.
            EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("请输入有效的手机号")});
            EXPECT_TRUE(panelEditOf(panel->addressField())->hasFocus());
        }
        // Deleted here so that the panels of earlier cases do not pile up in the shared window.
        delete panel;
    }
}

TEST_F(LoginPanelsTest, EachPanelReportsItsFirstFaultAndFocusesTheField)
{
    auto *account = show(new AccountPannel({}));
    EXPECT_FALSE(account->validate());
    // Blanks alone count as no account, and further down as no password: both give the same
    // message as an untouched field.
    typeInto(account->accountField(), QStringLiteral("   "));
    EXPECT_FALSE(account->validate());
    // Added to the three blanks already there, so the field now holds "   me". That passes the
    // account check, and the next fault is the missing password.
    typeInto(account->accountField(), QStringLiteral("me"));
    EXPECT_FALSE(account->validate());
    EXPECT_TRUE(panelEditOf(account->passwordField())->hasFocus());
    typeInto(account->passwordField(), QStringLiteral("  "));
    EXPECT_FALSE(account->validate());
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("请输入帐号或选择其他登录方式"),
                                             QStringLiteral("请输入帐号或选择其他登录方式"),
                                             QStringLiteral("请输入密码"), QStringLiteral("请输入密码")}));
    delete account;

    // The messages of the account panel are dropped so that the last comparison covers the email
    // panel alone.
    toasts.messages.clear();
    auto *email = show(new EmailPanel);
    typeInto(email->addressField(), QStringLiteral("someone@example.c"));
    EXPECT_FALSE(email->codeEnabled().get());
    EXPECT_FALSE(email->validate());
    typeInto(email->addressField(), QStringLiteral("n"));
    EXPECT_TRUE(email->codeEnabled().get());
    EXPECT_FALSE(email->validate());
    EXPECT_TRUE(panelEditOf(email->codeField())->hasFocus());
    typeInto(email->codeField(), QStringLiteral("0042"));
    EXPECT_TRUE(email->validate());
    // Two messages for three calls of validate() on this panel: the one that succeeds says
    // nothing.
    EXPECT_EQ(toasts.messages, (QStringList {QStringLiteral("请输入有效的邮箱"), QStringLiteral("请输入验证码")}));
}

// The account goes to the server as typed, spaces and all.
TEST_F(LoginPanelsTest, TheAccountIsSentAsTyped)
{
    auto *account = show(new AccountPannel({}));
    typeInto(account->accountField(), QStringLiteral(" me "));
    typeInto(account->passwordField(), QStringLiteral("pw"));
    // An ASSERT, so that no login is sent from a panel that did not accept its input.
    ASSERT_TRUE(account->validate());
    const ResponseBean answer = awaitTask(account->doLogin());
    EXPECT_TRUE(answer.success());
    const auto bodies = signIn.bodiesTo(SignInServer::kAccountLogin);
    ASSERT_EQ(bodies.size(), 1);
    // value() falls back to an empty text when the key is missing, so a body without a username
    // fails the comparison rather than throwing.
    EXPECT_EQ(bodies.first().value("username", ""), " me ");
}

TEST_F(LoginPanelsTest, TheEyeShowsAndHidesThePasswordKeepingIt)
{
    auto *account = show(new AccountPannel({}));
    typeInto(account->passwordField(), QStringLiteral("secret"));
    EXPECT_EQ(panelEditOf(account->passwordField())->echoMode(), QLineEdit::Password);
    // Three clicks show, hide and show again. The third proves that the button keeps alternating
    // and that hiding has not used it up.
    for (const auto echo : {QLineEdit::Normal, QLineEdit::Password, QLineEdit::Normal}) {
        clickCentre(account->eyeButton());
        EXPECT_EQ(panelEditOf(account->passwordField())->echoMode(), echo);
        EXPECT_EQ(panelEditOf(account->passwordField())->text(), QStringLiteral("secret"));
    }
}

// 120 seconds on the test clock, one a second, then the send glyph again.
TEST_F(LoginPanelsTest, ACodeRequestCountsDownToTheSendGlyph)
{
    auto *panel = show(new MobilePannel);
    EXPECT_FALSE(panel->codeButton()->reacts());
    typeInto(panel->addressField(), QStringLiteral("13800138000"));
    ASSERT_TRUE(panel->codeButton()->reacts());
    clickCentre(panel->codeButton());
    // The server's answer needs real event processing, but the countdown runs on the manual clock.
    // It therefore stays at 120 until the test advances it, however long the answer takes.
    ASSERT_TRUE(processEventsUntil([&] { return panel->countdown().get() == 120; }));
    const auto bodies = signIn.bodiesTo(SignInServer::kSmsSend);
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first().value("mobile", ""), "13800138000");
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("验证码已发送，请注意查收"));
    EXPECT_EQ(panel->codeButton()->faceText(), QStringLiteral("120s"));
    EXPECT_FALSE(panel->codeButton()->reacts());
    // The advances add up: after 999 ms the face is unchanged, 1000 ms gives 119, 33000 ms gives
    // 120 - 33 = 87, and 119000 ms gives 1. At 120000 ms the button is free, and 5000 ms more must
    // change nothing.
    const struct
    {
        qint64 advance;
        const char *face;
        bool enabled;
    } steps[] = {{999, "120s", false}, {1, "119s", false}, {32000, "87s", false}, {86000, "1s", false},
                 {1000, "", true}, {5000, "", true}};
    for (const auto &step : steps) {
        timers.advance(step.advance);
        SCOPED_TRACE(step.face);
        EXPECT_EQ(panel->codeButton()->faceText(), QString::fromLatin1(step.face));
        EXPECT_EQ(panel->codeEnabled().get(), step.enabled);
    }
    // The timer has to stop at the end of the wait, not go on ticking behind the glyph.
    EXPECT_EQ(timers.source.pendingCount(), 0);
}

// Editing the number during the wait enables the button again; a new
// request starts the wait at 120 once more, with one timer.
TEST_F(LoginPanelsTest, EditingDuringTheWaitAllowsANewRequest)
{
    auto *panel = show(new EmailPanel);
    typeInto(panel->addressField(), QStringLiteral("someone@example.com"));
    clickCentre(panel->codeButton());
    ASSERT_TRUE(processEventsUntil([&] { return panel->countdown().get() == 120; }));
    timers.advance(30000);
    EXPECT_EQ(panel->codeButton()->faceText(), QStringLiteral("90s"));
    typeInto(panel->addressField(), QStringLiteral("m"));
    EXPECT_TRUE(panel->codeButton()->reacts());
    EXPECT_EQ(panel->codeButton()->faceText(), QStringLiteral("90s"));
    clickCentre(panel->codeButton());
    // The countdown stood at 90, so reaching 120 can only come from the second request.
    ASSERT_TRUE(processEventsUntil([&] { return panel->countdown().get() == 120; }));
    EXPECT_EQ(signIn.bodiesTo(SignInServer::kEmailSend).size(), 2);
    // A second pending timer would make the new wait run down twice as fast.
    EXPECT_EQ(timers.source.pendingCount(), 1);
}

TEST_F(LoginPanelsTest, ARefusedCodeRequestShowsTheMessageAndStartsNoWait)
{
    // The message carries markup on purpose: the test expects it at the presenter character for
    // character.
    signIn.refuse(SignInServer::kSmsSend, QStringLiteral("<b>发送过于频繁</b>"));
    auto *panel = show(new MobilePannel);
    typeInto(panel->addressField(), QStringLiteral("13800138000"));
    clickCentre(panel->codeButton());
    ASSERT_TRUE(processEventsUntil([&] { return toasts.messages.contains(QStringLiteral("<b>发送过于频繁</b>")); }));
    EXPECT_EQ(panel->countdown().get(), 0);
    EXPECT_TRUE(panel->codeButton()->reacts());
    EXPECT_EQ(timers.source.pendingCount(), 0);
}

TEST_F(LoginPanelsTest, ForgetPasswordSaysItIsComingWhileNotInstalled)
{
    // The application installs the retrieval page at start-up.
    const auto installed = authPageOpeners().forgetPassword;
    authPageOpeners().forgetPassword = {};
    auto *account = show(new AccountPannel({}));
    clickCentre(account->findChild<QWidget *>(QStringLiteral("ForgetPasswordLink")));
    authPageOpeners().forgetPassword = installed;
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("该功能即将推出")});
}

} // namespace
