#pragma once

#include <QObject>
#include <QWidget>

class AnimationController;

// A signal a page controller fires to shake a ShakerBox (a wrong input),
// usually with a haptic tick.
class ShakeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void notifyListeners() { Q_EMIT shake(); }

Q_SIGNALS:
    void shake();
};

// Shakes its content sideways for 200 ms at each signal of its notifier: a
// new signal starts the shake over.
class ShakerBox : public QWidget
{
    Q_OBJECT
public:
    ShakerBox(ShakeNotifier *notifier, QWidget *child, double offset = 4, QWidget *parent = nullptr);

    static constexpr int kShakeMs = 200;

    // The sideways move at animation value `v` for a box of `offset`.
    static double translateX(double v, double offset);

    QWidget *child() const { return child_; }
    double offset() const { return offset_; }
    // The move now.
    double shift() const;
    AnimationController *controller() const { return controller_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The box takes its child's size: a child that asks for another size
    // (a longer amount) makes the box ask too.
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void shakeHandler();
    void placeChild();

    QWidget *child_;
    double offset_;
    AnimationController *controller_;
};
