#pragma once

#include "common/observable.h"

#include <QDateTime>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppCalendarController;
class DatePickerMonthGrid;
class MonthPicker;
class QLabel;
class QStackedWidget;
class TimePicker;
class ZyDynamicSizeGridView;
class ZyIconButton;
class ZyTextButton;

namespace DatePickerSheetParts {
class CrossFadeHost;
class TurningArrow;
} // namespace DatePickerSheetParts

// The content of the date picker sheet: one header and one footer over
// three pages, the month grid (page 0), the year and month wheels (page 1)
// and, when the time of day is chosen too, the time page (page 2) with its
// wheels or its hour and minute buttons. Every change of the choice keeps
// the seconds at 0, except the today button's, which takes the moment as it
// is. It closes its dialog with the choice on "确定", or, without the time
// page, on the first tap of a day.
class DatePickerSheetView : public QWidget
{
    Q_OBJECT
public:
    // `date` none: now. `noLimit` is kept for the openers and changes nothing.
    explicit DatePickerSheetView(std::optional<QDateTime> date = std::nullopt, bool noLimit = false,
                                 bool showTime = true, QWidget *parent = nullptr);
    ~DatePickerSheetView() override;

    static constexpr int kMaxWidth = 400;
    static constexpr int kMaxHeight = 500;
    static constexpr int kPageHeight = 294;
    // The device-local key of the time page's editor: true the buttons,
    // false (or absent) the wheels.
    static constexpr const char *kHourMinuteModeKey = "hour_minute_mode";

    bool showTime() const { return showTime_; }
    bool noLimit() const { return noLimit_; }
    // The value being chosen and the day whose month the header shows.
    QDateTime selectDate() const { return selectDate_.get(); }
    QDateTime focusedDay() const { return focusedDay_.get(); }
    // 0 the month grid, 1 the year and month, 2 the time.
    int pageIndex() const { return pageIndex_.get(); }
    bool hourMinuteMode() const { return hourMinuteMode_; }

    // What the controls do.
    void pressTitle();
    void pressTimeButton();
    void pressToday();
    // The chevrons: back (-1) or on (1) a month, on the month grid.
    void pageMonth(int delta);
    void tapDay(QDate day);
    // The year and month wheels showed day 1 of `month`.
    void changeYearMonth(const QDateTime &month);
    void changeTime(QTime time);
    void tapHour(int hour);
    // Cell `index` of the minute buttons: minute 5 × index.
    void tapMinuteCell(int index);
    void toggleHourMinuteMode();
    void confirm();

    // The parts, for the keyboard and for tests.
    DatePickerMonthGrid *monthGrid() const { return grid_; }
    // Made afresh each time their page opens; none on the other pages.
    MonthPicker *monthPicker() const;
    TimePicker *timePicker() const;
    ZyDynamicSizeGridView *hourGrid() const;
    ZyDynamicSizeGridView *minuteGrid() const;
    ZyTextButton *titleButton() const { return titleButton_; }
    ZyIconButton *previousMonthButton() const { return previous_; }
    ZyIconButton *nextMonthButton() const { return next_; }
    ZyIconButton *todayButton() const { return today_; }
    // None without the time page.
    ZyTextButton *timeButton() const { return timeButton_; }
    ZyTextButton *confirmButton() const { return confirm_; }
    ZyTextButton *modeButton() const { return modeButton_; }
    QString titleText() const;
    QString timeButtonText() const;
    bool titleShowsBackArrow() const;
    bool chevronsShown() const;
    // Whether the title's arrow points down (the year and month are open).
    bool titleArrowTurned() const;

Q_SIGNALS:
    // The sheet is done with this choice (its dialog closes with it).
    void finished(const QDateTime &date);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFooter();
    QWidget *buildTimePage();
    QWidget *buildTimeEditor();
    QWidget *buildButtonGrids();
    ZyDynamicSizeGridView *buildCellGrid(int count, std::function<QString(int)> label,
                                         std::function<bool(int)> isCurrent, std::function<void(int)> onTap);
    void setPageIndex(int index);
    void applyPage();
    void refreshHeader();
    void refreshTimeButton();
    void refreshCells();
    void refreshGridOptions();
    void focusPage();
    void finish();
    int startingDayOfWeek() const;

    bool noLimit_;
    bool showTime_;
    Observable<QDateTime> selectDate_;
    Observable<QDateTime> focusedDay_;
    Observable<int> pageIndex_ {0};
    bool hourMinuteMode_ = false;
    // The controller this sheet registered, when none was there before it.
    AppCalendarController *ownController_ = nullptr;

    ZyTextButton *titleButton_ = nullptr;
    QLabel *titleBack_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    DatePickerSheetParts::TurningArrow *titleArrow_ = nullptr;
    QWidget *chevrons_ = nullptr;
    ZyIconButton *previous_ = nullptr;
    ZyIconButton *next_ = nullptr;
    ZyIconButton *today_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    DatePickerMonthGrid *grid_ = nullptr;
    QWidget *monthPage_ = nullptr;
    QPointer<MonthPicker> monthPicker_;
    QWidget *timePage_ = nullptr;
    DatePickerSheetParts::CrossFadeHost *timeEditor_ = nullptr;
    QPointer<TimePicker> timePicker_;
    QPointer<ZyDynamicSizeGridView> hourGrid_;
    QPointer<ZyDynamicSizeGridView> minuteGrid_;
    ZyTextButton *modeButton_ = nullptr;
    ZyTextButton *timeButton_ = nullptr;
    QLabel *timeBack_ = nullptr;
    QLabel *timeText_ = nullptr;
    QLabel *timeForward_ = nullptr;
    ZyTextButton *confirm_ = nullptr;
};

// The application's way of asking for one date, with the time of day when
// `showTime`. Opens the sheet over the window of `context` (none: the
// application's root view) as a dialog at most 400 wide and 500 high, and
// completes with the chosen date-time, or none when it was dismissed.
class DatePickerSheet
{
public:
    static QCoro::Task<std::optional<QDateTime>> show(QWidget *context, std::optional<QDateTime> date = std::nullopt,
                                                      bool noLimit = false, bool showTime = true);
};
