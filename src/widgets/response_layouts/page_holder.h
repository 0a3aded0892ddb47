#pragma once

#include <QPointer>
#include <QWidget>

// A frame around one page that the page fills: its size wishes are the
// page's, and a page swapped in or resized follows at once.
class PageHolder : public QWidget
{
    Q_OBJECT
public:
    explicit PageHolder(QWidget *parent = nullptr);

    QWidget *page() const { return page_; }
    // The holder takes the page; the one held before is deleted.
    void setPage(QWidget *page);
    // Takes the page out (to `newParent`) and leaves the holder empty.
    QWidget *releasePage(QWidget *newParent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointer<QWidget> page_;
};

// The nearest of `context` and its ancestors that is a T, or none.
template<class T> T *nearestOfType(const QWidget *context)
{
    for (QWidget *widget = const_cast<QWidget *>(context); widget; widget = widget->parentWidget()) {
        if (auto *found = qobject_cast<T *>(widget))
            return found;
    }
    return nullptr;
}
