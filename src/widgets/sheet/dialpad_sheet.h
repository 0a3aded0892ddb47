#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ZyCupertinoSwitch;

// The amount keypad of the bill editor: the calculator key, key vibration
// and the order of the digit keys. Each change is stored at once; choosing
// an order also closes the sheet with it.
class DialpadSheet : public QWidget
{
    Q_OBJECT
public:
    explicit DialpadSheet(QWidget *parent = nullptr);

    void setCalc(bool on);
    void setVibrate(bool on);
    // Stores `order` (1 or 2) and closes with it.
    void chooseOrder(int order);
    // The order framed as the stored one.
    int framedOrder() const;

    // The keys of an order read row by row, a blank for an empty cell.
    static QString gridText(int order);

    static QCoro::Task<std::optional<int>> show(QWidget *context);

private:
    void refresh();

    ZyCupertinoSwitch *calc_ = nullptr;
    ZyCupertinoSwitch *vibrate_ = nullptr;
    QList<QWidget *> previews_;
};
