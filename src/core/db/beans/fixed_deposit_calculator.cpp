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

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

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
    if (!value->is_number_integer())
        throw TypeError(QStringLiteral("定期字段%1类型错误").arg(QLatin1String(key)));
    return value->get<int>();
}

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

void setPhotos(FixedDepositExtra &extra, const std::optional<QString> &value)
{
    if (!value)
        extra.json().erase("photos");
    else
        extra.json()["photos"] = value->toStdString();
}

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
    d.term = std::max(1, extra.term());
    d.termUnit = extra.termUnit();
    d.reinvestType = DepositSettings::reinvestType(extra);
    d.today = roundDate(Clock::now());
    if (const auto date = extra.date())
        d.start = roundDate(*date);
    else if (row.startDate)
        d.start = roundDate(*row.startDate);
    else
        d.start = d.today;
    d.renewing = d.reinvestType != 0 && row.state == 0 && roundDate(row.depositEndDate()) < d.today;
    return d;
}

// Term boundaries b0 = start, b1, ... up to and including the last one before
// today; each is rebuilt at midnight so a month-end clamp carries on.
QList<QDateTime> pastBoundaries(const Deposit &d)
{
    QList<QDateTime> boundaries {d.start};
    if (!d.renewing)
        return boundaries;
    while (boundaries.last() < d.today) {
        const QDateTime next = roundDate(addDepositTerm(boundaries.last(), d.term, d.termUnit));
        if (next >= d.today)
            break;
        boundaries << next;
    }
    return boundaries;
}

// Principal after compounding each past term on actual days / 365; `earned`
// receives the interest of those terms.
double compounded(const Deposit &d, double *earned)
{
    const QList<QDateTime> boundaries = pastBoundaries(d);
    double p = d.principal;
    double sum = 0.0;
    for (qsizetype k = 1; k < boundaries.size(); ++k) {
        const int n = wholeDays(boundaries.at(k - 1), boundaries.at(k));
        const double gain = ((n * p) * d.rate) / 365;
        p += gain;
        sum += gain;
    }
    if (earned)
        *earned = sum;
    return p;
}

QDateTime periodStart(const Deposit &d)
{
    return pastBoundaries(d).last();
}

} // namespace

int wholeDays(const QDateTime &a, const QDateTime &b)
{
    int days = static_cast<int>(a.date().daysTo(b.date()));
    if (days > 0 && b.time() < a.time())
        --days;
    else if (days < 0 && b.time() > a.time())
        ++days;
    return days;
}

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

double expectedInterest(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    if (NumExtension::isNegligible(d.principal))
        return 0.0;
    return finiteOrZero(d.principal * d.rate * termInYears(d));
}

int currentPeriod(const RecycleBillBean &row)
{
    return static_cast<int>(pastBoundaries(depositOf(row)).size());
}

QDateTime currentPeriodStartDate(const RecycleBillBean &row)
{
    return periodStart(depositOf(row));
}

QDateTime currentPeriodEndDate(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    if (!d.renewing)
        return row.depositEndDate();
    return addDepositTerm(periodStart(d), d.term, d.termUnit);
}

double currentPeriodPrincipal(const RecycleBillBean &row)
{
    const Deposit d = depositOf(row);
    if (d.reinvestType == 0 || d.reinvestType == 1 || !d.renewing)
        return d.principal;
    return compounded(d, nullptr);
}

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
    if (d.reinvestType == 0 || NumExtension::isNegligible(d.principal) || !(periodStart(d) < d.today) || row.state != 0)
        return 0.0;
    const int pastTerms = currentPeriod(row) - 1;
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
        const QDateTime from = row.lastExcuteDate.value_or(row.startDate.value_or(Clock::now()));
        const int n = std::abs(wholeDays(row.depositEndDate(), from));
        return ((d.principal * d.rate) * n) / 365;
    }
    const int n = std::abs(wholeDays(periodStart(d), d.today));
    if (d.reinvestType == 1)
        return ((d.principal * d.rate) * n) / 365;
    return pastInterest(row) + ((currentPeriodPrincipal(row) * d.rate) * n) / 365;
}

QString interestMethodDesc(const RecycleBillBean &row)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    if (DepositSettings::interestMethod(extra) == 5)
        return RecycleBillOps::title(row.date) + translate(QStringLiteral("派息"));
    return DepositSettings::interestMethodDesc(extra);
}

std::optional<QDateTime> nextInterestDate(const RecycleBillBean &row, const FixedDepositExtra &extra,
                                          const QDateTime &date)
{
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
    if (dates.isEmpty())
        return bill;
    const int n = wholeDays(dates.first(), dates.last());
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(extra.cid());
    bill.bid = row.bill.bid.value_or(1);
    bill.tid = 504;
    bill.income = BillKind::income;
    bill.cid = extra.cid();
    bill.currencyCode = cash ? cash->currency : std::nullopt;
    bill.payCode = bill.currencyCode;
    bill.remark = translateArgs(QStringLiteral("定期「%s」利息派发"), {row.name.value_or(QString())});
    bill.billTime = dates.last();
    bill.rbid = row.rbid;
    const double rate = annualizedRate(row);
    bill.setAmount(((extra.amount() * n) * rate) / 365);
    return bill;
}

} // namespace FixedDepositCalculator
