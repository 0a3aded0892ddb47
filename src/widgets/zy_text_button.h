#pragma once

#include "app/app_button_style.h"
#include "widgets/app_icons.h"
#include "widgets/zy_label_button.h"

#include <QPainterPath>

#include <optional>

struct ZyTextButtonOptions
{
    // Run with the press feedback when held.
    std::function<void()> onLongPress;
    // Foreground, background, padding and shape; none: the default look.
    std::optional<ZyButtonStyle> style;
    double height = 30;
    double width = 0;
};

// The standard text button: a label view in a box of a minimum size, with
// the press feedback. The label takes the button's foreground colour and
// font unless it sets its own. A style with a background colour shades it by
// state (darker in the light theme, lighter in the dark one, more when held
// than when hovered); without one the button shows ink washes instead.
// Without a tap action it is disabled.
class ZyTextButton : public ZyLabelButton
{
    Q_OBJECT
public:
    using Options = ZyTextButtonOptions;

    explicit ZyTextButton(QWidget *child, std::function<void()> onPressed = {}, Options options = {},
                          QWidget *parent = nullptr);

    // The look of a text button without a style: the theme's text-button
    // colour, 8 points of padding, corners of 4 and no background.
    static ZyButtonStyle defaultStyle();

    const std::optional<ZyButtonStyle> &style() const { return style_; }
    // A style made from the theme is given again after a switch of it.
    void setStyle(std::optional<ZyButtonStyle> style);
    // The background of the state shown now; none without a style
    // background colour.
    std::optional<QColor> backgroundNow() const;
    // The label colour of the state shown now (greyed when disabled).
    QColor foregroundNow() const;
    // The outline of the button's shape, which also clips its ink.
    QPainterPath shapePath() const;

protected:
    QColor restForeground() const override;
    QColor disabledForeground() const override;

    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<ZyButtonStyle> style_;
};

// The label of the action-bar buttons: an icon of 20 over a caption 4
// under it of at most `maxLines` lines, the last cut with an ellipsis, both
// in the label colour of the button that holds it.
class IconOverLabel : public QWidget
{
    Q_OBJECT
public:
    IconOverLabel(AppIcon icon, QString label, int captionSize, int captionWeight, int maxLines,
                  QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr double kIconSize = 20;
    static constexpr double kGap = 4;

    QFont labelFont() const;
    int heightForLines(int lines) const;

    AppIcon icon_;
    QString label_;
    int captionSize_;
    int captionWeight_;
    int maxLines_;
};

struct ZyBottomActionButtonOptions
{
    // Minimum width and height.
    QSize size {40, 30};
    // None: the 87 % text colour.
    std::optional<QColor> color;
};

// An icon over a small label, for the action bars of batch modes: the icon
// at 20, the label 4 under it in 10 points, weight 600, at most two lines.
class ZyBottomActionButton : public ZyTextButton
{
    Q_OBJECT
public:
    using Options = ZyBottomActionButtonOptions;

    ZyBottomActionButton(AppIcon icon, const QString &label, std::function<void()> onTap = {}, Options options = {},
                         QWidget *parent = nullptr);

protected:
    QColor restForeground() const override;

private:
    std::optional<QColor> color_;
};

// A text action of a title bar, in the title colour on dark and coloured
// bars and in the accent foreground colour on plain ones.
class ZyAppbarTextButton : public ZyTextButton
{
    Q_OBJECT
public:
    explicit ZyAppbarTextButton(QWidget *child, std::function<void()> onPressed, QWidget *parent = nullptr);

protected:
    QColor restForeground() const override;
};

// A single-colour picture (26) with an optional caption under it, in a
// title bar: at least 55 by 48, round. On dark and coloured bars the picture
// takes the title colour.
class ZyAppbarColorfulIconButton : public ZyTextButton
{
    Q_OBJECT
public:
    ZyAppbarColorfulIconButton(std::function<void()> onPressed, const QString &image, const QColor &color,
                               const QString &label, QWidget *parent = nullptr);

    // The colour the picture is drawn in now.
    QColor pictureColor() const;
    // The caption colour: the title colour at alpha 153.
    QColor captionColor() const;

private:
    QColor color_;
};

// Paints a single-colour packaged picture into `box` in `color`: the picture
// is drawn into a layer at the painter's resolution and every drawn pixel
// takes the colour, its coverage kept.
void paintTintedPicture(QPainter &painter, const QRectF &box, const QString &assetPath, const QColor &color);

class QPushButton;

// The underlined 12-pixel link under a list that opens its archive ("查看已归档的… >"),
// in the secondary text colour of `place`, with 6 points of padding and no frame.
QPushButton *archiveLinkButton(const QString &text, const QWidget *place);

// A 12-pixel link in the tint colour beside a section's title ("查看教程"):
// one Tab stop that Space and Enter press, in and out of which Tab and
// Shift+Tab go as through any button.
QPushButton *inlineLinkButton(const QString &text, std::function<void()> onTap);
