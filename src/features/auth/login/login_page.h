#pragma once

#include "common/observable.h"
#include "common/timer_source.h"
#include "core/http/response_bean.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class TextController;
class ZyTextField;
class CodeButton;
class LoginButton;
class MethodButton;
class AgreementLine;
class WechatPcLoginPanel;
class WindowManager;

// The screens the sign-in reaches that other parts of the application build:
// unset ones say that the screen is coming.
struct AuthPageOpeners
{
    // The content of the "找回密码" dialog.
    std::function<QWidget *()> forgetPassword;
};
AuthPageOpeners &authPageOpeners();

// One credentials panel of the login page: it checks its own input and
// sends its own sign-in.
class LoginPanel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // True when the input may be sent; otherwise shows the first fault in a
    // toast, focuses its field and answers false.
    virtual bool validate() = 0;
    virtual QCoro::Task<ResponseBean> doLogin() = 0;
    // "account", "mobile" or "email".
    virtual QString method() const = 0;

    // Enter in a field of the panel.
    void setOnSubmit(std::function<void()> onSubmit) { onSubmit_ = std::move(onSubmit); }

protected:
    ZyTextField *makeField(TextController *controller, const QString &hint, bool centred);
    static void failCheck(const QString &message, ZyTextField *field);

    std::function<void()> onSubmit_;
};

// Account and password.
class AccountPannel : public LoginPanel
{
    Q_OBJECT
public:
    explicit AccountPannel(std::function<void()> onRegister, QWidget *parent = nullptr);

    bool validate() override;
    QCoro::Task<ResponseBean> doLogin() override;
    QString method() const override { return QStringLiteral("account"); }

    Observable<bool> &passwordVisible() { return passwordVisible_; }
    ZyTextField *accountField() const { return accountField_; }
    ZyTextField *passwordField() const { return passwordField_; }
    QWidget *eyeButton() const { return eye_; }

private:
    void openForgetPassword();

    std::function<void()> onRegister_;
    Observable<bool> passwordVisible_ {false};
    TextController *account_;
    TextController *password_;
    ZyTextField *accountField_;
    ZyTextField *passwordField_;
    QWidget *eye_;
};

// An address (a mobile number or an e-mail address) and the code the server
// sends to it, with the code button's 120-second wait.
class CodePanel : public LoginPanel
{
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 120;

    ~CodePanel() override;

    bool validate() override;

    // The code button's action.
    QCoro::Task<> onCodePress();

    Observable<int> &countdown() { return countdown_; }
    Observable<bool> &codeEnabled() { return codeEnabled_; }
    ZyTextField *addressField() const { return addressField_; }
    ZyTextField *codeField() const { return codeField_; }
    CodeButton *codeButton() const { return codeButton_; }

protected:
    CodePanel(const QString &hint, QChar icon, QWidget *parent);

    QString addressText() const;
    QString codeText() const;
    // Whether the address may ask for a code.
    virtual bool addressEnablesCode(const QString &address) const = 0;
    virtual bool checkAddress() = 0;
    virtual QCoro::Task<ResponseBean> sendCode(const QString &address) = 0;

private:
    void tick();
    void stopCountdown();

    TimerSource &timers_;
    TimerSource::Id codeTimer_ = 0;
    Observable<int> countdown_ {0};
    Observable<bool> codeEnabled_ {false};
    TextController *address_;
    TextController *code_;
    ZyTextField *addressField_;
    ZyTextField *codeField_;
    CodeButton *codeButton_;
};

// A mobile number and the SMS code.
class MobilePannel : public CodePanel
{
    Q_OBJECT
public:
    explicit MobilePannel(QWidget *parent = nullptr);

    QCoro::Task<ResponseBean> doLogin() override;
    QString method() const override { return QStringLiteral("mobile"); }

protected:
    bool addressEnablesCode(const QString &address) const override;
    bool checkAddress() override;
    QCoro::Task<ResponseBean> sendCode(const QString &address) override;
};

// An e-mail address and the e-mail code.
class EmailPanel : public CodePanel
{
    Q_OBJECT
public:
    explicit EmailPanel(QWidget *parent = nullptr);

    QCoro::Task<ResponseBean> doLogin() override;
    QString method() const override { return QStringLiteral("email"); }

protected:
    bool addressEnablesCode(const QString &address) const override;
    bool checkAddress() override;
    QCoro::Task<ResponseBean> sendCode(const QString &address) override;
};

// The sign-in page ("/login"): the credentials panels, the agreement, the
// login button and the other ways to sign in. As the only route it offers
// "直接试用" and the caption buttons; pushed above the main window it has a
// close cross and goes back to that window after signing in.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    enum class ButtonState { idle, loading, success, fail };
    static constexpr const char *kLastLoginMethodKey = "last_login_method";

    // `pushed`: above another route (none: asks the navigator).
    explicit LoginPage(std::optional<bool> pushed = std::nullopt, QWidget *parent = nullptr);
    ~LoginPage() override;

    // True when the user has agreed (asking first if needed).
    QCoro::Task<bool> showPolicy();
    QCoro::Task<> onLoginBtn();
    QCoro::Task<> dealLoginSuccess(std::optional<ResponseBean> answer, QString method);
    void dealLoginFailed(const QString &message);
    QCoro::Task<> onWechatLogin();

    Observable<bool> &agreed() { return agreed_; }
    Observable<ButtonState> &buttonState() { return buttonState_; }
    Observable<int> &panelIndex() { return panelIndex_; }
    Observable<bool> &showWechatPanel() { return showWechatPanel_; }
    bool isPushed() const { return pushed_; }
    // The panel on show (none while the WeChat panel shows).
    LoginPanel *currentPanel() const { return panel_; }
    WechatPcLoginPanel *wechatPanel() const;
    QWidget *loginButton() const;
    // The other-method button of "account", "mobile", "email" or "wechat";
    // none while it is not in the row.
    QWidget *methodButton(const QString &method) const;
    // The last-login marker, when shown.
    QWidget *lastLoginTooltip() const;
    QWidget *agreementLine() const;


protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildTopBar();
    void showPanel();
    void rebuildMethodRow();
    // What Tab walks, in reading order: top bar, panel, agreement, login
    // button, other methods.
    QList<QWidget *> tabChain() const;
    void backToIdleAfter(int ms);
    void onRegister();
    void setShowWechatPanel(bool show);
    void exitWechatLoginPanel();
    void onWindowClose(QPointer<WindowManager> window);
    QCoro::Task<> onWechatLoginCode(QString code);

    const bool pushed_;
    TimerSource &timers_;
    TimerSource::Id idleTimer_ = 0;
    Observable<bool> agreed_ {false};
    Observable<ButtonState> buttonState_ {ButtonState::idle};
    Observable<int> panelIndex_ {0};
    Observable<bool> showWechatPanel_ {false};
    QWidget *topBar_ = nullptr;
    QWidget *logoRow_ = nullptr;
    QWidget *panelArea_ = nullptr;
    QPointer<LoginPanel> panel_;
    QPointer<WechatPcLoginPanel> wechatPanel_;
    QWidget *buttonSpace_ = nullptr;
    AgreementLine *agreement_ = nullptr;
    QWidget *gap_ = nullptr;
    LoginButton *loginButton_ = nullptr;
    QWidget *methodRow_ = nullptr;
    QWidget *methodCaption_ = nullptr;
};
