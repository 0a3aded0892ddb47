#pragma once

#include "widgets/keyboard_focus_shown.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QVariantAnimation;

struct NumberWheelOptions
{
    int minimum = 0;
    int maximum = 100;
    int step = 1;
    // None: the plain number.
    std::function<QString(int value)> textMapper;
    // Past the last value comes the first again.
    bool wrapAround = false;
    // Numbers padded with "0" to the width of the largest; only without a
    // text mapper.
    bool zeroPad = false;
    // The height of one row and how many rows the wheel shows at its size hint.
    static constexpr int kDefaultRowHeight = 40;
    static constexpr int kDefaultVisibleRows = 5;
    int rowHeight = kDefaultRowHeight;
    int visibleRows = kDefaultVisibleRows;
    // The text size of the rows away from the middle, and how much larger the
    // middle row's text is.
    double textSize = 15;
    double magnification = 4.0 / 3.0;
    // Off where the owner draws one band across several wheels side by side;
    // the keyboard focus ring still marks this wheel's middle row.
    bool paintBand = true;
    // The middle row's text colour (the value a wheel edits); none: the body
    // text colour of the other rows.
    std::function<QColor(const QWidget *wheel)> chosenTextColor;
};

// A vertical wheel of whole numbers: the chosen one in the middle on a
// highlight band, its neighbours fading above and below. It turns with the
// mouse wheel, by dragging, by a click on a neighbour, and with the arrow,
// Page Up/Down, Home and End keys; it always comes to rest on a value.
class NumberWheel : public KeyboardFocusShown<QWidget>
{
    Q_OBJECT
public:
    using Options = NumberWheelOptions;

    explicit NumberWheel(int value, Options options = {}, QWidget *parent = nullptr);

    // The options' function member keeps them from being a constant, so the
    // defaults are named on their own.
    static constexpr int kRowHeight = NumberWheelOptions::kDefaultRowHeight;
    static constexpr int kVisibleRows = NumberWheelOptions::kDefaultVisibleRows;

    int value() const;
    // Snaps to the nearest step within the bounds.
    void setValue(int value, bool animated = false);
    int count() const;
    int minimum() const { return options_.minimum; }
    int maximum() const { return options_.maximum; }
    int rowHeight() const { return options_.rowHeight; }
    // New bounds (a month of 29 days after one of 30): the value is kept when
    // it is inside them, else moved to the nearest bound, which reports it.
    void setRange(int minimum, int maximum);
    QString textOf(int value) const;
    // The value of the row at `position` (the middle row: the value itself).
    int valueAt(const QPoint &position) const;
    // Where the middle row's band lies (and the focus ring runs).
    QRectF bandRect() const;
    // Whether the wheel is still turning to its value.
    bool isMoving() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int indexOf(int value) const;
    int valueOfIndex(int index) const;
    // The index `rows` away from the chosen one, within the wheel (or round
    // it when it wraps).
    int movedIndex(int rows) const;
    void selectIndex(int index, bool animated);
    void setPosition(double position);

    Options options_;
    // The fractional row index in the middle; a whole number at rest.
    double position_ = 0;
    int index_ = 0;
    QVariantAnimation *motion_;
    double dragStartPosition_ = 0;
    int dragStartY_ = 0;
    bool pressed_ = false;
    bool dragged_ = false;
    int wheelRemainder_ = 0;
};
