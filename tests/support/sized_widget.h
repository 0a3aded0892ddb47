#pragma once

#include <QWidget>

// An empty view that asks for a fixed size, standing in for the parts a
// self-laid-out widget places.
class SizedWidget : public QWidget
{
public:
    explicit SizedWidget(QSize size)
        : size_(size)
    {
    }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};
