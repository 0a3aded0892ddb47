#pragma once

// The window side of the pop-ups anchored to a view (arrow pop-ups, menus,
// the combo box's list): each open pop-up is a layer over the whole window,
// above its dialogs, holding the pop-up's own views.

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QVariantAnimation;

struct ZyPopupLayerOptions
{
    // Tint over the window beneath.
    QColor barrierColor = Qt::transparent;
    // The start of a drag anywhere, on the pop-up or beside it, also closes it.
    bool closesOnDrag = false;
    // A click anywhere, on the pop-up or beside it, closes it and goes on to
    // what lies beneath, and so does any key, which goes no further: for
    // tips that must not stand in the way of the page.
    bool passesClicks = false;
    // How long opening and closing take; 0: the pop-up shows and goes at once.
    int transitionMs = 0;
    // How long closing takes where it differs from opening.
    std::optional<int> closingTransitionMs;
};

// The surface of a pop-up: its colour inside its outline, with the content
// (laid out in its column) clipped to the same outline. Presses on it stay
// on it; a click where no control inside takes it runs `onEmptyClick`.
class ZyPopupCard : public QWidget
{
    Q_OBJECT
public:
    // The outline for the card's size.
    using Outline = std::function<QPainterPath(const QSizeF &size)>;

    ZyPopupCard(const QColor &color, Outline outline, QWidget *parent = nullptr);

    QPainterPath outline() const;
    void setOutline(Outline outline);
    void setOnEmptyClick(std::function<void()> onEmptyClick) { onEmptyClick_ = std::move(onEmptyClick); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor color_;
    Outline outline_;
    std::function<void()> onEmptyClick_;
    bool pressed_ = false;
};

// Marks a view inside a pop-up that walks its own controls with the arrow
// keys, in an order of its own (a menu whose entries show reversed): the
// layer leaves the arrows inside it to the view.
void setZyPopupOwnArrowKeys(QWidget *view);

// One open pop-up. A click on the layer beside the pop-up's views closes it
// and reaches nothing beneath, and so does Escape. While it is open the
// keyboard stays inside: Tab goes round its controls, the arrow keys step
// through its tappable controls as through the rows of a menu, and when it
// closes the keyboard goes back to where it was before it opened.
class ZyPopupLayer : public QWidget
{
    Q_OBJECT
public:
    using Options = ZyPopupLayerOptions;

    // Opens over the window of `context` (which must lie in a window).
    explicit ZyPopupLayer(const QWidget *context, Options options = {});
    ~ZyPopupLayer() override;

    // The open pop-up that holds `inside`; none outside any.
    static ZyPopupLayer *containing(const QWidget *inside);
    // The open pop-ups over the window of `context`, bottom to top; closing
    // ones are left out.
    static QList<ZyPopupLayer *> openOver(const QWidget *context);
    // The view a pop-up opened from `context` covers (the window's root
    // view); pop-ups place themselves in its coordinates.
    static QWidget *areaOf(const QWidget *context);

    bool isClosing() const { return isClosing_; }
    // How far the pop-up has opened, 0 to 1, following its motion.
    double transition() const { return transition_; }
    bool isSettled() const;

    // Closes now: `closed` is emitted at once, the layer goes once its
    // closing motion is over (at once when not `animated`). Closing twice
    // does nothing.
    void close(bool animated = true);
    // Gives the keyboard to the pop-up: to `widget` inside it (for `reason`),
    // else to the layer itself, which shows no focus anywhere.
    void takeFocus(QWidget *widget = nullptr, Qt::FocusReason reason = Qt::OtherFocusReason);
    // Whether the control that had the keyboard showed its focus when the
    // pop-up opened: the keyboard, not the pointer, opened it.
    bool wasOpenedByKeyboard() const { return openedByKeyboard_; }
    // Opened by the keyboard, the first control takes the keyboard and shows
    // it; else the layer holds it and nothing shows focus.
    void takeFocusInside();
    // Pictures of the gallery: the pop-up as it stands once it has opened.
    void settleForPreview();

    // The controls the keyboard reaches, in the order of the focus chain.
    QList<QWidget *> focusableControls() const;

    // Where a held view goes for the size of the layer.
    using Placement = std::function<QRect(const QSize &layer)>;
    // Takes `view` in and keeps it where `place` puts it, asked again
    // whenever the window's area is resized. The layer then fades in and
    // out with the pop-up's motion, barrier and view together.
    void holdView(QWidget *view, Placement place);
    QWidget *heldView() const { return heldView_; }
    // Asks the placement again, after the held view changed its size.
    void placeHeldView();
    // The rectangle of `widget`, anywhere in the same window, in the
    // layer's coordinates.
    QRect rectOf(const QWidget *widget) const;

Q_SIGNALS:
    // Once, when the pop-up closes in any way (also when its window goes).
    void closed();
    void transitionChanged(double transition);
    // The window's area changed size; the pop-up may have to move.
    void areaResized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void animateTo(double transition);
    void leave();
    void stepFocus(bool forward, Qt::FocusReason reason);
    void restoreFocus();
    bool isOwnWidget(const QObject *object) const;
    bool walksOwnArrowKeys(const QWidget *widget) const;
    void fadeHeldView();

    Options options_;
    QPointer<QWidget> focusBefore_;
    QVariantAnimation *motion_;
    double transition_ = 0;
    bool isClosing_ = false;
    bool openedByKeyboard_ = false;
    bool pressStartedHere_ = false;
    bool dragWatched_ = false;
    QPoint dragOrigin_;
    QPointer<QWidget> heldView_;
    Placement place_;
    QPointer<QGraphicsOpacityEffect> heldFade_;
};
