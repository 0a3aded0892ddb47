#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The circular checkbox. It shows the value it is given; a click asks the
// owner to change it through the callback, and without one it is inert.
class ZyCheckbox : public QWidget
{
    Q_OBJECT
public:
    struct Colors
    {
        // The ticked disc; the theme tint when absent.
        std::optional<QColor> active;
        // The tick mark; white when absent.
        std::optional<QColor> check;
        // The ring of an unticked box; the theme's muted line when absent.
        std::optional<QColor> border;
    };

    explicit ZyCheckbox(bool value, std::function<void(bool)> onChanged = {}, QWidget *parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged);
    bool isInert() const { return !onChanged_; }
    void setColors(const Colors &colors);
    void setBoxSize(int size);
    int boxSize() const { return boxSize_; }
    void setPadding(int padding);

    QSize sizeHint() const override;

    // Paints one box into `rect` (centred, `size` across); shared with views
    // that paint their boxes without a widget per row.
    static void paint(QPainter &painter, const QRectF &rect, bool ticked, double size, const Colors &colors,
                      const QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool value_;
    std::function<void(bool)> onChanged_;
    Colors colors_;
    int boxSize_ = 16;
    int padding_ = 0;
};
