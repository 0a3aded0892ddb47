#pragma once

#include "widgets/corner_radii.h"
#include "widgets/zy_label_button.h"

#include <QColor>
#include <QMargins>
#include <QPainterPath>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

struct ZyCupertinoButtonOptions
{
    // None: 14 above and below and 64 at the sides when filled, 16 all
    // round when plain.
    std::optional<QMargins> padding;
    // The fill; none: a plain button with an accent label.
    std::optional<QColor> color;
    // None: the system's quaternary fill of the theme.
    std::optional<QColor> disabledColor;
    CornerRadii borderRadius = CornerRadii::circular(8);
};

// A flat push button, filled or plain, that dims to 40 % while held. Without
// a tap action it is disabled and filled with the disabled colour. Its label
// takes the button's text colour and font unless it sets its own.
class ZyCupertinoButton : public ZyLabelButton
{
    Q_OBJECT
public:
    using Options = ZyCupertinoButtonOptions;

    explicit ZyCupertinoButton(QWidget *child, std::function<void()> onPressed = {}, Options options = {},
                               QWidget *parent = nullptr);

    static constexpr int kMinimumSize = 44;
    static constexpr double kPressedOpacity = 0.4;

    // The quaternary system fill of the theme at `place`.
    static QColor defaultDisabledColor(const QWidget *place);

    void setColor(std::optional<QColor> color);
    void setDisabledColor(std::optional<QColor> color);
    // The fill shown now (transparent for a plain enabled button).
    QColor fillNow() const;
    // The opacity the whole button is drawn with now.
    double opacityNow() const { return opacity_; }
    QPainterPath shapePath() const;

protected:
    QColor restForeground() const override;
    QColor disabledForeground() const override;

    void statesChanged() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fadeTo(double opacity, int durationMs);

    Options options_;
    double opacity_ = 1;
    bool shownPressed_ = false;
    QVariantAnimation *fade_;
    QGraphicsOpacityEffect *dimming_;
};

struct ZyConfirmButtonOptions
{
    QMargins margin;
    std::optional<double> height;
    std::optional<double> width;
    CornerRadii borderRadius = CornerRadii::circular(8);
    // None: the theme's tint.
    std::optional<QColor> color;
    // None: asked of the responsive layout; outside one, not a dialog.
    std::optional<bool> inDialog;
};

// The wide confirm button at the foot of forms and dialogs: a filled push
// button (theme tint by default) whose label reads in black or white on the
// fill. Without a fixed width it fills the row, 20 narrower inside a dialog.
class ZyConfirmButton : public QWidget
{
    Q_OBJECT
public:
    using Options = ZyConfirmButtonOptions;

    explicit ZyConfirmButton(const QString &text, std::function<void()> onPressed = {}, Options options = {},
                             QWidget *parent = nullptr);

    ZyCupertinoButton *button() const { return button_; }
    QLabel *label() const { return label_; }
    bool standsInDialog() const;

protected:
    bool event(QEvent *event) override;

private:
    void refresh();

    Options options_;
    ZyCupertinoButton *button_;
    QLabel *label_;
};
