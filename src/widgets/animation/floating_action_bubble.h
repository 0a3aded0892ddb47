#pragma once

#include "app/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/zy_tap_surface.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class AnimationController;
class ZyFloatingActionButton;

// One action of a FloatingActionBubble.
struct Bubble
{
    AppIcon icon = AppIcon::add;
    QColor iconColor;
    QColor bubbleColor;
    std::function<void()> onPress;
    QString title;
    TextStyleData titleStyle;
};

// The pill of one Bubble: its icon, 10 points, its title, on the bubble's
// colour (also when it has no action).
class BubbleMenu : public ZyTapSurface
{
    Q_OBJECT
public:
    explicit BubbleMenu(const Bubble &bubble, QWidget *parent = nullptr);

    static constexpr int kHeight = 50;
    static constexpr int kIconSize = 24;
    static constexpr int kIconGap = 10;
    static constexpr int kPaddingStart = 20;
    static constexpr int kPaddingEnd = 24;

    const Bubble &bubble() const { return bubble_; }
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    Bubble bubble_;
    double opacity_ = 1;
};

// The add button that unfolds a column of labelled action bubbles above
// itself, following an animation the page owns and runs (0 closed, 1 open):
// the bubbles fade in and slide into place from the far side, the first from
// the farthest. While closed, presses where the bubbles would be go through
// to what lies behind.
class FloatingActionBubble : public QWidget
{
    Q_OBJECT
public:
    FloatingActionBubble(QList<Bubble> items, std::function<void()> onPress, AnimationController *animation,
                         const QColor &iconColor, const QColor &backgroundColor, AppIcon iconData = AppIcon::add,
                         QWidget *parent = nullptr);

    static constexpr int kBubbleGap = 8;
    static constexpr int kListMargin = 12;
    // The main button's transition tag.
    static QString heroTag();

    double value() const;
    QList<BubbleMenu *> bubbles() const { return bubbles_; }
    ZyFloatingActionButton *mainButton() const { return main_; }
    // The sideways move of bubble `index` of `count` at `v`, in a window
    // `windowWidth` wide; `rightToLeft` mirrors it.
    static double bubbleShift(int index, int count, double v, double windowWidth, bool rightToLeft);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void placeChildren();

    QList<Bubble> items_;
    AnimationController *animation_;
    QList<BubbleMenu *> bubbles_;
    ZyFloatingActionButton *main_;
};
