/*
 * Stretches one child over the whole header, whose height follows the child's size hint at any
 * scroll offset.
 */
#include "widgets/sliver_header/my_sliver_header_delegate.h"

#include <algorithm>

MySliverHeaderDelegate::MySliverHeaderDelegate(QWidget *child, QWidget *parent)
    : PinnedHeader(parent)
    , child_(child)
{
    child_->setParent(this);
    child_->show();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

double MySliverHeaderDelegate::preferredHeight() const
{
    // A child without a size hint reports -1, which counts as zero height here.
    return std::max(0, child_->sizeHint().height());
}

QSize MySliverHeaderDelegate::sizeHint() const
{
    return QSize(child_->sizeHint().width(), int(preferredHeight()));
}

void MySliverHeaderDelegate::resizeEvent(QResizeEvent *)
{
    child_->setGeometry(rect());
}
