#pragma once

#include "widgets/app_icons.h"

#include <QColor>
#include <QSize>
#include <QWidget>

#include <functional>

// The clear button at the end of a text field: an icon that lights up while
// the pointer is on it or presses it, acting on a click released over it.
// It never takes the focus, so the cursor stays in the field (and the
// button under the pointer does not vanish with the field's focus before
// the release).
class FieldClearButton : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        AppIcon icon = AppIcon::cancel;
        double iconSize = 18;
        // The icon's colour at rest and lit, for the button's place.
        std::function<QColor(const QWidget *place, bool lit)> color;
    };

    FieldClearButton(std::function<void()> onTap, QSize size, Look look, QWidget *parent = nullptr);

    bool isLit() const { return hovered_ || pressed_ || previewHovered_; }
    // Gallery pictures: drawn as if the pointer were on it.
    void showHoveredForPreview();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void()> onTap_;
    Look look_;
    bool pressed_ = false;
    bool hovered_ = false;
    bool previewHovered_ = false;
};
