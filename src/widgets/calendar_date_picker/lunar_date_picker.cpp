/*
 * Lets the user choose a day by lunar year, month and day on three wheels and hands it back as a
 * solar date. The state is the year number with zero-based month and day indexes; a month index
 * counts the leap month as a position of its own. The starting date is turned into these indexes,
 * and each turn of the year or month wheel runs through resetRange, which refits the ranges below
 * it. Confirming converts the indexes back, emits the date and closes the surrounding dialog with
 * it, which is the answer showCustomDatePicker waits for.
 */
#include "widgets/calendar_date_picker/lunar_date_picker.h"

#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/lunar_calendar.h"
#include "common/lunar_labels.h"
#include "common/translation_service.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_wheel.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kLunarButtonRowSpace = 8;
constexpr int kLunarPreferredWidth = 400;
constexpr double kLunarWheelTextSize = 16;
constexpr double kLunarMaxDialogWidth = 400;
constexpr double kLunarMaxDialogHeight = 500;

ZyTextButton *lunarRowButton(const QString &text, const QColor &color, std::function<void()> onPressed)
{
    auto *label = new QLabel(text);
    label->setFont(styledFont(label->font(), 16));
    label->setAlignment(Qt::AlignCenter);
    ZyButtonStyle style = ZyTextButton::defaultStyle();
    style.text = color;
    style.padding = QMargins(12, 8, 12, 8);
    ZyTextButtonOptions options;
    options.style = style;
    options.height = 40;
    return new ZyTextButton(label, std::move(onPressed), options);
}

// The label callback receives the wheel's value: the year itself on the year wheel, a zero-based
// index on the other two.
NumberWheelOptions lunarWheelOptions(int maximum, bool loops, std::function<QString(int)> label, int minimum = 0)
{
    NumberWheelOptions options;
    options.minimum = minimum;
    options.maximum = maximum;
    options.wrapAround = loops;
    options.textMapper = std::move(label);
    options.rowHeight = LunarDatePicker::kItemHeight;
    options.visibleRows = LunarDatePicker::kWheelsHeight / LunarDatePicker::kItemHeight;
    options.textSize = kLunarWheelTextSize;
    options.magnification = LunarDatePicker::kMagnification;
    return options;
}

// Moves a wheel to the state's index without reporting it back: the state
// has already been set.
void lunarPlaceWheel(NumberWheel *wheel, int value)
{
    const QSignalBlocker quiet(wheel);
    wheel->setValue(value, false);
}

// A month whose length the calendar does not know counts as 30 days; selectedDate then steps down
// to a day that converts.
int lunarDaysOf(int year, const LunarMonthEntry &entry)
{
    return LunarCalendar::daysInMonth(year, entry.month, entry.isLeapMonth).value_or(30);
}

// The day to start from, inside the years the wheel offers.
QDate lunarStartingDay(const QDateTime &date)
{
    const QDate day = date.isValid() ? date.date() : DateTimeUtils::now().date();
    const std::optional<LunarDate> first = LunarCalendar::fromLunar(LunarDatePicker::kFirstYear, 1, false, 1);
    // The first day of the year after the last one serves as an exclusive bound, so the length of
    // the last year need not be known.
    const std::optional<LunarDate> afterLast = LunarCalendar::fromLunar(LunarDatePicker::kLastYear + 1, 1, false, 1);
    if (first && day < first->solar)
        return first->solar;
    if (afterLast && day >= afterLast->solar)
        return afterLast->solar.addDays(-1);
    return day;
}

} // namespace

// The leap month sits right after the regular month of its number and pushes the later ones back
// by one. With leap month 4, indexes 0 to 3 are months 1 to 4, index 4 is the leap 4, index 5 is
// month 5 and index 12 is month 12.
LunarMonthEntry LunarDatePicker::monthAt(int year, int index)
{
    const int leap = LunarCalendar::leapMonth(year);
    if (leap == 0 || index < leap)
        return {index + 1, false};
    if (index == leap)
        return {leap, true};
    return {index, false};
}

// The inverse of monthAt. With leap month 4, the regular month 4 gives 3, the leap 4 gives 4 and
// month 5 gives 5. In a year without a leap month the flag has no effect.
int LunarDatePicker::monthIndexOf(int year, int month, bool isLeapMonth)
{
    const int leap = LunarCalendar::leapMonth(year);
    // The regular month comes before the leap month that repeats its number.
    if (leap == 0 || month < leap || (month == leap && !isLeapMonth))
        return month - 1;
    return month;
}

int LunarDatePicker::monthCountOf(int year)
{
    return LunarCalendar::leapMonth(year) == 0 ? 12 : 13;
}

QString LunarDatePicker::yearLabel(int year)
{
    return QString::number(year) + QLatin1Char(' ') + translate(LunarCalendar::yearGanZhi(year));
}

// The leap form is a translated pattern filled with the translated month name, so a language can
// put its own marker around the name.
QString LunarDatePicker::monthLabel(const LunarMonthEntry &entry)
{
    const QString name = translate(LunarCalendar::monthName(entry.month, false) + QStringLiteral("月"));
    return entry.isLeapMonth ? translateArgs(QStringLiteral("闰%s"), {name}) : name;
}

// Index 0 is the first day of the month.
QString LunarDatePicker::dayLabel(int dayIndex)
{
    return translate(LunarCalendar::dayName(dayIndex + 1));
}

LunarDatePicker::LunarDatePicker(const QDateTime &date, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LunarDatePicker"));
    // As high as the buttons and the wheels, however high the dialog may be.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const LunarDate lunar = LunarCalendar::fromSolar(lunarStartingDay(date));
    // The year is set before the month index, since the index of a month depends on where that
    // year has its leap month.
    year_ = std::clamp(lunar.year, kFirstYear, kLastYear);
    month_ = monthIndexOf(year_, lunar.month, lunar.isLeapMonth);
    day_ = lunar.day - 1;

    yearWheel_ = new NumberWheel(year_, lunarWheelOptions(kLastYear, false, &LunarDatePicker::yearLabel, kFirstYear));
    yearWheel_->setObjectName(QStringLiteral("LunarYearWheel"));
    // The month names depend on the year shown, so they are asked of it at
    // every paint.
    monthWheel_ = new NumberWheel(month_, lunarWheelOptions(monthCountOf(year_) - 1, true, [this](int index) {
                                      return monthLabel(monthAt(year_, index));
                                  }));
    monthWheel_->setObjectName(QStringLiteral("LunarMonthWheel"));
    dayWheel_ = new NumberWheel(
        day_, lunarWheelOptions(lunarDaysOf(year_, monthAt(year_, month_)) - 1, true, &LunarDatePicker::dayLabel));
    dayWheel_->setObjectName(QStringLiteral("LunarDayWheel"));
    for (NumberWheel *wheel : {yearWheel_, monthWheel_, dayWheel_})
        wheel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    cancel_ = lunarRowButton(translate(QStringLiteral("取消")), ZyContextExtensions::color54(this),
                             [this] { closeZyDialog(this); });
    cancel_->setObjectName(QStringLiteral("LunarCancelButton"));
    confirm_ = lunarRowButton(translate(QStringLiteral("确定")), ZyContextExtensions::tintColor(this),
                              [this] { onConfirm(); });
    confirm_->setObjectName(QStringLiteral("LunarConfirmButton"));
    setZyDialogDefaultButton(confirm_);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(kLunarButtonRowSpace, 0, kLunarButtonRowSpace, 0);
    buttons->setSpacing(0);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    auto *wheels = new QWidget;
    wheels->setFixedHeight(kWheelsHeight);
    auto *row = new QHBoxLayout(wheels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The wheels ignore their own width hints, so these stretch factors alone share out the row:
    // at a width of 350 the year gets 150 and the month and day 100 each.
    row->addWidget(yearWheel_, 3);
    row->addWidget(monthWheel_, 2);
    row->addWidget(dayWheel_, 2);
    column->addWidget(wheels);

    setTabOrder(yearWheel_, monthWheel_);
    setTabOrder(monthWheel_, dayWheel_);
    setTabOrder(dayWheel_, cancel_);
    setTabOrder(cancel_, confirm_);

    connect(yearWheel_, &NumberWheel::valueChanged, this, &LunarDatePicker::onYearChanged);
    connect(monthWheel_, &NumberWheel::valueChanged, this, &LunarDatePicker::onMonthChanged);
    connect(dayWheel_, &NumberWheel::valueChanged, this, [this](int index) { day_ = index; });
    // Fills in the month and day counts, which the constructor has not set until here.
    resetRange();
}

// The month is kept by its position, not by its number: index 5 is month 5 in a year with leap
// month 4, but month 6 in a year without a leap month.
void LunarDatePicker::onYearChanged(int year)
{
    year_ = year;
    // Every lunar year has at least 12 months and every month at least 29
    // days, so these indexes exist in any year.
    if (month_ > 11) {
        // Index 11 is the twelfth position, so a thirteenth one moves back by one even if the new
        // year also has thirteen.
        month_ = 11;
        lunarPlaceWheel(monthWheel_, month_);
    }
    if (day_ > 27) {
        // Index 27 is the 28th, so a 29th or 30th becomes the 28th when the year turns.
        day_ = 27;
        lunarPlaceWheel(dayWheel_, day_);
    }
    resetRange();
}

// The new month may be shorter or longer, so the day wheel is refitted; the day itself stays where
// the month has it.
void LunarDatePicker::onMonthChanged(int index)
{
    month_ = index;
    resetRange();
}

// Works from the year down: the month index must fit the year before monthAt can name the month,
// and the month must be known before its days can be counted. Running it again without a change
// leaves the indexes as they are.
void LunarDatePicker::resetRange()
{
    monthCount_ = monthCountOf(year_);
    month_ = std::min(month_, monthCount_ - 1);
    dayCount_ = lunarDaysOf(year_, monthAt(year_, month_));
    {
        // Unblocked, a report from the wheel would lead back through onMonthChanged into this
        // method before the day is fitted.
        const QSignalBlocker quiet(monthWheel_);
        monthWheel_->setRange(0, monthCount_ - 1);
        monthWheel_->setValue(month_, false);
    }
    // The 30th chosen, then a month of 29 days: the day moves to the month's
    // last day rather than to one the month does not have.
    day_ = std::min(day_, dayCount_ - 1);
    {
        const QSignalBlocker quiet(dayWheel_);
        dayWheel_->setRange(0, dayCount_ - 1);
        dayWheel_->setValue(day_, false);
    }
    // The month names follow the year even where the count stays.
    monthWheel_->update();
    dayWheel_->update();
}

// Converts the three indexes to a solar date. If day 30 is refused, day 29 is tried next, and so
// on down to 1.
QDateTime LunarDatePicker::selectedDate() const
{
    const LunarMonthEntry entry = monthAt(year_, month_);
    // The ranges keep the day inside the month; the loop only guards
    // against a calendar that answers a length it then refuses.
    for (int day = day_ + 1; day >= 1; --day) {
        if (const std::optional<LunarDate> lunar = LunarCalendar::fromLunar(year_, entry.month, entry.isLeapMonth, day))
            return LunarExt::toSolorDate(*lunar);
    }
    // No day could be converted: the result is an invalid date, which showCustomDatePicker answers
    // as no choice.
    return {};
}

// The signal goes out in every case; closing with the date as the answer happens only inside a
// dialog, so the picker can also be embedded elsewhere.
void LunarDatePicker::onConfirm()
{
    const QDateTime date = selectedDate();
    Q_EMIT confirmed(date);
    if (isInZyDialog(this))
        closeZyDialog(this, QVariant(date));
}

QSize LunarDatePicker::sizeHint() const
{
    return QSize(kLunarPreferredWidth, QWidget::sizeHint().height());
}

// Enter reaches this handler when the focused child leaves it unhandled. Accepting it keeps it
// from travelling on to the parent, while other keys take the default way there.
void LunarDatePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        onConfirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The focus is set from a zero timer, after the show event has been handled. The wheel is the
// timer's context object, so the call is dropped if the wheel is destroyed first.
void LunarDatePicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The arrow keys turn the year at once; Tab goes on to the month and day.
    QTimer::singleShot(0, yearWheel_, [wheel = yearWheel_] { wheel->setFocus(Qt::OtherFocusReason); });
}

// Asks for a day and resumes when the dialog or sheet has closed. The solar sheet gets the
// optional date as it is, while the lunar picker starts from the current day when there is none.
QCoro::Task<std::optional<QDateTime>> showCustomDatePicker(QWidget *context, bool lunar, std::optional<QDateTime> date)
{
    QWidget *place = context ? context : zyRootContext();
    if (!lunar)
        co_return co_await DatePickerSheet::show(place, date, false, /*showTime*/ false);
    auto *picker = new LunarDatePicker(date.value_or(DateTimeUtils::now()));
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = SizeLimits {0, kLunarMaxDialogWidth, 0, kLunarMaxDialogHeight};
    options.backgroundColor = ZyContextExtensions::pageBackgroundColor();
    const std::optional<QVariant> answer = co_await showZyDialog(place, picker, options);
    // A dialog closed without a date, as by the cancel button, and an invalid date both count as
    // no choice.
    if (!answer || !answer->canConvert<QDateTime>() || !answer->toDateTime().isValid())
        co_return std::nullopt;
    co_return answer->toDateTime();
}
