#pragma once

#include "app/app_theme.h"

#include <QWidget>

#include <chrono>

class AnimationController;

struct NumberAnimationOptions
{
    // Most decimals shown when not formatted as money.
    int decimalPoint = 2;
    bool isCurrency = true;
};

// A number shown as text that counts to its value, fast at first and slowing
// towards the end: from 0 when first shown, and from the number shown at
// that moment whenever it is given a different value, so the text never
// jumps back.
class NumberAnimation : public QWidget
{
    Q_OBJECT
public:
    using Options = NumberAnimationOptions;

    // `duration` is read once: later counts take as long as the first.
    NumberAnimation(std::chrono::milliseconds duration, const TextStyleData &style, double value, Options options = {},
                    QWidget *parent = nullptr);

    double value() const { return end_; }
    // The page gives the number again: a different one starts a new count
    // from the number shown now; the same one changes nothing.
    void setValue(double value);
    void setStyle(const TextStyleData &style);
    std::chrono::milliseconds duration() const;

    // The number shown now, and its text.
    double shownNumber() const;
    QString text() const;
    // The text of `number` under `options`; within 0.000001 of zero is 0.
    static QString format(double number, const Options &options);

    // Pictures of the gallery: the count held at `t` (0..1 of its run).
    void showFrameForPreview(double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QFont textFont() const;

    TextStyleData style_;
    Options options_;
    AnimationController *controller_;
    double begin_ = 0;
    double end_ = 0;
    bool started_ = false;
    bool frozen_ = false;
};
