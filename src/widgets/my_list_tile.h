#pragma once

#include "widgets/app_icons.h"
#include "widgets/corner_radii.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class InkRipple;

// The parameters of a MyListTile.
struct MyListTileOptions
{
    QString title;
    // Replaces the title text; the row takes it over.
    QWidget *titleWidget = nullptr;
    QString subtitle;
    QWidget *leading = nullptr;
    std::optional<AppIcon> icon;
    QWidget *trailing = nullptr;
    // The spare width goes to the trailing view instead of the title.
    bool expandTrailing = false;
    // Callers say whether their row leads somewhere.
    bool showArrow = false;
    std::optional<AppIcon> arrowIcon;
    std::optional<QColor> arrowColor;
    std::function<void()> onTap;
    std::function<void()> onLongPress;
    bool playSound = true;
    QMargins padding {10, 0, 10, 0};
    std::optional<QMargins> margin;
    // Minimum row height; none: 50, or 56 with a subtitle.
    std::optional<double> height;
    std::optional<QColor> color;
    // Tints the row when no colour is given.
    bool selected = false;
    std::optional<CornerRadii> borderRadius;
    std::optional<QColor> titleColor;
};

// One row of a settings-style list: leading view and icon, a title with an
// optional small subtitle, a trailing view (a value, a switch, a chooser) and
// an optional chevron, on a card of its own. A row with a tap action ripples,
// takes keyboard focus and plays the click sound; a row without one is inert.
class MyListTile : public QWidget
{
    Q_OBJECT
public:
    using Options = MyListTileOptions;

    explicit MyListTile(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    // Tints the row, or takes the tint away, in place (keeps the keyboard focus).
    void setSelected(bool selected);
    InkRipple *ink() const { return ink_; }
    // Pictures of the gallery: the row as keyboard focus shows it.
    void showFocusForPreview();

    static constexpr double kDefaultHeight = 50;
    static constexpr double kSubtitleHeight = 56;
    static constexpr double kIconSize = 24;
    static constexpr double kArrowSize = 12;
    static constexpr int kLongPressMs = 500;

    // The row's minimum height from its options.
    double minimumRowHeight() const;
    // The fill of the row's card: the colour, else the selection tint, else
    // the card's own fill.
    QColor fillColor() const;
    QColor titleColor() const;
    // The card inside the margin, where the row paints and takes presses.
    QRect cardRect() const;
    QRect titleRect() const { return titleRect_; }
    QRect subtitleRect() const { return subtitleRect_; }
    QRect arrowRect() const { return arrowRect_; }
    QRect iconRect() const { return iconRect_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Metrics;
    Metrics metrics() const;
    QMargins margin() const;
    QPainterPath cardPath() const;
    QFont titleFont() const;
    QFont subtitleFont() const;
    bool hasSubtitle() const { return !options_.subtitle.isEmpty(); }
    void layoutRow();
    void tap();
    void longPress();

    Options options_;
    InkRipple *ink_;
    QTimer longPressTimer_;
    bool pressed_ = false;
    bool longPressed_ = false;
    bool keyboardFocus_ = false;
    QRect titleRect_;
    QRect subtitleRect_;
    QRect iconRect_;
    QRect arrowRect_;
};
