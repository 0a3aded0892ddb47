/*
 * Takes a user from typed credentials or a WeChat code to the main shell. The page builds one
 * panel at a time from panelIndex_ and showWechatPanel_; a change of either runs showPanel(),
 * which deletes the old panel. The login button and Enter both go through onLoginBtn(): check the
 * input, ask for agreement, send, then hand the answer to dealLoginSuccess(), where the WeChat
 * path joins. buttonState_ is the lock shared by both paths. Panels and page can be deleted while
 * a request runs, so the coroutines that touch them afterwards hold QPointers and test them after
 * waiting.
 */
#include "features/auth/login/login_page.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis.h"
#include "features/auth/login/email_rule.h"
#include "features/auth/login/login_parts.h"
#include "features/auth/login/name_init_page.h"
#include "features/auth/login/wechat_pc_login_panel.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "platform/window_manager.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/jump_document.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/text_controller.h"
#include "widgets/window_buttons.h"
#include "widgets/zy_text_field.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kPanelWidth = 320;
constexpr int kFieldHeight = 50;

// Meant for fields whose editor is a QLineEdit: with another editor the cast gives null, and
// callers use the result without a test.
QLineEdit *lineEditOf(ZyTextField *field)
{
    return qobject_cast<QLineEdit *>(field->editor());
}

// Every route above the first "/home" closes; without a "/home" it replaces
// the whole stack.
void returnToHome()
{
    AppNavigator *navigator = AppNavigator::global();
    if (!navigator)
        return;
    if (!navigator->routeStack().contains(QStringLiteral("/home"))) {
        navigator->offAllNamed(QStringLiteral("/home"));
        return;
    }
    // A false pop() ends the loop, which could otherwise run for ever. With the stack "/home",
    // "/login" a single pop is enough.
    while (navigator->currentRoute() != QLatin1String("/home") && navigator->pop()) { }
}

void openDocument(QWidget *context, const QString &title, const QString &address)
{
    if (const auto open = documentPageOpeners().webPage) {
        open(context, translate(title), QUrl(address));
        return;
    }
    logInfo(QStringLiteral("LoginPage: no web page for %1").arg(title));
}

void openPolicy(QWidget *context)
{
    openDocument(context, QStringLiteral("隐私政策"), DataCenter::instance().links().policyDocUrl());
}

void openProtocol(QWidget *context)
{
    openDocument(context, QStringLiteral("用户协议"), DataCenter::instance().links().protocolDocUrl());
}

} // namespace

// One shared instance, made on the first call and handed out by reference so that other parts can
// fill it in. The opener is read when the link is clicked, so it may be set after the page was
// built.
AuthPageOpeners &authPageOpeners()
{
    static AuthPageOpeners openers;
    return openers;
}

// ---------------------------------------------------------------- panels

ZyTextField *LoginPanel::makeField(TextController *controller, const QString &hint, bool centred)
{
    auto *field = new ZyTextField(controller, this);
    field->setHint(translate(hint));
    field->setTextAlign(centred ? Qt::AlignHCenter : Qt::AlignLeft);
    field->setFixedHeight(kFieldHeight);
    field->setMaximumWidth(kPanelWidth);
    field->setBorderRadius(CornerRadii::all(kFieldHeight / 2.0));
    field->setBackgroundColor(isLoginDark() ? AppTheme::instance().installed().card : QColor(0xF0, 0xF0, 0xF0));
    // The 50 on the left equals the width of the eye button on the right, so centred text stays in
    // the middle of the password field. Fields that are not centred get 0, since their prefix
    // glyph already takes the left side.
    field->setContentPadding(QMargins(centred ? 50 : 0, 0, 0, 0));
    // onSubmit_ is looked up when Enter is pressed, not here: the page sets it only after the
    // panel's constructor has made the fields.
    field->setOnSubmitted([this](const QString &) {
        if (onSubmit_)
            onSubmit_();
    });
    return field;
}

void LoginPanel::failCheck(const QString &message, ZyTextField *field)
{
    showToast(translate(message));
    field->editor()->setFocus(Qt::OtherFocusReason);
}

AccountPannel::AccountPannel(std::function<void()> onRegister, QWidget *parent)
    : LoginPanel(parent)
    , onRegister_(std::move(onRegister))
    , account_(new TextController(QString(), this))
    , password_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("AccountPannel"));
    accountField_ = makeField(account_, QStringLiteral("用户名/手机号/邮箱"), true);
    accountField_->setObjectName(QStringLiteral("AccountField"));
    passwordField_ = makeField(password_, QStringLiteral("输入密码"), true);
    passwordField_->setObjectName(QStringLiteral("PasswordField"));
    passwordField_->setShowClear(false);
    auto *eye = new LoginGlyphButton(AppIcon::visibilityOff, [this] { passwordVisible_.set(!passwordVisible_.get()); },
                                     this);
    eye->setObjectName(QStringLiteral("PasswordEye"));
    eye->setFixedSize(50, kFieldHeight);
    eye_ = eye;
    passwordField_->setSuffix(eye);
    // passwordVisible_ is the only state; the eye flips it and this function brings the echo mode
    // and the icon in line. It runs once by hand for the starting state, then at changes,
    // including those made through passwordVisible().
    const auto showPassword = [this, eye](bool visible) {
        lineEditOf(passwordField_)->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(visible ? AppIcon::visibility : AppIcon::visibilityOff);
    };
    showPassword(false);
    passwordVisible_.listen(this, showPassword);

    auto *links = new QHBoxLayout();
    links->setContentsMargins(10, 0, 10, 0);
    auto *forget = new LinkText(QStringLiteral("忘记密码？"), 12, [this] { openForgetPassword(); }, this);
    forget->setObjectName(QStringLiteral("ForgetPasswordLink"));
    auto *registerLink = new LinkText(QStringLiteral("注册帐号"), 12, [this] {
        if (onRegister_)
            onRegister_();
    }, this);
    registerLink->setObjectName(QStringLiteral("RegisterLink"));
    links->addWidget(forget);
    links->addStretch();
    links->addWidget(registerLink);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(accountField_);
    column->addSpacing(15);
    column->addWidget(passwordField_);
    auto *linkRow = new QWidget(this);
    linkRow->setFixedHeight(40);
    linkRow->setLayout(links);
    column->addWidget(linkRow);
    setMaximumWidth(kPanelWidth);
}

// Stops at the first fault, so one toast shows and one field gets the focus. Input of nothing but
// spaces counts as empty here, although doLogin() sends the texts untrimmed.
bool AccountPannel::validate()
{
    if (account_->text().trimmed().isEmpty()) {
        failCheck(QStringLiteral("请输入帐号或选择其他登录方式"), accountField_);
        return false;
    }
    if (password_->text().trimmed().isEmpty()) {
        failCheck(QStringLiteral("请输入密码"), passwordField_);
        return false;
    }
    return true;
}

QCoro::Task<ResponseBean> AccountPannel::doLogin()
{
    // Sent as typed: spaces may belong to the account or the password.
    co_return co_await Apis::login(account_->text(), password_->text());
}

void AccountPannel::openForgetPassword()
{
    const auto build = authPageOpeners().forgetPassword;
    if (!build) {
        logInfo(QStringLiteral("AccountPannel: password recovery is not available yet"));
        showToast(translate(QStringLiteral("该功能即将推出")));
        return;
    }
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("找回密码"));
    options.constraints = SizeLimits {400, 400, 0, 400};
    // A QCoro task starts at once and runs on after its handle is dropped, so the dialog stays up
    // although nobody waits for it. The other ignored tasks in the click handlers rely on the
    // same.
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(this, build(), std::move(options));
    Q_UNUSED(shown);
}

// Builds what the two code panels share and leaves the address rule and the requests to the
// subclass. The layout ends after the code field, where each subclass adds its last 40 pixels.
CodePanel::CodePanel(const QString &hint, QChar icon, QWidget *parent)
    : LoginPanel(parent)
    , timers_(TimerSource::current())
    , address_(new TextController(QString(), this))
    , code_(new TextController(QString(), this))
{
    addressField_ = makeField(address_, hint, false);
    addressField_->setObjectName(QStringLiteral("AddressField"));
    // The glyphs before the fields' texts keep the colour of the appearance
    // the page opened in, as the rest of the sign-in does.
    const PageKit::TextLook glyphLook {
        .size = 20, .weight = -1, .color = fieldGlyphColor(), .iconFont = true, .alignment = Qt::AlignCenter};
    QLabel *addressGlyph = PageKit::text(QString(icon), glyphLook, this);
    addressGlyph->setFixedWidth(40);
    addressField_->setPrefix(addressGlyph);
    codeField_ = makeField(code_, QStringLiteral("输入验证码"), false);
    codeField_->setObjectName(QStringLiteral("CodeField"));
    QLabel *codeGlyph = PageKit::text(QString(LoginGlyphs::mail), glyphLook, this);
    codeGlyph->setFixedWidth(40);
    codeField_->setPrefix(codeGlyph);
    lineEditOf(codeField_)->setMaxLength(4);
    codeButton_ = new CodeButton([this] {
        QCoro::Task<> pressed = onCodePress();
        Q_UNUSED(pressed);
    }, this);
    codeButton_->setObjectName(QStringLiteral("CodeButton"));
    codeField_->setSuffix(codeButton_);
    codeField_->setShowClear(false);
    // The field decides at every edit, also while a wait runs.
    address_->listen(this, [this](const QString &text) { codeEnabled_.set(addressEnablesCode(text)); });
    // The button's look depends on both values, so a change of either redraws it from the two
    // together.
    const auto showButton = [this] { codeButton_->show(countdown_.get(), codeEnabled_.get()); };
    countdown_.listen(this, [showButton](int) { showButton(); });
    codeEnabled_.listen(this, [showButton](bool) { showButton(); });
    // Draws the starting state, countdown 0 and not enabled. The address rule can't be asked here:
    // addressEnablesCode() is pure virtual until the subclass is constructed.
    showButton();

    // Has to remain a QVBoxLayout: MobilePannel and EmailPanel cast layout() back to it to append
    // their last row.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(addressField_);
    column->addSpacing(15);
    column->addWidget(codeField_);
    setMaximumWidth(kPanelWidth);
}

// The pending tick captures this panel, and showPanel() may delete the panel in the middle of a
// wait.
CodePanel::~CodePanel()
{
    stopCountdown();
}

QString CodePanel::addressText() const
{
    return address_->text();
}

QString CodePanel::codeText() const
{
    return code_->text();
}

// The address comes first, so with both fields wrong the user hears about the address.
// checkAddress() shows its own toast; the code is only required to be there, its length being
// capped at 4 by the field.
bool CodePanel::validate()
{
    if (!checkAddress())
        return false;
    if (code_->text().isEmpty()) {
        failCheck(QStringLiteral("请输入验证码"), codeField_);
        return false;
    }
    return true;
}

QCoro::Task<> CodePanel::onCodePress()
{
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    // The press goes on if either test passes. checkAddress() runs only after the first one fails,
    // and it is the one that tells the user what is wrong.
    if (!addressEnablesCode(address_->text()) && !checkAddress())
        co_return;
    // Switching to another method deletes this panel while the request is under way; without the
    // guard the lines after the wait would use freed memory.
    QPointer<CodePanel> self(this);
    const ResponseBean answer = co_await sendCode(address_->text());
    if (!self)
        co_return;
    // A refused request starts no wait, so the user can press again at once.
    if (!answer.success()) {
        showToast(answer.msg);
        co_return;
    }
    // Editing the address enables the code again during a wait, and two requests may overlap, so a
    // tick can still be pending here. Left alone it would form a second chain and the seconds
    // would run down at double speed.
    stopCountdown();
    countdown_.set(kCountdownSeconds);
    codeEnabled_.set(false);
    codeTimer_ = timers_.start(std::chrono::seconds(1), this, [this] { tick(); });
    showToast(translate(QStringLiteral("验证码已发送，请注意查收")));
}

// One step of the wait: each tick starts the next, until 0. Starting from 120, the first tick
// leaves 119 and the 120th leaves 0, which enables the button and starts no further timer.
void CodePanel::tick()
{
    // This timer has fired, so its id is spent; clearing it keeps stopCountdown() from cancelling
    // a stale one.
    codeTimer_ = 0;
    countdown_.set(countdown_.get() - 1);
    if (countdown_.get() <= 0) {
        // Enabled whatever the address field holds by now; onCodePress() tests the address again
        // before it sends.
        codeEnabled_.set(true);
        return;
    }
    codeTimer_ = timers_.start(std::chrono::seconds(1), this, [this] { tick(); });
}

void CodePanel::stopCountdown()
{
    timers_.cancel(codeTimer_);
    codeTimer_ = 0;
}

MobilePannel::MobilePannel(QWidget *parent)
    : CodePanel(QStringLiteral("手机号"), LoginGlyphs::phone, parent)
{
    setObjectName(QStringLiteral("MobilePannel"));
    lineEditOf(addressField())->setMaxLength(11);
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Takes the place of the link row in the other two panels. All three come to 50 + 15 + 50 + 40
    // = 155 pixels, so switching between them doesn't move the rows below.
    column->addSpacing(40);
}

bool MobilePannel::addressEnablesCode(const QString &address) const
{
    return address.trimmed().size() == 11;
}

bool MobilePannel::checkAddress()
{
    // Untrimmed on purpose: the code button already asks for 11 characters
    // without the spaces around them.
    if (addressText().size() != 11) {
        failCheck(QStringLiteral("请输入有效的手机号"), addressField());
        return false;
    }
    return true;
}

QCoro::Task<ResponseBean> MobilePannel::sendCode(const QString &address)
{
    co_return co_await Apis::sendSmsCode(address, QStringLiteral("login"));
}

QCoro::Task<ResponseBean> MobilePannel::doLogin()
{
    // Sends the number as it reads now, which may have been edited since the code was requested.
    // EmailPanel does the same with its address.
    co_return co_await Apis::loginBySms(addressText(), codeText());
}

EmailPanel::EmailPanel(QWidget *parent)
    : CodePanel(QStringLiteral("邮箱"), LoginGlyphs::at, parent)
{
    setObjectName(QStringLiteral("EmailPanel"));
    auto *row = new QHBoxLayout();
    row->setContentsMargins(10, 0, 10, 0);
    row->addStretch();
    auto *noCode = new LinkText(QStringLiteral("收不到验证码？"), 12, [] {
        QCoro::Task<> shown
            = showTipDialog(translate(QStringLiteral("提示")),
                            translate(QStringLiteral("邮箱收不到验证码，请确认是否被放入邮箱的垃圾箱中，或者联系我们处理。")),
                            TipDialogOptions {.showService = true});
        Q_UNUSED(shown);
    }, this);
    noCode->setObjectName(QStringLiteral("NoCodeLink"));
    row->addWidget(noCode);
    auto *linkRow = new QWidget(this);
    linkRow->setFixedHeight(40);
    linkRow->setLayout(row);
    static_cast<QVBoxLayout *>(layout())->addWidget(linkRow);
}

bool EmailPanel::addressEnablesCode(const QString &address) const
{
    return isValidEmail(address);
}

// Uses the same rule as the button, so an address that enables the code also passes here.
bool EmailPanel::checkAddress()
{
    if (!isValidEmail(addressText())) {
        failCheck(QStringLiteral("请输入有效的邮箱"), addressField());
        return false;
    }
    return true;
}

QCoro::Task<ResponseBean> EmailPanel::sendCode(const QString &address)
{
    co_return co_await Apis::sendEmailCode(address, QStringLiteral("login"));
}

QCoro::Task<ResponseBean> EmailPanel::doLogin()
{
    co_return co_await Apis::loginByEmail(addressText(), codeText());
}

// ---------------------------------------------------------------- page

LoginPage::LoginPage(std::optional<bool> pushed, QWidget *parent)
    : QWidget(parent)
    , pushed_(pushed.value_or(AppNavigator::global() && AppNavigator::global()->routeStack().size() > 1))
    , timers_(TimerSource::current())
{
    setObjectName(QStringLiteral("LoginPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Needs the column to be the page's layout already, because the bar adds itself to layout().
    buildTopBar();

    logoRow_ = new LoginLogoRow(this);
    panelArea_ = new QWidget(this);
    panelArea_->setObjectName(QStringLiteral("PanelArea"));
    auto *panelColumn = new QVBoxLayout(panelArea_);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    agreement_ = new AgreementLine(
        [this] { agreed_.set(!agreed_.get()); }, [this] { openPolicy(this); }, [this] { openProtocol(this); }, this);
    agreement_->setObjectName(QStringLiteral("AgreementLine"));
    agreed_.listen(this, [this](bool agreed) { agreement_->setTicked(agreed); });
    loginButton_ = new LoginButton([this] {
        QCoro::Task<> run = onLoginBtn();
        Q_UNUSED(run);
    }, this);
    loginButton_->setObjectName(QStringLiteral("LoginButton"));
    // While loading, the panel and the method buttons are disabled, so the user can neither edit
    // the input nor switch the panel during the request. methodRow_ is made further down, so
    // buttonState_ must not change before that. The face is passed as the enum's number, which
    // makes the order of ButtonState matter to LoginButton.
    buttonState_.listen(this, [this](ButtonState state) {
        loginButton_->setFace(int(state));
        const bool loading = state == ButtonState::loading;
        panelArea_->setEnabled(!loading);
        methodRow_->setEnabled(!loading);
    });

    methodCaption_ = new MethodCaption(this);
    methodRow_ = new QWidget(this);
    methodRow_->setObjectName(QStringLiteral("MethodRow"));
    new QHBoxLayout(methodRow_);
    methodRow_->layout()->setContentsMargins(0, 0, 0, 0);
    static_cast<QHBoxLayout *>(methodRow_->layout())->setSpacing(20);

    // Spare height is shared 2 to 3 between here and the stretch below the button: of 100 spare
    // pixels, 40 go above the logo and 60 below.
    column->addStretch(2);
    column->addWidget(logoRow_, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(panelArea_, 0, Qt::AlignHCenter);
    column->addWidget(agreement_, 0, Qt::AlignHCenter);
    gap_ = new QWidget(this);
    gap_->setFixedHeight(15);
    column->addWidget(gap_);
    column->addWidget(loginButton_, 0, Qt::AlignHCenter);
    // Shown in place of the login button while the WeChat panel is up; showPanel() swaps the two.
    buttonSpace_ = new QWidget(this);
    buttonSpace_->setFixedHeight(70);
    buttonSpace_->hide();
    column->addWidget(buttonSpace_);
    column->addStretch(3);
    column->addWidget(methodCaption_, 0, Qt::AlignHCenter);
    // Room for the last-login marker above the buttons.
    column->addSpacing(32);
    column->addWidget(methodRow_, 0, Qt::AlignHCenter);
    column->addSpacing(50);

    // The window asks before it closes; this page lets it go without a question.
    if (auto *window = PlatformRegistry::instance().find<WindowManager>()) {
        QPointer<WindowManager> manager(window);
        connect(window, &WindowManager::closeRequested, this, [this, manager] { onWindowClose(manager); });
    }
    panelIndex_.listen(this, [this](int) { showPanel(); });
    showWechatPanel_.listen(this, [this](bool) { showPanel(); });
    // Builds the first panel by hand. It must come last, since showPanel() touches the logo,
    // agreement, gap, button and method row made above.
    showPanel();
}

WechatPcLoginPanel *LoginPage::wechatPanel() const
{
    return wechatPanel_;
}

// The idle timer's callback captures the page, so it is cancelled before the page goes.
LoginPage::~LoginPage()
{
    timers_.cancel(idleTimer_);
}

void LoginPage::buildTopBar()
{
    auto *bar = new LoginTopBar(this);
    topBar_ = bar;
    bar->setObjectName(QStringLiteral("LoginTopBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(0);
    // pushed_ is settled once in the constructor: an explicit argument wins, otherwise more than
    // one route on the stack counts as pushed. A route opened or closed later doesn't change the
    // bar.
    if (pushed_) {
        auto *close = new LoginGlyphButton(AppIcon::close, [] {
            if (auto *navigator = AppNavigator::global())
                navigator->pop();
        }, bar);
        close->setObjectName(QStringLiteral("LoginCloseButton"));
        close->setFixedSize(40, 40);
        row->addWidget(close, 0, Qt::AlignVCenter);
    }
    row->addStretch();
    if (!pushed_) {
        auto *tryOut = new LinkText(QStringLiteral("直接试用"), 14, [] {
            if (auto *navigator = AppNavigator::global())
                navigator->offAllNamed(QStringLiteral("/home"));
        }, bar, false, false);
        tryOut->setObjectName(QStringLiteral("TryOutButton"));
        row->addWidget(tryOut, 0, Qt::AlignVCenter);
        row->addSpacing(12);
        auto *buttons = new WindowButtons(bar);
        buttons->setFixedSize(138, 56);
        row->addWidget(buttons, 0, Qt::AlignTop);
    }
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);
}

void LoginPage::showPanel()
{
    // The panel left goes with what was typed and its wait; the WeChat page
    // starts afresh with a new state.
    if (panel_)
        delete panel_.data();
    // Deleting clears the QPointers, so while WeChat shows panel_ is null; currentPanel() then
    // answers none and onLoginBtn() does nothing.
    if (wechatPanel_)
        delete wechatPanel_.data();
    const bool wechat = showWechatPanel_.get();
    logoRow_->setVisible(!wechat);
    agreement_->setVisible(!wechat);
    gap_->setVisible(!wechat);
    // Empty space keeps the row below in its place.
    loginButton_->setVisible(!wechat);
    buttonSpace_->setVisible(wechat);
    QWidget *shown = nullptr;
    if (wechat) {
        QPointer<LoginPage> self(this);
        wechatPanel_ = new WechatPcLoginPanel(
            [self](const QString &code) {
                if (!self)
                    return;
                QCoro::Task<> signingIn = self->onWechatLoginCode(code);
                Q_UNUSED(signingIn);
            },
            [self] {
                if (self)
                    self->exitWechatLoginPanel();
            },
            panelArea_);
        // Between 320 and 600 wide, with 40 pixels left over in between: a page of 500 gives 460,
        // one of 900 gives 600, one of 300 gives 320. The height is 60 % of the window's, at least
        // 200, so 1000 gives 600. Both are measured only when the panel is built and don't follow
        // a later resize.
        wechatPanel_->setFixedWidth(std::min(600, std::max(kPanelWidth, width() - 40)));
        wechatPanel_->setFixedHeight(std::max(200, int(window()->height() * 0.6)));
        shown = wechatPanel_;
    } else {
        switch (panelIndex_.get()) {
        case 1:
            panel_ = new MobilePannel(panelArea_);
            break;
        case 2:
            panel_ = new EmailPanel(panelArea_);
            break;
        // Index 0, and any index without a case of its own, shows the account panel.
        default:
            panel_ = new AccountPannel([this] { onRegister(); }, panelArea_);
            break;
        }
        panel_->setOnSubmit([this] {
            QCoro::Task<> run = onLoginBtn();
            Q_UNUSED(run);
        });
        panel_->setFixedWidth(kPanelWidth);
        shown = panel_;
    }
    panelArea_->layout()->addWidget(shown);
    fadeIn(shown, 300);
    // Has to follow each switch, because the row leaves out the method whose panel is on show.
    rebuildMethodRow();
}

namespace {

// The controls inside `scope` (itself included) that Tab reaches, in the
// order of the focus chain.
QList<QWidget *> tabStopsIn(QWidget *scope)
{
    QList<QWidget *> stops;
    if (scope->focusPolicy() & Qt::TabFocus)
        stops.append(scope);
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // `scope`; widgets outside `scope` are passed over on the way.
    for (QWidget *widget = scope->nextInFocusChain(); widget && widget != scope; widget = widget->nextInFocusChain()) {
        if (scope->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && !stops.contains(widget))
            stops.append(widget);
    }
    return stops;
}

} // namespace

QList<QWidget *> LoginPage::tabChain() const
{
    QList<QWidget *> chain = tabStopsIn(topBar_);
    chain += tabStopsIn(panelArea_);
    chain += tabStopsIn(agreement_);
    chain.append(loginButton_);
    chain += tabStopsIn(methodRow_);
    // Drops what can't take the focus now: the agreement and login button hidden in WeChat mode,
    // and the controls disabled while loading. A widget with a focus proxy passes its focus on, so
    // keeping it would give one control two stops. Visibility is judged relative to the page, so
    // the chain doesn't depend on the page itself being shown.
    chain.removeIf([this](const QWidget *widget) {
        return !widget->isVisibleTo(this) || !widget->isEnabled() || widget->focusProxy();
    });
    return chain;
}

bool LoginPage::focusNextPrevChild(bool next)
{
    // The panels and the method buttons are made after the rest of the page,
    // so Qt's own chain would reach them out of reading order.
    const QList<QWidget *> chain = tabChain();
    if (chain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const QWidget *focused = QApplication::focusWidget();
    qsizetype current = chain.indexOf(focused);
    // The focus may sit on an inner widget of a stop, such as an editor inside a field; the stop
    // that contains it then counts as the current one.
    for (qsizetype index = 0; current < 0 && index < chain.size(); ++index) {
        if (chain.at(index)->isAncestorOf(focused))
            current = index;
    }
    const qsizetype count = chain.size();
    // Wraps at both ends. With 5 stops, Tab on index 4 gives (4 + 1) % 5 = 0 and Shift+Tab on 0
    // gives (0 + 4) % 5 = 4; adding count - 1 avoids a negative operand, for which % would give a
    // negative index. Without a current stop, Tab starts at the first and Shift+Tab at the last.
    const qsizetype target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Remakes the buttons from the panel on show and the stored last method. With a credentials panel
// up the row has the other two and WeChat; in WeChat mode it has all four, so the user can go
// straight to any panel.
void LoginPage::rebuildMethodRow()
{
    auto *row = static_cast<QHBoxLayout *>(methodRow_->layout());
    PageKit::clearLayout(row);
    const QString last = KeyValueStore::instance().readString(QString::fromLatin1(kLastLoginMethodKey));
    // The indexes must agree with the switch in showPanel(), and the names with each panel's
    // method(), because that name is what gets stored and compared with `last`.
    const struct
    {
        int index;
        const char *method;
    } methods[] = {{0, "account"}, {1, "mobile"}, {2, "email"}};
    for (const auto &entry : methods) {
        if (!showWechatPanel_.get() && panelIndex_.get() == entry.index)
            continue;
        const QString method = QString::fromLatin1(entry.method);
        const int index = entry.index;
        // Both steps are needed. Coming from WeChat with panelIndex_ at 0, a tap on "account"
        // leaves the index as it was, and only closing the WeChat panel brings the account panel
        // back.
        auto *button = new MethodButton(method, [this, index] {
            setShowWechatPanel(false);
            panelIndex_.set(index);
        }, method == last, methodRow_);
        row->addWidget(button);
    }
    auto *wechat = new MethodButton(QStringLiteral("wechat"), [this] {
        QCoro::Task<> opening = onWechatLogin();
        Q_UNUSED(opening);
    }, last == QLatin1String("wechat"), methodRow_);
    row->addWidget(wechat);
}

void LoginPage::setShowWechatPanel(bool show)
{
    showWechatPanel_.set(show);
}

void LoginPage::exitWechatLoginPanel()
{
    setShowWechatPanel(false);
}

// The code is taken by value: the coroutine outlives the callback that started it, and a reference
// could dangle across the wait.
QCoro::Task<> LoginPage::onWechatLoginCode(QString code)
{
    if (buttonState_.get() == ButtonState::loading || buttonState_.get() == ButtonState::success)
        co_return;
    QPointer<LoginPage> self(this);
    timers_.cancel(idleTimer_);
    buttonState_.set(ButtonState::loading);
    // Stays empty if the request throws, which sets a failed call apart from an answer that
    // refuses. The first gets the fixed message below; the second goes on to dealLoginSuccess(),
    // which shows the server's own.
    std::optional<ResponseBean> answer;
    try {
        answer = co_await Apis::loginByWechatPc(code);
    } catch (const std::exception &error) {
        logError(QStringLiteral("LoginPage: WeChat sign-in"), error);
    }
    if (!self)
        co_return;
    if (!answer) {
        dealLoginFailed(translate(QStringLiteral("未取得微信授权!")));
        co_return;
    }
    co_await dealLoginSuccess(answer, QStringLiteral("wechat"));
}

QWidget *LoginPage::loginButton() const
{
    return loginButton_;
}

QWidget *LoginPage::agreementLine() const
{
    return agreement_;
}

QWidget *LoginPage::methodButton(const QString &method) const
{
    for (auto *button : methodRow_->findChildren<MethodButton *>(Qt::FindDirectChildrenOnly)) {
        if (button->method() == method)
            return button;
    }
    return nullptr;
}

QWidget *LoginPage::lastLoginTooltip() const
{
    return findChild<LastLoginTooltip *>();
}

void LoginPage::onRegister()
{
    // Registering has no form of its own: index 2 is the e-mail panel, and whether the account is
    // new is learnt from the answer's type in dealLoginSuccess().
    panelIndex_.set(2);
    showTopToast(this, translate(QStringLiteral("当前为邮箱注册，可点击下方切换为其他注册方式")));
}

// Returns at once when the box is already ticked; otherwise it asks, and the reply also sets the
// tick, so a user who agreed isn't asked again while it stays set.
QCoro::Task<bool> LoginPage::showPolicy()
{
    if (agreed_.get())
        co_return true;
    QPointer<LoginPage> self(this);
    auto *content = new PolicyDialogContent([self] {
        if (self)
            openPolicy(self);
    }, [self] {
        if (self)
            openProtocol(self);
    });
    const QSize window = this->window()->size();
    // A square dialog that follows the window's shorter side: 900 x 600 gives 552, cut to 350; 360
    // x 340 gives 292; a shorter side of 300 gives 252, raised to 280.
    const double side = std::clamp(double(std::min(window.width(), window.height()) - 48), 280.0, 350.0);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("请阅读并同意以下条款"));
    options.constraints = SizeLimits {side, side, side, side};
    const std::optional<QVariant> answer = co_await showZyDialog(this, content, std::move(options));
    // Closing the dialog without a choice yields no value and counts as a refusal.
    const bool agreed = answer && answer->toBool();
    // The user's reply is still returned when the page is gone; callers test their own pointer
    // before they use it.
    if (!self)
        co_return agreed;
    agreed_.set(agreed);
    co_return agreed;
}

QCoro::Task<> LoginPage::onLoginBtn()
{
    // One sign-in at a time: a tap while one runs (or while the page is
    // being left after success) starts nothing.
    if (buttonState_.get() == ButtonState::loading || buttonState_.get() == ButtonState::success || !panel_)
        co_return;
    QPointer<LoginPage> self(this);
    QPointer<LoginPanel> panel = panel_;
    if (!panel->validate()) {
        // Nothing is sent: the button shows its failed face for two seconds, and the panel has
        // already named the fault in a toast.
        buttonState_.set(ButtonState::fail);
        backToIdleAfter(2000);
        co_return;
    }
    const bool agreed = co_await showPolicy();
    // Checked again because the dialog may have been open for long: the page may be closed, the
    // panel replaced or another sign-in running by now.
    if (!self || !agreed || !panel || buttonState_.get() == ButtonState::loading)
        co_return;
    timers_.cancel(idleTimer_);
    buttonState_.set(ButtonState::loading);
    // Read before the request, since the panel may no longer exist when the answer arrives.
    const QString method = panel->method();
    const ResponseBean answer = co_await panel->doLogin();
    if (!self)
        co_return;
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    co_await dealLoginSuccess(answer, method);
}

// Takes each answer, good or bad, and passes failures on to dealLoginFailed(). Both arguments are
// by value so that they last across the waits.
QCoro::Task<> LoginPage::dealLoginSuccess(std::optional<ResponseBean> answer, QString method)
{
    if (!answer || !answer->success()) {
        dealLoginFailed(answer ? answer->msg : QString());
        co_return;
    }
    QPointer<LoginPage> self(this);
    // Stored before the page is left; rebuildMethodRow() reads it to mark the button of the method
    // used last.
    if (!method.isEmpty())
        KeyValueStore::instance().write(QString::fromLatin1(kLastLoginMethodKey), method.toStdString());
    timers_.cancel(idleTimer_);
    // No timer leads back from success, so both sign-in paths stay locked until the page goes.
    buttonState_.set(ButtonState::success);
    // An answer without an object as its data is treated as an empty one, so the lookups below
    // work and the user counts as already registered.
    const nlohmann::ordered_json data = answer->data.is_object() ? answer->data : nlohmann::ordered_json::object();
    // Finishes before EventLogin is posted, so listeners run only after the controller has dealt
    // with the new user.
    co_await UserController::instance().onLoginSuccess(data);
    // The contains() test has to come first: on a constant JSON object, [] with a missing key is
    // undefined behaviour.
    const bool registered = data.contains("type") && data["type"] == "register";
    if (registered) {
        // The page may have closed during the wait above; a new user still gets the name step,
        // over the active window, if there is one.
        QWidget *context = self ? static_cast<QWidget *>(self.data()) : QApplication::activeWindow();
        if (!context)
            co_return;
        // For a new account the login event and the way to "/home" wait for this callback, which
        // is why the function returns here without reaching the lines below.
        co_await NameInitPage::show(context, [] {
            AppEventBus::instance().post(EventLogin {});
            if (auto *navigator = AppNavigator::global())
                navigator->offAllNamed(QStringLiteral("/home"));
        });
        co_return;
    }
    AppEventBus::instance().post(EventLogin {});
    returnToHome();
}

// An empty message shows only the failed face, without a toast. The button accepts a new try
// during the three seconds, since only loading and success block it.
void LoginPage::dealLoginFailed(const QString &message)
{
    buttonState_.set(ButtonState::fail);
    backToIdleAfter(3000);
    if (!message.isEmpty())
        showToast(message);
}

// Agreement is asked before the panel opens, because showPanel() hides the agreement line in
// WeChat mode.
QCoro::Task<> LoginPage::onWechatLogin()
{
    QPointer<LoginPage> self(this);
    const bool agreed = co_await showPolicy();
    if (self && agreed)
        setShowWechatPanel(true);
}

void LoginPage::backToIdleAfter(int ms)
{
    // Only one return to idle is pending at a time. A failure after 2 seconds of an earlier
    // 3-second wait gets its full time instead of being cut to one.
    timers_.cancel(idleTimer_);
    idleTimer_ = timers_.start(std::chrono::milliseconds(ms), this, [this] {
        idleTimer_ = 0;
        // Only a failed face is reset; a sign-in that has started or succeeded since then keeps
        // its state.
        if (buttonState_.get() == ButtonState::fail)
            buttonState_.set(ButtonState::idle);
    });
}

void LoginPage::onWindowClose(QPointer<WindowManager> window)
{
    // After the current frame, so that the close event has been answered.
    timers_.start(std::chrono::milliseconds(0), this, [window] {
        // The window may be gone by the time the timer fires, hence the QPointer instead of a
        // plain one.
        if (!window)
            return;
        window->setPreventClose(false);
        window->destroy();
    });
}

void LoginPage::keyPressEvent(QKeyEvent *event)
{
    // The WeChat panel closes first, so on a pushed page leaving from there takes two presses of
    // Escape. When the page isn't pushed and no WeChat panel shows, the key goes to the default
    // handling.
    if (event->key() == Qt::Key_Escape && showWechatPanel_.get()) {
        exitWechatLoginPanel();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && pushed_) {
        if (auto *navigator = AppNavigator::global())
            navigator->pop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
