#pragma once

#include "app/app_calendar_controller.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_bean.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class LeftOutNote;
class BillRowsView;
class CalendarPageGrid;
class PullDownButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZySelectionBase;
template<class T> class KeyedStreamBuilder;

// The calendar half of the overview: a paged month of the current book's
// daily amounts over a heat-map tint, the month header with its arrows, the
// weekday row, the month bar with the calendar settings, the selected day's
// target days and its bills. Three live queries feed it: the month's days,
// the month's totals and the selected day's bills; each is keyed by the
// database epoch, the book and its period, so a new day of the same month
// re-runs only the day's query.
class AppCalendarPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kAmountSwitchKey = "calendar_amount_switch";

    explicit AppCalendarPage(QWidget *parent = nullptr);
    ~AppCalendarPage() override;

    QDate focusedDay() const { return focusedDay_; }
    QDateTime selectedDay() const { return selectedDay_; }
    qint64 selectBid() const { return selectBid_; }
    int dbStreamEpoch() const { return dbStreamEpoch_; }
    bool amountSwitch() const { return amountSwitch_; }
    const QList<SQLIncomeBean> &incomeList() const { return incomeList_; }
    const IncomeRange &incomeRange() const { return incomeData_; }
    // The month's income and expense (zeros without a row).
    std::pair<double, double> monthTotals() const { return monthTotals_; }
    const QList<BillBean> &dayBills() const { return dayBills_; }
    // How often each live query was made: a new subscription each time.
    int monthQueryRuns() const { return monthQueryRuns_; }
    int totalsQueryRuns() const { return totalsQueryRuns_; }
    int dayQueryRuns() const { return dayQueryRuns_; }

    CalendarPageGrid *grid() const { return grid_; }
    // The entries of the month bar's settings menu, handed to the caller.
    QList<QWidget *> buildSettingMenu();
    QString monthTitle() const;
    QString monthSpan() const;
    QString summaryText() const;
    QStringList weekdayTitles() const;
    // The income and expense of a day, 0 without a row.
    std::pair<double, double> dayAmounts(const QDate &day) const;
    // What a day cell shows below its day number, as text (empty for none).
    QStringList cellTexts(const QDate &day) const;
    // The opacity of a day cell's tint, 0 without a tint.
    double cellTint(const QDate &day) const;
    PullDownButton *settingsButton() const { return settingsButton_; }

    // The month arrows: the focused day moves by months and stays inside
    // the target month.
    void operateMonth(int delta);
    // A tap on a day of the grid, with the grid's focused day.
    void selectDay(const QDate &day, const QDate &focused);
    void toggleAmountSwitch();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initListener();
    // Reads the settings again and brings every part of the pane in line.
    void rebuild();
    void refreshQueries();
    void refreshDayQuery();
    void rebuildHeader();
    void rebuildSummary();
    void rebuildTargetDays();
    void rebuildDayList();
    void onMonthRows(const QList<SQLIncomeBean> &rows);
    void onPageChanged(const QDate &focused);
    // The lunar date of a day, empty when the setting is off.
    QString lunarText(const QDate &day) const;
    void paintCell(QPainter &painter, const QRectF &cell, const QDate &day, bool outside) const;
    double windowWidth() const;
    QDate today() const;

    AppCalendarController *controller_ = nullptr;
    bool ownsController_ = false;
    QDate focusedDay_;
    QDateTime selectedDay_;
    qint64 selectBid_ = 0;
    QList<SQLIncomeBean> incomeList_;
    // The month's rows by day, for the cells' painting.
    QHash<QDate, std::pair<double, double>> dayAmounts_;
    mutable QHash<QDate, QString> lunarTexts_;
    IncomeRange incomeData_;
    std::pair<double, double> monthTotals_ {0, 0};
    QList<BillBean> dayBills_;
    bool amountSwitch_ = false;
    int dbStreamEpoch_ = 0;
    int monthQueryRuns_ = 0;
    int totalsQueryRuns_ = 0;
    int dayQueryRuns_ = 0;
    quint64 bookSubscription_ = 0;
    quint64 reopenSubscription_ = 0;
    // The menu's selectors while the menu is open; a tap on an entry opens
    // its selector's list.
    QPointer<ZySelectionBase> weekSelector_;
    QPointer<ZySelectionBase> viewSelector_;
    QPointer<ZySelectionBase> dataSelector_;

    QScrollArea *scroll_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *span_ = nullptr;
    QList<QLabel *> weekdayLabels_;
    CalendarPageGrid *grid_ = nullptr;
    PullDownButton *settingsButton_ = nullptr;
    QLabel *summary_ = nullptr;
    QWidget *targetCard_ = nullptr;
    QVBoxLayout *targetLayout_ = nullptr;
    BillRowsView *billRows_ = nullptr;
    QWidget *billCard_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    KeyedStreamBuilder<QList<SQLIncomeBean>> *monthQuery_ = nullptr;
    KeyedStreamBuilder<QList<SQLIncomeBean>> *totalsQuery_ = nullptr;
    KeyedStreamBuilder<QList<BillBean>> *dayQuery_ = nullptr;
    KeyedStreamBuilder<QList<qint64>> *leftOutQuery_ = nullptr;
    LeftOutNote *leftOutNote_ = nullptr;
};
