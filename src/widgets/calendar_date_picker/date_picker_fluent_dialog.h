#pragma once

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class CalendarSelectionData;
class DateTimeYmdHmFormatter;
class TextController;
class ZyCalendarView;
class ZyGestureDetector;
class ZyTextButton;
class ZyTextField;

// One column of the time picker: the numbers 00 up to a count, one row of
// 32 points each, painted in one view. The chosen row is tinted; a tap on a
// row, Enter or Space choose; the arrow, Page and Home/End keys move the
// choice, which is then chosen as by a tap.
class DateTimeColumnList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    DateTimeColumnList(int count, int chosen, std::function<void(int)> onChoose, QWidget *parent = nullptr);
    ~DateTimeColumnList() override;

    static constexpr int kRowHeight = 32;
    static constexpr int kScrollMs = 220;

    int count() const { return count_; }
    int chosen() const { return chosen_; }
    // Marks `value` as chosen without reporting it.
    void setChosen(int value);
    // The row of `value` in the viewport's coordinates, as scrolled now.
    QRect rowRect(int value) const;
    // The row under `position` (viewport coordinates); none beside the rows.
    std::optional<int> rowAt(const QPoint &position) const;
    int scrollOffset() const;
    // Glides to put the top of the list at `offset` (as far as the list
    // goes), easing out over 220 ms; jumps there when not `animated`.
    void animateTo(int offset, bool animated = true);
    bool isScrolling() const;
    // Pictures of the gallery: the list as keyboard focus shows it.
    void showFocusForPreview();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateRange();
    void choose(int value);
    void keepInView(int value);

    int count_;
    int chosen_;
    std::function<void(int)> onChoose_;
    std::optional<int> pressedRow_;
    bool keyboardFocus_ = false;
    bool previewFocused_ = false;
    AnimationController *motion_;
    int motionStart_ = 0;
    int motionTarget_ = 0;
};

// The desktop panel for a bill's date and time: a field that takes the
// moment typed as digits, a calendar for the day and two lists for the hour
// and the minute, all kept in step; "此刻" sets the current moment and
// "确定" hands the typed moment to the opener. The opener chooses the pop-up
// it shows in (450 by 420) and closes it; the panel never closes itself.
// The field takes the keyboard when the panel opens; Enter in it confirms,
// Escape is left to the pop-up.
class DatePickerFluentDialog : public QWidget
{
    Q_OBJECT
public:
    // `initialDate` none: the current moment. `onConfirm` receives every
    // confirmed moment, seconds and smaller parts zero.
    DatePickerFluentDialog(std::optional<QDateTime> initialDate, std::function<void(const QDateTime &)> onConfirm,
                           QWidget *parent = nullptr);
    ~DatePickerFluentDialog() override;

    static constexpr int kFieldWidth = 200;
    static constexpr int kFieldHeight = 35;
    static constexpr int kPanelWidth = 450;
    static constexpr int kCalendarMaxWidth = 350;
    static constexpr int kCalendarMinHeight = 330;
    static constexpr int kTimeLabelHeight = 40;
    static constexpr int kListHeight = 290;
    static constexpr int kFooterHeight = 40;

    // The moment being edited and its hour and minute as the lists show them.
    QDateTime dateTime() const { return dateTime_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    QString text() const;

    // The controls, for the keyboard and for tests.
    ZyTextField *field() const { return field_; }
    ZyCalendarView *calendar() const { return calendar_; }
    DateTimeColumnList *hourList() const { return hourList_; }
    DateTimeColumnList *minuteList() const { return minuteList_; }
    ZyGestureDetector *nowLink() const { return nowLink_; }
    ZyTextButton *confirmButton() const { return confirmButton_; }

    // Scrolls the lists so that the rows of `hour` and `minute` come to the
    // top; nothing for a list not on screen.
    void scrollToTime(int hour, int minute);
    // Off: the lists jump instead of gliding (pictures of the gallery).
    void setScrollAnimated(bool animated) { scrollAnimated_ = animated; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void onCalendarSelection(const CalendarSelectionData &selection);
    void chooseHour(int hour);
    void chooseMinute(int minute);
    // Sets `dateTime_` to its day at `hour_`:`minute_`, seconds kept, and
    // hands it to the calendar, which selects that day again.
    void applyTimeOfDay();
    void chooseNow();
    void confirm();
    void setText(const QString &text);
    void updateCalendarConfig();
    void refreshColors();

    QDateTime dateTime_;
    int hour_ = 0;
    int minute_ = 0;
    std::function<void(const QDateTime &)> onConfirm_;
    TextController *textController_;
    DateTimeYmdHmFormatter *formatter_;
    ZyTextField *field_ = nullptr;
    ZyCalendarView *calendar_ = nullptr;
    DateTimeColumnList *hourList_ = nullptr;
    DateTimeColumnList *minuteList_ = nullptr;
    ZyGestureDetector *nowLink_ = nullptr;
    ZyTextButton *confirmButton_ = nullptr;
    QWidget *timeLabel_ = nullptr;
    bool shownOnce_ = false;
    bool scrollAnimated_ = true;
};
