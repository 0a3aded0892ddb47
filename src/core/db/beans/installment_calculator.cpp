/*
 * Works out the amounts, dates and summary texts of installment plans and keeps their paid sums in
 * step with the stored periods. `getComponentByPeriod` hands a mortgage to the bean and divides an
 * ordinary plan through `spread`. `storeComponent` changes one period and then has `recomputePaid`
 * rebuild the sums, for which the bill ids in `rids` tell how many periods are paid. `newPlan` is
 * the common base of the two builders, `fromBill` and `from`. Changes are made to the plan in
 * memory, and saving it is left to the caller.
 */
#include "core/db/beans/installment_calculator.h"

#include "core/core_settings.h"
#include "common/translation_service.h"
#include "common/bounded_json.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "core/db/beans/ledger_json.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace InstallmentCalculator {
namespace {

// One custom period is enough to make `spread` divide what remains instead of the whole, and to
// silence `installmentTip`.
bool hasCustom(const InstallmentBean &plan)
{
    if (!plan.components)
        return false;
    return std::any_of(plan.components->begin(), plan.components->end(),
                       [](const InstallmentComponent &c) { return c.custom; });
}

InstallmentComponent component(int n, double amount, double interest)
{
    InstallmentComponent result;
    result.peroid = n;
    result.amount = amount;
    result.interest = interest;
    return result;
}

// Divides principal `a` and interest `i` over `c` periods according to `method`, rounds each
// share, and puts the rounding rest into one period so that the shares add up to the plan. A
// preview ignores stored periods and divides the full amounts.
std::optional<InstallmentComponent> spread(const InstallmentBean &plan, int n, bool preview)
{
    double a = plan.amount;
    double i = plan.interest.value_or(0.0);
    int c = plan.periods;
    if (!preview && plan.components) {
        for (const InstallmentComponent &stored : *plan.components) {
            if (stored.peroid == n)
                return stored;
        }
        // Takes the stored amounts out of the totals and divides the rest over the unpaid periods
        // that have none. For 1200 over 12 periods, with two paid at 100 and period 5 set to 550,
        // `c` is 10 - 1 = 9 and `a` is 1200 - 750 = 450, so the others get 50. This relies on paid
        // periods being stored: an unstored one lowers `c` but not `a`.
        if (hasCustom(plan)) {
            const int paid = plan.paidPeriod();
            int ahead = 0;
            double storedAmount = 0.0;
            double storedInterest = 0.0;
            for (const InstallmentComponent &stored : *plan.components) {
                if (stored.peroid > paid)
                    ++ahead;
                storedAmount += stored.amount;
                storedInterest += stored.interest;
            }
            c = remainPeriod(plan) - ahead;
            a = plan.amount - storedAmount;
            i = plan.interest.value_or(0.0) - storedInterest;
        }
    }
    // `c` reaches 0 when no period is left to share the rest; dividing by 1 then avoids an
    // infinite or undefined amount.
    const int d = c == 0 ? 1 : c;
    const int precision = extraInfo(plan).precision;
    // The rounding rest goes to the first period for `remainMethod` 0 and to the last one for
    // other values.
    const int remainderPeriod = plan.remainMethod == 0 ? 1 : plan.periods;
    const bool inRemainder = n == remainderPeriod;
    switch (plan.method) {
    // Both principal and interest are spread. 1000 over 3 at the nearest cent gives 333.33 with
    // 0.01 left, so the chosen period gets 333.34. Rounding up gives 333.34 with -0.02 left, so it
    // gets 333.32; the rest may be negative.
    case 0: {
        const double pa = InstallmentBean::precisionAmount(precision, a / d);
        const double pi = InstallmentBean::precisionAmount(precision, i / d);
        const double restA = a - d * pa;
        const double restI = i - d * pi;
        if ((!NumExtension::isNegligible(restA) || !NumExtension::isNegligible(restI)) && plan.periods != 1
            && inRemainder)
            return component(n, pa + restA, pi + restI);
        return component(n, pa, pi);
    }
    // The principal is spread, while the whole interest falls into period 1.
    case 1: {
        const double pa = InstallmentBean::precisionAmount(precision, a / d);
        return component(n, inRemainder ? pa + (a - d * pa) : pa, n == 1 ? i : 0.0);
    }
    // The interest is spread, while the whole principal falls due in the last period.
    case 2: {
        const double pi = InstallmentBean::precisionAmount(precision, i / d);
        return component(n, n == plan.periods ? a : 0.0, inRemainder ? pi + (i - d * pi) : pi);
    }
    // An unknown method yields no amounts: `recomputePaid` skips such periods and `installmentTip`
    // stays empty.
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<InstallmentComponent> getComponentByPeriod(const InstallmentBean &plan, int n, bool preview)
{
    // Written as "not above 0" so that a NaN amount is refused too, which a `<= 0` test would let
    // through. A plan with interest alone still passes.
    if (!(plan.amount > 0) && !(plan.interest.value_or(0.0) > 0))
        return std::nullopt;
    // A mortgage whose term was lengthened runs past `periods`: the engine and
    // the records share the one bound.
    if (plan.periods < 1 || n > plan.realPeriods())
        return std::nullopt;
    // `preview` has no effect on a mortgage: its stored periods come first either way.
    if (plan.isMortgage())
        return plan.getMortgageComponentByPeriod(n);
    return spread(plan, n, preview);
}

// Keeps one entry per period by replacing the first match in place. New periods go to the end, so
// the list follows the order of storing and not that of the periods.
void storeComponent(InstallmentBean &plan, const InstallmentComponent &component)
{
    if (!plan.components)
        plan.components = QList<InstallmentComponent> {};
    auto &list = *plan.components;
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const InstallmentComponent &c) { return c.peroid == component.peroid; });
    if (found == list.end())
        list << component;
    else
        *found = component;
    // The stored period may be a paid one, and on a plan with custom periods it also shifts the
    // computed share of others, so the sums are rebuilt rather than adjusted.
    recomputePaid(plan);
}

void recomputePaid(InstallmentBean &plan)
{
    // Cleared before the checks below, so a plan without paid periods or amounts ends up with 0
    // and not with its old sums.
    plan.paidAmount = 0.0;
    plan.paidInterest = 0.0;
    const int paid = plan.paidPeriod();
    // The bounds of getComponentByPeriod, read once: the term in force comes
    // from the plan's details, which each lookup would parse again.
    if (paid < 1 || plan.periods < 1 || (!(plan.amount > 0) && !(plan.interest.value_or(0.0) > 0)))
        return;
    // Bill ids beyond the term in force are not counted: 14 ids on a plan of 12 periods sum 12.
    const int last = std::min(paid, plan.realPeriods());
    // Stored periods are taken as they are (the first of a period, as the
    // lookup finds it); only the others are computed.
    QHash<int, InstallmentComponent> stored;
    for (const InstallmentComponent &c : plan.components.value_or(QList<InstallmentComponent>()))
        if (!stored.contains(c.peroid))
            stored.insert(c.peroid, c);
    for (int i = 1; i <= last; ++i) {
        const auto found = stored.constFind(i);
        // Computed without preview, so a period that is not stored gets the share that `spread`
        // leaves it beside custom periods.
        const std::optional<InstallmentComponent> c
            = found != stored.constEnd() ? std::optional<InstallmentComponent>(*found) : getComponentByPeriod(plan, i, false);
        if (!c)
            continue;
        plan.paidAmount += c->amount;
        // Mirrors the double use of `interest`: a mortgage gathers repaid fund principal here, and
        // its interest enters neither sum. `remainTotal` depends on this.
        plan.paidInterest += plan.isMortgage() ? c->gjj : c->interest;
    }
}

// Missing, unreadable and non-object text all act like an empty object, which gives precision 0.
// Mortgage settings store their precision under the same key.
InstallmentExtraInfo extraInfo(const InstallmentBean &plan)
{
    if (!plan.extra || plan.extra->isEmpty())
        return InstallmentExtraInfo::fromJson(Json::object());
    const Json json = BoundedJson::parseOrderedOrDiscarded(plan.extra->toStdString());
    return InstallmentExtraInfo::fromJson(json.is_object() ? json : Json::object());
}

// Measured against the stored `periods`, not against a term changed by a mortgage adjustment.
int remainPeriod(const InstallmentBean &plan)
{
    return plan.periods - plan.paidPeriod();
}

bool isPrepayment(const InstallmentBean &plan)
{
    if (!plan.components)
        return false;
    return std::any_of(plan.components->begin(), plan.components->end(),
                       [](const InstallmentComponent &c) { return c.prepayment; });
}

// Counts one month from the last run, or gives the start date while nothing is booked.
// `getPeriodDate` counts from the start instead, so the two differ when the last run fell on
// another day. Without a start date both can return an invalid date.
QDateTime nextPeriodDate(const InstallmentBean &plan)
{
    if (plan.paidPeriod() > 0 && plan.lastExcuteDate)
        return DateTimeUtils::addMonths(*plan.lastExcuteDate, 1);
    return plan.date.value_or(QDateTime());
}

QDateTime getPeriodDate(const InstallmentBean &plan, int n)
{
    const QDateTime start = plan.date.value_or(QDateTime());
    // Period 1 is the start date itself, so period 4 lies three months after it.
    return n > 1 ? DateTimeUtils::addMonths(start, n - 1) : start;
}

// Replaces the whole `extra` text with what `MortgageInfo` writes; a key that it does not know is
// lost.
void setMortgage(InstallmentBean &plan, const MortgageInfo &info)
{
    plan.extra = LedgerJson::compactText(info.toJson());
}

QString reckonLimitDesc(const InstallmentBean &plan)
{
    // An unset limit becomes -1 and so reads like an unknown code, in line with `lockLimit`, which
    // holds nothing back for either.
    switch (plan.reckonLimit.value_or(-1)) {
    case 0:
        return translate(QStringLiteral("本金+利息"));
    case 1:
        return translate(QStringLiteral("仅本金"));
    default:
        return translate(QStringLiteral("不占用"));
    }
}

ImageSource photoProvider(const InstallmentBean &plan)
{
    const QString photo = plan.photo.value_or(QString());
    // The prefix covers "https" as well; a local file whose name begins with "http" would be taken
    // for a web address.
    if (photo.startsWith(QLatin1String("http")))
        return ImageSource {ImageSource::Kind::network, photo, 5};
    return ImageSource {ImageSource::Kind::file, photo};
}

// Describes the plan by its first, second and last period. The second can speak for all middle
// ones, since `spread` puts rests and lump sums into the first or last period.
QString installmentTip(const InstallmentBean &plan)
{
    if (!(plan.amount > 0) || plan.periods <= 1 || hasCustom(plan))
        return {};
    // The default preview is used, so the text shows the plain division even when periods are
    // already stored.
    const auto f = getComponentByPeriod(plan, 1);
    const auto l = getComponentByPeriod(plan, plan.periods);
    if (!f || !l)
        return {};
    const auto tip = [&](const InstallmentComponent &c) { return amountTip(c, plan.currency); };
    // With two periods the second is also the last, so there is no middle one to mention.
    if (plan.periods == 2) {
        if (!amountEqual(*f, *l))
            return translateArgs(QStringLiteral("首期%s，末期%s"), {tip(*f), tip(*l)});
        return translateArgs(QStringLiteral("每期%s"), {tip(*f)});
    }
    const auto m = getComponentByPeriod(plan, 2);
    if (!m)
        return {};
    if (amountEqual(*f, *l))
        return translateArgs(QStringLiteral("每期%s"), {tip(*f)});
    // 1000 over 3 with the rest in front gives 333.34, 333.33 and 333.33: the first differs and
    // the middle equals the last, which picks the text with a special first period.
    const bool firstIsMiddle = amountEqual(*f, *m);
    const bool middleIsLast = amountEqual(*m, *l);
    if (firstIsMiddle && !middleIsLast)
        return translateArgs(QStringLiteral("末期%s，其余每期%s"), {tip(*l), tip(*m)});
    if (!firstIsMiddle && middleIsLast)
        return translateArgs(QStringLiteral("首期%s，其余每期%s"), {tip(*f), tip(*m)});
    return translateArgs(QStringLiteral("首期%s，末期%s，其余每期%s"), {tip(*f), tip(*l), tip(*m)});
}

// Compares the inputs of the generated periods; a change of name, photo or template bill alone
// does not ask for a reset. An unset interest equals 0, and `extra` is compared as text, so the
// same settings written differently count as a change.
bool needReset(const InstallmentBean &edited, const InstallmentBean &saved)
{
    // Two unset dates are equal. The kind of time must match too, so one moment given once as
    // local time and once as UTC counts as an edit.
    const auto sameInstant = [](const std::optional<QDateTime> &a, const std::optional<QDateTime> &b) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || (a->toMSecsSinceEpoch() == b->toMSecsSinceEpoch() && a->timeSpec() == b->timeSpec());
    };
    return !NumExtension::isZero(edited.amount - saved.amount)
        || !NumExtension::isZero(edited.interest.value_or(0.0) - saved.interest.value_or(0.0))
        || edited.method != saved.method || edited.remainMethod != saved.remainMethod
        || edited.currency != saved.currency || edited.cid != saved.cid || !sameInstant(edited.date, saved.date)
        || edited.extra != saved.extra || edited.periods != saved.periods;
}

// The change periods must go together with the logs: a leftover 12 would still shorten the count
// by 12 periods, though the repaid amounts it refers to are gone.
void resetMortgage(MortgageInfo &info)
{
    info.adjuestLogs.reset();
    info.lastSYChangePeriod = 0;
    info.lastGJJChangePeriod = 0;
}

// Clearing `rids` takes the plan back to zero paid periods, so `nextPeriodDate` gives the start
// date again. The bills themselves are not touched, and a caller that needs their ids must read
// them beforehand.
void reset(InstallmentBean &plan)
{
    plan.paidAmount = 0.0;
    plan.paidInterest = 0.0;
    plan.components.reset();
    plan.lastExcuteDate.reset();
    plan.rids.reset();
    plan.state = 0;
    if (plan.isMortgage()) {
        MortgageInfo info = plan.mortgage();
        resetMortgage(info);
        setMortgage(plan, info);
    }
}

namespace {

// `periods` starts at 0, for which `getComponentByPeriod` gives no amounts, so the caller has to
// set a term of at least 1.
InstallmentBean newPlan(qint64 type, double amount, const BillBean &templateBill)
{
    InstallmentBean plan;
    plan.date = Clock::now();
    plan.amount = amount;
    plan.type = type;
    plan.periods = 0;
    plan.method = 0;
    plan.remainMethod = 0;
    plan.reckon = true;
    plan.reckonLimit = 0;
    plan.state = 0;
    plan.sort = 0;
    plan.templateBill = templateBill;
    return plan;
}

} // namespace

// The template takes what the period bills have in common. The amount goes to the plan instead,
// and fields not named here keep the defaults of `BillBean`.
InstallmentBean fromBill(const BillBean &bill)
{
    BillBean templateBill;
    templateBill.bid = bill.bid;
    templateBill.tid = bill.tid;
    templateBill.cid = bill.cid;
    // BillMembers holds its split by value, so this copy is a deep one.
    templateBill.members = bill.members;
    templateBill.payer = bill.payer;
    templateBill.tags = bill.tags;
    templateBill.noStatistics = bill.noStatistics;
    templateBill.excludeBudget = bill.excludeBudget;
    templateBill.canReimbursement = bill.canReimbursement;
    templateBill.remark = bill.remark;
    return newPlan(0, bill.realAmount(), templateBill);
}

InstallmentBean from(qint64 type, std::optional<double> amount, std::optional<qint64> cid, std::optional<qint64> tid)
{
    BillBean templateBill;
    // Types 1 and 2 have a fixed `tid`, so the one passed in is used for other types alone.
    templateBill.tid = type == 1 ? std::optional<qint64>(498) : type == 2 ? std::optional<qint64>(496) : tid;
    templateBill.cid = cid;
    templateBill.bid = coreSettings().currentLocalBook();
    return newPlan(type, amount.value_or(0.0), templateBill);
}

InstallmentBean copy(const InstallmentBean &plan)
{
    InstallmentBean result = plan;
    result.templateBill = plan.templateBill.copy();
    if (plan.components) {
        QList<InstallmentComponent> components;
        // The detour through JSON means that negligible amounts come back as 0, and that a new
        // component field is lost here unless both `toJson` and `fromJson` handle it.
        for (const InstallmentComponent &c : *plan.components)
            components << InstallmentComponent::fromJson(c.toJson());
        result.components = components;
    }
    return result;
}

// The custom mark makes `spread` divide the rest around this period. The prepayment mark is
// dropped, whatever the source period had.
InstallmentComponent copyWith(const InstallmentComponent &component, double amount, double gjj, double interest)
{
    InstallmentComponent result;
    result.peroid = component.peroid;
    result.amount = amount;
    result.gjj = gjj;
    result.interest = interest;
    result.custom = true;
    result.prepayment = false;
    return result;
}

// Shows principal and interest as one sum and names the interest in brackets when it matters: 100
// and 5 read as 105 with 5 interest. Fund principal is not part of it.
QString amountTip(const InstallmentComponent &component, const std::optional<QString> &currency)
{
    QString text = NumExtension::numCurrencyWithCode(component.amount + component.interest, currency);
    if (!NumExtension::isNegligible(component.interest)) {
        text += QStringLiteral(" (") + translate(QStringLiteral("含利息")) + QLatin1Char(' ')
            + NumExtension::numCurrencyWithCode(component.interest, currency) + QLatin1Char(')');
    }
    return text;
}

// Both parts must agree on their own: 100 with 5 interest differs from 105 without any, though the
// sums match, because `amountTip` would show them differently.
bool amountEqual(const InstallmentComponent &a, const InstallmentComponent &b)
{
    return NumExtension::isNegligible(a.amount - b.amount) && NumExtension::isNegligible(a.interest - b.interest);
}

} // namespace InstallmentCalculator
