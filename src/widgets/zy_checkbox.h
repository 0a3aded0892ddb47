#pragma once

#include "widgets/keyboard_focus_shown.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The round checkbox. It shows the value it is given; a click anywhere on it,
// its margin included, asks the owner to change it through the callback.
// Without a callback it still takes the clicks, so that they do not reach
// the view behind it, and does nothing with them.
class ZyCheckbox : public KeyboardFocusShown<QWidget>
{
    Q_OBJECT
public:
    struct Colors
    {
        // The ticked disc; the accent foreground colour when absent.
        std::optional<QColor> active;
        // The tick; white when absent.
        std::optional<QColor> check;
        // The disc of an unticked box; the light line colour when absent.
        std::optional<QColor> inactive;
    };

    explicit ZyCheckbox(bool value, std::function<void(bool)> onChanged = {}, QWidget *parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged);
    bool isInert() const { return !onChanged_; }
    void setColors(const Colors &colors);
    // The diameter of the disc.
    void setBoxSize(double size);
    double boxSize() const { return boxSize_; }
    // Space around the disc that answers clicks too.
    void setMargin(const QMargins &margin);
    QMargins margin() const { return margin_; }

    void showHoverForPreview();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Paints one box into `rect` (centred, `size` across); shared with views
    // that paint their boxes without a widget per row.
    static void paint(QPainter &painter, const QRectF &rect, bool ticked, double size, const Colors &colors,
                      const QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void toggle();

    bool value_;
    std::function<void(bool)> onChanged_;
    Colors colors_;
    double boxSize_ = 16;
    QMargins margin_;
    bool pressed_ = false;
    bool hovered_ = false;
};
