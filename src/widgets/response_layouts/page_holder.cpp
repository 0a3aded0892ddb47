#include "widgets/response_layouts/page_holder.h"

#include <QEvent>

PageHolder::PageHolder(QWidget *parent)
    : QWidget(parent)
{
}

void PageHolder::setPage(QWidget *page)
{
    if (page_ == page)
        return;
    if (page_)
        page_->deleteLater();
    page_ = page;
    if (page) {
        page->setParent(this);
        page->setGeometry(rect());
        page->show();
        setSizePolicy(page->sizePolicy());
    }
    updateGeometry();
}

QWidget *PageHolder::releasePage(QWidget *newParent)
{
    QWidget *page = page_;
    page_ = nullptr;
    if (page)
        page->setParent(newParent);
    updateGeometry();
    return page;
}

QSize PageHolder::sizeHint() const
{
    return page_ ? page_->sizeHint() : QSize(0, 0);
}

QSize PageHolder::minimumSizeHint() const
{
    return page_ ? page_->minimumSizeHint() : QSize(0, 0);
}

void PageHolder::resizeEvent(QResizeEvent *)
{
    if (page_)
        page_->setGeometry(rect());
}

bool PageHolder::event(QEvent *event)
{
    // The page's wishes changed: they are the holder's.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}
