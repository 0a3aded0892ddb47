#include "features/settings/lock/pin_code_page.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/profile/app_lock_attempts.h"
#include "common/timer_source.h"
#include "common/translation_service.h"
#include "features/settings/lock/gesture_view.h"
#include "platform/haptics.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_body.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kKeypadMaxWidth = 240;
constexpr int kGesturePadSize = 280;
constexpr int kWindowMargin = 72;
constexpr double kShakeOffset = 8;

// The side a pad may take: its own, or the window's width less the margins.
int padSide(int own)
{
    if (QWidget *root = zyRootContext())
        return std::max(120, std::min(own, root->width() - kWindowMargin));
    return own;
}

QColor pinIdleGrey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}

// The four dots over the keypad, filled for each digit entered.
class PinDots : public QWidget
{
public:
    PinDots(Observable<QString> &code, QWidget *parent)
        : QWidget(parent)
        , code_(code)
    {
        setObjectName(QStringLiteral("pinPreview"));
        setFixedSize(4 * 16 + 3 * 20, 24);
        code_.listen(this, [this](const QString &) { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        for (int i = 0; i < PinCodePage::kPinLength; ++i) {
            const QRectF dot(i * 36 + 1, 5, 14, 14);
            painter.setPen(QPen(ink, 1.5));
            painter.setBrush(i < code_.get().size() ? QBrush(ink) : QBrush(Qt::NoBrush));
            painter.drawEllipse(dot);
        }
    }

private:
    Observable<QString> &code_;
};

// The small grid over the gesture pad, showing the first pattern of a new code.
class PatternPreview : public QWidget
{
public:
    PatternPreview(Observable<QList<int>> &pattern, QWidget *parent)
        : QWidget(parent)
        , pattern_(pattern)
    {
        setObjectName(QStringLiteral("gesturePreview"));
        setFixedSize(40, 40);
        pattern_.listen(this, [this](const QList<int> &) { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 9; ++i) {
            const QRectF dot(2 + (i % 3) * 14, 2 + (i / 3) * 14, 8, 8);
            painter.setPen(QPen(pinIdleGrey(), 1));
            painter.setBrush(pattern_.get().contains(i) ? QBrush(AppTheme::instance().tintColor())
                                                        : QBrush(Qt::NoBrush));
            painter.drawEllipse(dot);
        }
    }

private:
    Observable<QList<int>> &pattern_;
};

// A round key of the keypad: a digit, or the backspace glyph.
class PinKey : public QAbstractButton
{
public:
    PinKey(const QString &label, bool backspace, int side, QWidget *parent)
        : QAbstractButton(parent)
        , backspace_(backspace)
    {
        setText(label);
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        // The page takes the digits from the keyboard; Tab need not visit
        // twelve keys.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        QColor ground = ink;
        ground.setAlphaF(isDown() ? 0.18 : (underMouse() ? 0.1 : 0.06));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        painter.setPen(ink);
        if (backspace_) {
            AppIcons::paint(painter, QRectF(rect()), AppIcon::backspace, ink, height() / 3.0);
            return;
        }
        QFont font = this->font();
        font.setPointSizeF(22);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool backspace_;
};

} // namespace

PinCodePage::PinCodePage(PinCodePageOptions options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , gestureMode_(options_.isGesture)
    , shakeNotifier_(new ShakeNotifier(this))
{
    setObjectName(QStringLiteral("PinCodePage"));
    setFocusPolicy(Qt::StrongFocus);
    build();
    inputCode_.listen(this, [this](const QString &) { refresh(); });
    tipMessage_.listen(this, [this](const QString &) { refresh(); });
    isConfirm_.listen(this, [this](bool) { refresh(); });
    refresh();
}

PinCodePage::~PinCodePage() = default;

QString PinCodePage::patternText(const QList<int> &indices)
{
    QStringList parts;
    for (const int index : indices)
        parts.append(QString::number(index));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString PinCodePage::titleText() const
{
    if (gestureMode_) {
        if (!options_.isSetting)
            return translate(QStringLiteral("请绘制您的解锁图案"));
        return translate(isConfirm_.get() ? QStringLiteral("再次绘制解锁图案") : QStringLiteral("绘制解锁图案"));
    }
    if (!options_.isSetting)
        return translate(QStringLiteral("请输入您的密码"));
    return translate(isConfirm_.get() ? QStringLiteral("请再次输入密码") : QStringLiteral("请输入新密码"));
}

void PinCodePage::build()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(16);

    title_ = new QLabel(content);
    title_->setObjectName(QStringLiteral("pinTitle"));
    title_->setAlignment(Qt::AlignCenter);
    // A language that says the step at more length takes a second line
    // rather than being cut at the pad's width.
    title_->setWordWrap(true);
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(20);
    title_->setFont(titleFont);
    column->addWidget(title_);

    previews_ = new QStackedWidget;
    pinPreview_ = new PinDots(inputCode_, previews_);
    gesturePreview_ = new PatternPreview(firstPattern_, previews_);
    previews_->addWidget(pinPreview_);
    previews_->addWidget(gesturePreview_);
    previews_->setFixedSize(pinPreview_->width(), gesturePreview_->height());
    auto *shaker = new ShakerBox(shakeNotifier_, previews_, kShakeOffset, content);
    shaker->setObjectName(QStringLiteral("pinShaker"));
    column->addWidget(shaker, 0, Qt::AlignHCenter);

    tip_ = new QLabel(content);
    tip_->setObjectName(QStringLiteral("pinTip"));
    tip_->setAlignment(Qt::AlignCenter);
    tip_->setWordWrap(true);
    QFont tipFont = tip_->font();
    tipFont.setPointSizeF(16);
    tip_->setFont(tipFont);
    tip_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::googleRed().name()));
    column->addWidget(tip_);

    pads_ = new QStackedWidget(content);
    keypad_ = new QWidget;
    keypad_->setObjectName(QStringLiteral("pinKeypad"));
    const int keypadWidth = padSide(kKeypadMaxWidth);
    const int keySide = keypadWidth / 3 - 8;
    auto *keys = new QGridLayout(keypad_);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->setSpacing(8);
    for (int digit = 1; digit <= 9; ++digit) {
        auto *key = new PinKey(QString::number(digit), false, keySide, keypad_);
        key->setObjectName(QStringLiteral("pinKey%1").arg(digit));
        connect(key, &QAbstractButton::clicked, this, [this, digit] { onCodeTap(digit); });
        keys->addWidget(key, (digit - 1) / 3, (digit - 1) % 3);
    }
    auto *zero = new PinKey(QStringLiteral("0"), false, keySide, keypad_);
    zero->setObjectName(QStringLiteral("pinKey0"));
    connect(zero, &QAbstractButton::clicked, this, [this] { onCodeTap(0); });
    keys->addWidget(zero, 3, 1);
    auto *back = new PinKey(QString(), true, keySide, keypad_);
    back->setObjectName(QStringLiteral("pinKeyBackspace"));
    connect(back, &QAbstractButton::clicked, this, [this] { pinDeleteLast(); });
    keys->addWidget(back, 3, 2);
    pads_->addWidget(keypad_);

    gestureView_ = new GestureView(padSide(kGesturePadSize), AppTheme::instance().tintColor(),
                                   [this] { tipMessage_.set(QString()); },
                                   [this](const QList<int> &indices) { onInputFinish(indices); });
    pads_->addWidget(gestureView_);
    column->addWidget(pads_, 0, Qt::AlignHCenter);

    if (options_.canSwitch) {
        switchButton_ = new QPushButton(content);
        switchButton_->setObjectName(QStringLiteral("pinSwitch"));
        switchButton_->setFlat(true);
        switchButton_->setCursor(Qt::PointingHandCursor);
        ThemeFollow::setStyleSheet(switchButton_, [=](const QWidget *) {
            return QStringLiteral("QPushButton { border: none; color: %1; font-size: 15px; }")
                .arg(AppTheme::instance().readableTint().name());
        });
        connect(switchButton_, &QPushButton::clicked, this, [this] { switchMode(); });
        column->addWidget(switchButton_, 0, Qt::AlignHCenter);
    }
    // The lock screen centres the column instead.
    if (!options_.isFullPage)
        column->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const bool closeButton = options_.showClose && (options_.isFullPage || options_.isSetting);
    if (closeButton) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(8, 8, 8, 0);
        auto *close = new QPushButton(QStringLiteral("×"), this);
        close->setObjectName(QStringLiteral("pinClose"));
        close->setFlat(true);
        close->setFixedSize(36, 36);
        close->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 22px; }"));
        close->setToolTip(translate(QStringLiteral("关闭")));
        connect(close, &QPushButton::clicked, this, [this] {
            if (!closeZyDialog(this))
                hide();
        });
        bar->addWidget(close);
        bar->addStretch(1);
        outer->addLayout(bar);
    }
    if (options_.isFullPage) {
        // The lock screen centres the content and scrolls in a small window.
        content->setAttribute(Qt::WA_TranslucentBackground);
        auto *centred = new QWidget;
        centred->setAttribute(Qt::WA_TranslucentBackground);
        auto *middle = new QVBoxLayout(centred);
        middle->addStretch(1);
        middle->addWidget(content, 0, Qt::AlignHCenter);
        middle->addStretch(1);
        // The lock screen's own page colour shows through.
        QScrollArea *scroll = PageKit::scrollingBody(centred, PageKit::Sideways::scrolled);
        scroll->setObjectName(QStringLiteral("pinScroll"));
        scroll->setAlignment(Qt::AlignCenter);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        outer->addWidget(scroll);
    } else {
        outer->addWidget(content);
    }
}

void PinCodePage::refresh()
{
    title_->setText(titleText());
    tip_->setText(tipMessage_.get());
    tip_->setVisible(!tipMessage_.get().isEmpty() || !options_.isFullPage);
    previews_->setCurrentWidget(gestureMode_ ? gesturePreview_ : pinPreview_);
    pads_->setCurrentWidget(gestureMode_ ? static_cast<QWidget *>(gestureView_) : keypad_);
    // The pad's own size: the stack gives its pages its own geometry, which
    // must not widen the keypad past its 240 points.
    QWidget *pad = pads_->currentWidget();
    pads_->setFixedSize(pad->sizeHint().expandedTo(pad->minimumSize()));
    if (switchButton_)
        switchButton_->setText(
            translate(gestureMode_ ? QStringLiteral("使用密码解锁") : QStringLiteral("使用手势解锁")));
}

void PinCodePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The PIN takes the keyboard once the page stands on screen.
    QPointer<PinCodePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        if (self->gestureMode_)
            self->gestureView_->setFocus(Qt::OtherFocusReason);
        else
            self->setFocus(Qt::OtherFocusReason);
    });
}

void PinCodePage::switchMode()
{
    gestureMode_ = !gestureMode_;
    refresh();
    QPointer<PinCodePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->gestureMode_)
            self->gestureView_->setFocus(Qt::OtherFocusReason);
        else
            self->setFocus(Qt::OtherFocusReason);
    });
}

void PinCodePage::onCodeTap(int digit)
{
    if (checking_ || gestureMode_)
        return;
    tipMessage_.set(QString());
    const QString entered = inputCode_.get() + QString::number(digit);
    if (entered.size() < kPinLength) {
        inputCode_.set(entered);
        return;
    }
    if (inputCode_.get().size() >= kPinLength)
        return; // a fifth digit before the step has run
    inputCode_.set(entered.left(kPinLength));
    const QString code = inputCode_.get();
    if (options_.isSetting) {
        if (isConfirm_.get()) {
            if (code == firstPin_) {
                closeWith(code);
            } else {
                notice(translate(QStringLiteral("两次密码不一致，请重新输入")));
                isConfirm_.set(false);
            }
            return;
        }
        TimerSource::current().start(std::chrono::milliseconds(kStepMs), this, [this, code] {
            firstPin_ = code;
            isConfirm_.set(true);
            inputCode_.set(QString());
        });
        return;
    }
    verify(false, code);
}

void PinCodePage::pinDeleteLast()
{
    tipMessage_.set(QString());
    if (checking_ || inputCode_.get().isEmpty())
        return;
    inputCode_.set(inputCode_.get().chopped(1));
}

void PinCodePage::onInputFinish(const QList<int> &indices)
{
    if (checking_)
        return;
    if (indices.size() < kMinGesturePoints) {
        notice(translate(QStringLiteral("至少需要4个点")));
        return;
    }
    const QString pattern = patternText(indices);
    if (options_.isSetting) {
        if (isConfirm_.get()) {
            if (pattern == patternText(firstPattern_.get())) {
                closeWith(pattern);
            } else {
                notice(translate(QStringLiteral("两次手势不一致，请重新设置")));
                isConfirm_.set(false);
            }
            return;
        }
        TimerSource::current().start(std::chrono::milliseconds(kStepMs), this, [this, indices] {
            firstPattern_.set(indices);
            isConfirm_.set(true);
        });
        return;
    }
    verify(true, pattern);
}

QCoro::Task<> PinCodePage::verify(bool gesture, QString code)
{
    QPointer<PinCodePage> self(this);
    AppLockAttempts *attempts = options_.attempts;
    if (attempts && attempts->remainingWaitMs() > 0) {
        notice(attempts->waitMessage());
        co_return;
    }
    bool right = false;
    if (options_.verifier) {
        checking_ = true;
        right = co_await options_.verifier(gesture, code);
        if (!self)
            co_return;
        checking_ = false;
    } else {
        const std::optional<QString> &expected = gesture ? options_.expectedGesture : options_.expectedPin;
        right = expected && *expected == code;
    }
    if (right) {
        if (attempts)
            attempts->recordSuccess();
        if (options_.onSuccess)
            options_.onSuccess();
        else
            closeWith(true);
        co_return;
    }
    const qint64 wait = attempts ? attempts->recordFailure() : 0;
    notice(wait > 0 ? attempts->waitMessage() : translate(QStringLiteral("密码错误，解锁失败")));
}

void PinCodePage::notice(const QString &text)
{
    tipMessage_.set(text);
    TimerSource::current().start(std::chrono::milliseconds(kStepMs), this, [this] {
        Haptics &haptics = Haptics::current();
        if (haptics.isAvailable())
            haptics.vibrate(500);
        shakeNotifier_->notifyListeners();
        inputCode_.set(QString());
    });
}

void PinCodePage::closeWith(const QVariant &result)
{
    Q_EMIT finished(result);
    closeZyDialog(this, result);
}

void PinCodePage::keyPressEvent(QKeyEvent *event)
{
    if (gestureMode_)
        return QWidget::keyPressEvent(event);
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        pinDeleteLast();
        event->accept();
        return;
    }
    if (event->isAutoRepeat())
        return QWidget::keyPressEvent(event);
    const QString text = event->text();
    int digit = -1;
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
        digit = text.at(0).unicode() - '0';
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        digit = key - Qt::Key_0;
    if (digit < 0)
        return QWidget::keyPressEvent(event);
    tipMessage_.set(QString());
    onCodeTap(digit);
    event->accept();
}

QCoro::Task<std::optional<QVariant>> PinCodePage::show(QWidget *context, PinCodePageOptions options)
{
    auto *page = new PinCodePage(std::move(options));
    ZyDialogOptions dialog;
    dialog.showHeader = false;
    dialog.barrierDismissible = false;
    SizeLimits limits;
    limits.maxWidth = 420;
    if (QWidget *root = context ? context->window() : zyRootContext())
        limits.maxHeight = root->height() * 0.9;
    dialog.constraints = limits;
    co_return co_await showZyDialog(context, page, dialog);
}
