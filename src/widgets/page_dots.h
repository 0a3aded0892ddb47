#pragma once

#include <QWidget>

class QVariantAnimation;

// One dot per page: the current one white and stretched, the others
// translucent white; the stretch moves in 300 ms.
class PageDots : public QWidget
{
    Q_OBJECT
public:
    explicit PageDots(int count, int current = 0, QWidget *parent = nullptr);

    int count() const { return count_; }
    int current() const { return current_; }
    void setCount(int count);
    void setCurrent(int current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int count_;
    int current_;
    double shown_;
    QVariantAnimation *animation_;
};
