#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

class QWidget;
class ZyPopupLayer;

// The outline of a menu card: a rounded rectangle with a small pointed tab
// on the side of its anchor, the tab's tip over the anchor's centre.
class PopupMenuClipper
{
public:
    PopupMenuClipper(bool isAbove, double arrowOffset)
        : isAbove_(isAbove)
        , arrowOffset_(arrowOffset)
    {
    }

    static constexpr double kRadius = 5;
    static constexpr double kTabHeight = 6;

    bool isAbove() const { return isAbove_; }
    // How far the card's centre lies to the right of the anchor's centre.
    double arrowOffset() const { return arrowOffset_; }

    // The outline of a card of `size`.
    QPainterPath getClip(const QSizeF &size) const;
    // The outline depends on nothing that changes while it is shown.
    bool shouldReclip(const PopupMenuClipper &) const { return false; }

private:
    bool isAbove_;
    double arrowOffset_;
};

// Shows a card with a pointed tab next to an anchor view, over the window
// of its context, holding what the builder makes. A click beside the
// card's controls, the start of a drag anywhere (unless switched off), or
// Escape closes it. Made per use; going away closes the card it shows.
class PopupWidget
{
public:
    // Builds the card's content; it calls `dismiss` to close the card (after
    // running a menu action).
    using Builder = std::function<QWidget *(QWidget *context, std::function<void()> dismiss)>;

    // `size` is the largest size of the card's content; `shadowColor` none:
    // the theme's shadow colour.
    PopupWidget(QWidget *context, QSizeF size, Builder builder, double elevation = 2,
                std::optional<QColor> shadowColor = std::nullopt);
    ~PopupWidget();
    PopupWidget(const PopupWidget &) = delete;
    PopupWidget &operator=(const PopupWidget &) = delete;

    // The room between the card's edge and the content on the tab's side.
    static constexpr double kTabRoom = 6;
    // The card keeps this far from the window's sides.
    static constexpr double kSideMargin = 10;
    // Below the anchor, the card must end this far above the window's bottom.
    static constexpr double kBottomMargin = 50;

    // Places and shows the card next to `anchor` (one shown card is closed
    // first).
    void show(QWidget *anchor);
    // Closes the card; nothing when none is shown.
    void dismiss();
    bool isShowing() const { return isShowing_; }
    // Whether the start of a drag closes the card (menus: yes; a card with
    // fields and lists to drag in: no).
    void setClosesOnDrag(bool closesOnDrag) { closesOnDrag_ = closesOnDrag; }
    // Runs each time a shown card goes, however it was closed.
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    // The rectangle of `key` in the coordinates of its window; it must be
    // laid out.
    static QRectF getWidgetGlobalRect(const QWidget *key);
    // The card's colour: the pop-up background of the context's theme.
    QColor background() const;

    // The shown card and whether it opened above its anchor; none while
    // nothing is shown.
    QWidget *card() const;
    bool isAbove() const { return isAbove_; }

private:
    struct LayoutP
    {
        double width = 0;
        QPointF position;
        QRectF anchor;
        bool isAbove = false;
    };

    LayoutP calculateOffset(const QRectF &anchor, double width, double height, const QSizeF &window) const;

    QPointer<QWidget> context_;
    QSizeF size_;
    Builder builder_;
    double elevation_;
    std::optional<QColor> shadowColor_;
    QPointer<ZyPopupLayer> entry_;
    QPointer<QWidget> card_;
    bool isShowing_ = false;
    bool isAbove_ = false;
    std::function<void()> onClosed_;
    bool closesOnDrag_ = true;
};
