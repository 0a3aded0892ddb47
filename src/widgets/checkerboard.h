#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

// The transparency checkerboard drawn under pictures and colours that may be
// see-through: squares of 8 × 8 from the top-left corner, the even ones
// (column + row) in `even`, the odd ones in `odd`, cut at the edges.
struct CheckerboardColors
{
    QColor even;
    QColor odd;

    // The cut-out dialog's pair, F8FAFC and E8EDF3; the background dialog
    // uses it too.
    static CheckerboardColors slate() { return {QColor(0xF8, 0xFA, 0xFC), QColor(0xE8, 0xED, 0xF3)}; }
    // The colour picker's pair, white and E0E0E0.
    static CheckerboardColors grey() { return {QColor(Qt::white), QColor(0xE0, 0xE0, 0xE0)}; }
};

inline constexpr double kCheckerboardSquare = 8;

void paintCheckerboard(QPainter &painter, const QRectF &area, const CheckerboardColors &colors);

// A view that is nothing but the checkerboard.
class Checkerboard : public QWidget
{
public:
    explicit Checkerboard(CheckerboardColors colors = CheckerboardColors::slate(), QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CheckerboardColors colors_;
};
