#pragma once

#include "core/beans/calendar_selection_data.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

enum class CalendarViewDisplayMode { month, year, decade };
enum class CalendarViewSelectionMode { none, single, range, multiple };

// What the owner of a calendar view decides; handing a changed one to
// `ZyCalendarView::setConfig` is the owner's rebuild.
struct ZyCalendarViewConfig
{
    // The day selected at first (a range's start) and the month shown
    // first; none: nothing selected, the current month shown.
    std::optional<QDateTime> initialStart;
    // Read in range mode only.
    std::optional<QDateTime> initialEnd;
    CalendarViewSelectionMode selectionMode = CalendarViewSelectionMode::single;
    // Invalid: the theme's accent colour.
    QColor selectionColor;
    bool highlightToday = true;
    bool hideClear = false;
    std::function<void()> onClear;
    // None: the locale of the application's language.
    std::optional<QLocale> locale;
    // The frame's limits; none: at most 300 wide and at least 330 high.
    std::optional<QSize> maximumSize;
    std::optional<QSize> minimumSize;
    // Off where the view sits on a card of its owner's that shows through.
    bool fillsFrame = true;
};

// The calendar of desktop pop-ups: a month grid of days, a year grid of
// months or a decade grid of years, each an endless vertical list centred on
// an anchor, under a header that names what is in view. The grids paint
// their cells as they scroll into view; a tap on a day selects it by the
// selection mode and every change of the selection is reported.
class ZyCalendarView : public QWidget
{
    Q_OBJECT
public:
    explicit ZyCalendarView(ZyCalendarViewConfig config, QWidget *parent = nullptr);
    ~ZyCalendarView() override;

    const ZyCalendarViewConfig &config() const { return config_; }
    // The owner's rebuild: a new mode or new initial dates re-select and
    // report at once; an unchanged configuration reports nothing. The
    // anchor, the visible date and the view stay.
    void setConfig(ZyCalendarViewConfig config);

    CalendarViewDisplayMode displayMode() const;
    // Day 1, 00:00 of the month the current list is centred on.
    QDateTime anchorMonth() const;
    // What the scrolled list shows now (the anchor until it is scrolled).
    QDateTime visibleDate() const;
    // 1 January of the anchor's decade.
    QDateTime visibleDecade() const;
    // 1 Monday ... 7 Sunday, from the locale.
    int firstDayOfWeek() const;
    // The labels of the week-day row, from the first day of the week on.
    QStringList weekdayLabels() const;
    // The years the grids reach: 100 either side of this year, wider when
    // the view is sent to a month further out.
    int minDisplayedYear() const;
    int maxDisplayedYear() const;

    std::optional<QDateTime> selectedStart() const;
    std::optional<QDateTime> selectedEnd() const;
    QList<QDateTime> selectedDates() const;

    void navigateToMonth(const QDateTime &date);
    void navigateToYear(const QDateTime &date);
    void stepMonth(int delta);
    // The year view `offset` years from the year in view.
    void stepYear(int offset = 0);
    // The header title: month view to the year view of the anchor's year,
    // year view to the decade view; nothing in the decade view.
    void tapTitle();
    void onDayTapped(const QDateTime &date);
    void onTapClear();

    // The current view's list: 0 at the anchor, negative above it.
    double scrollOffset() const;
    void setScrollOffset(double offset);

    // Pictures of the gallery: the focus cell as keyboard focus shows it.
    void showFocusForPreview();

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged(const CalendarSelectionData &selection);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Private;
    ZyCalendarViewConfig config_;
    std::unique_ptr<Private> d_;
};
