#include "core/accessibility/accessibility_utils.h"

#include "common/errors.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <array>

namespace AccessibilityUtils {

namespace {

QString textOf(const Json &json)
{
    return QString::fromStdString(json.get<std::string>());
}

// The lines trimmed and run together, as the "a-regs" operator reads them:
// a value spread over several recognised lines is found as one text.
QString concatenatedTrimmed(const QStringList &lines)
{
    QString joined;
    for (const QString &line : lines)
        joined += line.trimmed();
    return joined;
}

// Strips what recognition leaves after a value shown as a link ("零钱 >").
QString withoutTrailingArrows(QString text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar last = text[end - 1];
        if (last == QLatin1Char('>') || last == QChar(0xFF1E) || last == QChar(0x3009) || last.isSpace())
            --end;
        else
            break;
    }
    text.truncate(end);
    return text;
}

std::optional<qint64> integerOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void checkListShape(const Json &conditions)
{
    if (!conditions.is_array())
        throw TypeError(QStringLiteral("a condition list is not a list"));
    if (conditions.size() == 1) {
        if (!conditions[0].is_string() && !conditions[0].is_array())
            throw TypeError(QStringLiteral("a condition is neither a text nor a list"));
        return;
    }
    if (conditions.size() >= 2 && !conditions[0].is_string())
        throw TypeError(QStringLiteral("a condition list does not start with its joiner"));
    for (std::size_t i = 1; i < conditions.size(); ++i) {
        if (!conditions[i].is_string() && !conditions[i].is_array())
            throw TypeError(QStringLiteral("a condition is neither a text nor a list"));
    }
}

bool itemHolds(const QStringList &lines, const Json &item)
{
    return item.is_string() ? matchesSingleCondition(lines, textOf(item)) : matched(lines, item);
}

// One spec item's selection, or none.
std::optional<QString> selectByItem(const QStringList &lines, const Json &item)
{
    if (item.is_number_integer())
        return getNodeByIndex(lines, item.get<qint64>());
    if (!item.is_string())
        return std::nullopt;
    const QStringList parts = splitWithLimit(textOf(item));
    if (parts.size() < 3)
        return std::nullopt;
    const qint64 offset = integerOf(parts[0]).value_or(0);
    const QString &op = parts[1];
    const QString &value = parts[2];
    if (op == QStringLiteral("a-regs")) {
        const std::optional<EcmaPattern::Match> match = EcmaPattern(value).firstMatch(concatenatedTrimmed(lines));
        if (!match || match->groups.size() < 2)
            return std::nullopt;
        return match->groups[1];
    }
    const qint64 count = lines.size();
    for (qint64 j = 0; j < count; ++j) {
        if (!conditionMatched(op, lines[j], value))
            continue;
        if (j + offset < 0 || j + offset >= count)
            continue;
        if (op == QStringLiteral("regs") && offset == 0) {
            const std::optional<EcmaPattern::Match> match = EcmaPattern(value).firstMatch(lines[j]);
            if (!match || match->groups.size() < 2)
                return std::nullopt;
            return match->groups[1];
        }
        return lines[j + offset];
    }
    return std::nullopt;
}

// One numeric field of a date form: up to `maxDigits` ASCII digits, at
// least one.
bool readNumber(const QString &text, qsizetype &at, int maxDigits, int &value)
{
    int digits = 0;
    value = 0;
    while (digits < maxDigits && at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9')) {
        value = value * 10 + (text[at].unicode() - '0');
        ++at;
        ++digits;
    }
    return digits > 0;
}

struct DateParts
{
    int year = -1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Whether `text` begins with `form`; yyyy takes one to four digits, the
// other fields one or two, every other character is literal.
std::optional<DateParts> readForm(const QString &text, const QString &form)
{
    struct Token
    {
        QLatin1String name;
        int maxDigits;
        int DateParts::*into;
    };
    static const std::array<Token, 6> tokens {{{QLatin1String("yyyy"), 4, &DateParts::year},
                                               {QLatin1String("MM"), 2, &DateParts::month},
                                               {QLatin1String("dd"), 2, &DateParts::day},
                                               {QLatin1String("HH"), 2, &DateParts::hour},
                                               {QLatin1String("mm"), 2, &DateParts::minute},
                                               {QLatin1String("ss"), 2, &DateParts::second}}};
    DateParts parts;
    qsizetype at = 0;
    qsizetype f = 0;
    while (f < form.size()) {
        const Token *found = nullptr;
        for (const Token &token : tokens) {
            if (QStringView(form).mid(f).startsWith(token.name)) {
                found = &token;
                break;
            }
        }
        if (found) {
            if (!readNumber(text, at, found->maxDigits, parts.*found->into))
                return std::nullopt;
            f += found->name.size();
            continue;
        }
        if (at >= text.size() || text[at] != form[f])
            return std::nullopt;
        ++at;
        ++f;
    }
    return parts;
}

// Values beyond their range carry over as calendar arithmetic does (day 32
// is the first of the next month, month 13 January of the next year).
std::optional<QDateTime> carried(int year, const DateParts &parts)
{
    const QDate first(year, 1, 1);
    if (!first.isValid())
        return std::nullopt;
    const QDate date = first.addMonths(parts.month - 1).addDays(parts.day - 1);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0)).addSecs(qint64(parts.hour) * 3600 + qint64(parts.minute) * 60 + parts.second);
}

std::optional<QDateTime> timeOnDay(const QDate &day, int hour, int minute)
{
    DateParts parts;
    parts.month = day.month();
    parts.day = day.day();
    parts.hour = hour;
    parts.minute = minute;
    return carried(day.year(), parts);
}

} // namespace

QStringList boundedLines(QStringList lines)
{
    if (lines.size() > kMaxLines)
        lines.resize(kMaxLines);
    for (QString &line : lines)
        line.truncate(kMaxLineLength);
    return lines;
}

bool matched(const QStringList &lines, const Json &conditions)
{
    checkListShape(conditions);
    if (conditions.empty())
        return false;
    if (conditions.size() == 1)
        return itemHolds(lines, conditions[0]);
    const bool allOf = textOf(conditions[0]) == QStringLiteral("&");
    for (std::size_t i = 1; i < conditions.size(); ++i) {
        const bool holds = itemHolds(lines, conditions[i]);
        if (allOf && !holds)
            return false;
        if (!allOf && holds)
            return true;
    }
    return allOf;
}

bool matchesSingleCondition(const QStringList &lines, const QString &condition)
{
    try {
        const QStringList parts = splitWithLimit(condition);
        if (parts.size() < 3)
            return false;
        const std::optional<qint64> row = integerOf(parts[0]);
        if (!row)
            return false;
        if (*row == 0)
            return conditionsMatched(parts[1], lines, parts[2]);
        if (*row > 0) {
            if (lines.size() < *row)
                return false;
            return conditionMatched(parts[1], lines[*row - 1], parts[2]);
        }
        const std::optional<QString> line = getNodeByIndex(lines, *row);
        if (!line || line->isEmpty())
            return false;
        return conditionMatched(parts[1], *line, parts[2]);
    } catch (const std::exception &) {
        // A condition the user mistyped simply does not hold.
        return false;
    }
}

bool conditionsMatched(const QString &op, const QStringList &lines, const QString &value)
{
    if (op == QStringLiteral("c"))
        return lines.contains(value);
    if (op == QStringLiteral("nc"))
        return !lines.contains(value);
    if (op == QStringLiteral("a-regs"))
        return EcmaPattern(value).isFoundIn(concatenatedTrimmed(lines));
    for (const QString &line : lines) {
        if (conditionMatched(op, line, value))
            return true;
    }
    return false;
}

bool conditionMatched(const QString &op, const QString &line, const QString &value)
{
    if (op == QStringLiteral("eq"))
        return line == value;
    if (op == QStringLiteral("neq"))
        return line != value;
    if (op == QStringLiteral("in"))
        return line.contains(value);
    if (op == QStringLiteral("sw"))
        return line.startsWith(value);
    if (op == QStringLiteral("ew"))
        return line.endsWith(value);
    if (op == QStringLiteral("reg") || op == QStringLiteral("regs"))
        return EcmaPattern(value).isFoundIn(line);
    return false;
}

std::optional<QString> getMatchedNodes(const QStringList &lines, const Json &spec)
{
    if (!spec.is_array())
        throw TypeError(QStringLiteral("a field spec is not a list"));
    if (spec.empty() || lines.isEmpty())
        return std::nullopt;
    std::size_t start = 0;
    bool collectAll = true;
    if (spec.size() >= 2 && spec[0].is_string()) {
        start = 1;
        collectAll = textOf(spec[0]) == QStringLiteral("&");
    }
    QStringList selected;
    for (std::size_t i = start; i < spec.size(); ++i) {
        const std::optional<QString> text = selectByItem(lines, spec[i]);
        if (!text)
            continue;
        selected.append(withoutTrailingArrows(text->trimmed()));
        if (!collectAll)
            break;
    }
    if (selected.isEmpty())
        return std::nullopt;
    return selected.join(QLatin1Char(' '));
}

QStringList splitWithLimit(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char(','));
    if (first < 0)
        return {text.trimmed()};
    const qsizetype second = text.indexOf(QLatin1Char(','), first + 1);
    if (second < 0)
        return {text.left(first).trimmed(), text.mid(first + 1).trimmed()};
    return {text.left(first).trimmed(), text.mid(first + 1, second - first - 1).trimmed(),
            text.mid(second + 1).trimmed()};
}

std::optional<QString> getNodeByIndex(const QStringList &lines, qint64 index)
{
    const qint64 count = lines.size();
    if (index >= 0 && index < count)
        return lines[index];
    if (index < 0 && count >= -index)
        return lines[count + index];
    return std::nullopt;
}

QList<EcmaPattern::Match> matchedRegex(const QStringList &lines, const QString &pattern)
{
    return EcmaPattern(pattern).allMatches(lines.join(QLatin1Char('\t')));
}

std::optional<QDateTime> parseDate(const std::optional<QString> &text, const QDateTime &now)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    static const QStringList fullForms {
        QStringLiteral("yyyy年MM月dd日 HH:mm:ss"),
        QStringLiteral("yyyy年MM月dd日HH:mm:ss"),
        QStringLiteral("dd/MM/yyyy HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy年MM月dd日 HH:mm"),
        QStringLiteral("yyyy年MM月dd日HH:mm"),
        QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("dd/MM/yyyy HH:mm"),
        QStringLiteral("yyyy年MM月dd日"),
        QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("MM/dd/yyyy"),
        QStringLiteral("dd/MM/yyyy"),
        QStringLiteral("yyyy/MM/dd"),
        QStringLiteral("MM-dd-yyyy"),
    };
    for (const QString &form : fullForms) {
        if (const std::optional<DateParts> parts = readForm(*text, form)) {
            if (std::optional<QDateTime> date = carried(parts->year, *parts))
                return date;
        }
    }
    const QDate today = now.date();
    if (text->contains(QStringLiteral("今天")) || text->contains(QStringLiteral("昨天"))) {
        const QDate base = text->contains(QStringLiteral("昨天")) ? today.addDays(-1) : today;
        static const QRegularExpression endingTime(QStringLiteral("(\\d{2}):(\\d{2})$"));
        const QRegularExpressionMatch match = endingTime.match(*text);
        if (match.hasMatch())
            return timeOnDay(base, match.captured(1).toInt(), match.captured(2).toInt());
    }
    static const QRegularExpression timeOnly(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    if (const QRegularExpressionMatch match = timeOnly.match(*text); match.hasMatch())
        return timeOnDay(today, match.captured(1).toInt(), match.captured(2).toInt());
    static const QStringList yearlessForms {
        QStringLiteral("MM月dd日 HH:mm:ss"),
        QStringLiteral("MM月dd日HH:mm:ss"),
        QStringLiteral("MM-dd HH:mm:ss"),
        QStringLiteral("MM月dd日 HH:mm"),
        QStringLiteral("MM月dd日HH:mm"),
        QStringLiteral("MM-dd HH:mm"),
        QStringLiteral("MM月dd日"),
        QStringLiteral("MM-dd"),
        QStringLiteral("MM/dd"),
    };
    for (const QString &form : yearlessForms) {
        if (std::optional<DateParts> parts = readForm(*text, form)) {
            parts->second = 0;
            if (std::optional<QDateTime> date = carried(today.year(), *parts))
                return date;
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDate(const std::optional<QString> &text)
{
    return parseDate(text, QDateTime::currentDateTime());
}

std::optional<double> parseAmount(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString plain = *text;
    plain.remove(QLatin1Char(','));
    static const QRegularExpression number(QStringLiteral("[0-9]+(\\.[0-9]+)?"));
    const QRegularExpressionMatch match = number.match(plain);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0).toDouble();
}

} // namespace AccessibilityUtils
