#pragma once

#include "common/observable.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class AppLockAttempts;
class GestureView;
class QLabel;
class QPushButton;
class QStackedWidget;
class ShakeNotifier;

// How the code page is opened; see the callers' combinations in the
// settings and on the lock screen.
struct PinCodePageOptions
{
    bool isSetting = false;
    bool showClose = false;
    std::optional<QString> expectedGesture;
    std::optional<QString> expectedPin;
    // Run on a right code in verify mode; none: the page closes with true.
    std::function<void()> onSuccess;
    bool isGesture = false;
    bool canSwitch = false;
    bool isFullPage = false;
    // Checks a code against the stored hash (on a worker): beats the expected
    // codes, which are only compared where no stored code exists to ask.
    std::function<QCoro::Task<bool>(bool gesture, QString code)> verifier;
    // Wrong codes in a row and their wait; none: no wait.
    AppLockAttempts *attempts = nullptr;
};

// The one page through which an application-lock code is entered: a 4-digit
// PIN on a keypad or a pattern on the 3 × 3 gesture pad, set (entered twice)
// or verified. It stores nothing: a new code is its result.
class PinCodePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kStepMs = 250;
    static constexpr int kPinLength = 4;
    static constexpr int kMinGesturePoints = 4;

    explicit PinCodePage(PinCodePageOptions options, QWidget *parent = nullptr);
    ~PinCodePage() override;

    // In a dialog without title (at most 420 wide and 90 % high, not closed by
    // a tap outside); the new code in setting mode, true when verified, none
    // when closed.
    static QCoro::Task<std::optional<QVariant>> show(QWidget *context, PinCodePageOptions options);

    // "[0, 1, 2, 5]": the points in drawing order.
    static QString patternText(const QList<int> &indices);

    bool isGestureMode() const { return gestureMode_; }
    const QString &inputCode() const { return inputCode_.get(); }
    const QString &tipMessage() const { return tipMessage_.get(); }
    bool isConfirm() const { return isConfirm_.get(); }
    const QList<int> &firstPattern() const { return firstPattern_.get(); }
    bool isChecking() const { return checking_; }
    GestureView *gestureView() const { return gestureView_; }
    QString titleText() const;

    void onCodeTap(int digit);
    void pinDeleteLast();
    void onInputFinish(const QList<int> &indices);
    void switchMode();

Q_SIGNALS:
    // The page ended by itself (the new code, or true when verified without
    // `onSuccess`).
    void finished(QVariant result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void notice(const QString &text);
    void closeWith(const QVariant &result);
    // Verify mode: the stored code decides, after any wait.
    QCoro::Task<> verify(bool gesture, QString code);
    void refresh();

    PinCodePageOptions options_;
    bool gestureMode_ = false;
    bool checking_ = false;
    Observable<QString> inputCode_ {QString()};
    Observable<QString> tipMessage_ {QString()};
    Observable<bool> isConfirm_ {false};
    QString firstPin_;
    Observable<QList<int>> firstPattern_ {QList<int>()};
    ShakeNotifier *shakeNotifier_ = nullptr;

    QLabel *title_ = nullptr;
    QStackedWidget *previews_ = nullptr;
    QWidget *pinPreview_ = nullptr;
    QWidget *gesturePreview_ = nullptr;
    QLabel *tip_ = nullptr;
    QStackedWidget *pads_ = nullptr;
    QWidget *keypad_ = nullptr;
    GestureView *gestureView_ = nullptr;
    QPushButton *switchButton_ = nullptr;
};
