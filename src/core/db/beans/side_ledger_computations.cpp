/*
 * Computes what is shown for saving plans, loans and target days, without storing the results.
 * Saving plan sums sort records by the withdraw flag and the index markers, with isDeposit as a
 * shared test. Loan texts come from the calendar-day distance in remainDays, and target day texts
 * from nextDate compared with the clock. Picture references are sorted by prefix, with a default
 * picture at the end of the chain. setCmgid is the one function that changes its argument.
 */
#include "core/db/beans/side_ledger_computations.h"

#include "core/core_settings.h"
#include "common/translation_service.h"
#include "common/app_settings.h"
#include "common/date_time_utils.h"
#include "common/file_util.h"
#include "common/lunar_calendar.h"
#include "common/lunar_labels.h"
#include "platform/standard_directories.h"

#include <QDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

bool isDeposit(const SavingRecord &record)
{
    // Index -1 is the “add” slot and not a deposit; -2 is a free one and counts.
    return !record.withdraw && (record.index >= 0 || record.index == -2);
}

QString dayText(const QDateTime &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

constexpr const char *kDailyBackground = "assets/images/daily.jpg";
constexpr const char *kBrokenPicture = "assets/images/picture_break.png";

bool isLocalReference(const QString &reference)
{
    return reference.startsWith(QLatin1String(FileUtil::kLocalImagePrefix));
}

// A background named by a plain path is read only when that path lies in
// the picture store: the reference is data, never a licence to read any file.
std::optional<QString> storedPictureAt(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString relative = QDir(directories().applicationDocumentsPath()).relativeFilePath(path);
    // For a documents folder /data/docs, /data/docs/img/a.jpg becomes img/a.jpg, while
    // /data/other/a.jpg becomes ../other/a.jpg and is refused. The second test covers Windows,
    // where a path on another drive stays absolute.
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return std::nullopt;
    return FileUtil::localImageFile(QLatin1String(FileUtil::kLocalImagePrefix) + relative);
}

QString describeDay(const QDateTime &time, bool isLunar)
{
    // The local date is taken first, since a moment near midnight can fall on another day in UTC.
    const QDate date = time.toLocalTime().date();
    if (!isLunar)
        return formatDateSkeleton(date, QStringLiteral("yMMMEd"), coreSettings().languageCode());
    const LunarDate lunar = LunarCalendar::fromSolar(date);
    return LunarCalendar::yearGanZhi(lunar.year) + QLatin1Char('(') + QString::number(lunar.year) + QStringLiteral(") ")
        + LunarCalendar::monthName(lunar.month, lunar.isLeapMonth) + QStringLiteral("月 ")
        + LunarCalendar::dayName(lunar.day);
}

} // namespace

namespace SavingPlans {

QList<SavingRecord> withdrawRecords(const SavingBankBean &plan)
{
    QList<SavingRecord> result;
    for (const SavingRecord &record : plan.records) {
        if (record.withdraw)
            result.append(record);
    }
    return result;
}

double withdrawMoney(const SavingBankBean &plan)
{
    double sum = 0;
    for (const SavingRecord &record : plan.records)
        sum += record.withdraw ? record.money : 0;
    // Adds the amounts as stored; savedMoney is where they get their minus sign.
    return sum;
}

double recordMoney(const SavingBankBean &plan)
{
    double sum = 0;
    // Leaves out startMoney, unlike savedMoney, and does not subtract withdrawals.
    for (const SavingRecord &record : plan.records)
        sum += isDeposit(record) ? record.money : 0;
    return sum;
}

int recordCount(const SavingBankBean &plan)
{
    return int(std::count_if(plan.records.cbegin(), plan.records.cend(), isDeposit));
}

double freeRecordMoney(const SavingBankBean &plan)
{
    double sum = 0;
    for (const SavingRecord &record : plan.records)
        sum += !record.withdraw && record.index == -2 ? record.money : 0;
    return sum;
}

QString timeDesc(const SavingBankBean &plan)
{
    switch (plan.time.value_or(0)) {
    case 1:
        return translate(QStringLiteral("天"));
    case 2:
        return translate(QStringLiteral("周"));
    case 3:
        return translate(QStringLiteral("月"));
    default:
        return {};
    }
}

std::optional<QDateTime> endDate(const SavingBankBean &plan)
{
    if (!plan.times || !plan.startDate)
        return std::nullopt;
    // Takes times as a number of days whatever the plan's type and unit.
    return DateTimeUtils::addDays(*plan.startDate, int(*plan.times));
}

qint64 nextIndex(const SavingBankBean &plan)
{
    if (plan.records.isEmpty())
        return 1;
    qint64 highest = plan.records.first().index;
    for (const SavingRecord &record : plan.records)
        highest = std::max(highest, record.index);
    // Slots 0 and 4 give 5. Records that have just negative markers give 0, and an empty plan has
    // already returned 1. Withdrawals' indexes count too, so a new record does not share theirs.
    return highest < 0 ? 0 : highest + 1;
}

bool isAddPlaceholder(const SavingRecord &record)
{
    // The index alone is not enough: a record with a rid, money or a date is a real one. The
    // amount is a double, so it is compared with a tolerance.
    return record.index == -1 && !record.rid && std::abs(record.money) < 1e-10 && !record.date && !record.savedDate;
}

bool isAssetIcon(const SavingBankBean &plan)
{
    if (!plan.image)
        return true;
    const QString &image = *plan.image;
    // No site configured must not make every picture count as built in.
    const QString staticSite = AppSettings::instance().value(QStringLiteral("static_site"));
    if ((!staticSite.isEmpty() && image.startsWith(staticSite)) || image.startsWith(QLatin1String("assets")))
        return true;
    // Runs after the built-in prefixes, so a file found here is not an asset. A reference whose
    // file is not found goes on to the last test.
    if (FileUtil::localImageFile(image))
        return false;
    return !image.startsWith(QLatin1String("https:/"));
}

PlanImage imageProvider(const SavingBankBean &plan)
{
    const QString image = plan.image.value_or(QString());
    if (image.startsWith(QLatin1String("data:image/png;base64,")))
        return Base64Image(image.mid(image.indexOf(QLatin1Char(',')) + 1));
    // Only web, asset and "file:" references name a plan's picture; a plain
    // path is no picture of the plan's.
    if (image.startsWith(QLatin1String("http")) || image.startsWith(QLatin1String("assets")) || isLocalReference(image))
        return getImageProvider(image);
    return ImageSource {ImageSource::Kind::asset, QLatin1String(kDefaultImageAsset)};
}

} // namespace SavingPlans

namespace Loans {

qint64 cmgid(const LoanBean &loan)
{
    // The id is kept as text in the name: “42” gives 42, and a name that is no number gives 0.
    bool ok = false;
    const qint64 id = loan.name.toLongLong(&ok);
    return ok ? id : 0;
}

void setCmgid(LoanBean &loan, qint64 cmgid)
{
    loan.name = QString::number(cmgid);
}

std::optional<int> remainDays(const LoanBean &loan)
{
    if (!loan.backDate)
        return std::nullopt;
    // Calendar days: a span over a daylight-saving change is an hour short of
    // whole 24-hour days and would lose a day.
    return int(DateTimeUtils::now().toLocalTime().date().daysTo(loan.backDate->toLocalTime().date()));
}

QString dateDesc(const LoanBean &loan)
{
    return loan.date ? dayText(loan.date->toLocalTime()) : QString();
}

QString desc(const LoanBean &loan)
{
    // Positive before the due day, 0 on it, negative after: on 10 May a loan due 13 May has 3 and
    // one due 8 May has -2. Without a due date the loan's own date is shown instead.
    const std::optional<int> remain = remainDays(loan);
    if (!remain)
        return dateDesc(loan);
    if (*remain < 0)
        return translateArgs(QStringLiteral("还款日期已过 (%s)"), {dayText(loan.backDate->toLocalTime())});
    if (*remain > 0)
        return translateArgs(QStringLiteral("距还款日还剩%s天"), {QString::number(*remain)});
    return translate(QStringLiteral("今天是还款日"));
}

QStringList photoUrls(const LoanBean &loan)
{
    return loan.photos ? loan.photos->split(QLatin1Char(',')) : QStringList();
}

CommonGroupBean loanDef()
{
    CommonGroupBean contact;
    contact.type = 2;
    contact.name = QStringLiteral("?");
    return contact;
}

} // namespace Loans

namespace TargetDays {

QString nextDateDesc(const TargetDayBean &day)
{
    return describeDay(day.nextDate(), day.isNongli.value_or(false));
}

QString dateDesc(const TargetDayBean &day)
{
    return day.date ? describeDay(*day.date, day.isNongli.value_or(false)) : QString();
}

bool isToday(const TargetDayBean &day)
{
    return day.nextDate().toLocalTime().date() == DateTimeUtils::now().date();
}

QString actionDesc(const TargetDayBean &day)
{
    // Must be tested first: today's date is not before the start of today, so it would otherwise
    // get “还有”.
    if (isToday(day))
        return {};
    if (day.nextDate() < DateTimeUtils::startOfDay(DateTimeUtils::now()))
        return translate(QStringLiteral("已经"));
    return translate(QStringLiteral("还有"));
}

int countOf(const TargetDayBean &day, const QDateTime &at)
{
    // Both ends are cut to midnight, so the time of day cannot shift the count. A day without a
    // date starts from now.
    const QDateTime target = DateTimeUtils::startOfDay(at);
    const QDateTime first = DateTimeUtils::startOfDay(day.date.value_or(DateTimeUtils::now()));
    if (target < first || !day.repeat || day.repeat->unit == RepeatUnit::None)
        return 0;
    // The first day is itself number 1, which is why the unit branches below add 1.
    if (target.date() == first.date())
        return 1;
    // A rule of count 0 is never made; it counts as 1 rather than dividing by zero.
    const qint64 k = std::max(1, day.repeat->count);
    const qint64 n = std::abs(first.daysTo(target));
    switch (day.repeat->unit) {
    case RepeatUnit::Day:
        // Every 10 days, 25 days on: 25 / 10 + 1 = 3, the runs being on days 0, 10 and 20.
        return int(n / k + 1);
    case RepeatUnit::Week:
        return int(n / (7 * k) + 1);
    case RepeatUnit::Month: {
        // Compares calendar months and ignores the day: 31 January to 29 February is one month, so
        // a monthly rule gives 2, although just 29 days have passed.
        const qint64 months
            = qint64(first.date().year() - target.date().year()) * 12 + first.date().month() - target.date().month();
        return int(std::abs(months / k) + 1);
    }
    case RepeatUnit::Year:
        return int((target.date().year() - first.date().year()) / k + 1);
    case RepeatUnit::None:
        break;
    }
    return 0;
}

TargetDayBackground bgProvider(const TargetDayBean &day)
{
    const QString uri = day.backgroundUri.value_or(QString());
    const ImageSource daily {ImageSource::Kind::asset, QLatin1String(kDailyBackground)};
    if (uri.isEmpty())
        return {daily, std::nullopt};
    if (uri.startsWith(QLatin1String("http")))
        return {ImageSource {ImageSource::Kind::network, uri, 3}, QLatin1String(kBrokenPicture)};
    if (uri.startsWith(QLatin1String("assets/")))
        return {ImageSource {ImageSource::Kind::asset, uri}, std::nullopt};
    // A reference with the local prefix goes straight to the lookup; other text must pass the
    // folder check in storedPictureAt. If no file is found, the daily picture is used.
    const std::optional<QString> file = isLocalReference(uri) ? FileUtil::localImageFile(uri) : storedPictureAt(uri);
    if (file)
        return {ImageSource {ImageSource::Kind::file, *file}, std::nullopt};
    return {daily, std::nullopt};
}

QString localUrl(const TargetDayBean &day)
{
    if (!day.backgroundUri || !isLocalReference(*day.backgroundUri))
        return {};
    return FileUtil::fileForLocalImagePath(*day.backgroundUri).value_or(QString());
}

QString notificationTitle(const TargetDayBean &day)
{
    return translateArgs(QStringLiteral("%s 提醒"), {day.name});
}

nlohmann::ordered_json toShareJson(const TargetDayBean &day)
{
    const nlohmann::ordered_json stored = day.toJson();
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // Shares a fixed set of keys, so fields such as the background stay out. A key absent from the
    // stored form is written as null, which keeps the set the same for each day.
    for (const char *key : {"targetId", "name", "date", "isNongli", "repeat"})
        json[key] = stored.contains(key) ? stored[key] : nlohmann::ordered_json(nullptr);
    return json;
}

TargetDayBean copyWith(const TargetDayBean &day)
{
    // Copies what toJson writes and fromJson reads, so a field left out there would not reach the
    // copy.
    return TargetDayBean::fromJson(day.toJson());
}

QString unitDesc(const RepeatBean &repeat)
{
    switch (repeat.unit) {
    case RepeatUnit::None:
        return translate(QStringLiteral("不重复"));
    case RepeatUnit::Day:
        return translate(QStringLiteral("天"));
    case RepeatUnit::Week:
        return translate(QStringLiteral("周"));
    case RepeatUnit::Month:
        return translate(QStringLiteral("月"));
    case RepeatUnit::Year:
        return translate(QStringLiteral("年"));
    }
    return {};
}

} // namespace TargetDays
