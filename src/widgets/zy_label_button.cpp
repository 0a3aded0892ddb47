#include "widgets/zy_label_button.h"

#include <QHBoxLayout>

ZyLabelButton::ZyLabelButton(QWidget *child, const QMargins &padding, const QSize &minimumBox, const QFont &labelFont,
                             QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , child_(child)
    , minimumBox_(minimumBox)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(labelFont);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child_)
        layout->addWidget(child_, 0, Qt::AlignCenter);
}

QSize ZyLabelButton::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(minimumBox_);
}

QSize ZyLabelButton::minimumSizeHint() const
{
    return QWidget::minimumSizeHint().expandedTo(minimumBox_);
}

void ZyLabelButton::refreshColors()
{
    setTextColors(this, restForeground(), disabledForeground());
    update();
}
