#pragma once

#include "widgets/zy_tap_surface.h"

#include <QFont>
#include <QMargins>

// A button whose label is a view of the caller's: laid out inside the
// button's padding, centred in a box of at least a minimum size. The label
// takes the button's text colours (greyed while disabled) and font unless it
// sets its own. Without a tap action the button is disabled.
class ZyLabelButton : public ZyTapSurface
{
    Q_OBJECT
public:
    QWidget *child() const { return child_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    ZyLabelButton(QWidget *child, const QMargins &padding, const QSize &minimumBox, const QFont &labelFont,
                  QWidget *parent);

    // The label colour while enabled and while disabled.
    virtual QColor restForeground() const = 0;
    virtual QColor disabledForeground() const = 0;
    void refreshColors() override;

private:
    QWidget *child_;
    QSize minimumBox_;
};
