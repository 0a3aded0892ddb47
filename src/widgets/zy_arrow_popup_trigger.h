#pragma once

#include "widgets/box_shadow.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;
class ZyArrowPopupOverlay;
class ZyPopupLayer;

// Which side of its control an arrow pop-up's card lies on.
enum class ZyArrowPopupPlacement { below, above };

// The small arrow that joins a pop-up's card to its control: a triangle in
// the card's colour whose two slanted sides cast a soft shadow, none of it
// on the card's side.
class ArrowPainter
{
public:
    ArrowPainter(QColor color, double width, double height, QList<BoxShadow> shadows, bool pointsUp, bool dark);

    // How far the sides' shadow is blurred, how wide its strokes are and
    // its colour, from the first shadow (or the defaults without one).
    double sigma() const;
    double stroke() const;
    QColor shadowColor() const;
    // How far the shadow reaches past the sides.
    double extent() const;

    const QColor &color() const { return color_; }
    bool pointsUp() const { return pointsUp_; }

    // Draws the arrow into the box (0, 0, width, height) of `painter`.
    void paint(QPainter &painter) const;
    // Whether a painter replacing `old` draws anything differently.
    bool shouldRepaint(const ArrowPainter &old) const;

private:
    QColor color_;
    double width_;
    double height_;
    QList<BoxShadow> shadows_;
    bool pointsUp_;
    bool dark_;
};

struct ZyArrowPopupTriggerOptions
{
    // Between the card's edge and its content.
    QMargins popupPadding;
    // Right after the pop-up has opened.
    std::function<void()> onOpened;
    // After the pop-up has gone, however it was closed.
    std::function<void()> onClosed;
    // Between the control and the arrow's tip.
    double gap = 6;
    bool showArrow = true;
};

// Wraps a control that opens a card next to itself, with a small arrow
// pointing at it: below the control when the card fits there, else above,
// and moved along so that it stays inside the window. A click beside the
// card, Escape, or the control going away closes it.
class ZyArrowPopupTrigger : public QWidget
{
    Q_OBJECT
public:
    using Options = ZyArrowPopupTriggerOptions;
    // Builds the control; it calls `togglePopup` to open or close the card.
    using ControlBuilder = std::function<QWidget *(QWidget *context, std::function<void()> togglePopup)>;
    // Builds the card's content; it calls `dismiss` to close the card.
    using PopupBuilder = std::function<QWidget *(QWidget *context, std::function<void()> dismiss)>;

    ZyArrowPopupTrigger(ControlBuilder builder, PopupBuilder arrowPopupBuilder, Options options = {},
                        QWidget *parent = nullptr);
    ~ZyArrowPopupTrigger() override;

    static constexpr double kArrowWidth = 14;
    static constexpr double kArrowHeight = 8;
    static constexpr double kRadius = 8;
    // The card keeps this far from every edge of the window.
    static constexpr double kWindowMargin = 12;

    QWidget *control() const { return control_; }
    const Options &options() const { return options_; }
    bool isOpen() const;
    // The open card and its arrow; none while closed.
    ZyArrowPopupOverlay *overlay() const { return overlay_; }

    // Opens the card when none is open, else closes it.
    void togglePopup();
    // Closes the card when it is open.
    void dismissRoute();

    // The card's colour and shadow in the theme at `place`.
    static QColor cardColor(const QWidget *place);
    static BoxShadow cardShadow(const QWidget *place);

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showPopup();

    PopupBuilder arrowPopupBuilder_;
    Options options_;
    QPointer<QWidget> control_;
    QPointer<ZyPopupLayer> route_;
    QPointer<ZyArrowPopupOverlay> overlay_;
};

// What an open arrow pop-up shows over the window: the card, attached to
// its control on the side its placement names, and the arrow. The placement
// and the card's shift are settled over a few passes after the card has its
// size, each pass after the one before has been laid out.
class ZyArrowPopupOverlay : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QColor color;
        BoxShadow shadow;
        QMargins padding;
        double gap = 6;
        bool showArrow = true;
    };

    ZyArrowPopupOverlay(ZyPopupLayer *layer, QWidget *control, const ZyArrowPopupTrigger::PopupBuilder &builder,
                        const Look &look, std::function<void()> dismiss);

    static constexpr int kMaxRetries = 16;
    static constexpr int kMaxShiftPasses = 2;

    QWidget *card() const { return card_; }
    QWidget *content() const { return content_; }
    ZyArrowPopupPlacement placement() const { return placement_; }
    QPointF shift() const { return shift_; }
    int retries() const { return retries_; }
    int shiftPasses() const { return shiftPasses_; }
    // Whether no further pass is due.
    bool isSettled() const { return !passPending_; }
    // The arrow's box in this overlay's coordinates; empty without arrow.
    QRectF arrowRect() const;
    // The area the card keeps within: the window less its margin.
    QRectF safeArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resizeCard();
    void place();
    void scheduleLayoutPass();
    void updatePlacementAndClamp();
    // The control's box in this overlay's coordinates; empty when gone.
    QRectF controlRect() const;
    double arrowAllowance() const;
    ArrowPainter arrowPainter() const;

    QPointer<QWidget> control_;
    Look look_;
    QWidget *card_;
    QPointer<QWidget> content_;
    ZyArrowPopupPlacement placement_ = ZyArrowPopupPlacement::below;
    QPointF shift_;
    int retries_ = 0;
    int shiftPasses_ = 0;
    bool passPending_ = false;
};
