#pragma once

#include "core/db/beans/target_day_bean.h"

#include <QDate>
#include <QList>
#include <QWidget>

// The big days of one target day: countdowns to it, the day itself, the
// milestone days after it and its first hundred anniversaries, each with how
// far it lies from today. Computed from the stored date on every build.
class BigDaysCard : public QWidget
{
    Q_OBJECT
public:
    struct BigDay
    {
        // True for the day itself, countdowns and milestones.
        bool isDayCount = true;
        // Days from the target day's date; negative before it.
        int offset = 0;
        // The anniversary number, 0 for the other entries.
        int years = 0;

        bool operator==(const BigDay &) const = default;
    };

    static const QList<int> &milestones();
    // The entries sorted by offset, as of `now`.
    static QList<BigDay> entries(const TargetDayBean &day, const QDateTime &now);
    // The date an entry falls on.
    static QDate dateOf(const TargetDayBean &day, const BigDay &entry);
    // "%s周年", "倒数 %s 天", "纪念日" or "第%s天", translated.
    static QString bigDayDesc(const BigDay &entry);
    // The right-hand line of a row: "已经"/"还有", then " 今天" or " n 天".
    static QString countLine(const QDate &date, const QDate &today);

    explicit BigDaysCard(TargetDayBean day, QWidget *parent = nullptr);

    void setDay(TargetDayBean day);
    const TargetDayBean &day() const { return day_; }
    // The rows' texts as shown: title, date and count line.
    QList<QStringList> shownRows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    TargetDayBean day_;
    QList<QStringList> rows_;
    class QScrollArea *scroll_ = nullptr;
    class QLabel *title_ = nullptr;
};
