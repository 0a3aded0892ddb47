#pragma once

// The views of the standard dialogs, each closing its dialog with its
// answer.

#include "widgets/count_down_button.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QWidget>

#include <memory>

class QLabel;
class ZyCupertinoSwitch;
class ZyGestureDetector;
class ZyTextButton;

// Opens the customer-service page through the installed opener.
void openContactUsPage();

// A switch drawn at half its size; the row around it takes the clicks.
class HalfSizeSwitch : public QWidget
{
    Q_OBJECT
public:
    explicit HalfSizeSwitch(bool value, QWidget *parent = nullptr);
    ~HalfSizeSwitch() override;

    bool value() const;
    void setValue(bool value);

    QSize sizeHint() const override { return QSize(32, 20); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ZyCupertinoSwitch> switch_;
};

class AlertDialogView : public QWidget
{
    Q_OBJECT
public:
    AlertDialogView(const QString &title, const QString &message, const AlertDialogOptions &options,
                    QWidget *parent = nullptr);

    ZyCupertinoButton *cancelButton() const { return cancel_; }
    CountDownButton *okButton() const { return ok_; }
    // The row that turns the countdown off and on; none without a key.
    ZyGestureDetector *countdownRow() const { return countdownRow_; }
    bool countdownOn() const { return countdownOn_; }
    QString countdownText() const;

private:
    void flipCountdown();

    AlertDialogOptions options_;
    bool countdownOn_ = true;
    ZyCupertinoButton *cancel_ = nullptr;
    CountDownButton *ok_ = nullptr;
    ZyGestureDetector *countdownRow_ = nullptr;
    HalfSizeSwitch *countdownSwitch_ = nullptr;
    QLabel *countdownLabel_ = nullptr;
};

class TipDialogView : public QWidget
{
    Q_OBJECT
public:
    TipDialogView(const QString &title, const QString &message, const TipDialogOptions &options,
                  QWidget *parent = nullptr);

    ZyTextButton *okButton() const { return ok_; }
    ZyTextButton *serviceButton() const { return service_; }
    QLabel *messageLabel() const { return message_; }

private:
    ZyTextButton *ok_ = nullptr;
    ZyTextButton *service_ = nullptr;
    QLabel *message_ = nullptr;
};

class AlertCheckView : public QWidget
{
    Q_OBJECT
public:
    AlertCheckView(const QString &title, const QString &message, const QString &checkText, const QString &okText,
                   QWidget *parent = nullptr);

    bool isTicked() const { return *ticked_; }
    // The tick as it stands, also once the view is gone.
    std::shared_ptr<const bool> tickState() const { return ticked_; }
    ZyGestureDetector *tickRow() const { return tickRow_; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    CountDownButton *okButton() const { return ok_; }

private:
    void refreshTick();

    std::shared_ptr<bool> ticked_ = std::make_shared<bool>(false);
    ZyGestureDetector *tickRow_ = nullptr;
    QWidget *tickIcon_ = nullptr;
    QLabel *tickLabel_ = nullptr;
    ZyCupertinoButton *cancel_ = nullptr;
    CountDownButton *ok_ = nullptr;
};

class ActionSheetView : public QWidget
{
    Q_OBJECT
public:
    ActionSheetView(const QVariant &title, const QVariantList &items, const ActionSheetDialogOptions &options,
                    QWidget *parent = nullptr);

    const QList<ZyTextButton *> &itemButtons() const { return buttons_; }
    ZyTextButton *cancelButton() const { return cancel_; }

protected:
    // Up and Down walk the choices and the cancel button, also while the
    // dialog itself has the keyboard.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool walk(int key);

    QList<ZyTextButton *> buttons_;
    ZyTextButton *cancel_ = nullptr;
};

// A panel of the dialog's full height with the view at its bottom.
class CommonDialogPanel : public QWidget
{
    Q_OBJECT
public:
    CommonDialogPanel(QWidget *view, double viewHeight, QWidget *parent = nullptr);

    QWidget *view() const { return view_; }

    QSize sizeHint() const override { return QSize(400, int(viewHeight_)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *view_;
    double viewHeight_;
    bool pressed_ = false;
};

class BoolDialogView : public QWidget
{
    Q_OBJECT
public:
    BoolDialogView(const QString &title, bool initial, QWidget *parent = nullptr);

    bool value() const { return value_; }
    ZyCupertinoSwitch *valueSwitch() const { return switch_; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    ZyCupertinoButton *okButton() const { return ok_; }

private:
    bool value_;
    ZyCupertinoSwitch *switch_ = nullptr;
    ZyCupertinoButton *cancel_ = nullptr;
    ZyCupertinoButton *ok_ = nullptr;
};
