#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class StatisticsController;
struct MonthSelection;

// The month side panel of the bills table: the year caption that follows
// the scroll position, the arrow buttons and one entry per shown month
// under its year heading, with the month's totals.
class StatisticsMonthAside : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;

    explicit StatisticsMonthAside(StatisticsController *controller, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return scrollArea_; }
    QLabel *yearCaption() const { return caption_; }
    // The entries shown, newest first, as "yyyy-MM".
    QStringList shownMonthKeys() const;
    // The shown entry of that month, or none.
    QWidget *monthItem(int year, int month) const;
    QWidget *upButton() const { return up_; }
    QWidget *downButton() const { return down_; }

private:
    void scheduleRebuild();
    void rebuild();

    StatisticsController *controller_;
    QLabel *caption_;
    QScrollArea *scrollArea_;
    QWidget *list_;
    QVBoxLayout *listLayout_;
    QWidget *up_;
    QWidget *down_;
    QList<QWidget *> items_;
    QStringList keys_;
    QStringList shapes_;
    bool rebuildPending_ = false;
};
