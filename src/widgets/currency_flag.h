#pragma once

#include <QSizeF>
#include <QString>
#include <QWidget>

struct CurrencyBean;

// The picture of a currency: its flag emoji at the given size, else its
// web icon in a box of the given size; nothing while the icon loads or when
// it cannot be loaded.
class CurrencyFlag : public QWidget
{
    Q_OBJECT
public:
    // `retries` is how often a failed icon is asked for again.
    CurrencyFlag(const CurrencyBean &currency, double emojiSize, QSizeF iconSize, int retries,
                 QWidget *parent = nullptr);

    QString emoji() const { return emoji_; }
    QString icon() const { return icon_; }
    bool showsEmoji() const { return !emoji_.isEmpty(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString emoji_;
    QString icon_;
    double emojiSize_;
    QSizeF iconSize_;
    int retries_;
};
