#pragma once

#include <QWidget>

// A one-pixel line in the divider colour of the theme (the text colour at
// 12 %), horizontal across its width or vertical down its height. Clicks
// pass through it.
class DividerLine : public QWidget
{
public:
    explicit DividerLine(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
