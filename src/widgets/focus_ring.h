#pragma once

#include "widgets/host_overlay.h"

#include <QPointer>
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
// Paints the ring inside `outline`; `place` gives the colours and counts
// from now on as a control that shows its own focus (see KeyboardFocusFrame).
void paint(QPainter &painter, const QPainterPath &outline, const QWidget *place);
// Marks `control` as one that draws its own ring, so the window's frame
// leaves it alone.
void setPaintsOwnRing(QWidget *control);
bool paintsOwnRing(const QWidget *control);

} // namespace FocusRing

// The ring of every control that took the keyboard focus from the keyboard
// and draws none of its own (lists' containers, headers, plain Qt controls):
// one frame of the process, laid over the focused control in its parent, so
// it scrolls and clips as the control does. It straddles the control's edge,
// half outside and half inside, so it shows even where the parent clips the
// outside half away. Colours are read when it paints.
class KeyboardFocusFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 2;

    // Follows the application's focus from now on; later calls do nothing.
    static void install();
    // The frame while one is installed (for tests).
    static KeyboardFocusFrame *installed();
    // The control the frame is laid over now; none while hidden.
    QWidget *control() const { return control_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyboardFocusFrame();
    void follow(QWidget *control);
    void place();

    QPointer<QWidget> control_;
};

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
