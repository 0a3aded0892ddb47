// The calendar of the desktop pop-ups: the month grid with one day and with
// a range, the year grid and the decade grid, with hover and keyboard focus.
#include "gallery.h"

#include "common/date_time_utils.h"
#include "widgets/calendar_date_picker/calendar_cells.h"
#include "widgets/calendar_date_picker/zy_calendar_view.h"

#include <QColor>

namespace {

// Puts calendar views into chosen states and registers them with the gallery as two samples, one
// of month grids and one of year and decade grids. galleryCalendar turns its arguments into a
// config and a view of fixed size, and the sample lambdas then drive that view through day taps,
// title taps, a scroll offset and the preview calls for hover and focus. Dates are counted from
// the current day, so the pictures change from day to day.
ZyCalendarView *galleryCalendar(CalendarViewSelectionMode mode, std::optional<QDateTime> start,
                                std::optional<QDateTime> end, const QString &locale, bool hideClear = false)
{
    ZyCalendarViewConfig config;
    config.selectionMode = mode;
    config.initialStart = std::move(start);
    config.initialEnd = std::move(end);
    config.locale = QLocale(locale);
    config.hideClear = hideClear;
    auto *view = new ZyCalendarView(config);
    view->setFixedSize(300, 330);
    return view;
}

// The month grid is found by its object name, so the hover is applied only while the view has a
// child called month_view; without one the call does nothing.
void hoverDay(ZyCalendarView *view, int row, int column)
{
    if (auto *page = view->findChild<CalendarGridPage *>(QStringLiteral("month_view")))
        page->showHoveredForPreview(row, column);
}

// The lambda is called on the spot, so initialising this constant runs both registrations; the
// returned true carries no information. That happens during static initialisation, before a
// QApplication exists, so widgets may be created only inside the inner lambdas.
const bool calendarViewRegistered = [] {
    GalleryRegistration(QStringLiteral("calendar"), QStringLiteral("Month view, 300 by 330"), [] {
        // One base date serves all three views, so their offsets agree even if midnight passes
        // while they are built.
        const QDateTime today = roundDate(DateTimeUtils::now());
        ZyCalendarView *single = galleryCalendar(CalendarViewSelectionMode::single, DateTimeUtils::addDays(today, 3),
                                                 std::nullopt, QStringLiteral("zh_CN"));
        hoverDay(single, 3, 2);
        ZyCalendarView *range = galleryCalendar(CalendarViewSelectionMode::range, DateTimeUtils::addDays(today, -4),
                                                DateTimeUtils::addDays(today, 3), QStringLiteral("en_US"), true);
        range->showFocusForPreview();
        ZyCalendarView *multiple
            = galleryCalendar(CalendarViewSelectionMode::multiple, DateTimeUtils::addDays(today, -2), std::nullopt,
                              QStringLiteral("zh_CN"));
        // galleryCalendar passes on only a start and an end, so the second and third days are
        // added by taps: -2 from the config, then +5 and +9.
        multiple->onDayTapped(DateTimeUtils::addDays(today, 5));
        multiple->onDayTapped(DateTimeUtils::addDays(today, 9));
        return galleryRow({{QStringLiteral("single, zh_CN: selected, today \"今\", hovered day"), single},
                           {QStringLiteral("range, en_US, hideClear: ends, tint, keyboard focus"), range},
                           {QStringLiteral("multiple, zh_CN: three days"), multiple}});
    });
    GalleryRegistration(QStringLiteral("calendar"), QStringLiteral("Year and decade views"), [] {
        const QDateTime today = roundDate(DateTimeUtils::now());
        ZyCalendarView *year
            = galleryCalendar(CalendarViewSelectionMode::single, today, std::nullopt, QStringLiteral("zh_CN"));
        year->tapTitle();
        ZyCalendarView *english
            = galleryCalendar(CalendarViewSelectionMode::single, today, std::nullopt, QStringLiteral("en_US"));
        english->tapTitle();
        // The caption speaks of two rows, which makes 140 an offset of 70 per row. It is set after
        // the title tap, when the year grid is the one on show.
        english->setScrollOffset(140);
        english->showFocusForPreview();
        ZyCalendarView *decade
            = galleryCalendar(CalendarViewSelectionMode::single, today, std::nullopt, QStringLiteral("zh_CN"));
        decade->tapTitle();
        // The first tap leads from the month grid to the year grid, the second from there to the
        // decade grid.
        decade->tapTitle();
        return galleryRow({{QStringLiteral("year, zh_CN: this month in accent"), year},
                           {QStringLiteral("year, en_US, scrolled two rows, keyboard focus"), english},
                           {QStringLiteral("decade: no arrows, no clear, title inert"), decade}});
    });
    return true;
}();

} // namespace
