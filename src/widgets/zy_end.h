#pragma once

#include <QWidget>

// The mark under the last row of a list that has nothing more to load.
class ZyEnd : public QWidget
{
    Q_OBJECT
public:
    explicit ZyEnd(QWidget *parent = nullptr);

    static constexpr int kHeight = 50;
    static QString text();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
};
