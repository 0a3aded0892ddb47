#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ZyGestureDetector;
class ZyInkWell;

struct ZyNumberInputOptions
{
    // Limits of the buttons.
    std::optional<double> min;
    std::optional<double> max;
    // Shown after the value ("%").
    QString unit;
    // The most decimal places shown.
    int decimals = 2;
    // The title and second line of the number dialog.
    QString title;
    QString subtitle;
    // Whether the number dialog accepts arithmetic.
    bool calculator = false;
    // A whole-number stepper: whole values and steps add as whole
    // numbers, and anything else is cut towards zero.
    bool integral = false;
};

// The stepper: a minus button, the value in a small box and a plus button,
// 32 high. The buttons add or take one step within the limits; a tap on the
// value opens the number dialog, whose answer is reported as typed (cut to
// a whole number for a whole-number stepper), beyond the limits too. It
// keeps no value of its own: the owner sets the reported value back.
class ZyNumberInput : public QWidget
{
    Q_OBJECT
public:
    using Options = ZyNumberInputOptions;

    ZyNumberInput(double value, std::function<void(double)> onChanged, double step, Options options = {},
                  QWidget *parent = nullptr);

    static constexpr int kHeight = 32;

    double value() const { return value_; }
    void setValue(double value);
    // The text of the value box.
    QString valueText() const;

    // The value one step down or up, within the limits.
    double decreased() const;
    double increased() const;

    ZyInkWell *minusButton() const { return minus_; }
    ZyInkWell *plusButton() const { return plus_; }
    ZyGestureDetector *valueBox() const { return valueBox_; }

private:
    double stepped(bool up) const;
    double clamped(double number) const;
    double whole(double number) const;
    QCoro::Task<> askForNumber();

    double value_;
    std::function<void(double)> onChanged_;
    double step_;
    Options options_;
    ZyInkWell *minus_;
    ZyInkWell *plus_;
    ZyGestureDetector *valueBox_;
    QWidget *valueView_;
};
