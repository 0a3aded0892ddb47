#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ZyPopupLayer;

// Which way a pull-down menu lists its entries.
enum class PullDownMenuItemsOrder {
    // First entry at the top.
    downwards,
    // First entry at the bottom, next to a button below the menu.
    upwards,
    // Downwards when the menu opens below its button, upwards above it.
    automatic,
};

// The look of a pull-down menu.
struct PullDownMenuRouteTheme
{
    // None: the pop-up background of the appearance in effect.
    std::optional<QColor> backgroundColor;
    double borderRadius = 8;
    double width = 220;
};

struct PullDownMenuOptions
{
    PullDownMenuItemsOrder itemsOrder = PullDownMenuItemsOrder::downwards;
    PullDownMenuRouteTheme routeTheme;
    // The least the menu keeps from the window's left and right edges.
    int offset = 16;
};

// A menu card that opens next to the button that asks for it, below it
// where there is room and above it otherwise, aligned with the button's
// nearer side. Entries are views of the caller's, one under the other with
// a divider between them. The menu fades in, closes on a press beside it,
// on Escape or through `close`, and hands the keyboard back to the button.
// Up and Down (like Tab) move between the entries that take the focus.
class PullDownMenu : public QWidget
{
    Q_OBJECT
public:
    // Builds the entries for the menu (which takes them), so that an entry
    // can close it.
    using ItemBuilder = std::function<QList<QWidget *>(PullDownMenu *menu)>;

    // Opens a menu of the built entries at `button`.
    static PullDownMenu *open(QWidget *button, const ItemBuilder &itemBuilder, PullDownMenuOptions options = {});

    const QList<QWidget *> &entries() const { return entries_; }
    bool isAboveButton() const { return above_; }
    // The card inside the view (the rest is room for its shadow).
    QRect cardRect() const;
    bool isClosing() const;
    void close();

    // Where the menu goes for a button at `button` in a window of
    // `window`, for a menu of `menuSize`; sets whether it lies above.
    static QRect placement(const QRect &button, const QSize &menuSize, const QSize &window, int offset,
                           bool *above = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    explicit PullDownMenu(PullDownMenuOptions options);

    void arrange(bool upwards);
    void focusEntry(int step);
    QColor backgroundColor() const;

    QList<QWidget *> entries_;
    // The entries top to bottom as they show now.
    QList<QWidget *> shownOrder_;
    QWidget *body_ = nullptr;
    std::optional<bool> arrangedUpwards_;
    PullDownMenuOptions options_;
    QPointer<ZyPopupLayer> layer_;
    bool above_ = false;
};
