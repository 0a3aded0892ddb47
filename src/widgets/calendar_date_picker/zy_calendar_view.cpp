/*
 * Drives a calendar of three stacked pages (days, months, years), of which one is current and the
 * others are hidden, apart from a fade between two. Clicks, keys and header arrows end in
 * navigateToMonth, navigateToYear, showDecades or onDayTapped; the first two move the anchor and
 * rebuild the grids around it. Scrolling goes through track, which changes the visible date and
 * the header but leaves the anchor alone. Cells are painted from a Frame that prepareFrame fills
 * beforehand. The state lives in Private, which reads the config from the view.
 */
#include "widgets/calendar_date_picker/zy_calendar_view.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/calendar_date_picker/calendar_cells.h"
#include "widgets/calendar_date_picker/calendar_paging.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/painted_pane.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kViewFadeMs = 167;
constexpr int kDefaultMaxWidth = 300;
constexpr int kDefaultMinHeight = 330;
constexpr int kCalendarFrameRadius = 4;
// Month view: a gap, the week-day row and a gap over the day list.
constexpr int kWeekdayGap = 16;
constexpr int kWeekdayRow = 20;
constexpr int kWeekdayListGap = 4;
constexpr int kDayListHeight = 240;
// Year and decade views: the spacing and the gap over the list.
constexpr int kItemListTop = 8;
constexpr int kItemListHeight = 280;

// Compares in the date's own fields without changing zones. The validity check matters because an
// invalid date-time has a null date, which would equal a null day.
bool isSameDay(const QDateTime &a, const QDate &day)
{
    return a.isValid() && a.date() == day;
}

bool isSameDay(const std::optional<QDateTime> &a, const QDate &day)
{
    return a && isSameDay(*a, day);
}

// The owner's rebuild keeps the selection when the initial day is the same
// moment in the same kind of time.
bool isSameMoment(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !b)
        return !a && !b;
    // Equality of date-times compares instants, so 08:00 at UTC+8 equals 00:00 UTC; the second
    // test treats such a pair as different when one is kept as local time and the other as UTC.
    return *a == *b && a->timeSpec() == b->timeSpec();
}

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

// Holds the three pages on top of each other, each as high as its content.
class CalendarBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Each page takes the body's width but its own height. Pages are found as direct children,
        // so a page must be created with the body as its parent to get its size here.
        for (CalendarGridPage *page : findChildren<CalendarGridPage *>(Qt::FindDirectChildrenOnly))
            page->setGeometry(0, 0, width(), page->pageHeight());
        QWidget::resizeEvent(event);
    }
};

} // namespace

// Holds the state and the logic behind the view. q points back to the owner, whose config_ is read
// through config(), so config_ has to be initialised before this object is used.
class ZyCalendarView::Private
{
public:
    explicit Private(ZyCalendarView *view);

    // State.
    ZyCalendarView *q;
    // Day 1 of the month the grids are built around; setAnchor is the only writer.
    QDate anchor;
    CalendarViewDisplayMode mode = CalendarViewDisplayMode::month;
    std::optional<QDateTime> selectedStart;
    std::optional<QDateTime> selectedEnd;
    // Filled only in multiple mode and kept in ascending order by onDayTapped.
    QList<QDateTime> selectedDates;
    // Declared before the grids, because their constructors take it and members are initialised in
    // the order of declaration.
    CalendarYearWindow window;
    // What the scrolled list shows; none: the anchor itself.
    std::optional<QDate> visible;

    // Derived from the locale.
    QLocale locale;
    QStringList weekdayLabels;

    // The grids around the anchor.
    MonthGrid monthGrid;
    YearGrid yearGrid;
    DecadeGrid decadeGrid;

    // Keyboard focus cells, one per view.
    QDate focusDay;
    // paintMonth compares the whole date, so the day matters too; this starts as the anchor, on
    // day 1, and moves by whole months.
    QDate focusMonth;
    int focusYear = 0;
    // Whether the focus came by keyboard or a key was used since; a mouse press clears it, so
    // clicks show no focus mark.
    bool keyboardFocus = false;
    bool previewFocus = false;

    CalendarHeader *header = nullptr;
    QWidget *body = nullptr;
    CalendarGridPage *monthPage = nullptr;
    CalendarGridPage *yearPage = nullptr;
    CalendarGridPage *decadePage = nullptr;
    AnimationController *fade = nullptr;
    // This and fadingOut are both set while a fade runs and null otherwise.
    CalendarGridPage *fadingIn = nullptr;
    CalendarGridPage *fadingOut = nullptr;
    // Re-centring moves the lists; what they show then is the new anchor.
    bool tracksScrolling = true;

    // Lunar texts by Julian day, with their widths: each one runs the lunar
    // calendar, and a row scrolled back into view needs the same ones again.
    struct LunarText
    {
        QString text;
        double width = 0;
    };
    QHash<qint64, LunarText> lunarTexts;

    // What every cell of a frame shares, worked out once a frame.
    struct Frame
    {
        CalendarCellPalette palette;
        CalendarCellFonts fonts;
        QDate today;
        QString todayText;
        QDate visible;
        QSet<qint64> selectedDays;
        // The days whose midnight lies inside the range; none without both ends.
        std::optional<std::pair<QDate, QDate>> range;
        bool showsFocus = false;
    };
    Frame frame;

    const ZyCalendarViewConfig &config() const { return q->config_; }
    QDate visibleDate() const { return visible.value_or(anchor); }
    // Follows the anchor and not the scrolled position, because rebuildGrids builds the decade
    // grid around this decade and track measures its offset from the same one.
    QDate visibleDecade() const { return QDate(decadeOf(anchor.year()), 1, 1); }
    QDate today() const { return DateTimeUtils::now().date(); }
    CalendarGridPage *pageOf(CalendarViewDisplayMode viewMode) const;
    CalendarGridPage *currentPage() const { return pageOf(mode); }

    void resolveLocale();
    void rebuildGrids();
    void setAnchor(const QDate &day, CalendarViewDisplayMode viewMode);
    void setMode(CalendarViewDisplayMode next);
    void finishFade();
    void setVisible(const std::optional<QDate> &date);
    void refreshHeader();
    void repaintPages();
    void track(CalendarViewDisplayMode viewMode, double offset);

    void navigateToMonth(const QDate &day);
    void navigateToYear(const QDate &day);
    void showDecades();

    void resetSelection();
    CalendarSelectionData report() const;
    void tapDay(const QDate &day);

    const LunarText &lunarText(const QDate &day);
    void prepareFrame(CalendarViewDisplayMode viewMode);
    void paintDay(QPainter &painter, const QRectF &cell, int row, int column, CalendarCellPointer pointer);
    void paintMonth(QPainter &painter, const QRectF &cell, int row, int column, CalendarCellPointer pointer);
    void paintYear(QPainter &painter, const QRectF &cell, int row, int column, CalendarCellPointer pointer);
    bool showsFocus(CalendarViewDisplayMode viewMode) const;

    bool handleKey(QKeyEvent *event);
    void moveFocus(int step, int monthStep);
    void revealFocus();
    void placeFocusInMonth();
};

// The year 2000 only gives the grids something to start from: the view's constructor calls
// setAnchor, which rebuilds all three before a page is shown.
ZyCalendarView::Private::Private(ZyCalendarView *view)
    : q(view)
    , window(CalendarYearWindow::around(DateTimeUtils::now().date().year()))
    , monthGrid(QDate(2000, 1, 1), 1, window)
    , yearGrid(2000, window)
    , decadeGrid(2000, window)
{
}

CalendarGridPage *ZyCalendarView::Private::pageOf(CalendarViewDisplayMode viewMode) const
{
    switch (viewMode) {
    case CalendarViewDisplayMode::month:
        return monthPage;
    case CalendarViewDisplayMode::year:
        return yearPage;
    case CalendarViewDisplayMode::decade:
        return decadePage;
    }
    return monthPage;
}

void ZyCalendarView::Private::resolveLocale()
{
    locale = config().locale.value_or(QLocale(DataCenter::instance().languageCode()));
    weekdayLabels.clear();
    const bool chinese = locale.language() == QLocale::Chinese;
    for (int column = 0; column < 7; ++column) {
        // The locale's week starts at Sunday = 0; Qt counts Sunday as 7.
        const int sundayBased = (q->firstDayOfWeek() + column) % 7;
        QString label = locale.standaloneDayName(sundayBased == 0 ? 7 : sundayBased, QLocale::ShortFormat);
        // "周一" reads as "一" in a narrow column; other languages keep their
        // short names ("Mon", "월"), which lose their sense without the
        // first letter.
        if (chinese && label.size() > 1)
            label.remove(0, 1);
        weekdayLabels.append(label);
    }
}

// Depends on the anchor, the window and the first day of the week, so it must run again after a
// change to one of them.
void ZyCalendarView::Private::rebuildGrids()
{
    monthGrid = MonthGrid(anchor, q->firstDayOfWeek(), window);
    yearGrid = YearGrid(anchor.year(), window);
    decadeGrid = DecadeGrid(visibleDecade().year(), window);
    // setRows can move a list, which must not be taken for the user's scrolling. The former value
    // is restored rather than true, because navigateToMonth and navigateToYear have already turned
    // tracking off and still have an offset to set.
    const bool tracked = tracksScrolling;
    tracksScrolling = false;
    // Row 0 is the first forward row and earlier rows are negative: 10 backward and 20 forward
    // rows give rows -10 to 19.
    monthPage->setRows(-monthGrid.backwardRows(), monthGrid.forwardRows() - 1);
    yearPage->setRows(-yearGrid.backwardRows(), yearGrid.forwardRows() - 1);
    decadePage->setRows(-decadeGrid.backwardRows(), decadeGrid.forwardRows() - 1);
    tracksScrolling = tracked;
}

void ZyCalendarView::Private::setAnchor(const QDate &day, CalendarViewDisplayMode viewMode)
{
    anchor = firstOfMonth(day);
    // A day beyond the usual hundred years widens the window rather than
    // leaving the grids with nothing (or less than nothing) to show.
    if (viewMode == CalendarViewDisplayMode::month)
        window.includeDay(anchor);
    else
        window.includeYear(anchor.year());
    rebuildGrids();
}

void ZyCalendarView::Private::setMode(CalendarViewDisplayMode next)
{
    if (next == mode)
        return;
    // Ends a fade still under way, or it would finish on the wrong page: when a switch from month
    // to year is followed at once by one back to month, the month page is still the one fading out
    // and would end up hidden.
    finishFade();
    CalendarGridPage *from = currentPage();
    mode = next;
    CalendarGridPage *to = currentPage();
    to->show();
    to->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (!q->isVisible()) {
        from->hide();
        to->setOpacity(1);
        return;
    }
    // The page going away keeps painting above the new one while both fade;
    // presses already reach the new one.
    from->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    from->raise();
    fadingIn = to;
    fadingOut = from;
    to->setOpacity(0);
    fade->forward(0.0);
}

// Works whether or not a fade runs. The outgoing page is hidden but gets full opacity and mouse
// input back, so that it is ready for its next use.
void ZyCalendarView::Private::finishFade()
{
    if (fadingOut) {
        fadingOut->hide();
        fadingOut->setOpacity(1);
        fadingOut->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    if (fadingIn)
        fadingIn->setOpacity(1);
    // Cleared before the stop below, so that a signal sent by stopping finds no page to change.
    fadingIn = nullptr;
    fadingOut = nullptr;
    if (fade->isAnimating())
        fade->stop();
}

void ZyCalendarView::Private::setVisible(const std::optional<QDate> &date)
{
    if (visible == date)
        return;
    visible = date;
    refreshHeader();
    repaintPages();
}

void ZyCalendarView::Private::track(CalendarViewDisplayMode viewMode, double offset)
{
    // Offsets from re-centring and from a page that is fading out are ignored, as neither is the
    // user scrolling the current view.
    if (!tracksScrolling || viewMode != mode)
        return;
    const QDate shown = visibleDate();
    QDate candidate;
    bool changed = false;
    switch (viewMode) {
    case CalendarViewDisplayMode::month:
        candidate = CalendarScroll::monthListDate(anchor, offset);
        // Only a change of month counts, so scrolling within one month leaves the header as it is;
        // the two other views do the same with year and decade.
        changed = candidate.year() != shown.year() || candidate.month() != shown.month();
        break;
    case CalendarViewDisplayMode::year:
        candidate = CalendarScroll::yearListDate(anchor, offset);
        changed = candidate.year() != shown.year();
        break;
    case CalendarViewDisplayMode::decade:
        candidate = CalendarScroll::decadeListDate(visibleDecade().year(), offset);
        changed = decadeOf(candidate.year()) != decadeOf(shown.year());
        break;
    }
    if (changed)
        setVisible(candidate);
}

void ZyCalendarView::Private::refreshHeader()
{
    const QDate shown = visibleDate();
    CalendarHeaderState state;
    state.hideClear = config().hideClear;
    state.clearText = translate(QStringLiteral("清空"));
    state.onClear = [this] { q->onTapClear(); };
    switch (mode) {
    case CalendarViewDisplayMode::month:
        state.title = formatDateSkeleton(shown, QStringLiteral("yMMMM"), locale.name());
        state.onTitle = [this] { q->tapTitle(); };
        if (!(shown.year() == window.minYear && shown.month() == 1))
            state.onPrevious = [this] { q->stepMonth(-1); };
        if (!(shown.year() == window.maxYear && shown.month() == 1))
            state.onNext = [this] { q->stepMonth(1); };
        break;
    case CalendarViewDisplayMode::year:
        state.title = QString::number(shown.year());
        state.onTitle = [this] { q->tapTitle(); };
        if (window.minYear < shown.year())
            state.onPrevious = [this] { q->stepYear(-1); };
        if (shown.year() < window.maxYear)
            state.onNext = [this] { q->stepYear(1); };
        break;
    case CalendarViewDisplayMode::decade: {
        const int first = decadeOf(shown.year());
        // When decadeOf gives 2020 the title reads "2020 - 2029". This view is the top level, so
        // the title gets no handler and the arrows are off.
        state.title = QStringLiteral("%1 - %2").arg(first).arg(first + 9);
        state.showArrows = false;
        break;
    }
    }
    header->setState(std::move(state));
}

void ZyCalendarView::Private::repaintPages()
{
    monthPage->update();
    yearPage->update();
    decadePage->update();
}

// Moves the anchor rather than scrolling to the month. Tracking is off until the offset is back at
// 0, or the jump would be read as scrolling and set visible again just after it was cleared. The
// focus is placed afterwards because it is chosen relative to the new anchor.
void ZyCalendarView::Private::navigateToMonth(const QDate &day)
{
    tracksScrolling = false;
    setAnchor(day, CalendarViewDisplayMode::month);
    visible.reset();
    setMode(CalendarViewDisplayMode::month);
    monthPage->setOffset(0);
    tracksScrolling = true;
    placeFocusInMonth();
    refreshHeader();
    repaintPages();
}

// Runs the same steps as navigateToMonth for the year page. The month of the given day is kept in
// the anchor, so a year opened from June has June as its focused month.
void ZyCalendarView::Private::navigateToYear(const QDate &day)
{
    tracksScrolling = false;
    setAnchor(day, CalendarViewDisplayMode::year);
    visible.reset();
    setMode(CalendarViewDisplayMode::year);
    yearPage->setOffset(0);
    tracksScrolling = true;
    focusMonth = anchor;
    refreshHeader();
    repaintPages();
}

void ZyCalendarView::Private::showDecades()
{
    // The anchor and the visible date stay; the list opens on the row of the
    // decade in view, which need not be the anchor's.
    const int shownDecade = decadeOf(visibleDate().year());
    tracksScrolling = false;
    setMode(CalendarViewDisplayMode::decade);
    // cellOf gives row and column, and the row times the row height is the offset, so row 3 means
    // 3 * kItemRowHeight. The grid is not rebuilt, hence the rows still count from the anchor's
    // decade.
    decadePage->setOffset(decadeGrid.cellOf(shownDecade).first * CalendarScroll::kItemRowHeight);
    tracksScrolling = true;
    focusYear = visibleDate().year();
    refreshHeader();
    repaintPages();
}

// Returns the selection to the configured start, dropping what the user tapped. An end is taken
// over in range mode only, and multiple mode begins with the start as its single date. In none
// mode the start is still stored, but report leaves it out.
void ZyCalendarView::Private::resetSelection()
{
    const CalendarViewSelectionMode selection = config().selectionMode;
    selectedStart = config().initialStart;
    selectedEnd = selection == CalendarViewSelectionMode::range ? config().initialEnd : std::nullopt;
    selectedDates.clear();
    if (selection == CalendarViewSelectionMode::multiple && selectedStart)
        selectedDates.append(*selectedStart);
}

CalendarSelectionData ZyCalendarView::Private::report() const
{
    switch (config().selectionMode) {
    case CalendarViewSelectionMode::none:
        return {};
    case CalendarViewSelectionMode::single:
        return {selectedStart ? QList {*selectedStart} : QList<QDateTime>(), selectedStart, std::nullopt};
    case CalendarViewSelectionMode::range: {
        QList<QDateTime> dates;
        if (selectedStart)
            dates.append(*selectedStart);
        if (selectedEnd)
            dates.append(*selectedEnd);
        return {dates, selectedStart, selectedEnd};
    }
    // Two dates are needed for an end: with only 5 May selected, first is 5 May and last stays
    // empty; adding 2 May gives 2 May and 5 May, since the list is sorted.
    case CalendarViewSelectionMode::multiple: {
        std::optional<QDateTime> first;
        std::optional<QDateTime> last;
        if (!selectedDates.isEmpty())
            first = selectedDates.first();
        if (selectedDates.size() >= 2)
            last = selectedDates.last();
        return {selectedDates, first, last};
    }
    }
    return {};
}

// The focus moves with a click too, so the arrow keys go on from the day last tapped.
void ZyCalendarView::Private::tapDay(const QDate &day)
{
    focusDay = day;
    q->onDayTapped(roundDate(day));
}

// Needs the fonts that prepareFrame stored, as the width is measured with them. The reference
// points into the hash and holds only until the next insertion or clearing, so use it before
// asking for another day.
const ZyCalendarView::Private::LunarText &ZyCalendarView::Private::lunarText(const QDate &day)
{
    const qint64 key = day.toJulianDay();
    auto found = lunarTexts.constFind(key);
    if (found == lunarTexts.constEnd()) {
        LunarText entry;
        entry.text = lunarDescription(roundDate(day));
        entry.width = QFontMetricsF(frame.fonts.lunar).horizontalAdvance(entry.text);
        found = lunarTexts.insert(key, entry);
    }
    return *found;
}

// A page that is fading out is no longer the current mode and so shows no focus. previewFocus
// skips the check for real focus.
bool ZyCalendarView::Private::showsFocus(CalendarViewDisplayMode viewMode) const
{
    return viewMode == mode && (previewFocus || (keyboardFocus && q->hasFocus()));
}

// Must run before the cells of a page are painted, since paintDay, paintMonth and paintYear take
// colours, fonts and today's date from this snapshot. The selection is worked out for the month
// page alone.
void ZyCalendarView::Private::prepareFrame(CalendarViewDisplayMode viewMode)
{
    frame.palette = CalendarCellPalette::at(q, config().selectionColor);
    frame.fonts = CalendarCellFonts::from(q->font());
    frame.today = today();
    frame.todayText = translate(QStringLiteral("今"));
    frame.visible = visibleDate();
    frame.showsFocus = showsFocus(viewMode);
    frame.selectedDays.clear();
    frame.range.reset();
    if (viewMode != CalendarViewDisplayMode::month)
        return;
    // Selected: the same calendar day as a selected date, in that date's
    // own fields.
    const auto select = [this](const std::optional<QDateTime> &date) {
        if (date && date->isValid())
            frame.selectedDays.insert(date->date().toJulianDay());
    };
    switch (config().selectionMode) {
    case CalendarViewSelectionMode::single:
        select(selectedStart);
        break;
    case CalendarViewSelectionMode::range:
        select(selectedStart);
        select(selectedEnd);
        break;
    // selectedDates is empty outside multiple mode, so none marks no day even though selectedStart
    // may hold the configured start.
    case CalendarViewSelectionMode::none:
    case CalendarViewSelectionMode::multiple:
        for (const QDateTime &date : selectedDates)
            select(date);
        break;
    }
    // In range: the day's midnight is neither before the start nor after the
    // end, as instants.
    if (config().selectionMode == CalendarViewSelectionMode::range && selectedStart && selectedEnd
        && selectedStart->isValid() && selectedEnd->isValid()) {
        // In local time, a start at midnight on 10 March includes the 10th; a start at 09:00 does
        // not, since that midnight comes earlier, and first moves to the 11th. A range from 09:00
        // to 12:00 on the 10th thus gives first 11 and last 10, and paintDay finds no day inside
        // it; the 10th is still marked as selected.
        QDate first = selectedStart->toLocalTime().date();
        if (roundDate(first) < *selectedStart)
            first = first.addDays(1);
        QDate last = selectedEnd->toLocalTime().date();
        if (roundDate(last) > *selectedEnd)
            last = last.addDays(-1);
        frame.range = std::pair(first, last);
    }
}

void ZyCalendarView::Private::paintDay(QPainter &painter, const QRectF &cell, int row, int column,
                                       CalendarCellPointer pointer)
{
    const std::optional<QDate> day = monthGrid.dayAt(row, column);
    if (!day)
        return;
    const bool isToday = *day == frame.today;
    const LunarText &lunar = lunarText(*day);
    CalendarDayLook look;
    look.isToday = isToday;
    // Today shows the translated mark in place of its number, even when highlightToday is off;
    // that setting affects todayHighlighted only.
    look.dayText = isToday ? frame.todayText : QString::number(day->day());
    look.lunarText = lunar.text;
    look.lunarWidth = lunar.width;
    look.selected = frame.selectedDays.contains(day->toJulianDay());
    look.inRange = frame.range && *day >= frame.range->first && *day <= frame.range->second;
    look.todayHighlighted = config().highlightToday && isToday;
    // Measured against the visible month, not the anchor, so the distinction moves along as the
    // list scrolls.
    look.inVisibleMonth = day->year() == frame.visible.year() && day->month() == frame.visible.month();
    look.hovered = pointer.hovered;
    look.focused = frame.showsFocus && *day == focusDay;
    CalendarCells::paintDay(painter, cell, look, frame.palette, frame.fonts, q);
}

void ZyCalendarView::Private::paintMonth(QPainter &painter, const QRectF &cell, int row, int column,
                                         CalendarCellPointer pointer)
{
    const std::optional<QDate> month = yearGrid.monthAt(row, column);
    if (!month)
        return;
    CalendarItemLook look;
    look.label = locale.standaloneMonthName(month->month(), QLocale::ShortFormat);
    look.outside = month->year() != frame.visible.year();
    look.current = month->year() == frame.visible.year() && month->month() == frame.today.month();
    look.hovered = pointer.hovered;
    look.pressed = pointer.pressed;
    look.focused = frame.showsFocus && *month == focusMonth;
    CalendarCells::paintItem(painter, cell, look, frame.palette, frame.fonts, q);
}

void ZyCalendarView::Private::paintYear(QPainter &painter, const QRectF &cell, int row, int column,
                                        CalendarCellPointer pointer)
{
    const std::optional<int> year = decadeGrid.yearAt(row, column);
    if (!year)
        return;
    CalendarItemLook look;
    look.label = QString::number(*year);
    look.outside = decadeOf(*year) != decadeOf(frame.visible.year());
    look.current = *year == frame.today.year();
    look.hovered = pointer.hovered;
    look.pressed = pointer.pressed;
    look.focused = frame.showsFocus && *year == focusYear;
    CalendarCells::paintItem(painter, cell, look, frame.palette, frame.fonts, q);
}

// Picks a focused day in the anchor's month: the one already there, else the selected start, else
// today, else day 1. The caller has to move the anchor first.
void ZyCalendarView::Private::placeFocusInMonth()
{
    if (focusDay.isValid() && firstOfMonth(focusDay) == anchor)
        return;
    if (selectedStart && firstOfMonth(selectedStart->date()) == anchor)
        focusDay = selectedStart->date();
    else if (firstOfMonth(today()) == anchor)
        focusDay = today();
    else
        focusDay = anchor;
}

void ZyCalendarView::Private::moveFocus(int step, int monthStep)
{
    switch (mode) {
    case CalendarViewDisplayMode::month: {
        // addMonths shortens to the length of the month: Page Down from 31 January 2023 gives 28
        // February, and a further one 28 March, not the 31st.
        const QDate moved = focusDay.addMonths(monthStep).addDays(step);
        focusDay = std::clamp(moved, window.firstDay(), window.lastDay());
        break;
    }
    case CalendarViewDisplayMode::year: {
        // Page Up and Page Down move a whole year here and ten years in the decade view.
        const QDate moved = focusMonth.addMonths(step + 12 * monthStep);
        focusMonth = std::clamp(moved, window.firstDay(), QDate(window.maxYear, 12, 1));
        break;
    }
    case CalendarViewDisplayMode::decade:
        focusYear = std::clamp(focusYear + step + 10 * monthStep, window.minYear, window.maxYear);
        break;
    }
    revealFocus();
    repaintPages();
}

void ZyCalendarView::Private::revealFocus()
{
    switch (mode) {
    case CalendarViewDisplayMode::month:
        monthPage->revealRow(monthGrid.cellOf(focusDay).first);
        break;
    case CalendarViewDisplayMode::year:
        yearPage->revealRow(yearGrid.cellOf(focusMonth).first);
        break;
    case CalendarViewDisplayMode::decade:
        decadePage->revealRow(decadeGrid.cellOf(focusYear).first);
        break;
    }
}

bool ZyCalendarView::Private::handleKey(QKeyEvent *event)
{
    // The keypad flag is masked out so that arrows and Enter on the number pad work; with Ctrl,
    // Shift, Alt or Meta the key is refused and goes on to QWidget.
    if ((event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
        return false;
    const int columns = mode == CalendarViewDisplayMode::month ? MonthGrid::kColumns : YearGrid::kColumns;
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocus(-1, 0);
        break;
    case Qt::Key_Right:
        moveFocus(1, 0);
        break;
    case Qt::Key_Up:
        moveFocus(-columns, 0);
        break;
    case Qt::Key_Down:
        moveFocus(columns, 0);
        break;
    case Qt::Key_PageUp:
        moveFocus(0, -1);
        break;
    case Qt::Key_PageDown:
        moveFocus(0, 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter and Space go one level down, from decade to year to month, and only in the month
        // view do they act on a day.
        switch (mode) {
        case CalendarViewDisplayMode::month:
            tapDay(focusDay);
            break;
        case CalendarViewDisplayMode::year:
            navigateToMonth(focusMonth);
            break;
        case CalendarViewDisplayMode::decade:
            navigateToYear(QDate(focusYear, 1, 1));
            break;
        }
        break;
    default:
        return false;
    }
    // Keys show where the focus is, even when a click gave it.
    keyboardFocus = true;
    repaintPages();
    return true;
}

// The order counts here: the locale comes before the grids, which need its first week day, and the
// pages and header come before setAnchor and refreshHeader, which use them unchecked.
ZyCalendarView::ZyCalendarView(ZyCalendarViewConfig config, QWidget *parent)
    : QWidget(parent)
    , config_(std::move(config))
    , d_(std::make_unique<Private>(this))
{
    setFocusPolicy(Qt::StrongFocus);
    d_->resolveLocale();

    d_->header = new CalendarHeader(this);
    d_->body = new CalendarBody(this);
    d_->fade = new AnimationController(std::chrono::milliseconds(kViewFadeMs), this);
    connect(d_->fade, &AnimationController::valueChanged, this, [this](double value) {
        const double eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(value);
        if (d_->fadingIn)
            d_->fadingIn->setOpacity(eased);
        if (d_->fadingOut)
            d_->fadingOut->setOpacity(1 - eased);
    });
    connect(d_->fade, &AnimationController::statusChanged, this, [this](AnimationController::Status status) {
        if (status == AnimationController::Status::completed)
            d_->finishFade();
    });

    // setFocus raises a focus event only when the view did not have the focus, so the flag is also
    // cleared by hand after it; a click then hides a focus mark that keys had brought up.
    const auto pressed = [this] {
        setFocus(Qt::MouseFocusReason);
        d_->keyboardFocus = false;
    };
    CalendarGridSetup month;
    month.key = QStringLiteral("month_view");
    // 16 + 20 + 4 puts the day list 40 below the top, leaving room for the week-day strip painted
    // above it.
    month.listTop = kWeekdayGap + kWeekdayRow + kWeekdayListGap;
    month.listHeight = kDayListHeight;
    month.rowHeight = CalendarScroll::kDayRowHeight;
    month.columns = MonthGrid::kColumns;
    month.prepareFrame = [this] { d_->prepareFrame(CalendarViewDisplayMode::month); };
    month.paintStrip = [this](QPainter &painter, const QRectF &strip) {
        CalendarCells::paintWeekdayRow(painter, QRectF(0, kWeekdayGap, strip.width(), kWeekdayRow), d_->weekdayLabels,
                                       ZyContextExtensions::color87(this), font());
    };
    month.paintCell = [this](QPainter &painter, const QRectF &cell, int row, int column, CalendarCellPointer pointer) {
        d_->paintDay(painter, cell, row, column, pointer);
    };
    month.hasCell = [this](int row, int column) { return d_->monthGrid.dayAt(row, column).has_value(); };
    month.tapCell = [this](int row, int column) {
        if (const std::optional<QDate> day = d_->monthGrid.dayAt(row, column))
            d_->tapDay(*day);
    };
    month.scrolled = [this](double offset) { d_->track(CalendarViewDisplayMode::month, offset); };
    month.pressed = pressed;
    d_->monthPage = new CalendarGridPage(month, d_->body);

    CalendarGridSetup year;
    year.key = QStringLiteral("year_view");
    year.listTop = kItemListTop;
    year.listHeight = kItemListHeight;
    year.rowHeight = CalendarScroll::kItemRowHeight;
    year.columns = YearGrid::kColumns;
    year.prepareFrame = [this] { d_->prepareFrame(CalendarViewDisplayMode::year); };
    year.paintCell = [this](QPainter &painter, const QRectF &cell, int row, int column, CalendarCellPointer pointer) {
        d_->paintMonth(painter, cell, row, column, pointer);
    };
    year.hasCell = [this](int row, int column) { return d_->yearGrid.monthAt(row, column).has_value(); };
    year.tapCell = [this](int row, int column) {
        if (const std::optional<QDate> month = d_->yearGrid.monthAt(row, column))
            navigateToMonth(roundDate(*month));
    };
    year.scrolled = [this](double offset) { d_->track(CalendarViewDisplayMode::year, offset); };
    year.pressed = pressed;
    d_->yearPage = new CalendarGridPage(year, d_->body);

    // Copies the geometry, columns and press handler of the year page. Every callback that names a
    // grid or a view mode is replaced below; one left out would go on serving the year view.
    CalendarGridSetup decade = year;
    decade.key = QStringLiteral("decades_view");
    decade.prepareFrame = [this] { d_->prepareFrame(CalendarViewDisplayMode::decade); };
    decade.paintCell = [this](QPainter &painter, const QRectF &cell, int row, int column, CalendarCellPointer pointer) {
        d_->paintYear(painter, cell, row, column, pointer);
    };
    decade.hasCell = [this](int row, int column) { return d_->decadeGrid.yearAt(row, column).has_value(); };
    decade.tapCell = [this](int row, int column) {
        if (const std::optional<int> year = d_->decadeGrid.yearAt(row, column))
            navigateToYear(roundDate(QDate(*year, 1, 1)));
    };
    decade.scrolled = [this](double offset) { d_->track(CalendarViewDisplayMode::decade, offset); };
    d_->decadePage = new CalendarGridPage(decade, d_->body);
    d_->yearPage->hide();
    d_->decadePage->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(d_->header);
    column->addWidget(d_->body, 1);

    // Creation selects the initial days without reporting them.
    d_->resetSelection();
    d_->setAnchor(config_.initialStart ? config_.initialStart->date() : d_->today(), CalendarViewDisplayMode::month);
    d_->placeFocusInMonth();
    d_->focusMonth = d_->anchor;
    d_->focusYear = d_->anchor.year();
    setMaximumSize(config_.maximumSize.value_or(QSize(kDefaultMaxWidth, QWIDGETSIZE_MAX)));
    setMinimumSize(config_.minimumSize.value_or(QSize(0, kDefaultMinHeight)));
    d_->refreshHeader();

    connect(&TranslationService::instance(), &TranslationService::localeChanged, this, [this] {
        // The cached texts and widths belong to the former language and have to go before the next
        // paint. The grids are rebuilt because the new locale may start its week on another day.
        d_->lunarTexts.clear();
        d_->resolveLocale();
        d_->rebuildGrids();
        d_->refreshHeader();
        d_->repaintPages();
    });
}

// Defined here, where Private is complete, as the unique_ptr needs the full type to delete it.
ZyCalendarView::~ZyCalendarView() = default;

void ZyCalendarView::setConfig(ZyCalendarViewConfig config)
{
    const ZyCalendarViewConfig previous = std::exchange(config_, std::move(config));
    // Taken before resolveLocale, so it is still the first day under the old locale and shows
    // whether the grids must be rebuilt.
    const int firstDay = firstDayOfWeek();
    d_->resolveLocale();
    if (firstDayOfWeek() != firstDay)
        d_->rebuildGrids();
    setMaximumSize(config_.maximumSize.value_or(QSize(kDefaultMaxWidth, QWIDGETSIZE_MAX)));
    setMinimumSize(config_.minimumSize.value_or(QSize(0, kDefaultMinHeight)));
    d_->refreshHeader();
    d_->repaintPages();

    const CalendarViewSelectionMode mode = config_.selectionMode;
    // A change of mode drops the old selection and starts from the configured dates. The repaint
    // requested above is only scheduled and therefore shows the reset selection as well.
    if (mode != previous.selectionMode) {
        d_->resetSelection();
        Q_EMIT selectionChanged(d_->report());
        return;
    }
    // The configured end has a meaning in range mode only, so elsewhere a change to it does not
    // disturb the selection.
    const bool sameEnd
        = mode != CalendarViewSelectionMode::range || isSameMoment(previous.initialEnd, config_.initialEnd);
    if (isSameMoment(previous.initialStart, config_.initialStart) && sameEnd)
        return;
    d_->selectedStart = config_.initialStart;
    if (mode == CalendarViewSelectionMode::range)
        d_->selectedEnd = config_.initialEnd;
    if (mode == CalendarViewSelectionMode::multiple) {
        d_->selectedDates.clear();
        if (d_->selectedStart)
            d_->selectedDates.append(*d_->selectedStart);
    }
    d_->repaintPages();
    Q_EMIT selectionChanged(d_->report());
}

CalendarViewDisplayMode ZyCalendarView::displayMode() const
{
    return d_->mode;
}

QDateTime ZyCalendarView::anchorMonth() const
{
    return roundDate(d_->anchor);
}

QDateTime ZyCalendarView::visibleDate() const
{
    return roundDate(d_->visibleDate());
}

QDateTime ZyCalendarView::visibleDecade() const
{
    return roundDate(d_->visibleDecade());
}

int ZyCalendarView::firstDayOfWeek() const
{
    return int(d_->locale.firstDayOfWeek());
}

QStringList ZyCalendarView::weekdayLabels() const
{
    return d_->weekdayLabels;
}

int ZyCalendarView::minDisplayedYear() const
{
    return d_->window.minYear;
}

int ZyCalendarView::maxDisplayedYear() const
{
    return d_->window.maxYear;
}

std::optional<QDateTime> ZyCalendarView::selectedStart() const
{
    return d_->selectedStart;
}

std::optional<QDateTime> ZyCalendarView::selectedEnd() const
{
    return d_->selectedEnd;
}

QList<QDateTime> ZyCalendarView::selectedDates() const
{
    return d_->selectedDates;
}

void ZyCalendarView::navigateToMonth(const QDateTime &date)
{
    d_->navigateToMonth(date.date());
}

void ZyCalendarView::navigateToYear(const QDateTime &date)
{
    d_->navigateToYear(date.date());
}

// Steps from the month in view, taken as day 1: scrolled from May to August, one step forward
// opens September.
void ZyCalendarView::stepMonth(int delta)
{
    d_->navigateToMonth(firstOfMonth(d_->visibleDate()).addMonths(delta));
}

// The month comes from the anchor: with the anchor in March 2024 and 2030 in view, a step of 1
// opens March 2031.
void ZyCalendarView::stepYear(int offset)
{
    // From the year in view: after scrolling the year list on, "next" must
    // not land behind what the user sees.
    d_->navigateToYear(QDate(d_->visibleDate().year() + offset, d_->anchor.month(), 1));
}

void ZyCalendarView::tapTitle()
{
    switch (d_->mode) {
    case CalendarViewDisplayMode::month:
        d_->navigateToYear(d_->anchor);
        break;
    case CalendarViewDisplayMode::year:
        d_->showDecades();
        break;
    case CalendarViewDisplayMode::decade:
        break;
    }
}

void ZyCalendarView::onDayTapped(const QDateTime &date)
{
    const CalendarViewSelectionMode mode = config_.selectionMode;
    if (mode == CalendarViewSelectionMode::none || !date.isValid())
        return;
    const QDate day = date.date();
    switch (mode) {
    case CalendarViewSelectionMode::none:
        return;
    case CalendarViewSelectionMode::single:
        // A second tap on the selected day clears it; a tap elsewhere replaces it.
        d_->selectedStart = isSameDay(d_->selectedStart, day) ? std::nullopt : std::optional(date);
        d_->selectedEnd.reset();
        break;
    case CalendarViewSelectionMode::range:
        // True for the first tap and again once a range is complete, so a third tap begins a new
        // range. No selectionChanged is sent until the end is set.
        if (!d_->selectedStart || d_->selectedEnd) {
            // The first tap of a range only marks where it starts.
            d_->selectedStart = date;
            d_->selectedEnd.reset();
            d_->repaintPages();
            return;
        }
        // Tapping 12 May and then 5 May gives 5 to 12 May. A second tap on the same day is not
        // earlier, so it makes a range of one day.
        if (date < *d_->selectedStart) {
            d_->selectedEnd = d_->selectedStart;
            d_->selectedStart = date;
        } else {
            d_->selectedEnd = date;
        }
        break;
    case CalendarViewSelectionMode::multiple: {
        QList<QDateTime> &dates = d_->selectedDates;
        // Works as a toggle by calendar day: a selected date with another time of day is removed
        // too, and the tapped date is added only when nothing was removed.
        const qsizetype removed = dates.removeIf([&](const QDateTime &selected) { return isSameDay(selected, day); });
        if (removed == 0)
            dates.append(date);
        // report takes the first and last entries as start and end, so the list has to be in
        // order.
        std::stable_sort(dates.begin(), dates.end());
        break;
    }
    }
    d_->repaintPages();
    Q_EMIT selectionChanged(d_->report());
}

void ZyCalendarView::onTapClear()
{
    if (config_.onClear)
        config_.onClear();
}

double ZyCalendarView::scrollOffset() const
{
    return d_->currentPage()->offset();
}

void ZyCalendarView::setScrollOffset(double offset)
{
    d_->currentPage()->setOffset(offset);
}

// Shows the focused cell without real focus; nothing turns this off again for this view.
void ZyCalendarView::showFocusForPreview()
{
    d_->previewFocus = true;
    d_->repaintPages();
}

QSize ZyCalendarView::sizeHint() const
{
    // The minimum is applied last and wins: a configured maximum of 260 by 300 with the default
    // minimum gives 260 by 330.
    return QSize(kDefaultMaxWidth, kDefaultMinHeight).boundedTo(maximumSize()).expandedTo(minimumSize());
}

void ZyCalendarView::paintEvent(QPaintEvent *)
{
    if (!config_.fillsFrame)
        return;
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::popupBackgroundColor(this),
                         kCalendarFrameRadius);
}

void ZyCalendarView::keyPressEvent(QKeyEvent *event)
{
    if (d_->handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZyCalendarView::focusInEvent(QFocusEvent *event)
{
    d_->keyboardFocus = FocusRing::isKeyboardReason(event->reason());
    d_->repaintPages();
    QWidget::focusInEvent(event);
}

void ZyCalendarView::focusOutEvent(QFocusEvent *event)
{
    d_->keyboardFocus = false;
    d_->repaintPages();
    QWidget::focusOutEvent(event);
}

void ZyCalendarView::showEvent(QShowEvent *event)
{
    // A view shown again after a change of view made while hidden has no
    // fade left to finish.
    d_->finishFade();
    QWidget::showEvent(event);
}
