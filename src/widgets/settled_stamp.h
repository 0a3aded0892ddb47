#pragma once

#include <QWidget>

// The "settled" stamp laid over the top-right corner of a card: it follows
// the card's corner as the card is laid out and resized, and lets taps
// through to the card.
class SettledStamp : public QWidget
{
public:
    // `inset` is the gap to the card's top and right edges.
    SettledStamp(QWidget *card, int side, int inset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int inset_;
};
