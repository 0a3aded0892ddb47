#pragma once

#include "common/queued_once.h"
#include "core/db/beans/target_day_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class NumberWheel;
class QLineEdit;
class QVBoxLayout;

// The two wheels of a repeat rule, count (0 "不重复", 1..999 "每%s") and
// unit; each wheel keeps the other consistent when it settles.
class RepeatPicker : public QWidget
{
    Q_OBJECT
public:
    explicit RepeatPicker(std::optional<RepeatBean> rule, QWidget *parent = nullptr);

    static constexpr int kWheelHeight = 192;
    static constexpr int kRowHeight = 32;
    static constexpr int kCountRows = 1000;

    int left() const { return left_; }
    int right() const { return right_; }
    NumberWheel *countWheel() const { return countWheel_; }
    NumberWheel *unitWheel() const { return unitWheel_; }
    // The wheels settling on a row.
    void onCountSettled(int row);
    void onUnitSettled(int row);
    // What "确定" answers: no rule for a count of 0.
    std::optional<RepeatBean> confirmedRule() const;

Q_SIGNALS:
    void confirmed();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int left_ = 0;
    int right_ = 0;
    NumberWheel *countWheel_ = nullptr;
    NumberWheel *unitWheel_ = nullptr;
};

// What the repeat picker answered once confirmed: the rule, or none for "不重复".
struct RepeatChoice
{
    std::optional<RepeatBean> repeat;
};

// The repeat picker in a dialog without a header that a click outside does
// not close. None when it was cancelled, so that callers keep their rule.
QCoro::Task<std::optional<RepeatChoice>> showRepeatPicker(QWidget *context, std::optional<RepeatBean> current);

// The form of a target day, new or stored, on a private copy written only on
// save; completes with the stored day.
class TargetDayEditPage : public QWidget
{
    Q_OBJECT
public:
    TargetDayEditPage(std::optional<TargetDayBean> day, int level, bool isDialog, std::function<void()> onClose,
                      QWidget *parent = nullptr);

    // Opens the editor as a page or a dialog; the stored day, or none.
    static QCoro::Task<std::optional<TargetDayBean>> show(QWidget *context, std::optional<TargetDayBean> day);

    // "不重复" or "每%s%s", translated.
    static QString repeatDesc(const std::optional<RepeatBean> &repeat);

    bool isModify() const;
    const TargetDayBean &workingDay() const { return working_; }
    void setWorkingDay(TargetDayBean day);
    const QString &pickedBackground() const { return picked_; }
    void setPickedBackground(QString picked);
    QLineEdit *nameField() const { return nameField_; }

    QCoro::Task<> onDateTap();
    QCoro::Task<> onRepeatTap();
    QCoro::Task<> onBackgroundTap();
    QCoro::Task<> onForegroundColorTap();
    // Stores the day; true when it was stored and the page closed.
    QCoro::Task<bool> onSave();
    QCoro::Task<> onBack();

    // How the picture is compressed and uploaded, replaced by tests.
    struct PictureServices
    {
        std::function<std::optional<QByteArray>(const QString &file, const QSizeF &target)> compress;
        std::function<QCoro::Task<QString>(QByteArray bytes, QString tag)> upload;
        std::function<QCoro::Task<>(std::optional<QString> reference)> remove;
    };
    static PictureServices &pictureServices();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void queueRebuild();
    void popWithResult(std::optional<TargetDayBean> result);

    std::optional<TargetDayBean> given_;
    TargetDayBean working_;
    QString picked_;
    std::optional<QString> previousNotifyId_;
    int level_;
    bool isDialog_;
    std::function<void()> onClose_;
    QLineEdit *nameField_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
    QueuedOnce rebuildLater_ {this, [this] { rebuild(); }};
    bool closed_ = false;
};
