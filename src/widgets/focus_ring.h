#pragma once

#include "widgets/host_overlay.h"

#include <QWidget>
#include <functional>

class QPainter;
class QPainterPath;

// The keyboard focus mark of the common controls: an accent ring along the
// control's outline with a thin light line inside it, so it reads on filled
// and on transparent controls alike.
namespace FocusRing {

// Whether focus given for `reason` came from the keyboard: only then does a
// control show its ring, so a click leaves none behind.
bool isKeyboardReason(Qt::FocusReason reason);
void paint(QPainter &painter, const QPainterPath &outline, const QWidget *place);

} // namespace FocusRing

// Draws the focus ring of a wrapper above the wrapper's own children (a
// wrapper paints below them).
class FocusRingOverlay : public HostOverlay
{
    Q_OBJECT
public:
    // `showsFocus` tells whether the host shows its focus now.
    FocusRingOverlay(QWidget *host, std::function<bool()> showsFocus, double radius = 4);

    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool()> showsFocus_;
    double radius_;
};

// A widget that outlines itself in the tint colour while it holds the
// keyboard focus: a rounded frame (radius 6) one point inside its edge,
// drawn again as the focus comes and goes. Rows and tiles that paint
// nothing else of their own take it as their base.
class TintFocusFrame : public QWidget
{
public:
    explicit TintFocusFrame(double penWidth, QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    double penWidth_;
};
