/*
 * Works out the amounts, texts and colours shown for loans, and the bill type ids that belong to
 * each loan direction. The functions keep no state; they read currencies, settings and contacts
 * from shared managers. A loan's statistics give its open amount and its progress, and a progress
 * value then gives the ring's colour and the percentage. List totals pass through toBaseCurrency
 * when the loans don't share one currency. directionWord and reminderTitle return untranslated
 * keys, while remainDaysText and reminderBody return finished text.
 */
#include "features/functions/loan/loan_figures.h"

#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/beans/contact.h"
#include "core/beans/others/currency_bean.h"
#include "core/core_settings.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace LoanFigures {

// LoanEditPage finds a loan's opening bill by this id, so bills already stored would no longer be
// matched if the numbers changed.
qint64 principalTid(qint64 loanType)
{
    return isBorrowed(loanType) ? 501 : 502;
}

// Here the borrowed side has the higher id, the reverse of the principal and interest pairs.
qint64 repaymentTid(qint64 loanType)
{
    return isBorrowed(loanType) ? 509 : 508;
}

qint64 interestTid(qint64 loanType)
{
    return isBorrowed(loanType) ? 503 : 504;
}

// Interest on borrowed money is paid out and on lent money it comes in, hence the two bill kinds.
int interestKind(qint64 loanType)
{
    return isBorrowed(loanType) ? BillKind::expense : BillKind::income;
}

QString directionWord(qint64 loanType)
{
    return isBorrowed(loanType) ? QStringLiteral("借入") : QStringLiteral("借出");
}

namespace {

// Units of `code` per unit of the base currency; 1 for the base and for a
// code nobody knows.
double rateAgainstBase(const QString &code)
{
    if (code == CashManager::baseCurrency())
        return 1;
    const std::optional<CurrencyBean> currency = CashManager::instance().currencyOf(code);
    return currency ? currency->rate : 1;
}

} // namespace

// Converts by way of the base currency and rounds to two decimals. With a source rate of 2 and a
// target rate of 3, 100 becomes 50 in the base and 150 in the target. Equal codes return the
// amount unrounded.
double convertLoanAmount(const QString &source, const QString &target, double amount)
{
    if (!coreSettings().currencyEnable() || source == target)
        return amount;
    const double sourceRate = rateAgainstBase(source);
    const double targetRate = rateAgainstBase(target);
    // Written as negations so that a NaN rate is caught along with zero and negative ones; the
    // amount then comes back unconverted.
    if (!(sourceRate > 0) || !(targetRate > 0))
        return amount;
    return NumExtension::roundHalfAway(amount / sourceRate * targetRate, 2);
}

double toBaseCurrency(const std::optional<QString> &code, double amount)
{
    if (!coreSettings().currencyEnable())
        return amount;
    const QString base = CashManager::baseCurrency();
    const QString from = code && !code->isEmpty() ? *code : base;
    if (from == base)
        return amount;
    const std::optional<CurrencyBean> currency = CashManager::instance().currencyOf(from);
    const double rate = currency ? currency->rate : 1;
    // Unlike convertLoanAmount this doesn't round, so a sum over many loans gathers no rounding
    // errors. At a rate of 4, 100 becomes 25.
    return rate > 0 ? amount / rate : amount;
}

RepaymentSplit splitRepayment(double amount, double interest, double owed)
{
    RepaymentSplit split;
    // Whatever is paid above the debt counts as interest. Paying 120 with interest 5 on 100 owed
    // gives a repayment of 100, interest of 25 and a settled loan; paying 60 gives 60 and 5. An
    // exact payment settles too.
    if (amount >= owed) {
        split.repayment = owed;
        split.interest = NumExtension::roundHalfAway(interest + (amount - owed), 2);
        split.settled = true;
    } else {
        split.repayment = amount;
        split.interest = interest;
    }
    return split;
}

bool isKnownOrder(int order)
{
    return order >= 1 && order <= 5;
}

// Stable sorts keep loans with equal keys in their incoming order, and an unknown order leaves the
// list alone. Undated loans all take the one `now` passed in, so the keys can't shift during a
// sort.
void sortLoans(QList<LoanBean> &loans, int order, const QDateTime &now)
{
    const auto sortOf = [](const LoanBean &loan) { return loan.sort.value_or(0); };
    const auto dateOf = [&now](const LoanBean &loan) { return loan.date.value_or(now); };
    switch (order) {
    case 1:
        std::stable_sort(loans.begin(), loans.end(),
                         [&](const LoanBean &a, const LoanBean &b) { return sortOf(a) < sortOf(b); });
        break;
    case 2:
        std::stable_sort(loans.begin(), loans.end(),
                         [](const LoanBean &a, const LoanBean &b) { return b.amount < a.amount; });
        break;
    case 3:
        std::stable_sort(loans.begin(), loans.end(),
                         [](const LoanBean &a, const LoanBean &b) { return a.amount < b.amount; });
        break;
    case 4:
        std::stable_sort(loans.begin(), loans.end(),
                         [&](const LoanBean &a, const LoanBean &b) { return dateOf(a) < dateOf(b); });
        break;
    case 5:
        std::stable_sort(loans.begin(), loans.end(),
                         [&](const LoanBean &a, const LoanBean &b) { return dateOf(b) < dateOf(a); });
        break;
    default:
        break;
    }
}

std::optional<int> daysUntil(const LoanBean &loan, const QDate &today)
{
    if (!loan.backDate)
        return std::nullopt;
    // Counts calendar days in local time, so the hour doesn't matter. Due on the 10th and asked on
    // the 12th gives -2.
    return int(today.daysTo(loan.backDate->toLocalTime().date()));
}

ListStatistics calculateStatistics(const QList<LoanBean> &loans, const QList<LoanStatistics> &statistics,
                                   const QDate &today)
{
    ListStatistics result;
    const QString base = CashManager::baseCurrency();
    QSet<QString> codes;
    // An unset or empty currency counts as the base, so it doesn't make a list look mixed when the
    // other loans name the base code.
    for (const LoanStatistics &s : statistics)
        codes.insert(s.currency && !s.currency->isEmpty() ? *s.currency : base);
    // Loans that share one currency are summed in it without conversion; a mixed list is converted
    // to the base. With currencies switched off this is false, and toBaseCurrency then returns the
    // amounts unchanged.
    const bool single = coreSettings().currencyEnable() && codes.size() == 1;
    result.displayCurrencyCode = single ? *codes.cbegin() : base;
    // Loans and statistics are paired by index, so both lists must be in the same order. Surplus
    // entries of the longer one add nothing to the sums.
    for (int i = 0; i < loans.size() && i < statistics.size(); ++i) {
        const LoanStatistics &s = statistics.at(i);
        double total = s.total;
        double remain = s.remain();
        if (!single) {
            total = toBaseCurrency(s.currency, total);
            remain = toBaseCurrency(s.currency, remain);
        }
        result.total += total;
        result.remain += remain;
        result.paid += total - remain;
        const std::optional<int> days = daysUntil(loans.at(i), today);
        // Loans without a repayment date are not counted as due, nor are those whose open amount
        // is no more than a floating-point remnant.
        if (!days || !(s.remain() > 0.000001))
            continue;
        // -1 counts as expired, 0 to 7 as soon due, and 8 as neither.
        if (*days < 0)
            ++result.expired;
        else if (*days <= 7)
            ++result.soonExpire;
    }
    return result;
}

// Joins the listed fields of each loan into one text, so two lists can be compared cheaply. The
// days left are included, so the text also changes when a day passes and no row does.
QString statisticsSignature(const QList<LoanBean> &loans)
{
    QStringList parts;
    parts.reserve(loans.size());
    const auto text = [](const std::optional<qint64> &value) {
        return value ? QString::number(*value) : QStringLiteral("null");
    };
    for (const LoanBean &loan : loans) {
        const std::optional<int> days = Loans::remainDays(loan);
        // 17 significant digits keep any two different doubles apart; the default precision would
        // hide small changes in the amount.
        parts.append(QStringList {text(loan.lid), text(loan.sort), QString::number(loan.amount, 'g', 17),
                                  days ? QString::number(*days) : QStringLiteral("null"), text(loan.del)}
                         .join(QLatin1Char('-')));
    }
    return parts.join(QLatin1Char('|'));
}

double openAmount(const std::optional<LoanStatistics> &statistics)
{
    // Without statistics the open amount is 0, and the settled tests below then answer true.
    return statistics ? statistics->remain() : 0;
}

bool cardSettled(const std::optional<LoanStatistics> &statistics)
{
    return NumExtension::isZero(openAmount(statistics));
}

bool detailSettled(const std::optional<LoanStatistics> &statistics)
{
    return openAmount(statistics) == 0;
}

double progress(const std::optional<LoanStatistics> &statistics)
{
    // Without statistics or a positive total the progress is 0, which also avoids a division by
    // zero. A total of 200 with 50 open gives 0.75.
    if (!statistics || !(statistics->total > 0))
        return 0;
    return (statistics->total - statistics->remain()) / statistics->total;
}

// The bounds are tested from the top down and the first one met wins: 0.75 is blue, 0.5 orange and
// 0.49 red.
QColor ringColor(double value)
{
    if (value >= 1)
        return QColor(0xFF4CAF50);
    if (value >= 0.7)
        return QColor(0xFF2196F3);
    if (value >= 0.5)
        return QColor(0xFFFF9800);
    return QColor(0xFFF44336);
}

QString percentText(double value)
{
    return NumExtension::toStringAsFixedWithoutZero(value * 100, 1) + QLatin1Char('%');
}

QString remainDaysText(int days)
{
    // The sign is dropped because the wording already says overdue: -3 is shown as 3 days.
    if (days < 0)
        return translateArgs(QStringLiteral("已逾期%s天"), {QString::number(-days)});
    if (days == 0)
        return translate(QStringLiteral("今天到期"));
    return translateArgs(QStringLiteral("还剩%s天"), {QString::number(days)});
}

QColor remainDaysColor(int days)
{
    if (days < 0)
        return QColor(0xFFF44336);
    // The narrower bound has to come first: 3 days are orange, 4 to 7 blue, and more than that
    // green.
    if (days <= 3)
        return QColor(0xFFFF9800);
    if (days <= 7)
        return QColor(0xFF2196F3);
    return QColor(0xFF4CAF50);
}

QString reminderTitle(qint64 loanType)
{
    return isBorrowed(loanType) ? QStringLiteral("借入还款提醒") : QStringLiteral("借出还款提醒");
}

// The name is either a contact's id as text or a plain name. Text that isn't a number, or an id
// with no known contact, is returned as it stands.
QString counterpartyText(const LoanBean &loan)
{
    bool parsed = false;
    const qint64 id = loan.name.toLongLong(&parsed);
    if (parsed) {
        if (const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(id)) {
            const Contact contact(*group);
            QString text = group->name;
            if (!contact.phone().isEmpty())
                text += QStringLiteral(" (") + contact.phone() + QLatin1Char(')');
            return text;
        }
    }
    return loan.name;
}

QString reminderBody(const LoanBean &loan)
{
    QStringList lines;
    lines.append(translateArgs(QStringLiteral("金额：%s"), {QString::number(NumExtension::roundHalfAway(loan.amount, 2), 'f', 2)}));
    lines.append(translateArgs(isBorrowed(loan) ? QStringLiteral("借自：%s") : QStringLiteral("借给：%s"),
                               {counterpartyText(loan)}));
    // The remark gets a line only when there is one, so the body has two or three lines.
    if (loan.remark && !loan.remark->isEmpty())
        lines.append(translateArgs(QStringLiteral("备注：%s"), {*loan.remark}));
    return lines.join(QLatin1Char('\n'));
}

} // namespace LoanFigures
