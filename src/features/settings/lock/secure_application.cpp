/*
 * Covers the application's content with a blurred veil and a lock screen, according to the state
 * kept in SecureApplicationController. Lifecycle and window events only tell the controller what
 * happened; its stateChanged signal leads to sercureNotified(), which compares that state with
 * showLocked_ and showBlur_ and builds or removes the layers. Leaving records the time and asks
 * for a lock, while returning runs after a short delay, checks the lock and only then lifts the
 * veil. The lock screen hosts a PinCodePage, or a biometrics button where no code is stored, and
 * can open ForgetHelpWidget on top.
 */
#include "features/settings/lock/secure_application.h"

#include "app/app_lock.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/profile/app_lock_attempts.h"
#include "app/profile/app_lock_code_store.h"
#include "app/secure_application_controller.h"
#include "app/toast_overlay.h"
#include "app/version_check.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/gaussian_blur.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "features/settings/lock/pin_code_page.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/window_buttons.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

const QString kLockTag = QStringLiteral("secure");
// The veil is blurred at an eighth of the window's pixels: the blur hides
// every detail anyway, and a frame costs a few milliseconds.
constexpr int kBlurScaleDown = 8;
// Blur radius at full veil, in logical pixels of the window; paintEvent() converts it to pixels of
// the reduced snapshot.
constexpr double kBlurSigma = 8;
constexpr double kVeilOpacity = 0.6;
constexpr int kLockBarHeight = 48;

// For the log line only. The switch has no default, so that a compiler can warn when an enumerator
// is added; the empty string after it is for values outside the enumeration.
QString lifecycleName(SecureApplication::Lifecycle state)
{
    switch (state) {
    case SecureApplication::Lifecycle::resumed:
        return QStringLiteral("AppLifecycleState.resumed");
    case SecureApplication::Lifecycle::inactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case SecureApplication::Lifecycle::hidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case SecureApplication::Lifecycle::paused:
        return QStringLiteral("AppLifecycleState.paused");
    }
    return {};
}

AppLock &appLock()
{
    return DataCenter::instance().lock();
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// ---- the veil ----

class SecureApplication::BlurLayer : public QWidget
{
public:
    // The veil hides but does not block: mouse events pass through to whatever lies below. Input
    // is stopped by buildLocked(), which disables the content.
    explicit BlurLayer(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("secureBlurLayer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    double value() const { return value_; }
    // Takes a picture in device pixels and reduces it: 1600 × 800 becomes 200 × 100. The lower
    // bound of 1 × 1 keeps a tiny or empty window from giving a zero target size.
    void setSnapshot(const QImage &snapshot)
    {
        // Kept small: the blur of every frame of the fade runs over it.
        const QSize small = (snapshot.size() / kBlurScaleDown).expandedTo(QSize(1, 1));
        snapshot_ = snapshot.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Read from the original picture, because the blur radius must grow with the screen's
        // scale factor.
        snapshotRatio_ = snapshot.devicePixelRatio();
        // Forces a new blur at the next paint, even if the fade value is the same as for the
        // previous snapshot.
        blurredFor_ = -1;
    }
    // The value runs from 0 (hidden) to 1 (full veil). At 0 the widget is hidden altogether, so an
    // idle veil costs no painting.
    void setValue(double value)
    {
        value_ = value;
        setVisible(value > 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (value_ <= 0)
            return;
        QPainter painter(this);
        if (!snapshot_.isNull()) {
            // The blur is the expensive step, so it is redone only when the fade value has
            // changed; repaints at the same value reuse blurred_.
            if (blurredFor_ != value_) {
                // The radius is in pixels of the reduced picture. At half fade on a screen of
                // ratio 2 it is 8 × 0.5 × 2 / 8 = 1, which is 8 device pixels or 4 logical ones.
                blurred_ = gaussianBlur(snapshot_, kBlurSigma * value_ * snapshotRatio_ / kBlurScaleDown);
                blurredFor_ = value_;
            }
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(rect()), blurred_);
        }
        // The tint is drawn with or without a snapshot, at most 60 % opaque; at half fade its
        // alpha is 0.3.
        QColor veil = palette().color(QPalette::Window);
        veil.setAlphaF(kVeilOpacity * value_);
        painter.fillRect(rect(), veil);
    }

private:
    QImage snapshot_;
    QImage blurred_;
    double snapshotRatio_ = 1;
    // The fade value that blurred_ was made for. -1 means none: paintEvent() returns early for
    // values up to 0, so it can never match.
    double blurredFor_ = -1;
    double value_ = 0;
};

// ---- ForgetHelpWidget ----

ForgetHelpWidget::ForgetHelpWidget(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("forgetHelpWidget"));
    setFocusPolicy(Qt::StrongFocus);
    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("forgetHelpCard"));
    card->setFixedWidth(360);
    card->setAttribute(Qt::WA_StyledBackground);
    const QColor cardColor = AppTheme::instance().installed().card;
    // The selector names the card itself, so that its background and rounded corners are not taken
    // over by the labels and buttons inside.
    card->setStyleSheet(QStringLiteral("#forgetHelpCard { background: %1; border-radius: 16px; }").arg(cardColor.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    if (appLock().faceIdEnable().get()) {
        auto *notice = new QLabel(
            translate(QStringLiteral("如需关闭面部/指纹识别，请在手机系统设置中关闭（指纹或面容ID），然后重新打开应用即可")),
            card);
        notice->setObjectName(QStringLiteral("forgetHelpFaceIdNotice"));
        notice->setWordWrap(true);
        notice->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::googleRed().name()));
        column->addWidget(notice);
    }

    auto *copyBox = new QPushButton(card);
    copyBox->setObjectName(QStringLiteral("forgetHelpCopy"));
    copyBox->setCursor(Qt::PointingHandCursor);
    auto *copyColumn = new QVBoxLayout(copyBox);
    auto *caption = new QLabel(
        translate(QStringLiteral("请将下方的加密信息复制发送给我们工作人员，我们核对信息后并为您提供帮助。")), copyBox);
    caption->setWordWrap(true);
    // The labels lie on top of the button; with this they let the mouse through, and a click
    // anywhere in the box counts as a click on the button.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    copyColumn->addWidget(caption);
    auto *support = new QLabel(copyBox);
    support->setObjectName(QStringLiteral("forgetHelpSupportText"));
    QFont bold = support->font();
    bold.setBold(true);
    support->setFont(bold);
    support->setAlignment(Qt::AlignCenter);
    support->setWordWrap(true);
    support->setAttribute(Qt::WA_TransparentForMouseEvents);
    // At most three lines, cut with an ellipsis.
    const QFontMetrics metrics(bold);
    const QString text = supportText() + QStringLiteral("  ⧉");
    // The text is elided as if it were one line as long as three: 3 × (360 - 80) = 840 pixels.
    // Word wrap then breaks it up, and since wrapping can waste room at line ends, the maximum
    // height below holds the three-line limit.
    support->setText(metrics.elidedText(text, Qt::ElideRight, 3 * (card->width() - 80)));
    support->setMaximumHeight(3 * metrics.lineSpacing() + 4);
    copyColumn->addWidget(support);
    // A push button takes its size hint from its own text and icon, not from a layout put inside
    // it, so the room for the two labels has to be given here.
    copyBox->setMinimumHeight(120);
    copyBox->setStyleSheet(QStringLiteral("QPushButton#forgetHelpCopy { text-align: left; border-radius: 10px; }"));
    connect(copyBox, &QPushButton::clicked, this, [this] { copySupportText(); });
    column->addWidget(copyBox);

    column->addWidget(new QLabel(translate(QStringLiteral("联系方式")), card));
    auto *wechat = new QPushButton(translate(QStringLiteral("微信客服")), card);
    wechat->setObjectName(QStringLiteral("forgetHelpWechat"));
    wechat->setCursor(Qt::PointingHandCursor);
    connect(wechat, &QPushButton::clicked, this, [this] { openWechatService(); });
    column->addWidget(wechat);

    auto *retry = new QPushButton(translate(QStringLiteral("自己再试试")), card);
    retry->setObjectName(QStringLiteral("forgetHelpRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setMinimumHeight(40);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    column->addWidget(retry);
    outer->addWidget(card);
}

// Gives for example "uid:7 device:abc v1.2.3 (45)". The four values go into a single arg() call,
// which replaces all places in one pass, so a value that itself contains "%1" is left as it is.
QString ForgetHelpWidget::supportText()
{
    DataCenter &center = DataCenter::instance();
    const PackageInformation package = center.getPackageInfo();
    return QStringLiteral("uid:%1 device:%2 v%3 (%4)")
        .arg(QString::number(UserController::instance().uid()), center.localUuid(), package.version,
             package.buildNumber);
}

// Accepts only an absolute http or https address with a host, after trimming blanks. An empty
// setting, a bare path (no scheme) or a "mailto:" address (other scheme) all give none, and the
// caller then shows a message instead of launching anything.
std::optional<QUrl> ForgetHelpWidget::wechatServiceUrl(const QString &configured)
{
    const QString trimmed = configured.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void ForgetHelpWidget::copySupportText()
{
    QGuiApplication::clipboard()->setText(supportText());
    showToast(translate(QStringLiteral("已复制加密信息到剪贴板")));
}

// Two failures are told apart: no usable address in the configuration (or no configuration yet),
// and a missing launcher or one that reports failure.
void ForgetHelpWidget::openWechatService()
{
    const std::optional<AppConfig> &config = DataCenter::instance().versionCheck().appConfig().get();
    const QString configured = config && config->wechatService ? *config->wechatService : QString();
    const std::optional<QUrl> url = wechatServiceUrl(configured);
    if (!url) {
        showToast(translate(QStringLiteral("桌面端无法唤起微信，请使用手机应用联系客服")));
        return;
    }
    UrlLauncher *launcher = PlatformRegistry::instance().find<UrlLauncher>();
    if (!launcher || !launcher->launchUrl(*url))
        showToast(translate(QStringLiteral("无法打开客服链接")));
}

void ForgetHelpWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 120));
}

// Escape does the same as the retry button. The event is accepted even without a callback, so it
// does not travel on to the parent.
void ForgetHelpWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (onClose_)
            onClose_();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- SecureApplication ----

SecureApplication::SecureApplication(QWidget *content, SecureApplicationController &controller, QWidget *parent)
    : QWidget(parent)
    , content_(content)
    , controller_(controller)
{
    // From here on the content is a child of this widget and is destroyed with it.
    setObjectName(QStringLiteral("secureApplication"));
    content_->setParent(this);
    blur_ = new BlurLayer(this);
    // Toasts stay above the lock screen; dialogs, pop-ups and the loading
    // overlay live in the content, below it.
    setToastHost(this);

    // 1. The application's lifecycle.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Hidden can also come from eventFilter(), when the top-level window is hidden.
        switch (state) {
        case Qt::ApplicationActive:
            onLifecycleChanged(Lifecycle::resumed);
            break;
        case Qt::ApplicationInactive:
            onLifecycleChanged(Lifecycle::inactive);
            break;
        case Qt::ApplicationHidden:
            onLifecycleChanged(Lifecycle::hidden);
            break;
        case Qt::ApplicationSuspended:
            onLifecycleChanged(Lifecycle::paused);
            break;
        }
    });
    // 2. The controller.
    connect(&controller_, &SecureApplicationController::stateChanged, this, [this] { sercureNotified(); });
    // 3. The veil's animation.
    blurAnimation_ = new AnimationController(std::chrono::milliseconds(kBlurFadeMs), this);
    // The veil's strength follows the animation through this connection. Both must exist before
    // the first sercureNotified() below, which may raise the veil at once.
    connect(blurAnimation_, &AnimationController::valueChanged, this, [this](double value) { blur_->setValue(value); });
    // 4. A lock already engaged shows at once.
    sercureNotified();
    // 5. The window's events.
    if (auto *manager = PlatformRegistry::instance().find<WindowManager>()) {
        connect(manager, &WindowManager::minimized, this, [this] { onWindowMinimize(); });
        connect(manager, &WindowManager::blurred, this, [this] { onWindowBlur(); });
        connect(manager, &WindowManager::focused, this, [this] { onWindowFocus(); });
    }
    // 6. After the first frame.
    QPointer<SecureApplication> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->controller_.touchUnlockBaselineIfNeeded();
    });
}

// The toast host is cleared only if it is still this widget; another one may have taken over
// since.
SecureApplication::~SecureApplication()
{
    cancelTimer(resumeTimer_);
    cancelTimer(blurTimer_);
    if (toastHost() == this)
        setToastHost(nullptr);
}

double SecureApplication::blurValue() const
{
    return blur_->value();
}

// Clears the id as well, so cancelling twice is harmless. The timer callbacks clear their id when
// they fire, so a stored id always belongs to a timer still waiting.
void SecureApplication::cancelTimer(std::optional<TimerSource::Id> &timer)
{
    if (timer)
        TimerSource::current().cancel(*timer);
    timer.reset();
}

// Acts only on changes, so it can run on every notification: a second one with the same state does
// nothing. The flags are set before the work, so that a notification arriving during it does not
// build a layer twice.
void SecureApplication::sercureNotified()
{
    if (!showLocked_ && controller_.locked()) {
        showLocked_ = true;
        buildLocked();
    } else if (showLocked_ && !controller_.locked()) {
        showLocked_ = false;
        removeLocked();
    }
    if (!showBlur_ && controller_.state().blur) {
        showBlur_ = true;
        // Only the content is grabbed, so neither the veil nor the lock screen gets into the
        // picture. It is taken once, when the veil goes up, and stays the same through the
        // fade-out.
        blur_->setSnapshot(content_->grab().toImage());
        // The veil goes up without a fade, as the content must be covered at once. A fade-out
        // still running is stopped first, or it would pull the value down again.
        blurAnimation_->stop();
        blurAnimation_->setValue(1.0);
        blur_->setValue(1.0);
    } else if (showBlur_ && !controller_.blured()) {
        showBlur_ = false;
        // Starts from the current value, so the fade-out does not jump.
        blurAnimation_->reverse(blurAnimation_->value());
    }
}

// Called by sercureNotified() when the lock engages. Which code page appears depends on the stored
// codes: both open the pattern with a switch to the PIN, one opens that one without a switch, none
// leaves only biometrics.
void SecureApplication::buildLocked()
{
    // Must come before the content is disabled, as disabling a widget takes the focus away from it
    // and its children.
    focusBeforeLock_ = QApplication::focusWidget();
    content_->setEnabled(false);
    AppLock &lock = appLock();
    const bool hasPin = lock.lockCodes().hasPin();
    const bool hasGesture = lock.lockCodes().hasGesture();

    auto *screen = new QWidget(this);
    screen->setObjectName(QStringLiteral("secureLockScreen"));
    // The page colour of the theme in force where the window stands, the
    // one its texts are drawn for.
    screen->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar: the free width moves the window, then "忘记密码?" and the
    // window's own caption buttons.
    auto *bar = new QWidget(screen);
    bar->setObjectName(QStringLiteral("secureLockBar"));
    bar->setFixedHeight(kLockBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 0, 0, 0);
    auto *drag = new QWidget(bar);
    drag->setObjectName(QStringLiteral("secureLockDragArea"));
    // eventFilter() recognises this area by its object name, so the two names must stay equal.
    drag->installEventFilter(this);
    barRow->addWidget(drag, 1);
    auto *forgot = textButton(translate(QStringLiteral("忘记密码?")), bar);
    forgot->setObjectName(QStringLiteral("secureLockForgot"));
    connect(forgot, &QPushButton::clicked, this, [this] { toggleHelp(); });
    barRow->addWidget(forgot);
    barRow->addWidget(new WindowButtons(bar));
    column->addWidget(bar);

    QWidget *focusTarget = nullptr;
    if (hasPin || hasGesture) {
        PinCodePageOptions options;
        options.isFullPage = true;
        options.isGesture = hasGesture;
        options.canSwitch = hasPin && hasGesture;
        // The page does not close itself here. Unlocking goes through the controller, and the lock
        // screen is taken down once a notification finds it no longer locked.
        options.onSuccess = [this] { controller_.unlock(); };
        options.verifier = [](bool gesture, QString code) { return appLock().verifyCode(gesture, std::move(code)); };
        // A borrowed pointer: the attempts belong to the application's lock and must outlive the
        // page.
        options.attempts = &lock.attempts();
        auto *page = new PinCodePage(std::move(options), screen);
        column->addWidget(page, 1);
        focusTarget = page;
    } else {
        auto *middle = new QWidget(screen);
        auto *centred = new QVBoxLayout(middle);
        centred->setAlignment(Qt::AlignCenter);
        auto *biometrics = new QPushButton(translate(QStringLiteral("面部/指纹识别")), middle);
        biometrics->setObjectName(QStringLiteral("secureLockBiometrics"));
        biometrics->setMinimumSize(200, 44);
        connect(biometrics, &QPushButton::clicked, this, [this] { controller_.tryUnlockWithFaceId(); });
        centred->addWidget(biometrics);
        column->addWidget(middle, 1);
        focusTarget = biometrics;
    }
    lockScreen_ = screen;
    placeLayers();
    screen->show();
    if (help_)
        help_->raise();
    if (focusTarget)
        focusTarget->setFocus(Qt::OtherFocusReason);
}

// The screen is hidden now but deleted later, because the unlock can come from a callback of the
// code page inside it, which is then still running.
void SecureApplication::removeLocked()
{
    if (lockScreen_) {
        lockScreen_->hide();
        lockScreen_->deleteLater();
        lockScreen_ = nullptr;
    }
    // Before the focus is given back, since a disabled widget cannot take it.
    content_->setEnabled(true);
    if (focusBeforeLock_)
        focusBeforeLock_->setFocus(Qt::OtherFocusReason);
}

// Opens the help or, if it is open, closes it. The help widget calls this from its own button and
// key handlers, so it must not be deleted directly.
void SecureApplication::toggleHelp()
{
    if (help_) {
        help_->hide();
        help_->deleteLater();
        help_ = nullptr;
        if (lockScreen_)
            lockScreen_->setFocus(Qt::OtherFocusReason);
        return;
    }
    help_ = new ForgetHelpWidget([this] { toggleHelp(); }, this);
    placeLayers();
    help_->show();
    help_->raise();
    help_->setFocus(Qt::OtherFocusReason);
}

// Sets size and stacking order, from bottom to top: content, veil, lock screen, help. Each raise()
// puts its layer above the earlier ones, so the order of the calls matters. The lock screen above
// the veil stays readable and usable while the veil is up.
void SecureApplication::placeLayers()
{
    content_->setGeometry(rect());
    blur_->setGeometry(rect());
    blur_->raise();
    if (lockScreen_) {
        lockScreen_->setGeometry(rect());
        lockScreen_->raise();
    }
    if (help_) {
        help_->setGeometry(rect());
        help_->raise();
    }
}

void SecureApplication::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

void SecureApplication::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A top-level window hidden (not minimised) counts as the application
    // hidden, as the desktop reports no such state of its own.
    if (QWidget *top = window(); top != this && top != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        // The top-level window is known only once this widget has been placed in one, and can
        // change later; hence the check at every show, with the filter moved from the old window
        // to the new.
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
}

bool SecureApplication::eventFilter(QObject *watched, QEvent *event)
{
    // A minimised window is left out, as it is handled by onWindowMinimize(). Returning false lets
    // the window process the event as usual.
    if (watched == watchedWindow_ && event->type() == QEvent::Hide && !watchedWindow_->isMinimized()) {
        onLifecycleChanged(Lifecycle::hidden);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched->objectName() == QLatin1String("secureLockDragArea")) {
        // The window system moves the window from here on; the native handle exists only after the
        // window has been created.
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SecureApplication::onLifecycleChanged(Lifecycle state)
{
    logInfo(QStringLiteral("didChangeAppLifecycleState  %1, %2, %3")
                .arg(lifecycleName(state), controller_.paused() ? QStringLiteral("true") : QStringLiteral("false"),
                     Clock::now().toString(Qt::ISODateWithMs)),
            kLockTag);
    // While the controller is paused, events are logged but change nothing.
    if (controller_.paused())
        return;
    switch (state) {
    case Lifecycle::resumed:
        scheduleResumeFromBackground();
        break;
    case Lifecycle::paused:
        pauseLifecycleLockAndBlur();
        logInfo(QStringLiteral("paused"), kLockTag);
        break;
    case Lifecycle::hidden:
        pauseLifecycleLockAndBlur();
        logInfo(QStringLiteral("hidden"), kLockTag);
        break;
    case Lifecycle::inactive:
        // Inactive only veils and never locks. The veil also goes up for a secured application
        // without the blur setting, whereas hiding, pausing and minimising look at that setting
        // alone.
        if (controller_.secureBlur() || controller_.secured())
            controller_.openBlur();
        break;
    }
}

void SecureApplication::onWindowMinimize()
{
    if (controller_.paused())
        return;
    logInfo(QStringLiteral("onWindowMinimize -> lock if secured"), kLockTag);
    recordPauseAndLockIfSecured();
    if (controller_.secureBlur())
        controller_.openBlur();
}

// Losing the focus for less than kFocusLossBlurMs has no effect, since onWindowFocus() cancels the
// timer. A repeated loss restarts the wait.
void SecureApplication::onWindowBlur()
{
    if (controller_.paused())
        return;
    cancelTimer(blurTimer_);
    QPointer<SecureApplication> self(this);
    blurTimer_ = TimerSource::current().start(std::chrono::milliseconds(kFocusLossBlurMs), this, [self] {
        if (!self)
            return;
        self->blurTimer_.reset();
        // Asked again, because the controller may have been paused during the wait.
        if (self->controller_.paused())
            return;
        logInfo(QStringLiteral("onWindowBlur debounced -> blur only (no lock)"), kLockTag);
        if (self->controller_.secureBlur() || self->controller_.secured())
            self->controller_.openBlur();
    });
}

void SecureApplication::onWindowFocus()
{
    if (controller_.paused())
        return;
    cancelTimer(blurTimer_);
    scheduleResumeFromBackground();
}

// One return can be reported both by the application state and by the window's focus. Each call
// replaces the waiting timer, so reports close together lead to a single resume, kResumeDelayMs
// after the last.
void SecureApplication::scheduleResumeFromBackground()
{
    cancelTimer(resumeTimer_);
    QPointer<SecureApplication> self(this);
    resumeTimer_ = TimerSource::current().start(std::chrono::milliseconds(kResumeDelayMs), this, [self] {
        if (!self)
            return;
        self->resumeTimer_.reset();
        self->resumeFromBackground();
    });
}

// The order matters: first the background timer is stopped, then the lock is checked, and the veil
// falls last, so the content is not uncovered before the lock screen stands. The veil also stays
// during the biometric prompt, and falls afterwards whatever its outcome.
QCoro::Task<> SecureApplication::resumeFromBackground()
{
    QPointer<SecureApplication> self(this);
    controller_.cancelBackgroundLockTimer();
    controller_.touchUnlockBaselineIfNeeded();
    controller_.checkLockOnResume();
    if (controller_.secured() && controller_.locked() && appLock().faceIdEnable().get()) {
        co_await controller_.tryUnlockWithFaceId();
        // This widget may have been destroyed while the prompt was open; members must not be
        // touched before this check.
        if (!self)
            co_return;
    }
    controller_.closeBlur();
}

void SecureApplication::pauseLifecycleLockAndBlur()
{
    recordPauseAndLockIfSecured();
    if (controller_.secureBlur())
        controller_.openBlur();
}

// Shared by minimising, hiding and pausing, which may follow each other in one absence.
void SecureApplication::recordPauseAndLockIfSecured()
{
    // One absence is recorded once; the lock is asked for every time, so
    // that a record left from an absence whose return went unseen cannot
    // keep a minimised window open.
    if (controller_.pausedAt() == 0) {
        // Both values describe the state before the lock, so they are taken before
        // lockIfSecured(). Leaving unlocked at 5000 stores true and 5000; a second call at 5200
        // finds 5000 and keeps it. Leaving while locked stores false and 0, which still counts as
        // no record.
        controller_.setUnlockedAtPause(!controller_.locked());
        controller_.setPausedAt(controller_.locked() ? 0 : Clock::nowMSecsSinceEpoch());
    }
    controller_.lockIfSecured();
    // If the request above left a secured application open and locking is not immediate, the lock
    // is left to a timer, which resumeFromBackground() cancels on return.
    if (controller_.secured() && !controller_.locked() && !controller_.lockImmediately() && !controller_.paused())
        controller_.scheduleDelayedBackgroundLockIfNeeded();
}
