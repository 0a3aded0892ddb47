/*
 * Turns a target day's stored date into a sorted list of day offsets and shows them as rows, each
 * with its date and its distance from today. entries() works out the offsets without touching a
 * widget, and dateOf(), bigDayDesc() and countLine() turn an offset or a date into text or a date.
 * rebuild() joins them: it runs at the end of the constructor and again on setDay(), and makes the
 * rows anew from day_ instead of patching them. Offsets count from the target's local calendar
 * date, so entries() and dateOf() must keep the same conversion.
 */
#include "features/functions/target_day/big_days_card.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/lunar_calendar.h"
#include "common/translation_service.h"
#include "widgets/zy_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

double bigDaysFontScale()
{
    // The setting is optional; without it the factor is 1.0 and the texts keep their plain size.
    const auto &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return pc ? pc->fontScale : 1.0;
}

// The n-th lunar anniversary: the same lunar month and day n lunar years on;
// a leap month counts as the ordinary month of its number in a year whose
// leap month is another one (or none).
QDate lunarAnniversary(const LunarDate &lunar, int n)
{
    const int year = lunar.year + n;
    const bool leap = lunar.isLeapMonth && LunarCalendar::leapMonth(year) == lunar.month;
    // A day the month lacks is cut to the month's last one: day 30 in a month of 29 days becomes
    // day 29. Where the calendar gives no length, 29 is assumed.
    const int length = LunarCalendar::daysInMonth(year, lunar.month, leap).value_or(29);
    const std::optional<LunarDate> found = LunarCalendar::fromLunar(year, lunar.month, leap, std::min(lunar.day, length));
    // A date the calendar cannot convert comes back as an invalid QDate, which entries() skips.
    return found ? found->solar : QDate();
}

} // namespace

const QList<int> &BigDaysCard::milestones()
{
    static const QList<int> values {50, 88, 99, 100, 199, 200, 300, 499, 500, 520, 666, 888, 999, 1000};
    return values;
}

QList<BigDaysCard::BigDay> BigDaysCard::entries(const TargetDayBean &day, const QDateTime &now)
{
    QList<BigDay> result;
    if (!day.date)
        return result;
    const QDateTime start = *day.date;
    const QDate startDay = start.toLocalTime().date();
    if (!day.isPassed()) {
        // A countdown is listed while its own moment, time of day included, still lies ahead. With
        // the target 60 days off, 50 is kept (10 days from now) and 88 is left out (28 days ago).
        for (const int m : milestones()) {
            if (start.addDays(-m) > now)
                result.append({true, -m, 0});
        }
    }
    result.append({true, 0, 0});
    for (const int m : milestones())
        result.append({true, m, 0});
    const bool lunar = day.isNongli.value_or(false);
    const LunarDate lunarStart = lunar ? LunarCalendar::fromSolar(startDay) : LunarDate {};
    for (int n = 1; n <= 100; ++n) {
        QDate date;
        if (lunar) {
            date = lunarAnniversary(lunarStart, n);
        } else {
            // A day the month lacks rolls over: 29 February gives 1 March.
            const QDate first(startDay.year() + n, startDay.month(), 1);
            // Counting on from the first of the month keeps the date valid. Building 29 February
            // 2025 directly would give an invalid date and lose that anniversary; 1 February plus
            // 28 days gives 1 March, and 2028 has its 29 February again.
            date = first.addDays(startDay.day() - 1);
        }
        if (!date.isValid())
            continue;
        result.append({false, int(startDay.daysTo(date)), n});
    }
    // The groups were appended one after the other, countdowns from near to far, so only the sort
    // puts them in date order: the first solar anniversary, at 365 or 366, lands between 300 and
    // 499.
    std::stable_sort(result.begin(), result.end(), [](const BigDay &a, const BigDay &b) { return a.offset < b.offset; });
    return result;
}

QDate BigDaysCard::dateOf(const TargetDayBean &day, const BigDay &entry)
{
    return day.date ? day.date->toLocalTime().date().addDays(entry.offset) : QDate();
}

QString BigDaysCard::bigDayDesc(const BigDay &entry)
{
    if (!entry.isDayCount)
        return translateArgs(QStringLiteral("%s周年"), {QString::number(entry.years)});
    if (entry.offset < 0)
        return translateArgs(QStringLiteral("倒数 %s 天"), {QString::number(-entry.offset)});
    if (entry.offset == 0)
        return translate(QStringLiteral("纪念日"));
    // The target day itself is offset 0, so the row for 50 falls 50 days after it, not 49.
    return translateArgs(QStringLiteral("第%s天"), {QString::number(entry.offset)});
}

QString BigDaysCard::countLine(const QDate &date, const QDate &today)
{
    const QString action = translate(date < today ? QStringLiteral("已经") : QStringLiteral("还有"));
    if (date == today)
        return action + QLatin1Char(' ') + translate(QStringLiteral("今天"));
    // daysTo() is negative for a past date; the leading word already tells the direction, so the
    // number is shown without its sign.
    return action + QStringLiteral(" %1 ").arg(std::abs(today.daysTo(date))) + translate(QStringLiteral("天"));
}

BigDaysCard::BigDaysCard(TargetDayBean day, QWidget *parent)
    : QWidget(parent)
    , day_(std::move(day))
{
    setObjectName(QStringLiteral("BigDaysCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    title_ = PageKit::text(
        QString(), PageKit::TextLook {.size = 20, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87});
    title_->setAlignment(Qt::AlignCenter);
    title_->setFixedHeight(50);
    column->addWidget(title_);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, ZyCard::themeAt(this).divider);
    divider->setPalette(line);
    column->addWidget(divider);
    // The rows go in by rebuild().
    scroll_ = PageKit::scrollingBody(nullptr);
    column->addWidget(scroll_, 1);
    // Needs title_ and scroll_, so it comes after both are made.
    rebuild();
}

void BigDaysCard::setDay(TargetDayBean day)
{
    day_ = std::move(day);
    rebuild();
}

// Builds a whole new list and hands it to the scroll area, which deletes the list it held before.
// Keep no pointer to a row across a call.
void BigDaysCard::rebuild()
{
    title_->setText(day_.name);
    rows_.clear();
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *rowsColumn = new QVBoxLayout(list);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    const QDate today = Clock::now().date();
    const QString language = DataCenter::instance().languageCode();
    const double scale = bigDaysFontScale();
    const QColor text87 = ZyContextExtensions::color87(this);
    QColor text54 = text87;
    text54.setAlphaF(0.54);
    for (const BigDay &entry : entries(day_, Clock::now())) {
        const QDate date = dateOf(day_, entry);
        const QString title = bigDayDesc(entry);
        const QString dateText = formatDateSkeleton(date, QStringLiteral("yMMMEd"), language);
        const QString line = countLine(date, today);
        // rows_ holds the count as one string while the labels below spell it out in parts of
        // different sizes. Change both together, or shownRows() no longer tells what is on screen.
        rows_.append({title, dateText, line});
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 8, 10, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            PageKit::text(title, PageKit::TextLook {.size = 16, .weight = QFont::DemiBold, .color = text87}));
        texts->addWidget(PageKit::text(dateText, PageKit::TextLook {.size = 12, .color = text54}));
        rowLayout->addLayout(texts, 1);
        auto *count = new QHBoxLayout;
        count->setSpacing(0);
        // The font scale applies to the count labels alone. They align at the bottom because the
        // number is twice as large as the words beside it.
        count->addWidget(
            PageKit::text(translate(date < today ? QStringLiteral("已经") : QStringLiteral("还有")),
                          PageKit::TextLook {.size = 10 * scale, .weight = QFont::DemiBold, .color = text54}),
            0, Qt::AlignBottom);
        if (date == today) {
            count->addWidget(
                PageKit::text(QLatin1Char(' ') + translate(QStringLiteral("今天")),
                              PageKit::TextLook {.size = 20 * scale, .weight = QFont::DemiBold, .color = text87}),
                0, Qt::AlignBottom);
        } else {
            count->addWidget(
                PageKit::text(QStringLiteral(" %1 ").arg(std::abs(today.daysTo(date))),
                              PageKit::TextLook {.size = 20 * scale, .weight = QFont::DemiBold, .color = text87}),
                0, Qt::AlignBottom);
            count->addWidget(
                PageKit::text(translate(QStringLiteral("天")),
                              PageKit::TextLook {.size = 10 * scale, .weight = QFont::DemiBold, .color = text87}),
                0, Qt::AlignBottom);
        }
        rowLayout->addLayout(count);
        rowsColumn->addWidget(row);
    }
    // Takes the spare height, so that a short list stays at the top instead of spreading out.
    rowsColumn->addStretch(1);
    scroll_->setWidget(list);
}

void BigDaysCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor panel = ZyCard::themeAt(this).pageBackground;
    panel.setAlphaF(0.8);
    QPainterPath path;
    // The inset of 20 equals the margins of the column in the constructor, so the panel lies right
    // behind the content.
    path.addRoundedRect(QRectF(rect()).adjusted(20, 20, -20, -20), 10, 10);
    painter.fillPath(path, panel);
}
