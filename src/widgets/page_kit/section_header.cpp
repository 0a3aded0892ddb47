/*
 * Lays a title and an optional trailing widget in one row of fixed height.
 */
#include "widgets/page_kit/section_header.h"

#include <QHBoxLayout>
#include <QLabel>

namespace PageKit {

SectionHeader::SectionHeader(const QString &title, QWidget *trailing, QWidget *parent, const TextLook &look, int height,
                             int inset)
    : QWidget(parent)
    , title_(PageKit::text(title, look))
    , row_(new QHBoxLayout(this))
{
    setFixedHeight(height);
    row_->setContentsMargins(inset, 0, inset, 0);
    row_->setSpacing(8);
    // The stretch of 1 gives the title the spare width, which keeps the trailing widget against
    // the right inset.
    row_->addWidget(title_, 1);
    if (trailing)
        row_->addWidget(trailing, 0, Qt::AlignVCenter);
}

void SectionHeader::setTitle(const QString &title)
{
    title_->setText(title);
}

} // namespace PageKit
