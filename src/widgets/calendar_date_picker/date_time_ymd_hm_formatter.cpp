#include "widgets/calendar_date_picker/date_time_ymd_hm_formatter.h"

#include <QRegularExpression>

namespace {

QString ymdHmTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool isYmdHmDigit(QChar character)
{
    return character >= QLatin1Char('0') && character <= QLatin1Char('9');
}

} // namespace

DateTimeYmdHmFormatter::DateTimeYmdHmFormatter(QObject *parent)
    : QValidator(parent)
{
}

QString DateTimeYmdHmFormatter::formatDateTime(const QDateTime &value)
{
    return formatDateTime(value.date(), value.time().hour(), value.time().minute());
}

QString DateTimeYmdHmFormatter::formatDateTime(const QDate &day, int hour, int minute)
{
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(QString::number(day.year()), ymdHmTwoDigits(day.month()), ymdHmTwoDigits(day.day()), ymdHmTwoDigits(hour),
             ymdHmTwoDigits(minute));
}

std::optional<QDateTime> DateTimeYmdHmFormatter::parseDateTimeText(const QString &text)
{
    // Plain ASCII digits only: \d would also let other scripts' digits in.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    if (month < 1 || month > 12 || hour > 23 || minute > 59)
        return std::nullopt;
    // A day the month lacks (30 February, day 00) gives no valid date.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    // A time inside the hour skipped when the clocks go forward has no
    // moment: depending on the Qt version it comes back invalid or moved
    // past the gap, and saving that would store another time than the one
    // typed.
    const QDateTime built(date, QTime(hour, minute));
    if (!built.isValid() || built.date() != date || built.time().hour() != hour || built.time().minute() != minute)
        return std::nullopt;
    return built;
}

QString DateTimeYmdHmFormatter::formatEditText(const QString &text)
{
    QString digits;
    for (const QChar character : text) {
        if (isYmdHmDigit(character)) {
            digits.append(character);
            if (digits.size() == kMaxDigits)
                break;
        }
    }
    const qsizetype count = digits.size();
    QString shown = digits.left(4);
    if (count > 4)
        shown += QLatin1Char('-') + digits.mid(4, 2);
    if (count > 6)
        shown += QLatin1Char('-') + digits.mid(6, 2);
    if (count > 8)
        shown += QLatin1Char(' ') + digits.mid(8, 2);
    if (count > 10)
        shown += QLatin1Char(':') + digits.mid(10, 2);
    return shown;
}

QValidator::State DateTimeYmdHmFormatter::validate(QString &input, int &position) const
{
    input = formatEditText(input);
    position = int(input.size());
    return Acceptable;
}
