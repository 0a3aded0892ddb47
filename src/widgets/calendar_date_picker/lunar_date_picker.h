#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class NumberWheel;
class ZyTextButton;

// One month of a lunar year's list of months: its number and whether it is
// the leap month that repeats that number.
struct LunarMonthEntry
{
    int month = 1;
    bool isLeapMonth = false;

    bool operator==(const LunarMonthEntry &) const = default;
};

// Picks a day of the Chinese lunar calendar on three wheels (year, month
// with the leap month in its place, day) and answers with the solar day at
// midnight. "取消" closes its dialog with nothing, "确定" (and Enter) with the
// date; on its own, outside a dialog, it only reports `confirmed`.
class LunarDatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit LunarDatePicker(const QDateTime &date, QWidget *parent = nullptr);

    // The years the wheel offers: the span of the published almanac tables,
    // against which the lunar calendar's answers were checked day by day.
    // Dates outside it start on its nearest end.
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;
    static constexpr int kItemHeight = 32;
    static constexpr int kWheelsHeight = 192;
    static constexpr double kMagnification = 47.0 / 42.0;

    // The months of `year` in order: 1 to 12, with the leap month after the
    // month whose number it repeats.
    static LunarMonthEntry monthAt(int year, int index);
    static int monthIndexOf(int year, int month, bool isLeapMonth);
    static int monthCountOf(int year);
    // "2024 甲辰", "闰四月", "廿八".
    static QString yearLabel(int year);
    static QString monthLabel(const LunarMonthEntry &entry);
    static QString dayLabel(int dayIndex);

    int year() const { return year_; }
    int monthIndex() const { return month_; }
    int dayIndex() const { return day_; }
    int monthCount() const { return monthCount_; }
    int dayCount() const { return dayCount_; }
    // The solar day, at midnight, of the lunar day the wheels show.
    QDateTime selectedDate() const;

    NumberWheel *yearWheel() const { return yearWheel_; }
    NumberWheel *monthWheel() const { return monthWheel_; }
    NumberWheel *dayWheel() const { return dayWheel_; }
    ZyTextButton *cancelButton() const { return cancel_; }
    ZyTextButton *confirmButton() const { return confirm_; }

    void onConfirm();

    QSize sizeHint() const override;

Q_SIGNALS:
    void confirmed(const QDateTime &date);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onYearChanged(int year);
    void onMonthChanged(int index);
    void resetRange();

    int year_ = kFirstYear;
    int month_ = 0;
    int day_ = 0;
    // What they are before the first computation.
    int monthCount_ = 12;
    int dayCount_ = 31;
    NumberWheel *yearWheel_ = nullptr;
    NumberWheel *monthWheel_ = nullptr;
    NumberWheel *dayWheel_ = nullptr;
    ZyTextButton *cancel_ = nullptr;
    ZyTextButton *confirm_ = nullptr;
};

// Asks for a calendar day: on the lunar wheels when `lunar`, else on the
// date sheet without time. Completes with the day (midnight for the lunar
// wheels), nothing when cancelled or dismissed. `date` defaults to now.
QCoro::Task<std::optional<QDateTime>> showCustomDatePicker(QWidget *context, bool lunar,
                                                           std::optional<QDateTime> date = std::nullopt);
