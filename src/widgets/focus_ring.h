#pragma once

#include "widgets/host_overlay.h"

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
