#pragma once

#include <QWidget>

// A line one point high across its row, in the divider colour of the theme
// at its place.
class HorizontalDivider : public QWidget
{
    Q_OBJECT
public:
    explicit HorizontalDivider(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(0, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
