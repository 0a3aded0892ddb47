#pragma once

#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_tap_surface.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class ComboBoxMenu;
class ZyPopupLayer;

// One entry of a combo box: what it shows and the value it reports. Every
// entry can be chosen.
struct ZyComboBoxItem
{
    QString child;
    // None (an invalid variant) is a value like any other.
    QVariant value;
};

// Where a combo box's list goes: the list's top edge and how far it starts
// scrolled, in the coordinates of the window's area.
struct MenuLimits
{
    double top = 0;
    double scrollOffset = 0;

    bool operator==(const MenuLimits &) const = default;
};

// The open list of a combo box: the entries it shows, the box's rectangle in
// the window's area, and where the list goes for them.
class ComboBoxRoute : public QObject
{
    Q_OBJECT
public:
    ComboBoxRoute(QList<ZyComboBoxItem> items, QRectF buttonRect, std::optional<int> selectedIndex,
                  DialogTextStyle style, bool translucent, QObject *parent = nullptr);

    const QList<ZyComboBoxItem> &items() const { return items_; }
    QRectF buttonRect() const { return buttonRect_; }
    // None counts as the first entry wherever it is used.
    std::optional<int> selectedIndex() const { return selectedIndex_; }
    const DialogTextStyle &style() const { return style_; }
    const QList<double> &itemHeights() const { return itemHeights_; }
    // Whether the list lies on a blurred picture of what is beneath it.
    bool isTranslucent() const { return translucent_; }

    // The top of row `index` within the list (its top inset included).
    double getItemOffset(std::optional<int> index) const;
    // Where the list goes for the box at `buttonRect` in an area
    // `availableHeight` high, so that row `index` lies over the box.
    MenuLimits getMenuLimits(const QRectF &buttonRect, double availableHeight, std::optional<int> index) const;

    // The list's height in an area `availableHeight` high.
    double menuHeight(double availableHeight) const;

    // Closes the list with the chosen value.
    void pop(const QVariant &value);
    // The chosen value; none while open or when closed without a choice.
    const std::optional<QVariant> &result() const { return result_; }

    ZyPopupLayer *layer() const;
    ComboBoxMenu *menu() const { return menu_; }
    void setMenu(ComboBoxMenu *menu) { menu_ = menu; }

private:
    QList<ZyComboBoxItem> items_;
    QRectF buttonRect_;
    std::optional<int> selectedIndex_;
    DialogTextStyle style_;
    QList<double> itemHeights_;
    bool translucent_;
    std::optional<QVariant> result_;
    QPointer<ComboBoxMenu> menu_;
};

struct ZyComboBoxOptions
{
    QList<ZyComboBoxItem> items;
    // Selects the entry shown in the box.
    QVariant value;
    // Called with the chosen entry's value, also when it is the current one.
    std::function<void(const QVariant &)> onChanged;
    // Of the entry in the box and of the list's entries; its colour, when
    // set, is the colour of entries at rest.
    DialogTextStyle style;
    // The trailing glyph.
    AppIcon icon = AppIcon::keyboardArrowDown;
};

// The drop-down selection box: the selected entry with a small chevron. A
// click, Space or Enter opens a list of every entry, placed so that the
// selected one lies over the box; choosing an entry closes the list and
// reports its value. In the list the arrow keys move between the entries,
// Enter chooses, Escape or a click beside the list closes it with nothing.
// Without entries the box is disabled.
class ZyComboBox : public ZyTapSurface
{
    Q_OBJECT
public:
    using Options = ZyComboBoxOptions;

    explicit ZyComboBox(Options options, QWidget *parent = nullptr);
    ~ZyComboBox() override;

    // The row height in the list, and the entry's height in the box.
    static constexpr double kItemHeight = 38;
    static constexpr double kBoxEntryHeight = 32;
    // Above the first row of the list.
    static constexpr double kListTopInset = 6;
    // Each row's highlight keeps this far from the list's sides and the next row.
    static constexpr double kRowInset = 6;
    // The list's top keeps at least this far below the area's top.
    static constexpr double kMinTop = 6;
    // The list's bottom keeps this far above the area's bottom.
    static constexpr double kBottomKeep = 38;
    // The list is at most the area's height less this.
    static constexpr double kHeightReserve = 76;
    static constexpr double kRadius = 4;
    static constexpr double kIconSize = 10;
    // From a row's highlight edge to its text, and the box's own room
    // around its entry and chevron, so that the list's text lies over the
    // box's.
    static constexpr double kTextInset = 8;
    static constexpr double kChevronGap = 8;
    static constexpr double kEndPadding = 10;
    // The whole opening or closing motion of the list.
    static constexpr int kTransitionMs = 240;

    const Options &options() const { return options_; }
    // New entries or a new value: the selected entry is found again.
    void setItems(QList<ZyComboBoxItem> items);
    void setValue(const QVariant &value);

    // The first entry whose value equals the box's value; none without one.
    std::optional<int> selectedIndex() const { return selectedIndex_; }
    // The open list; none while closed.
    ComboBoxRoute *popup() const { return route_; }

    void openPopup();
    // Removes an open list at once, without a result.
    void closePopup();

    // The chevron's colour in the box's state.
    QColor iconColor() const;
    // The entry's text colour in the box's state.
    QColor textColor() const;

    // Lets the lists of the boxes inside `area` lie on an opaque fill
    // instead of a blurred picture of what is beneath them.
    static void setTranslucentBackdropDisabled(QWidget *area, bool disabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void actionsChanged() override;

private:
    void updateSelectedIndex();
    void routeClosed(ComboBoxRoute *route);
    bool isTranslucentHere() const;
    QFont entryFont() const;
    double widestEntry() const;

    Options options_;
    std::optional<int> selectedIndex_;
    QPointer<ComboBoxRoute> route_;
};

// The list of an open combo box: its rows on a blurred, tinted backdrop,
// within a thin border and a soft shadow; it fades in, then grows from the
// band of the selected row to its full height.
class ComboBoxMenu : public QWidget
{
    Q_OBJECT
public:
    ComboBoxMenu(ComboBoxRoute *route, ZyPopupLayer *layer, QImage backdrop, QWidget *box);

    // The room kept around the list for its shadow.
    static constexpr int kShadowRoom = 4;

    // The list's rectangle in the area, without the shadow's room.
    QRectF listRect() const;
    QList<QWidget *> rows() const { return rows_; }
    int scrollOffset() const;
    double fade() const { return fade_; }
    double growth() const { return growth_; }
    // The border box and the clip at growth `t`, in the list's coordinates.
    QRectF growthBox(double t) const;

    // A row took the keyboard: it is scrolled to where it would lie if it
    // were the selected one.
    void scrollRowIntoPlace(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutInArea();
    void followTransition(double transition);

    ComboBoxRoute *route_;
    QPointer<ZyPopupLayer> layer_;
    QImage backdrop_;
    Qt::LayoutDirection direction_;
    QWidget *scroller_ = nullptr;
    QWidget *list_ = nullptr;
    QList<QWidget *> rows_;
    double fade_ = 0;
    double growth_ = 0;
};
