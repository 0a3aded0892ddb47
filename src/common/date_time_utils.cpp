/*
 * Does calendar arithmetic on date-times and turns dates into display text. Arithmetic works on
 * calendar fields: normalizedDate carries out-of-range months and days, then composeDateTime joins
 * the day with a time of day and settles clock times that daylight saving skips. Text goes through
 * ICU formatters cached per thread, or through the lunar calendar for cell labels. Language and
 * translation come from a provider kept behind a mutex, and today's date comes from Clock, so a
 * substituted clock changes the labels too.
 */
#include "common/date_time_utils.h"

#include "common/clock.h"
#include "common/lunar_calendar.h"
#include "common/lunar_labels.h"
#include "common/num_extension.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>
#include <QTimeZone>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

constexpr qint64 kMSecsPerDay = 86'400'000;

// Rounds towards negative infinity, where C++ division truncates towards zero: -1 by 12 gives -1,
// not 0. The carries below need this for values before the start of a year or day. The divisor
// must not be zero.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && ((value < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

// The calendar date of possibly out-of-range components: months carry into
// years first, then the day counts from the 1st of that month.
QDate normalizedDate(qint64 year, qint64 month, qint64 day)
{
    // Months are counted from zero across years. Year 2024 with month 13 gives 24300, which is
    // 2025 month 1; month 0 gives 24287, which is 2023 month 12.
    const qint64 months = year * 12 + (month - 1);
    const qint64 normalizedYear = floorDiv(months, 12);
    const int normalizedMonth = static_cast<int>(months - normalizedYear * 12) + 1;
    // Counting from the 1st lets day 0 or day 32 roll over: 2024, month 3, day 0 is 29 February.
    return QDate(static_cast<int>(normalizedYear), normalizedMonth, 1).addDays(day - 1);
}

// A value with a fixed offset or a named zone counts as not UTC, so whatever is composed from it
// comes out in local time with the same clock fields.
bool isUtc(const QDateTime &t)
{
    return t.timeSpec() == Qt::UTC;
}

QDateTime composeDateTime(bool utc, const QDate &date, qint64 msecsOfDay)
{
    // The time may be negative or exceed a day: 90,000,000 ms carries one day and leaves 01:00,
    // and -1 ms is 23:59:59.999 of the day before.
    const qint64 dayCarry = floorDiv(msecsOfDay, kMSecsPerDay);
    const QDate day = date.addDays(dayCarry);
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecsOfDay - dayCarry * kMSecsPerDay));
    const QDateTime composed(day, time, utc ? Qt::UTC : Qt::LocalTime);
    if (composed.isValid() || !day.isValid())
        return composed;
    // A wall-clock time skipped by a daylight-saving change (02:30 on the
    // night clocks jump to 03:00) is read with the offset in force before the
    // jump, which lands as far past the jump as it was past its start (03:30).
    const qint64 wallAsUtc = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    // The wall time read as UTC differs from the real instant by the zone's offset, which is less
    // than a day, so going back a full day lands before the jump. With an offset of +1 hour, 02:30
    // becomes 01:30 UTC, shown as 03:30.
    const int offsetBefore = QDateTime::fromMSecsSinceEpoch(wallAsUtc - kMSecsPerDay).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(wallAsUtc - qint64(offsetBefore) * 1000);
}

QDateTime localMidnight(const QDate &date)
{
    return composeDateTime(false, date, 0);
}

// Carries the clock reading over, not the elapsed time, so 09:00 stays 09:00 across a
// daylight-saving change.
QDateTime withDate(const QDateTime &t, const QDate &date)
{
    return composeDateTime(isUtc(t), date, t.time().msecsSinceStartOfDay());
}

bool isSameDay(const QDateTime &t, const QDate &day)
{
    // The validity test matters because an invalid t can have a null date, which would equal a
    // null day.
    return t.isValid() && t.date() == day;
}

bool isLastDay(const QDate &date)
{
    return date.day() == date.daysInMonth();
}

int startDay(int startDayCode)
{
    // The second step keeps a negative code within 0 to 99: 132 gives 32, and -5 gives 95.
    return (startDayCode % 100 + 100) % 100;
}

std::mutex &contextMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read and written only while contextMutex is held.
std::function<DateTextContext()> &contextProvider()
{
    static std::function<DateTextContext()> provider;
    return provider;
}

QString fromUnicode(const icu::UnicodeString &text)
{
    // Both string types hold UTF-16, so the units are copied without conversion.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
}

// Building a pattern generator loads the locale's data; lists format many
// dates, so each thread keeps one formatter per locale and skeleton.
std::shared_ptr<icu::SimpleDateFormat> skeletonFormat(const QString &skeleton, const QString &languageCode)
{
    // Per thread because a SimpleDateFormat changes internal state while formatting and must not
    // be used by two threads at once. Entries are never removed, which the text cache in
    // formatDateSkeleton relies on.
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
    const QString key = languageCode + QLatin1Char('|') + skeleton;
    if (const auto found = formats.constFind(key); found != formats.cend())
        return *found;

    UErrorCode status = U_ZERO_ERROR;
    // Forces Gregorian years for locales that default to another calendar, such as the Buddhist
    // one for Thailand.
    const icu::Locale locale((languageCode.toStdString() + "@calendar=gregorian").c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    std::shared_ptr<icu::SimpleDateFormat> format;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), status);
        if (U_SUCCESS(status))
            format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    }
    // Failures are not cached, so the next call tries again; callers fall back to ISO text on
    // null.
    if (U_FAILURE(status) || !format)
        return nullptr;
    // Only the calendar day is formatted; a fixed zone keeps it from shifting.
    format->setTimeZone(*icu::TimeZone::getGMT());
    formats.insert(key, format);
    return format;
}

// Solar observances that lunarDescription suppresses, compared with the untranslated names.
const std::array<const char16_t *, 6> kHiddenObservances
    = {u"全国中小学生安全教育日", u"全民国防教育日", u"世界住房日", u"全国助残日", u"消费者权益日", u"万圣节"};

} // namespace

QDateTime DateTimeUtils::addDays(const QDateTime &t, int n)
{
    return withDate(t, t.date().addDays(n));
}

QDateTime DateTimeUtils::addMonths(const QDateTime &t, int n)
{
    const QDateTime moved = copyWith(t, std::nullopt, t.date().month() + n);
    // A changed day means the target month was too short. 31 January 2023 plus one month first
    // lands on 3 March; day 0 of March then gives 28 February.
    if (moved.date().day() == t.date().day())
        return moved;
    return copyWith(moved, std::nullopt, std::nullopt, 0);
}

QDateTime DateTimeUtils::addYears(const QDateTime &t, int n)
{
    const QDateTime moved = copyWith(t, t.date().year() + n);
    // Only 29 February can overflow here: 2024 plus one year lands on 1 March 2025, and day 0
    // steps back to 28 February.
    if (moved.date().day() == t.date().day())
        return moved;
    return copyWith(moved, std::nullopt, std::nullopt, 0);
}

QDateTime DateTimeUtils::copyWith(const QDateTime &t, std::optional<int> year, std::optional<int> month,
                                  std::optional<int> day)
{
    const QDate date = t.date();
    return withDate(t,
                    normalizedDate(year.value_or(date.year()), month.value_or(date.month()), day.value_or(date.day())));
}

QDateTime DateTimeUtils::startOfDay(const QDateTime &t)
{
    return composeDateTime(isUtc(t), t.date(), 0);
}

QDateTime DateTimeUtils::startOfCalendarQuarter(const QDateTime &t)
{
    const QDate day = t.date();
    // Integer division finds the quarter: August gives 7 / 3 * 3 + 1 = 7, July.
    return date(isUtc(t), day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

int DateTimeUtils::getDaysDifference(const QDateTime &a, const QDateTime &b)
{
    // The order is by instant but the count is by each value's own calendar date, so 23:59 and
    // 00:01 the next day differ by 1. With a mix of UTC and local values the two orders can
    // disagree, hence the absolute value.
    const bool aFirst = a < b;
    const QDate earlier = (aFirst ? a : b).date();
    const QDate later = (aFirst ? b : a).date();
    return static_cast<int>(std::abs(earlier.daysTo(later)));
}

int DateTimeUtils::getDaysInMonth(int year, int month)
{
    return normalizedDate(year, month, 1).daysInMonth();
}

QDateTime DateTimeUtils::now()
{
    return Clock::now();
}

QDateTime DateTimeUtils::date(bool utc, int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // Widened to 64 bits before multiplying; components may overflow their range, as hour 25
    // becomes 01:00 of the next day.
    const qint64 msecsOfDay = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    return composeDateTime(utc, normalizedDate(year, month, day), msecsOfDay);
}

void setDateTextContextProvider(std::function<DateTextContext()> provider)
{
    const std::lock_guard lock(contextMutex());
    contextProvider() = std::move(provider);
}

DateTextContext currentDateTextContext()
{
    std::function<DateTextContext()> provider;
    {
        const std::lock_guard lock(contextMutex());
        // Copied under the lock and called after its release, so a provider may use these two
        // functions itself without deadlocking on the non-recursive mutex.
        provider = contextProvider();
    }
    return provider ? provider() : DateTextContext {};
}

bool isToday(const QDateTime &t)
{
    return isSameDay(t, Clock::now().date());
}

bool isYesterday(const QDateTime &t)
{
    // The calendar day before today, not "now minus 24 hours", which lands two
    // days back shortly after midnight following a 23-hour day.
    return isSameDay(t, Clock::now().date().addDays(-1));
}

// Unlike startOfDay, this turns a UTC value into local midnight of its UTC date.
QDateTime roundDate(const QDateTime &t)
{
    return localMidnight(t.date());
}

QDateTime roundDate(const QDate &day)
{
    return localMidnight(day);
}

QDateTime endOfDay(const QDateTime &t)
{
    // Built from the clock reading, not by adding hours to midnight, so days of 23 or 25 hours end
    // correctly too.
    return composeDateTime(false, t.date(), kMSecsPerDay - 1);
}

bool isSameMonth(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && a.date().year() == b.date().year() && a.date().month() == b.date().month();
}

bool isLastDayOfMonth(const QDateTime &t)
{
    return isLastDay(t.date());
}

QDateTime mondayOfDate(const QDateTime &t)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Wednesday moves back 2 days and Sunday
    // 6.
    return localMidnight(t.date().addDays(1 - t.date().dayOfWeek()));
}

int calculateMonthDifference(const QDateTime &a, const QDateTime &b)
{
    // Months on one continuous scale: November 2023 is 24287 and February 2024 is 24290, so the
    // result is 3 + 1 = 4, in either argument order.
    const int monthsA = a.date().year() * 12 + a.date().month();
    const int monthsB = b.date().year() * 12 + b.date().month();
    return std::abs(monthsB - monthsA) + 1;
}

// Repeats the start-day branches of monthRangeOfDate; change both together, or the two will
// disagree on where a period starts.
QDateTime monthStartOfDate(const QDateTime &t, int startDayCode)
{
    const int d = startDay(startDayCode);
    const QDate day = t.date();
    QDate base;
    // The last day of a month opens a new period; any earlier day belongs to the one opened on the
    // last day of the previous month, so 15 March 2024 gives 29 February.
    if (d == 32)
        base = isLastDay(day) ? day : normalizedDate(day.year(), day.month(), 0);
    else if (day.day() < d)
        base = normalizedDate(day.year(), day.month() - 1, d);
    else
        base = normalizedDate(day.year(), day.month(), d);
    if (startDayCode <= 100)
        return localMidnight(base);

    // With code 105, 5 March has base 5 March and shifted start 6 March, which is still ahead, so
    // the period began on 6 February. For 6 March the shifted start itself is returned.
    const QDate shifted = base.addDays(1);
    if (t < localMidnight(shifted))
        return localMidnight(normalizedDate(shifted.year(), shifted.month() - 1, shifted.day()));
    return localMidnight(shifted);
}

DateRange monthRangeOfDate(const QDateTime &t, int startDayCode)
{
    const int d = startDay(startDayCode);
    const QDate day = t.date();
    // Each period ends on the last millisecond before the next one starts, so
    // both are kept as start days and the end is derived at the very end.
    QDate start;
    QDate nextStart;
    if (d == 32 && isLastDay(day)) {
        start = day;
        // Day 0 of the month after next is the last day of next month: 31 January 2023 opens a
        // period whose successor starts on 28 February.
        nextStart = normalizedDate(day.year(), day.month() + 2, 0);
    } else if (d == 32) {
        start = normalizedDate(day.year(), day.month(), 0);
        nextStart = normalizedDate(day.year(), day.month() + 1, 0);
    } else if (day.day() < d) {
        start = normalizedDate(day.year(), day.month() - 1, d);
        nextStart = normalizedDate(day.year(), day.month(), d);
    } else {
        start = normalizedDate(day.year(), day.month(), d);
        nextStart = normalizedDate(day.year(), day.month() + 1, d);
    }
    if (startDayCode > 100) {
        const QDate shiftedStart = start.addDays(1);
        if (t < localMidnight(shiftedStart)) {
            const QDate previous = normalizedDate(shiftedStart.year(), shiftedStart.month() - 1, shiftedStart.day());
            // On day d itself the shifted period has not begun, so the one before it is returned.
            // Code 105 on 5 March 2024 gives 6 February to the end of 5 March.
            return {localMidnight(previous), localMidnight(shiftedStart).addMSecs(-1)};
        }
        start = shiftedStart;
        // Both boundaries move by one day so that neighbouring periods still meet: code 105 on 10
        // March gives 6 March to the end of 5 April.
        nextStart = nextStart.addDays(1);
    }
    return {localMidnight(start), localMidnight(nextStart).addMSecs(-1)};
}

QString formatDateSkeleton(const QDate &date, const QString &skeleton, const QString &languageCode)
{
    const std::shared_ptr<icu::SimpleDateFormat> format = skeletonFormat(skeleton, languageCode);
    // An invalid date ends up as an empty string here.
    if (!format || !date.isValid())
        return date.toString(Qt::ISODate);
    // Lists format the same few days over and over (a row each); a day's text
    // is kept once made, for as many days as a long list shows.
    struct Known
    {
        qint64 day;
        // The address stands for locale and skeleton. It stays unique because this thread's
        // formatter cache never drops an entry.
        const icu::SimpleDateFormat *format;
        bool operator==(const Known &other) const = default;
    };
    struct KnownHash
    {
        size_t operator()(const Known &known) const noexcept
        {
            return qHashMulti(0, known.day, quintptr(known.format));
        }
    };
    thread_local std::unordered_map<Known, QString, KnownHash> known;
    const Known key {date.toJulianDay(), format.get()};
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    icu::UnicodeString text;
    // Noon in GMT, the zone set on the formatter, so the instant lies in the middle of the
    // requested day.
    const UDate noon = static_cast<UDate>(date.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch() + kMSecsPerDay / 2);
    format->format(noon, text);
    // Bounds the cache by dropping everything at once. This has to precede the insertion, whose
    // entry is returned below.
    if (known.size() >= 8192)
        known.clear();
    return known.emplace(key, fromUnicode(text)).first->second;
}

QString formatDateTimeSkeleton(const QDateTime &t, const QString &skeleton, const QString &languageCode)
{
    const std::shared_ptr<icu::SimpleDateFormat> format = skeletonFormat(skeleton, languageCode);
    if (!format || !t.isValid())
        return t.toString(Qt::ISODate);
    // The wall-clock fields of t, read in the formatter's fixed zone.
    const QDateTime wall(t.date(), t.time(), QTimeZone::utc());
    icu::UnicodeString text;
    format->format(static_cast<UDate>(wall.toMSecsSinceEpoch()), text);
    return fromUnicode(text);
}

QString formatDate(const QDateTime &t, bool showHours)
{
    return formatDate(t, showHours, currentDateTextContext());
}

QString formatDate(const QDateTime &t, bool showHours, const DateTextContext &context)
{
    if (!t.isValid())
        return {};
    // Read once so that all comparisons below agree even if midnight passes during the call.
    const QDate today = Clock::now().date();
    QString text = formatDateSkeleton(t.date(), QStringLiteral("MMMd"), context.languageCode);
    const QTime time = t.time();
    // Seconds do not count: 00:00:30 gets no suffix.
    const QString suffix = showHours && (time.hour() != 0 || time.minute() != 0)
        ? QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"))
        : QString();
    if (isSameDay(t, today))
        return context.tr(QStringLiteral("今天")) + QLatin1Char(' ') + text + suffix;
    if (isSameDay(t, today.addDays(-1)))
        return context.tr(QStringLiteral("昨天")) + QLatin1Char(' ') + text + suffix;
    // Tested after today and yesterday, so on 1 January the label for 31 December carries no year.
    if (t.date().year() != today.year())
        text = formatDateSkeleton(t.date(), QStringLiteral("yMMMd"), context.languageCode);
    return text + suffix;
}

QString lunarDescription(const QDateTime &t, bool festival)
{
    return lunarDescription(t, festival, currentDateTextContext());
}

// Tries sources in order until one gives a label: lunar festival, solar festival, solar term, then
// the lunar month or day name. Without festival the first two are skipped.
QString lunarDescription(const QDateTime &t, bool festival, const DateTextContext &context)
{
    if (!t.isValid())
        return {};
    const LunarDate lunar = LunarCalendar::fromSolar(t.date());
    QString label;
    if (festival) {
        const QStringList lunarFestivals = LunarCalendar::lunarFestivals(lunar);
        if (!lunarFestivals.isEmpty()) {
            // Only the first festival of a day is shown, and a lunar one keeps solar ones from
            // being looked up.
            label = lunarFestivals.first();
            if (label == QStringLiteral("龙头节"))
                label = QStringLiteral("龙抬头");
        } else if (const QStringList solarFestivals = LunarCalendar::solarFestivals(t.date());
                   !solarFestivals.isEmpty()) {
            label = solarFestivals.first();
            const bool hidden = std::any_of(kHiddenObservances.begin(), kHiddenObservances.end(),
                                            [&](const char16_t *name) { return label == QString::fromUtf16(name); });
            // The hidden check sees the original name, so the eve renamed below is still shown
            // although its new name is on the hidden list. A cleared label falls through to the
            // solar term.
            if (hidden)
                label.clear();
            else if (label == QStringLiteral("万圣节前夜"))
                label = QStringLiteral("万圣节");
        }
    }
    if (label.isEmpty())
        label = LunarCalendar::solarTerm(t.date());
    if (label.isEmpty()) {
        // The first day of a lunar month shows the month's name in place of the day's.
        label = lunar.day == 1 ? LunarCalendar::monthName(lunar.month, lunar.isLeapMonth) + QStringLiteral("月")
                               : LunarCalendar::dayName(lunar.day);
    }
    // Translated last: the comparisons above need the Chinese names, and translations are looked
    // up under the renamed labels.
    return context.tr(label);
}

namespace DateExt {

// The year is not padded, so these texts sort by date only among years of equal length.
QString dot(const QDateTime &t)
{
    const QDate date = t.date();
    return QString::number(date.year()) + QLatin1Char('.') + NumExtension::padLeft(date.month()) + QLatin1Char('.')
        + NumExtension::padLeft(date.day());
}

// The unit characters are fixed and do not follow the user's language.
QString zh(const QDateTime &t)
{
    const QDate date = t.date();
    return QString::number(date.year()) + QStringLiteral("年") + NumExtension::padLeft(date.month())
        + QStringLiteral("月") + NumExtension::padLeft(date.day()) + QStringLiteral("日");
}

} // namespace DateExt

namespace CalendarFormatExt {

// Nothing is cached, so a new context takes effect on the next call.
QString title(int formatIndex, const DateTextContext &context)
{
    switch (formatIndex) {
    case 0:
        return context.tr(QStringLiteral("整月"));
    case 1:
        return context.tr(QStringLiteral("两周"));
    case 2:
        return context.tr(QStringLiteral("一周"));
    default:
        return {};
    }
}

} // namespace CalendarFormatExt
