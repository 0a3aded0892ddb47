/*
 * Reads and writes the settings of a fixed deposit in its JSON object and works out terms and
 * interest from them. Most calculations first turn the row into a Deposit through depositOf, which
 * settles the defaults, the yearly rate and whether the deposit counts as renewing. pastTerms then
 * finds the term boundaries already passed, and the period dates, the compounding and the past
 * interest rest on it. The clock is read anew each time a Deposit is made; only the label texts
 * are kept between calls.
 */
#include "core/db/beans/fixed_deposit_calculator.h"

#include "common/translation_service.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/num_extension.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "core/managers/cash_manager.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// A product that overflows, or a rate or principal that is not finite, comes out as 0 instead of
// spreading inf or NaN into sums.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// An absent key, a JSON null and an extra that is no object all give nullptr, so callers have one
// test for a setting that is not there. The pointer leads into the extra's own JSON and must not
// be kept across a change to it.
const Json *find(const FixedDepositExtra &extra, const char *key)
{
    const Json &json = extra.json();
    if (!json.is_object())
        return nullptr;
    const auto found = json.find(key);
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

// A key whose reader may not guess: another kind of value is a broken record.
int strictInt(const FixedDepositExtra &extra, const char *key)
{
    const Json *value = find(extra, key);
    if (!value)
        return 0;
    // A fraction such as 1.0 is refused as well as text; only a JSON integer passes.
    if (!value->is_number_integer())
        throw TypeError(QStringLiteral("定期字段%1类型错误").arg(QLatin1String(key)));
    return value->get<int>();
}

// An index outside the list takes the label at `fallback`, and the first label when that is
// outside too. With three labels and fallback 1, index 7 gives the second label.
QString label(const QStringList &labels, int index, int fallback)
{
    if (labels.isEmpty())
        return {};
    if (index >= 0 && index < labels.size())
        return labels.at(index);
    return fallback >= 0 && fallback < labels.size() ? labels.at(fallback) : labels.first();
}

QStringList translated(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result << translate(QString::fromUtf8(text));
    return result;
}

// Here and in the lists below, the position of a text is the number stored in the settings, so
// texts may not be reordered. Each list is translated on its first use and then kept.
const QStringList &rateTypeLabels()
{
    static const QStringList labels = translated({"年利率", "月利率", "日利率"});
    return labels;
}

const QStringList &termUnitLabels()
{
    static const QStringList labels = translated({"天", "月", "年"});
    return labels;
}

const QStringList &interestMethodLabels()
{
    static const QStringList labels
        = translated({"一次性还本付息", "按日派息", "按月派息", "按季度派息", "按年派息", "自定义派息周期"});
    return labels;
}

const QStringList &reinvestTypeLabels()
{
    static const QStringList labels = translated({"转入活期账户", "本金自动续存", "本金和利息一起续存"});
    return labels;
}

} // namespace

namespace DepositSettings {

double rate(const FixedDepositExtra &extra)
{
    const Json *value = find(extra, "rate");
    if (!value)
        return 0.0;
    // Integers and fractions both pass, so 3 and 3.0 read as the same rate.
    if (!value->is_number())
        throw TypeError(QStringLiteral("定期字段rate类型错误"));
    return value->get<double>();
}

int rateType(const FixedDepositExtra &extra)
{
    return strictInt(extra, "rateType");
}

int interestMethod(const FixedDepositExtra &extra)
{
    return strictInt(extra, "interestMethod");
}

// Lenient where strictInt throws. The 0 given for an unreadable value means no renewal, so
// depositOf never marks such a deposit as renewing.
int reinvestType(const FixedDepositExtra &extra)
{
    const Json *value = find(extra, "reinvestType");
    return value && value->is_number_integer() ? value->get<int>() : 0;
}

std::optional<QDateTime> settleDate(const FixedDepositExtra &extra)
{
    const Json *value = find(extra, "settleDate");
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(value->get<qint64>());
}

std::optional<QString> settleRids(const FixedDepositExtra &extra)
{
    const Json *value = find(extra, "settleRids");
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

std::optional<NotifyBean> notification(const FixedDepositExtra &extra)
{
    const Json *value = find(extra, "notification");
    if (!value)
        return std::nullopt;
    return NotifyBean::fromJson(*value);
}

QString rateTypeDesc(const FixedDepositExtra &extra)
{
    return label(rateTypeLabels(), rateType(extra), 0);
}

// An unknown unit is labelled as months, as nextBoundary and addDepositTerm also step by months in
// their default branch.
QString termUnitDesc(const FixedDepositExtra &extra)
{
    return label(termUnitLabels(), extra.termUnit(), 1);
}

QString interestMethodDesc(const FixedDepositExtra &extra)
{
    return label(interestMethodLabels(), interestMethod(extra), 0);
}

QString reinvestTypeDesc(const FixedDepositExtra &extra)
{
    return label(reinvestTypeLabels(), reinvestType(extra), 0);
}

// As in the setters below, operator[] adds the key when it is absent. It also turns a JSON null
// into an object, but throws on an array or a plain value.
void setAmount(FixedDepositExtra &extra, double value)
{
    extra.json()["amount"] = value;
}

void setRate(FixedDepositExtra &extra, double value)
{
    extra.json()["rate"] = value;
}

void setCid(FixedDepositExtra &extra, qint64 value)
{
    extra.json()["cid"] = value;
}

void setRateType(FixedDepositExtra &extra, int value)
{
    extra.json()["rateType"] = value;
}

void setInterestMethod(FixedDepositExtra &extra, int value)
{
    extra.json()["interestMethod"] = value;
}

void setReinvestType(FixedDepositExtra &extra, int value)
{
    extra.json()["reinvestType"] = value;
}

void setTerm(FixedDepositExtra &extra, int value)
{
    extra.json()["term"] = value;
}

void setTermUnit(FixedDepositExtra &extra, int value)
{
    extra.json()["termUnit"] = value;
}

void setRemark(FixedDepositExtra &extra, const std::optional<QString> &value)
{
    extra.json()["remark"] = LedgerJson::value(value);
}

// Only a missing value removes the key; an empty text is stored. setSettleRids differs in removing
// the key for an empty text too.
void setPhotos(FixedDepositExtra &extra, const std::optional<QString> &value)
{
    if (!value)
        extra.json().erase("photos");
    else
        extra.json()["photos"] = value->toStdString();
}

// True is expressed by the absence of the key, so only false is ever written.
void setReckon(FixedDepositExtra &extra, bool value)
{
    if (value)
        extra.json().erase("reckon");
    else
        extra.json()["reckon"] = false;
}

void setSettleDate(FixedDepositExtra &extra, const std::optional<QDateTime> &value)
{
    if (!value)
        extra.json().erase("settleDate");
    else
        extra.json()["settleDate"] = value->toMSecsSinceEpoch();
}

void setSettleRids(FixedDepositExtra &extra, const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        extra.json().erase("settleRids");
    else
        extra.json()["settleRids"] = value->toStdString();
}

void setNotification(FixedDepositExtra &extra, const std::optional<NotifyBean> &value)
{
    // Without a value the key stays, holding a JSON null, which find treats like an absent key.
    extra.json()["notification"] = value ? value->toJson() : Json(nullptr);
}

FixedDepositExtra copy(const FixedDepositExtra &extra)
{
    return FixedDepositExtra(extra.json());
}

QString toString(const FixedDepositExtra &extra)
{
    return LedgerJson::compactText(extra.json());
}

} // namespace DepositSettings

namespace FixedDepositCalculator {
namespace {

// The figures of one row, resolved once so that the functions below share the same defaults.
// `rate` is a yearly fraction, and `start` and `today` have both gone through roundDate, which
// keeps them comparable.
struct Deposit
{
    double principal = 0.0;
    double rate = 0.0;
    int term = 1;
    int termUnit = 2;
    int reinvestType = 0;
    QDateTime start;
    QDateTime today;
    bool renewing = false;
};

// The nominal length, not the actual days: 6 months are 0.5 years whichever months they are, and
// 73 days are 0.2.
double termInYears(const Deposit &d)
{
    switch (d.termUnit) {
    case 0:
        return d.term / 365.0;
    case 1:
        return d.term / 12.0;
    default:
        return d.term;
    }
}

Deposit depositOf(const RecycleBillBean &row)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    Deposit d;
    d.principal = extra.amount();
    d.rate = annualizedRate(row);
    // pastTerms divides by the term, so it may never be 0.
    d.term = std::max(1, extra.term());
    d.termUnit = extra.termUnit();
    d.reinvestType = DepositSettings::reinvestType(extra);
    d.today = roundDate(Clock::now());
    // The value date in the settings wins over the start date of the row. With neither, the
    // deposit starts today and has no past terms.
    if (const auto date = extra.date())
        d.start = roundDate(*date);
    else if (row.startDate)
        d.start = roundDate(*row.startDate);
    else
        d.start = d.today;
    // All three conditions must hold. On the end date itself the deposit is still in its first
    // term; renewal begins the day after.
    d.renewing = d.reinvestType != 0 && row.state == 0 && roundDate(row.depositEndDate()) < d.today;
    return d;
}

// One term on from a boundary date, the month-end clamp carrying on
// (31 Jan, 28 Feb, 28 Mar, ...).
QDate nextBoundary(const QDate &b, int term, int unit)
{
    switch (unit) {
    case 0:
        return b.addDays(term);
    case 2:
        return b.addYears(term);
    default:
        return b.addMonths(term);
    }
}

// `months` months on from `b`, in hops an int holds.
QDate addMonthsLong(QDate b, qint64 months)
{
    constexpr qint64 hop = std::numeric_limits<int>::max() / 2;
    // Once the date has left the range QDate can hold, further hops cannot bring it back, so the
    // loop ends early.
    while (months > hop && b.isValid()) {
        b = b.addMonths(static_cast<int>(hop));
        months -= hop;
    }
    return b.isValid() ? b.addMonths(static_cast<int>(months)) : b;
}

// The term boundaries after the value date that fall before today: how many
// there are and the last of them (the start when none). Whole terms are
// counted in closed form, so a value date centuries back costs no more than
// one of last year. Month and year terms first step one at a time while the
// day of the month could still be clamped (at most one Gregorian cycle of
// 4800 months); from there on every further boundary is one jump away.
struct PastTerms {
    qint64 count = 0;
    QDate last;
};

PastTerms pastTerms(const Deposit &d)
{
    PastTerms past {0, d.start.date()};
    const QDate today = d.today.date();
    // Past this test the start lies at least one day before today, which the day count below
    // relies on.
    if (!d.renewing || !past.last.isValid() || !today.isValid() || past.last >= today)
        return past;
    if (d.termUnit == 0) {
        const qint64 days = past.last.daysTo(today);
        // A boundary that falls on today is not past yet, hence the minus one. With 30-day terms,
        // 90 days give 89 / 30 = 2 past terms, and 91 days give 3.
        past.count = (days - 1) / d.term;
        past.last = past.last.addDays(past.count * d.term);
        return past;
    }
    const qint64 termMonths = d.termUnit == 2 ? qint64(d.term) * 12 : d.term;
    // Each step starts from the clamped date, so a jump from the start would differ: monthly terms
    // from 31 January 2023 reach 28 March by way of 28 February, while two months at once reach 31
    // March. From day 28 down no month clamps any more, and the loop ends.
    for (int steps = 0; past.last.day() > 28 && steps < 4800; ++steps) {
        const QDate next = nextBoundary(past.last, d.term, d.termUnit);
        if (!next.isValid() || next >= today)
            return past;
        past.last = next;
        ++past.count;
    }
    const QDate from = past.last;
    // The estimate ignores the day of the month and can be one term too high. From 15 January to
    // 10 April with monthly terms it gives 3, but 15 April is not before today, so the loop below
    // lowers it to 2.
    const qint64 monthsApart = (qint64(today.year()) - from.year()) * 12 + (today.month() - from.month());
    qint64 k = std::max<qint64>(0, monthsApart / termMonths);
    const auto at = [&](qint64 n) { return addMonthsLong(from, n * termMonths); };
    while (k > 0 && !(at(k) < today))
        --k;
    while (at(k + 1).isValid() && at(k + 1) < today)
        ++k;
    // Here at(k) is the last boundary before today, or `from` itself when k is 0. The terms
    // already stepped through are in the count, so k is added to it.
    past.count += k;
    past.last = at(k);
    return past;
}

// Principal after compounding each past term on actual days / 365; `earned`
// receives the interest of those terms. The first 4096 terms are compounded
// one by one; any beyond (a deposit renewed for centuries) at their mean
// length, which for terms in days is exact.
double compounded(const Deposit &d, double *earned)
{
    const PastTerms past = pastTerms(d);
    double p = d.principal;
    double sum = 0.0;
    QDate b = d.start.date();
    const qint64 stepped = std::min<qint64>(past.count, 4096);
    for (qint64 k = 0; k < stepped; ++k) {
        const QDate next = nextBoundary(b, d.term, d.termUnit);
        // Past terms earn by their actual days. At 3.65% a year, 10000 gains 31 over 31 days; the
        // next 28 days then earn 28.0868 on 10031.
        const int n = wholeDays(roundDate(b), roundDate(next));
        const double gain = ((n * p) * d.rate) / 365;
        p += gain;
        sum += gain;
        b = next;
    }
    if (const qint64 rest = past.count - stepped; rest > 0) {
        // `b` now stands at the last boundary stepped to, so the days from there to past.last
        // belong to the remaining terms alone.
        const double meanDays = double(b.daysTo(past.last)) / double(rest);
        const double gain = p * (std::pow(1.0 + meanDays * d.rate / 365, double(rest)) - 1.0);
        p += gain;
        sum += gain;
    }
    if (earned)
        *earned = sum;
    return p;
}

// The last boundary passed opens the running term; before any renewal that is the start itself.
QDateTime periodStart(const Deposit &d)
{
    const PastTerms past = pastTerms(d);
    return past.count == 0 ? d.start : roundDate(past.last);
}

} // namespace

int wholeDays(const QDateTime &a, const QDateTime &b)
{
    int days = static_cast<int>(a.date().daysTo(b.date()));
    // An incomplete day is dropped in either direction. From 1 May 18:00 to 3 May 09:00 the dates
    // are 2 apart but the result is 1, and the reverse gives -1.
    if (days > 0 && b.time() < a.time())
        --days;
    else if (days < 0 && b.time() > a.time())
        ++days;
    return days;
}

// Scaled up without compounding: 0.3 percent a month becomes 0.003 * 12 = 0.036.
double annualizedRate(const RecycleBillBean &row)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    double r = DepositSettings::rate(extra) / 100;
    switch (DepositSettings::rateType(extra)) {
    case 1:
        r *= 12;
        break;
    case 2:
        r *= 365;
        break;
    default:
        break;
    }
    return r;
}

// Simple interest over the nominal term: 10000 at 3.65% for 6 months gives 182.5.
double expectedInterest(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    if (NumExtension::isNegligible(d.principal))
        return 0.0;
    return finiteOrZero(d.principal * d.rate * termInYears(d));
}

int currentPeriod(const RecycleBillBean &row)
{
    // Counted in 64 bits and capped, so that a huge number of past terms cannot wrap when narrowed
    // to int.
    return static_cast<int>(std::min<qint64>(pastTerms(depositOf(row)).count + 1, std::numeric_limits<int>::max()));
}

QDateTime currentPeriodStartDate(const RecycleBillBean &row)
{
    return periodStart(depositOf(row));
}

QDateTime currentPeriodEndDate(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    // Until a renewal has taken place the row's own end date holds; after it, the end is one term
    // on from the last boundary.
    if (!d.renewing)
        return row.depositEndDate();
    return addDepositTerm(periodStart(d), d.term, d.termUnit);
}

double currentPeriodPrincipal(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    // With type 1 only the principal is renewed, so it stays the same in each term; compounding is
    // left to the other types.
    if (d.reinvestType == 0 || d.reinvestType == 1 || !d.renewing)
        return d.principal;
    return compounded(d, nullptr);
}

// The running term counts at its nominal length, unlike the past terms in compounded, which go by
// actual days.
double currentPeriodExpectedInterest(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    const double p = currentPeriodPrincipal(row);
    if (NumExtension::isNegligible(p))
        return 0.0;
    return finiteOrZero(p * d.rate * termInYears(d));
}

double pastInterest(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    // A deposit that is not renewed, has a state other than 0, or whose running term starts today
    // or later has nothing to report here.
    if (d.reinvestType == 0 || NumExtension::isNegligible(d.principal) || !(periodStart(d) < d.today) || row.state != 0)
        return 0.0;
    const int pastTerms = currentPeriod(row) - 1;
    // Equal terms at nominal length: three past terms of 182.5 each give 547.5.
    if (d.reinvestType == 1)
        return d.principal * d.rate * termInYears(d) * pastTerms;
    double earned = 0.0;
    compounded(d, &earned);
    return earned;
}

double totalExpectedInterest(const RecycleBillBean &row)
{
    if (depositOf(row).reinvestType == 0)
        return expectedInterest(row);
    return pastInterest(row) + currentPeriodExpectedInterest(row);
}

double expectedRemainingInterest(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    if (d.reinvestType == 0) {
        if (NumExtension::isNegligible(d.principal))
            return 0.0;
        // Days are counted from the last execution, else from the start date, else from now.
        const QDateTime from = row.lastExcuteDate.value_or(row.startDate.value_or(Clock::now()));
        // The end date is passed first, so the count is normally negative and abs makes it usable.
        const int n = std::abs(wholeDays(row.depositEndDate(), from));
        return ((d.principal * d.rate) * n) / 365;
    }
    const int n = std::abs(wholeDays(periodStart(d), d.today));
    // Type 1 gives the interest of the running term only, by the days since it began; the line
    // below adds that of the past terms.
    if (d.reinvestType == 1)
        return ((d.principal * d.rate) * n) / 365;
    return pastInterest(row) + ((currentPeriodPrincipal(row) * d.rate) * n) / 365;
}

QString interestMethodDesc(const RecycleBillBean &row)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    // Method 5 follows the row's own rule, so its text is made from the title of that rule instead
    // of a fixed label.
    if (DepositSettings::interestMethod(extra) == 5)
        return RecycleBillOps::title(row.date) + translate(QStringLiteral("派息"));
    return DepositSettings::interestMethodDesc(extra);
}

std::optional<QDateTime> nextInterestDate(const RecycleBillBean &row, const FixedDepositExtra &extra,
                                          const QDateTime &date)
{
    // The step is taken from the `date` passed in, not from the value date. Method 0 and unknown
    // numbers have no cycle and give none.
    switch (DepositSettings::interestMethod(extra)) {
    case 1:
        return DateTimeUtils::addDays(date, 1);
    case 2:
        return DateTimeUtils::addMonths(date, 1);
    case 3:
        return DateTimeUtils::addMonths(date, 3);
    case 4:
        return DateTimeUtils::addYears(date, 1);
    case 5:
        return row.date.nextDate(date);
    default:
        return std::nullopt;
    }
}

BillBean buildInterestBill(const RecycleBillBean &row, const FixedDepositExtra &extra, const QList<QDateTime> &dates)
{
    BillBean bill;
    // Without dates there is no period, and the caller gets a default bill with nothing filled in.
    if (dates.isEmpty())
        return bill;
    // Dates between the first and the last have no effect, and a single date gives 0 days and so
    // an amount of 0.
    const int n = wholeDays(dates.first(), dates.last());
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(extra.cid());
    bill.bid = row.bill.bid.value_or(1);
    bill.tid = 504;
    bill.income = BillKind::income;
    bill.cid = extra.cid();
    // When the account is not found, both currency fields are left without a value.
    bill.currencyCode = cash ? cash->currency : std::nullopt;
    bill.payCode = bill.currencyCode;
    bill.remark = translateArgs(QStringLiteral("定期「%s」利息派发"), {row.name.value_or(QString())});
    bill.billTime = dates.last();
    bill.rbid = row.rbid;
    const double rate = annualizedRate(row);
    // Simple interest on the stored principal by actual days: 10000 at 3.65% over 31 days gives
    // 31.
    bill.setAmount(((extra.amount() * n) * rate) / 365);
    return bill;
}

} // namespace FixedDepositCalculator
